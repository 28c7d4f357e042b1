/*
 * Turns a view's selection changes and clicks into one Changed signal. A mouse press clears a
 * flag, a selection change sets it and reports, and the click that follows reports only when that
 * press moved nothing.
 */
#include "ui/row_events.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>

namespace velmarine::ui {

RowEvents::RowEvents(QAbstractItemView* view) : QObject(view), view_(view) {
  view->viewport()->installEventFilter(this);
  connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (quiet_) return;
    pressChangedSelection_ = true;
    emit Changed();
  });
  connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    // The clicked row must be selected, so a click that leaves it unselected is not reported.
    if (!pressChangedSelection_ && view_->selectionModel()->isSelected(index)) emit Changed();
  });
}

bool RowEvents::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) pressChangedSelection_ = false;
  return QObject::eventFilter(watched, event);
}

}  // namespace velmarine::ui
