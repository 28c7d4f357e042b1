#pragma once

#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <optional>
#include <string>

#include "ui/folder_rows.h"
#include "ui/row_events.h"

namespace velmarine::ui {

// fileBrowser's rows: the folders and disk images (the format table's
// extensions) of one folder, ".." first, then folders, then files, each in
// name order (FolderRows, as ListFolderRows orders them: as the folder scan
// queues them); or, at the top level, the places to start from. One column,
// headed by the browser's header text.
class BrowserRows : public QSortFilterProxyModel {
 public:
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  QVariant data(const QModelIndex& index, int role) const override;
};

// fileBrowser: a file-system list over FolderRows. Its top level lists
// the file-system root, the user's home folder and the mounted volumes.
//
// Reports a selection change, an opened folder and a click on the selected
// row as Changed(), a double click or Enter on a file as FileDoubleClicked().
// A double click or Enter on a folder, ".." or a place opens it; one that
// cannot be listed is reported as FolderNotOpened().
//
// A folder is read in the background, its rows arriving as they are read. A
// double click whose first press came before the rows changed (a folder
// opened, rows arriving) is not applied to the rows shown after.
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
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void FillPlaces();
  bool IsFolderRow(const QModelIndex& index) const;
  bool OpenRow(const QModelIndex& index);
  void ShowRows(QAbstractItemModel* source, const QModelIndex& sourceRoot);
  void SelectPendingItem();

  FolderRows files_;
  QStandardItemModel places_;
  BrowserRows rows_;
  QString directory_;  // ends in '/'; empty at the top level
  QString pendingItem_;
  RowEvents* events_ = nullptr;
  // Counts the changes of the rows shown; a press notes the count it saw.
  unsigned listingVersion_ = 0;
  unsigned pressVersion_ = 0;
};

}  // namespace velmarine::ui
