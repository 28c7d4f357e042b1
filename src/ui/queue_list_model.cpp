#include "ui/queue_list_model.h"

#include "queue/process_queue.h"

namespace velmarine {

QueueListModel::QueueListModel(const ProcessQueue& queue, QObject* parent)
    : QAbstractListModel(parent), queue_(queue) {}

void QueueListModel::Reload() {
  beginResetModel();
  rows_ = static_cast<int>(queue_.Count());
  endResetModel();
}

int QueueListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant QueueListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  if (row >= queue_.Count()) return {};
  const std::string_view text = queue_.Row(row);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace velmarine
