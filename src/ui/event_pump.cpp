#include "ui/event_pump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWindow>

namespace velmarine::ui {

namespace {

// Clears the upper halves of the vector registers that Qt's drawing code
// leaves in use. Left dirty, they slow every later SSE instruction of the
// process (the exports' text and memory copies) several times over.
void ClearUpperVectorState() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool hasAvx = __builtin_cpu_supports("avx");
  if (hasAvx) asm volatile("vzeroupper" ::: "memory");
#endif
}

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close: return true;
    default: return false;
  }
}

}  // namespace

void EventPump::Begin() {
  if (depth_++ == 0) {
    ClearUpperVectorState();
    pumpedInWork_ = false;
    sinceLast_.start();
  }
}

void EventPump::Pump() {
  if (depth_ == 0 || sinceLast_.elapsed() < kIntervalMilliseconds) return;
  Drain();
  pumpedInWork_ = true;
  ++pumps_;
  sinceLast_.start();
}

void EventPump::End() {
  if (depth_ == 0 || --depth_ > 0) return;
  // Work long enough to have repainted may have gathered input since the
  // last pump; it is dropped too rather than acted on now.
  if (pumpedInWork_) Drain();
}

void EventPump::Drain() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  if (beforeRepaint_) beforeRepaint_();
  app->installEventFilter(this);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  app->removeEventFilter(this);
  ClearUpperVectorState();
}

bool EventPump::IsAllowed(QObject* watched) const {
  if (allowed_.isNull()) return false;
  if (auto* widget = qobject_cast<QWidget*>(watched)) return widget->window() == allowed_;
  // Input reaches the window system's window first, then its widgets.
  return watched == allowed_->windowHandle();
}

bool EventPump::IsEndRequest(QObject* watched, QEvent* event) const {
  if (endWindow_.isNull()) return false;
  if (event->type() == QEvent::Close) return watched == endWindow_ || watched == endWindow_->windowHandle();
  if (endButton_.isNull() || !endButton_->isEnabled()) return false;
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) return false;
  if (watched == endButton_) return true;
  // The window system's window gets the click first, at a point of the window.
  if (watched != endWindow_->windowHandle()) return false;
  const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
  return endButton_->rect().contains(endButton_->mapFrom(endWindow_, at));
}

bool EventPump::eventFilter(QObject* watched, QEvent* event) {
  if (!IsUserInput(event->type()) || IsAllowed(watched) || IsEndRequest(watched, event))
    return QObject::eventFilter(watched, event);
  event->ignore();  // a close request, too, is refused rather than carried out
  return true;
}

}  // namespace velmarine::ui
