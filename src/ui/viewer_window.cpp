/*
 * Builds the file viewer dialog and carries out what its ViewerController asks. The dialog has a
 * facts form, Basic/Text/Hex toggle buttons, Save As and Copy buttons, and a scroll area holding a
 * ViewPictureWidget. Button clicks and Escape go to the controller, which calls back here to fill
 * the facts, check a view button, size the picture, copy text, ask for a file or show a message.
 * The picture widget is as tall as the whole listing but paints only the rows that a repaint
 * exposes, taking them from the controller each time.
 */
#include "ui/viewer_window.h"

#include <QClipboard>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "render/file_view_picture.h"
#include "ui/beside_window.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"
#include "window/viewer_texts.h"

namespace velmarine::ui {

using render::Rgb;
using render::ViewPictureMargin;
using text::FileView;
using window::FileRequest;
using window::ViewerController;
using window::ViewerFacts;
using window::WindowMessage;
namespace viewer_texts = window::viewer_texts;

ViewPictureWidget::ViewPictureWidget(ViewerController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  // paintEvent fills every exposed pixel itself, so Qt can skip erasing the widget first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ViewPictureWidget::SetPicture(int width, int rows, int rowHeight) {
  rows_ = rows;
  // The height is kept at 1 or more because paintEvent divides by it.
  rowHeight_ = std::max(rowHeight, 1);
  // The height is every row plus a margin above and below, e.g. 100 rows of 8 pixels with a margin
  // of 8 makes 816.
  resize(width, rows * rowHeight_ + 2 * ViewPictureMargin(rowHeight_));
  update();
}

void ViewPictureWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const int margin = ViewPictureMargin(rowHeight_);
  const QRect exposed = event->rect();
  // These are the rows the exposed rectangle touches, clamped to 0..rows_. For example, with
  // margin 8, row height 8 and an exposed area from 40 to 79, first = 32/8 = 4 and last = 71/8 + 1
  // = 9, so rows 4 to 8 are asked for.
  const int first = std::max(0, (exposed.top() - margin) / rowHeight_);
  const int last = std::min(rows_, (exposed.bottom() - margin) / rowHeight_ + 1);
  // At least one row is always requested. An empty strip leaves only the background fill.
  const velmarine::render::Picture strip = controller_.Rows(first, std::max(last - first, 1));
  const Rgb background = controller_.Background();
  painter.fillRect(exposed, QColor(background.R, background.G, background.B));
  if (strip.Empty()) return;
  // The QImage reads the strip's bytes in place, with Stride as its bytes per line, so the strip
  // must live until drawImage returns.
  const QImage image(strip.Data(), strip.Width(), strip.Height(), static_cast<qsizetype>(strip.Stride()),
                     QImage::Format_RGB888);
  painter.drawImage(0, margin + first * rowHeight_, image);
}

namespace {

// "Text (*.txt)|*.txt|All|*" as the file dialog's filter "Text (*.txt);;All (*)".
QString DialogFilter(const std::string& patterns) {
  // The parts alternate description and pattern, and only the descriptions are kept. For example,
  // "Text (*.txt)|*.txt|Hex (*.hex)|*.hex" becomes "Text (*.txt);;Hex (*.hex)". A last part with
  // no pattern after it is dropped.
  const QStringList parts = Utf8(patterns).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
  return filters.join(QStringLiteral(";;"));
}

}  // namespace

