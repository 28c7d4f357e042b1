#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QString>
#include <cstddef>
#include <map>
#include <thread>
#include <vector>

#include "window/browser_places.h"

namespace velmarine::ui {

// The rows of one folder in the file browser (ListFolderRows), read on a
// thread of their own so that a folder of tens of thousands of disks never
// stops the window. The rows arrive in their final order, a few thousand at
// a time, each batch in one turn of the event loop; Loaded() follows the last.
// A folder opened while another is read replaces it; the older rows are dropped.
class FolderRows : public QAbstractListModel {
  Q_OBJECT

 public:
  // Rows added in one turn of the event loop.
  static constexpr std::size_t kRowsPerTurn = 2000;

  FolderRows();
  ~FolderRows() override;  // waits for the reads under way (each reads one folder's names)
  FolderRows(const FolderRows&) = delete;
  FolderRows& operator=(const FolderRows&) = delete;

  // Empties the rows and reads folder's rows in the background.
  void Open(const QString& folder);
  bool IsFolder(int row) const;
  // True while the rows of the folder opened last are still coming.
  bool Loading() const { return loading_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 signals:
  void Loaded();

 private:
  void Take(unsigned read, std::vector<window::BrowserRow> rows);
  void ShowMore(unsigned read);

  std::vector<window::BrowserRow> rows_;
  std::size_t shown_ = 0;  // rows_[0, shown_) are the model's rows
  unsigned read_ = 0;      // the read whose rows show
  bool loading_ = false;
  std::map<unsigned, std::thread> readers_;
  QIcon folderIcon_;
  QIcon fileIcon_;
};

}  // namespace velmarine::ui
