#pragma once

#include <QAbstractListModel>

#include "window/queue_row_labels.h"

namespace velmarine::ui {

// queueList's rows: one per queued disk, read from the queue itself, so a
// long queue costs no widgets. Each shows its QueueRowLabels label, with the
// disk's whole path as its tooltip. The row count changes only on Reload, so a
// repaint while the queue is being filled never reads past its end.
class QueueListModel : public QAbstractListModel {
 public:
  explicit QueueListModel(const queue::ProcessQueue& queue, QObject* parent = nullptr);

  void Reload();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  const queue::ProcessQueue& queue_;
  window::QueueRowLabels labels_;
  int rows_ = 0;
};

}  // namespace velmarine::ui
