#pragma once

#include <QDialog>
#include <cstddef>

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmarine::ui {

// The dialog of long work: "12 of 345 disks", a bar, the disk in hand and a
// Cancel button. Cancel, Escape and the window's close button all ask the
// work to stop; the dialog stays until the work has stopped.
class ProgressDialog : public QDialog {
 public:
  ProgressDialog(const QString& title, std::size_t total, QWidget* parent);

  // Brings the count, the bar and the item to what the work reached.
  void ShowProgress(std::size_t done, const QString& item);
  bool Cancelled() const { return cancelled_; }
  QPushButton* CancelButton() const { return cancel_; }

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::size_t total_;
  QLabel* count_;
  QProgressBar* bar_;
  QLabel* item_;
  QPushButton* cancel_;
  bool cancelled_ = false;
};

}  // namespace velmarine::ui
