#pragma once

#include <QObject>

class QAbstractItemView;

namespace velmarine::ui {

// The events of a list's rows as the window's rules see them: a selection
// change (by mouse or keyboard), or a click on the row that was selected
// already, each reported once.
class RowEvents : public QObject {
  Q_OBJECT

 public:
  explicit RowEvents(QAbstractItemView* view);

  // While quiet, selection changes made by the program are not reported.
  void SetQuiet(bool quiet) { quiet_ = quiet; }

 signals:
  void Changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAbstractItemView* view_;
  bool quiet_ = false;
  bool pressChangedSelection_ = false;
};

}  // namespace velmarine::ui
