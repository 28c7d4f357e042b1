#pragma once

#include <QFileSystemModel>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <optional>
#include <string>

#include "ui/row_events.h"

namespace velmarine {

// fileBrowser's rows: the folders and disk images (*.d64, *.d71, *.d81,
// *.g64, *.t64) of one folder, ".." first, then folders, then files, each in
// name order (CompareNamesAsListed: case ignored, numbers as numbers, as the
// folder scan queues them); or, at the top level, the places to start from.
// One column, headed by the browser's header text.
class BrowserRows : public QSortFilterProxyModel {
 public:
  BrowserRows();
  bool filterAcceptsColumn(int sourceColumn, const QModelIndex& sourceParent) const override;
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  QVariant data(const QModelIndex& index, int role) const override;
};

// fileBrowser: a file-system list over QFileSystemModel. Its top level lists
// the file-system root, the user's home folder and the mounted volumes.
//
// Reports a selection change, an opened folder and a click on the selected
// row as Changed(), a double click or Enter on a file as FileDoubleClicked().
// A double click or Enter on a folder, ".." or a place opens it; one that
// cannot be listed is reported as FolderNotOpened().
class FileBrowser : public QTableView {
  Q_OBJECT

 public:
  explicit FileBrowser(QWidget* parent);

  // The current folder, ending in '/'; empty at the top level.
  std::string Directory() const;
  // The selected row's text; none when no row is selected.
  std::optional<std::string> SelectedText() const;

  void OpenTopLevel();
  void OpenFolder(const QString& directory);
  // Opens the folder and selects the row named item as soon as it is listed.
  void BrowseTo(const QString& directory, const QString& item);

  // The row named text in the current folder (invalid when not listed).
  QModelIndex RowNamed(const QString& text) const;

 signals:
  void Changed();
  void FileDoubleClicked();
  // A folder the user asked to open that cannot be listed (no access).
  void FolderNotOpened(const QString& folder);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FillPlaces();
  bool IsFolderRow(const QModelIndex& index) const;
  bool OpenRow(const QModelIndex& index);
  void ShowRows(QAbstractItemModel* source, const QModelIndex& sourceRoot);
  void SelectPendingItem();

  QFileSystemModel files_;
  QStandardItemModel places_;
  BrowserRows rows_;
  QString directory_;  // ends in '/'; empty at the top level
  QString pendingItem_;
  RowEvents* events_ = nullptr;
};

}  // namespace velmarine
