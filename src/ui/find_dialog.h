#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <vector>

#include "window/find_controller.h"
#include "window/find_view.h"

class QLabel;
class QPushButton;
class QLineEdit;
class QTreeView;

namespace velmarine::ui {

// The Find dialog's rows as a table: disk, entry, type and state.
class FoundRowsModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void SetRows(const std::vector<window::FindRow>& rows);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<window::FindRow> rows_;
};

// The Find dialog beside the main window: a pattern field, the rows found
// and a status line. A thin adapter: every keystroke, Enter, double click and
// Escape goes to the FindController, which says what to show.
class FindDialog : public QDialog, public window::FindView {
 public:
  FindDialog(window::WindowController& window, QWidget* parent);

  window::FindController& Controller() { return controller_; }
  QLineEdit* PatternField() const { return pattern_; }
  QTreeView* Rows() const { return rows_; }
  QLabel* Source() const { return source_; }
  QLabel* Status() const { return status_; }
  QPushButton* QueueShownButton() const { return queueShown_; }

  // FindView
  void OpenFind() override;
  void CloseFind() override;
  void SetFindSource(const std::string& text) override;
  void ShowFoundRows(const std::vector<window::FindRow>& rows) override;
  void SetFindStatus(const std::string& text) override;
  void ShowFindMessage(const window::WindowMessage& message) override;
  void Post(std::function<void()> task) override;

  // Escape and the close button.
  void reject() override;

 private:
  void PlaceBesideTheWindow();

  window::FindController controller_;
  bool placed_ = false;
  QLabel* source_;
  QLineEdit* pattern_;
  FoundRowsModel* model_;
  QTreeView* rows_;
  QLabel* status_;
  QPushButton* queueShown_;
};

}  // namespace velmarine::ui
