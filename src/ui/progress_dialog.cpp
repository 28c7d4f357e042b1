#include "ui/progress_dialog.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/qt_text.h"
#include "window/window_texts.h"

namespace velmarine::ui {

namespace window_texts = window::window_texts;

namespace {

constexpr int kWidth = 420;

}  // namespace

ProgressDialog::ProgressDialog(const QString& title, std::size_t total, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      total_(total),
      count_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      item_(new QLabel(this)),
      cancel_(new QPushButton(Utf8(window_texts::kCancelButton), this)) {
  setObjectName(QStringLiteral("progressDialog"));
  setWindowTitle(title);
  // Not modal: the window manager's close button and "Quit" of the main window
  // must reach the event pump, which lets only those through while the work
  // runs (Qt drops a modal dialog's parent's input before any filter sees it).
  setWindowModality(Qt::NonModal);
  setFixedWidth(kWidth);
  count_->setTextFormat(Qt::PlainText);
  item_->setTextFormat(Qt::PlainText);
  // A bar of a known length counts disks; without a total it only shows that work goes on.
  bar_->setRange(0, total_ == 0 ? 0 : 1000);
  bar_->setTextVisible(false);
  cancel_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, &ProgressDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(count_);
  layout->addWidget(bar_);
  layout->addWidget(item_);
  layout->addLayout(buttons);
  ShowProgress(0, {});
  adjustSize();
}

void ProgressDialog::ShowProgress(std::size_t done, const QString& item) {
  count_->setText(Utf8(window_texts::ProgressCountText(done, total_)));
  if (total_ > 0) bar_->setValue(static_cast<int>(std::min<std::size_t>(done, total_) * 1000 / total_));
  // A long path keeps its end, the file name, in view.
  const int room = kWidth - 2 * layout()->contentsMargins().left();
  item_->setText(QFontMetrics(item_->font()).elidedText(item, Qt::ElideMiddle, room));
}

void ProgressDialog::reject() {
  // The work stops after the disk in hand and then closes the dialog.
  cancelled_ = true;
  cancel_->setEnabled(false);
}

void ProgressDialog::closeEvent(QCloseEvent* event) {
  reject();
  event->ignore();
}

}  // namespace velmarine::ui
