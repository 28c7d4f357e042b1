/*
 * Serves queueList's rows straight from the ProcessQueue. Reload refreshes the cached labels and
 * snapshots the row count inside a model reset, so views drop their old rows first. data builds
 * each row's label or tooltip only when a view asks for it.
 */
#include "ui/queue_list_model.h"

#include "queue/process_queue.h"
#include "ui/qt_text.h"

namespace velmarine::ui {

using queue::ProcessQueue;
using window::QueueRowLabels;

QueueListModel::QueueListModel(const ProcessQueue& queue, QObject* parent)
    : QAbstractListModel(parent), queue_(queue) {}

void QueueListModel::Reload() {
  beginResetModel();
  labels_.Refresh(queue_);
  rows_ = static_cast<int>(queue_.Count());
  endResetModel();
}

int QueueListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant QueueListModel::data(const QModelIndex& index, int role) const {
  if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !index.isValid()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  // rows_ can be larger than the queue if the queue shrank since the last Reload; such rows give
  // an empty value instead of reading past the end.
  if (row >= queue_.Count()) return {};
  if (role == Qt::ToolTipRole) return FromFilePath(QueueRowLabels::ToolTip(queue_, row));
  return Utf8(labels_.Label(queue_, row));
}

}  // namespace velmarine::ui