ViewerWindow::ViewerWindow(QWidget* parent) : QDialog(parent), controller_(*this) {
  setModal(false);
  resize(440, 560);  // a 40-column listing at 1X with room to spare; wider views scroll
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  const std::array<std::string_view, kFactRows> names = {viewer_texts::kNameLabel, viewer_texts::kTypeLabel,
                                                         viewer_texts::kSizeLabel, viewer_texts::kLoadAddressLabel,
                                                         viewer_texts::kReadErrorLabel};
  // Each fact gets a caption and a value label that is selectable, wraps and shows plain text. The
  // caption of the last row, the read error, is kept so it can be hidden together with its value.
  for (int row = 0; row < kFactRows; ++row) {
    auto* value = new QLabel(this);
    value->setTextFormat(Qt::PlainText);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setWordWrap(true);
    auto* label = new QLabel(Utf8(names[static_cast<std::size_t>(row)]), this);
    form->addRow(label, value);
    facts_[static_cast<std::size_t>(row)] = value;
    if (row == kFactRows - 1) readErrorLabel_ = label;
  }
  facts_[kFactRows - 1]->setStyleSheet(QStringLiteral("color: #c00000"));
  layout->addLayout(form);

  auto* buttons = new QHBoxLayout;
  const std::array<std::pair<FileView, std::string_view>, 3> views = {{{FileView::Basic, viewer_texts::kBasicButton},
                                                                       {FileView::Text, viewer_texts::kTextButton},
                                                                       {FileView::Hex, viewer_texts::kHexButton}}};
  // Each button is stored at its FileView's index so PressViewButton can find it. A click only
  // hands the view to the controller.
  for (const auto& [view, text] : views) {
    auto* button = new QPushButton(Utf8(text), this);
    button->setCheckable(true);
    button->setAutoDefault(false);
    buttons->addWidget(button);
    viewButtons_[static_cast<std::size_t>(view)] = button;
    connect(button, &QPushButton::clicked, this, [this, view = view] { controller_.ChooseView(view); });
  }
  buttons->addStretch(1);
  saveAs_ = new QPushButton(Utf8(viewer_texts::kSaveAsButton), this);
  copy_ = new QPushButton(Utf8(viewer_texts::kCopyButton), this);
  for (QPushButton* button : {saveAs_, copy_}) {
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  connect(saveAs_, &QPushButton::clicked, this, [this] { controller_.SaveAs(); });
  connect(copy_, &QPushButton::clicked, this, [this] { controller_.Copy(); });
  layout->addLayout(buttons);

  // The scroll area must not resize the picture, so it keeps the size SetPicture gives it and the
  // area scrolls instead.
  area_ = new QScrollArea(this);
  area_->setWidgetResizable(false);
  picture_ = new ViewPictureWidget(controller_, nullptr);
  area_->setWidget(picture_);
  layout->addWidget(area_, 1);
}

void ViewerWindow::OpenViewer(const std::string& title) {
  setWindowTitle(Utf8(title));
  // The dialog is placed only on the first opening. Later openings leave it where the user moved
  // it, and raise and activateWindow bring it to the front if it is already shown.
  if (!placed_) PlaceBesideTheWindow();
  show();
  raise();
  activateWindow();
}

void ViewerWindow::CloseViewer() { hide(); }

// Escape does not hide the dialog here. It only tells the controller, and hiding happens through
// CloseViewer.
void ViewerWindow::reject() { controller_.Escape(); }

void ViewerWindow::ShowFacts(const ViewerFacts& facts) {
  const std::array<const std::string*, kFactRows> texts = {&facts.Name, &facts.Type, &facts.Size, &facts.LoadAddress,
                                                           &facts.ReadError};
  for (std::size_t row = 0; row < texts.size(); ++row) facts_[row]->setText(Utf8(*texts[row]));
  // The read-error row, caption and value together, shows only when there is an error text.
  const bool error = !facts.ReadError.empty();
  facts_[kFactRows - 1]->setVisible(error);
  readErrorLabel_->setVisible(error);
}

void ViewerWindow::PressViewButton(FileView view) {
  // Exactly the button at the view's index is checked and the others are cleared.
  for (std::size_t i = 0; i < viewButtons_.size(); ++i)
    viewButtons_[i]->setChecked(i == static_cast<std::size_t>(view));
}

void ViewerWindow::ShowViewPicture(int width, int rows, int rowHeight) {
  picture_->SetPicture(width, rows, rowHeight);
  // The room round a short or narrow picture shows its background, as a C64 screen would.
  const Rgb background = controller_.Background();
  QPalette palette = area_->viewport()->palette();
  palette.setColor(QPalette::Window, QColor(background.R, background.G, background.B));
  area_->viewport()->setPalette(palette);
  area_->viewport()->setAutoFillBackground(true);
  // One arrow step scrolls one row. A new picture always starts at the top left.
  area_->verticalScrollBar()->setSingleStep(rowHeight);
  area_->verticalScrollBar()->setValue(0);
  area_->horizontalScrollBar()->setValue(0);
}

void ViewerWindow::CopyText(const std::string& text) { QGuiApplication::clipboard()->setText(Utf8(text)); }

std::string ViewerWindow::AskSaveFile(const FileRequest& request) {
  return FilePath(QFileDialog::getSaveFileName(this, Utf8(request.Title), FromFilePath(request.DefaultFile),
                                               DialogFilter(request.Patterns)));
}

void ViewerWindow::ShowViewerMessage(const WindowMessage& message) {
  QMessageBox box(message.Type == WindowMessage::Kind::Error ? QMessageBox::Critical : QMessageBox::Information,
                  Utf8(message.Title), Utf8(message.Text), QMessageBox::Ok, this);
  // Plain text, so the message is never read as rich text. exec blocks until the user presses OK.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

// Beside the main window where the screen has room, else where it does not
// cover the listing (whose rows stay there to click), as the Find dialog
// opens but free to cover the queue.
void ViewerWindow::PlaceBesideTheWindow() {
  placed_ = true;
  // If the parent is not a MainWindow, the cast gives null. When PlaceBeside gives no place, the
  // dialog stays where Qt puts it, and placed_ is already set, so placing is not tried again.
  if (const auto place = PlaceBeside(dynamic_cast<MainWindow*>(parentWidget()), size(), false)) move(*place);
}

}  // namespace velmarine::ui
