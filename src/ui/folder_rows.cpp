/*
 * Lists a folder for the file browser without blocking the window. Open resets the model, raises
 * read_ and starts a thread that calls ListBrowserRows and passes the result back to the GUI
 * thread through a queued call to Take. Take joins and forgets that thread and drops results whose
 * read number is no longer current. ShowMore then reveals the rows in batches of kRowsPerTurn, one
 * batch per zero-delay timer tick, and emits Loaded once all are shown. read_ ties every thread,
 * tick and result to one Open, so a newer Open cancels everything older.
 */
#include "ui/folder_rows.h"

#include <QFileIconProvider>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "ui/qt_text.h"

namespace velmarine::ui {

using window::BrowserRow;
using window::ListBrowserRows;

FolderRows::FolderRows() {
  const QFileIconProvider icons;
  folderIcon_ = icons.icon(QAbstractFileIconProvider::Folder);
  fileIcon_ = icons.icon(QAbstractFileIconProvider::File);
}

FolderRows::~FolderRows() {
  // Joins each reader still in readers_, so no thread outlives the model it queues a call on.
  for (auto& [read, reader] : readers_) reader.join();
}

void FolderRows::Open(const QString& folder) {
  beginResetModel();
  rows_.clear();
  shown_ = 0;
  const unsigned read = ++read_;
  loading_ = true;
  endResetModel();
  readers_.emplace(read, std::thread([this, read, path = FilePath(folder)] {
                     std::vector<BrowserRow> rows = ListBrowserRows(path);
                     // The model outlives this thread (its destructor waits for it).
                     QMetaObject::invokeMethod(
                         this, [this, read, rows = std::move(rows)]() mutable { Take(read, std::move(rows)); },
                         Qt::QueuedConnection);
                   }));
}

void FolderRows::Take(unsigned read, std::vector<BrowserRow> rows) {
  if (auto reader = readers_.find(read); reader != readers_.end()) {
    reader->second.join();  // it has handed over its rows and ends
    readers_.erase(reader);
  }
  if (read != read_) return;  // a folder opened since replaces these rows
  rows_ = std::move(rows);
  ShowMore(read);
}

void FolderRows::ShowMore(unsigned read) {
  if (read != read_) return;
  // Example: 4500 rows show as 2000, 2000 and then 500 over three turns; an empty folder gives a
  // count of 0 and goes straight to Loaded.
  const std::size_t count = std::min(kRowsPerTurn, rows_.size() - shown_);
  if (count > 0) {
    beginInsertRows(QModelIndex(), static_cast<int>(shown_), static_cast<int>(shown_ + count - 1));
    shown_ += count;
    endInsertRows();
  }
  if (shown_ < rows_.size()) {
    // Checks read_ again on every tick, so an Open made between ticks stops the old batches.
    QTimer::singleShot(0, this, [this, read] { ShowMore(read); });
    return;
  }
  loading_ = false;
  emit Loaded();
}

bool FolderRows::IsFolder(int row) const {
  return row >= 0 && static_cast<std::size_t>(row) < shown_ && rows_[static_cast<std::size_t>(row)].Folder;
}

int FolderRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(shown_); }

QVariant FolderRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= shown_) return {};
  const BrowserRow& row = rows_[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole) return FromFilePath(row.Name);
  if (role == Qt::DecorationRole) return row.Folder ? folderIcon_ : fileIcon_;
  return {};
}

}  // namespace velmarine::ui
