/*
 * Builds the fixed-size main window from the WindowWidgets table and acts as the view for
 * WindowController. Widget signals, keys, drops and listing clicks go to the controller inside an
 * EventPumpWork scope, and the controller calls back to set texts, show listings, ask questions
 * and run progress. While the pump reports work, text changes and listing pictures are held in
 * pendingTexts_, pendingListing_ and pendingViewSize_. ShowPending applies them after each
 * forwarded event, before each repaint and before any dialog. Once EndProgram has run, ended_
 * makes every handler do nothing. The find dialog and the viewer are created on first use.
 */
#include "ui/main_window.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QUrl>
#include <algorithm>
#include <vector>

#include "text/program_texts.h"
#include "ui/file_browser.h"
#include "ui/find_dialog.h"
#include "ui/listing_image_view.h"
#include "ui/progress_dialog.h"
#include "ui/qt_text.h"
#include "ui/queue_list_model.h"
#include "ui/row_events.h"
#include "ui/viewer_window.h"
#include "window/window_texts.h"

// The embedded icon, kept in a static library: its resources are registered by hand.
static void RegisterWindowResources() { Q_INIT_RESOURCE(velmarine); }

namespace velmarine::ui {

namespace window_texts = window::window_texts;
using render::Picture;
using render::ViewSettings;
using text::WindowTitle;
using window::ColoursOf;
using window::EntryFile;
using window::FileRequest;
using window::kClientHeight;
using window::kClientWidth;
using window::LayoutOf;
using window::WidgetColours;
using window::WidgetEventType;
using window::WidgetId;
using window::WidgetKind;
using window::WidgetLayout;
using window::WidgetName;
using window::WindowChoice;
using window::WindowController;
using window::WindowFont;
using window::WindowMessage;
using window::WindowQuestion;
using window::WindowWidgets;
using window::WrapsWords;

namespace {

// A frame title shows '&' as it is, not as a shortcut mark.
QString LiteralTitle(const std::string& text) { return Utf8(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

// "Text (*.txt)|*.txt|All|*" as the file dialog's filter "Text (*.txt);;All (*)".
QString DialogFilter(const std::string& patterns) {
  // Parts alternate between description and pattern; the loop takes them in pairs, so a last part
  // with no pattern after it is ignored.
  const QStringList parts = Utf8(patterns).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    // Semicolons between patterns become the spaces Qt's filter syntax expects.
    const QString pattern = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
    // A description that already has '(' is kept as written; otherwise the pattern is added, e.g.
    // "Images" with "*.a;*.b" becomes "Images (*.a *.b)".
    filters << (description.contains(QLatin1Char('(')) ? description : description + " (" + pattern + ")");
  }
  return filters.join(QStringLiteral(";;"));
}

}  // namespace

MainWindow::MainWindow(QWidget* parent, WindowFonts::Source fonts) : QWidget(parent), fonts_(fonts) {
  setWindowTitle(Utf8(WindowTitle()));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  // The size is fixed, so each widget keeps the absolute rectangle its layout entry gives.
  setFixedSize(kClientWidth, kClientHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Centred in the primary screen's available area; without a screen the window keeps Qt's
    // default position.
    move(area.x() + (area.width() - kClientWidth) / 2, area.y() + (area.height() - kClientHeight) / 2);
  }

  // The resource is registered before the icon path below is looked up.
  RegisterWindowResources();
  setWindowIcon(QIcon(QStringLiteral(":/velmarine/velmarine.svg")));
  // Widgets come first: the queue model below attaches to the list built here, and the Widget()
  // lookups that follow need every entry filled in.
  BuildWidgets();
  // The program's state: the view options, the listing store, the queue and
  // the glyph images, cut from the embedded sheets.
  controller_ = std::make_unique<WindowController>(*this);
  // The model wraps the controller's queue, so it can only be made once the controller exists.
  queueModel_ = new QueueListModel(controller_->Queue(), this);
  static_cast<QListView*>(Widget(WidgetId::QueueList))->setModel(queueModel_);
  controller_->Start();
  auto* separators = static_cast<QComboBox*>(Widget(WidgetId::SeparatorCombo));
  QString widestItem;
  // The combo is sized for its widest item as measured in its own font, so FitCaption shrinks the
  // font only as much as that item needs.
  for (const std::string_view item : window_texts::kSeparatorItems) {
    separators->addItem(Utf8(item));
    if (QFontMetrics(separators->font()).horizontalAdvance(Utf8(item)) >
        QFontMetrics(separators->font()).horizontalAdvance(widestItem))
      widestItem = Utf8(item);
  }
  separators->setCurrentIndex(0);
  FitCaption(WidgetId::SeparatorCombo, widestItem, kDropDownRoom);
  Connect();
  setAcceptDrops(true);
  pump_.AllowEndRequests(this, Widget(WidgetId::QuitButton));
  Browser()->setFocus();
  // The progress dialog shows where the work is whenever the window repaints.
  pump_.SetBeforeRepaint([this] {
    ShowPending();
    if (progress_ != nullptr && progress_->isVisible())
      progress_->ShowProgress(progressDone_, FromFilePath(progressItem_));
  });
}

// Cleared first, so the pump no longer holds a callback into this window while its members are
// destroyed.
MainWindow::~MainWindow() { pump_.SetBeforeRepaint({}); }

FileBrowser* MainWindow::Browser() const { return static_cast<FileBrowser*>(Widget(WidgetId::FileBrowser)); }

ListingImageView* MainWindow::ImageView() const { return static_cast<ListingImageView*>(Widget(WidgetId::ViewImage)); }

// Three passes: the first creates each widget by kind, the second sets colours and word wrap, the
// third sets captions. The later passes need every widget to exist, and ApplyText needs word wrap
// already set, because it refits only labels that do not wrap.
void MainWindow::BuildWidgets() {
  for (const WidgetLayout& layout : WindowWidgets()) {
    const QString text = Utf8(layout.Text);
    QWidget* widget = nullptr;
    switch (layout.Kind) {
      case WidgetKind::Label:
      case WidgetKind::CentredLabel: {
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment((layout.Kind == WidgetKind::CentredLabel ? Qt::AlignHCenter : Qt::AlignLeft) |
                            Qt::AlignTop);
        widget = label;
        break;
      }
      case WidgetKind::ToggleButton:
      case WidgetKind::PushButton:
      case WidgetKind::DefaultPushButton: {
        auto* button = new QPushButton(text, this);
        button->setCheckable(layout.Kind == WidgetKind::ToggleButton);
        // autoDefault is off for every button, and only the DefaultPushButton kind is made the
        // default.
        button->setAutoDefault(false);
        button->setDefault(layout.Kind == WidgetKind::DefaultPushButton);
        // Tab focus only: clicking a button leaves keyboard focus where it was, such as in the
        // browser or the listing.
        button->setFocusPolicy(Qt::TabFocus);
        widget = button;
        break;
      }
      case WidgetKind::Frame: widget = new QGroupBox(text, this); break;
      case WidgetKind::FileSystemList: widget = new FileBrowser(this); break;
      case WidgetKind::OneColumnList: {
        auto* list = new QListView(this);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setUniformItemSizes(true);
        list->setTextElideMode(Qt::ElideMiddle);  // a long label keeps the name and the folder's end
        widget = list;
        break;
      }
      case WidgetKind::DropDownList: widget = new QComboBox(this); break;
      case WidgetKind::ScrollArea: {
        auto* area = new QScrollArea(this);
        area->setWidgetResizable(false);
        area->horizontalScrollBar()->setSingleStep(1);
        area->verticalScrollBar()->setSingleStep(8);  // one text row at 1X; the controller sets it
        widget = area;
        break;
      }
      case WidgetKind::ImageView: {
        // The scroll area is looked up here, so it must come before the image view in
        // WindowWidgets; the view starts without a parent because setWidget places it inside the
        // area.
        auto* area = static_cast<QScrollArea*>(Widget(WidgetId::ViewScrollArea));
        auto* view = new ListingImageView(nullptr);
        area->setWidget(view);
        widget = view;
        break;
      }
    }
    widget->setObjectName(Utf8(WidgetName(layout.Id)));
    widget->setGeometry(layout.Rect.X, layout.Rect.Y, layout.Rect.Width, layout.Rect.Height);
    if (layout.Font != WindowFont::None) widget->setFont(fonts_.Of(layout.Font));
    if (!layout.ToolTip.empty()) widget->setToolTip(Utf8(layout.ToolTip));
    // widgets_ is indexed by the id's numeric value; this is how Widget() finds each widget later.
    widgets_[static_cast<std::size_t>(layout.Id)] = widget;
  }

  for (const WidgetLayout& layout : WindowWidgets()) {
    QWidget* widget = Widget(layout.Id);
    if (const std::optional<WidgetColours> colours = ColoursOf(layout.Id)) {
      QPalette palette = widget->palette();
      palette.setColor(QPalette::Window, QColor::fromRgb(colours->Background));
      palette.setColor(QPalette::WindowText, QColor::fromRgb(colours->Text));
      widget->setPalette(palette);
      // Auto fill is needed for the Window colour to be painted as the background; widgets with no
      // colours of their own keep the style's look.
      widget->setAutoFillBackground(true);
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setWordWrap(WrapsWords(layout.Id));
  }
  // The stand-in font's captions are fitted into their widgets.
  for (const WidgetLayout& layout : WindowWidgets())
    if (!layout.Text.empty()) ApplyText(layout.Id, std::string(layout.Text));
}

void MainWindow::Connect() {
  for (const WidgetLayout& layout : WindowWidgets()) {
    // Each button from the layout forwards its clicks under its own id, and the controller tells
    // them apart.
    if (auto* button = qobject_cast<QAbstractButton*>(Widget(layout.Id))) {
      const WidgetId id = layout.Id;
      connect(button, &QAbstractButton::clicked, this, [this, id] { Forward(id); });
    }
  }
  FileBrowser* browser = Browser();
  connect(browser, &FileBrowser::Changed, this, [this] { Forward(WidgetId::FileBrowser, WidgetEventType::Change); });
  connect(browser, &FileBrowser::FileDoubleClicked, this,
          [this] { Forward(WidgetId::FileBrowser, WidgetEventType::DoubleClick); });
  connect(browser, &FileBrowser::FolderNotOpened, this, [this](const QString& folder) {
    // Goes straight to the controller because it carries the folder's path, but still inside a
    // work scope.
    if (ended_) return;
    EventPumpWork work(pump_);
    controller_->HandleFolderNotOpened(FilePath(folder));
  });

  auto* queue = static_cast<QListView*>(Widget(WidgetId::QueueList));
  connect(new RowEvents(queue), &RowEvents::Changed, this, [this] { Forward(WidgetId::QueueList); });
  // Delete in the queue removes the selected row, as "Remove Current" does.
  auto* remove = new QShortcut(QKeySequence(Qt::Key_Delete), queue);
  // Widget context: Delete acts only while the queue list has focus, so Delete in other widgets is
  // left alone.
  remove->setContext(Qt::WidgetShortcut);
  connect(remove, &QShortcut::activated, this, [this] { Forward(WidgetId::RemoveCurrentButton); });

  // Escape pressed in the main window ends the program (asking first when
  // disks are queued); in a dialog it closes only the dialog, which has a
  // window of its own.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, [this] {
    if (!ended_) controller_->HandleEscape();
  });
  // The listing's rows: a click selects an entry, a double click or Enter opens it in the viewer.
  ImageView()->SetClickHandler([this](int x, int y, bool doubleClick) {
    // Ignored while work is running, so a click cannot re-enter the controller from inside a
    // pumped event.
    if (ended_ || pump_.Working()) return;
    {
      // The braces end the work scope before ShowPending runs, so held texts and pictures are
      // applied after the controller returns.
      EventPumpWork work(pump_);
      controller_->HandleListingClick(x, y, doubleClick);
    }
    ShowPending();
  });
  ImageView()->SetKeyHandler([this](int key) {
    if (ended_ || pump_.Working()) return;
    using Key = WindowController::ListingKey;
    // Enter is the fallback: the image view passes only Up, Down, Home, End, Return and Enter, so
    // Return and Enter both map to it.
    Key listingKey = Key::Enter;
    if (key == Qt::Key_Up) listingKey = Key::Up;
    if (key == Qt::Key_Down) listingKey = Key::Down;
    if (key == Qt::Key_Home) listingKey = Key::Home;
    if (key == Qt::Key_End) listingKey = Key::End;
    {
      EventPumpWork work(pump_);
      controller_->HandleListingKey(listingKey);
    }
    ShowPending();
  });
  auto* find = new QShortcut(QKeySequence::Find, this);
  find->setContext(Qt::WindowShortcut);
  connect(find, &QShortcut::activated, this, [this] {
    // The platform's standard Find key, blocked while work is running, as the listing handlers
    // are.
    if (!ended_ && !pump_.Working()) OpenFindDialog();
  });
}

FindDialog* MainWindow::OpenFindDialog() {
  // Created once and kept; later calls reopen the same dialog, which keeps its pattern and its
  // place.
  if (find_ == nullptr) find_ = new FindDialog(*controller_, this);
  find_->Controller().Open();
  return find_;
}

void MainWindow::Forward(WidgetId source, WidgetEventType type) {
  // Events are dropped before the controller exists and after the program has ended.
  if (ended_ || controller_ == nullptr) return;
  {
    EventPumpWork work(pump_);
    controller_->HandleWidgetEvent(source, type);
  }
  ShowPending();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The controller can end the program at once through EndProgram, which sets ended_; only then is
  // the close accepted, otherwise the window stays open.
  if (!ended_ && controller_ != nullptr) controller_->HandleCloseRequest();
  // During long work the window stays until the work has stopped; the program then ends.
  if (ended_ || controller_ == nullptr)
    event->accept();
  else
    event->ignore();
}

namespace {

std::vector<std::string> LocalPaths(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    // Only local files count; a drag of nothing but remote URLs is refused in dragEnterEvent.
    if (url.isLocalFile()) paths.push_back(FilePath(url.toLocalFile()));
  }
  return paths;
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!LocalPaths(event->mimeData()).empty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const std::vector<std::string> paths = LocalPaths(event->mimeData());
  if (paths.empty() || ended_ || controller_ == nullptr) return;
  event->acceptProposedAction();
  {
    EventPumpWork work(pump_);
    controller_->HandleDrop(paths);
  }
  ShowPending();
}

void MainWindow::SetEnabled(WidgetId widget, bool enabled) { Widget(widget)->setEnabled(enabled); }

void MainWindow::SetPressed(WidgetId widget, bool pressed) {
  if (auto* button = qobject_cast<QAbstractButton*>(Widget(widget))) button->setChecked(pressed);
}

void MainWindow::SetText(WidgetId widget, const std::string& text) {
  if (pump_.Working()) {
    pendingTexts_[widget] = text;  // a long export names every disk; only the latest shows
    return;
  }
  ApplyText(widget, text);
}

// Sets the caption by widget type and refits it; a label that wraps is not refitted, and each kind
// keeps its own room out of the layout width.
void MainWindow::ApplyText(WidgetId widget, const std::string& text) {
  QWidget* target = Widget(widget);
  if (auto* label = qobject_cast<QLabel*>(target)) {
    label->setText(Utf8(text));
    if (!label->wordWrap()) FitCaption(widget, label->text(), 0);
  } else if (auto* frame = qobject_cast<QGroupBox*>(target)) {
    // A group box title doubles '&'; FitCaption measures the text without the doubling.
    frame->setTitle(LiteralTitle(text));
    FitCaption(widget, Utf8(text), kFrameTitleRoom);
  } else if (auto* button = qobject_cast<QAbstractButton*>(target)) {
    button->setText(Utf8(text));
    FitCaption(widget, button->text(), kButtonRoom);
  }
}

// Shrinks the font one pixel at a time until the caption fits the layout width minus room,
// stopping at kSmallestCaptionPixels. For example, a button 100 pixels wide with room 10 loses
// pixels until its caption measures at most 90.
void MainWindow::FitCaption(WidgetId widget, const QString& caption, int room) {
  if (!fonts_.IsStandIn()) return;  // laid out for Tahoma: every caption fits as it is
  const WidgetLayout& layout = LayoutOf(widget);
  if (layout.Font == WindowFont::None) return;
  // Starts again from the layout's font each time, so a shorter caption that follows a long one
  // returns to full size.
  QFont font = fonts_.Of(layout.Font);
  const int width = layout.Rect.Width - room;
  while (font.pixelSize() > kSmallestCaptionPixels && QFontMetrics(font).horizontalAdvance(caption) > width)
    font.setPixelSize(font.pixelSize() - 1);
  Widget(widget)->setFont(font);
}

std::string MainWindow::BrowserDirectory() { return Browser()->Directory(); }

std::optional<std::string> MainWindow::BrowserSelectedText() { return Browser()->SelectedText(); }

void MainWindow::BrowseTo(const std::string& directory, const std::string& itemName) {
  Browser()->BrowseTo(FromFilePath(directory), FromFilePath(itemName));
}

void MainWindow::QueueChanged() { queueModel_->Reload(); }

int MainWindow::SelectedQueueRow() {
  const auto* queue = static_cast<QListView*>(Widget(WidgetId::QueueList));
  const QModelIndexList selected = queue->selectionModel()->selectedRows();
  return selected.isEmpty() ? -1 : selected.front().row();
}

void MainWindow::SelectQueueRow(int row) {
  auto* queue = static_cast<QListView*>(Widget(WidgetId::QueueList));
  // A row out of range, including -1, clears the selection instead of selecting anything.
  if (row < 0 || row >= queueModel_->rowCount()) {
    queue->selectionModel()->clear();
    return;
  }
  const QModelIndex index = queueModel_->index(row);
  // ClearAndSelect keeps exactly one row selected, which matches SelectedQueueRow reading the
  // first selected row.
  queue->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  queue->scrollTo(index);
}

void MainWindow::ShowBlankPicture() {
  // Any held picture or size is discarded, so ShowPending cannot replace the blank picture
  // afterwards.
  pendingListing_ = nullptr;
  pendingViewSize_.reset();
  ImageView()->ShowBlank();
}

void MainWindow::DropListing(int newWidth, int newHeight) {
  pendingListing_ = nullptr;  // its pixels are going away
  // Outside work the view resizes now; during work it only forgets the pixels and records the size
  // for ShowPending.
  if (!pump_.Working()) {
    ImageView()->Drop(newWidth, newHeight);
    return;
  }
  ImageView()->Forget();
  pendingViewSize_ = QSize(newWidth, newHeight);
}

void MainWindow::ShowListing(const Picture& bitmap) {
  if (!pump_.Working()) {
    ImageView()->Show(bitmap);
    return;
  }
  pendingListing_ = &bitmap;  // valid until the next DropListing, which forgets it
  // A held picture takes the place of any held size; ShowPending shows the picture at its own
  // size.
  pendingViewSize_.reset();
}

// Texts first, then the picture; a held picture is shown at its own size, otherwise a held size
// resizes an empty view.
void MainWindow::ShowPending() {
  for (const auto& [widget, text] : pendingTexts_) ApplyText(widget, text);
  pendingTexts_.clear();
  if (pendingListing_ != nullptr) {
    ImageView()->Show(*pendingListing_);
  } else if (pendingViewSize_) {
    ImageView()->Drop(pendingViewSize_->width(), pendingViewSize_->height());
  }
  pendingListing_ = nullptr;
  pendingViewSize_.reset();
}

void MainWindow::ScrollListingToTop() {
  auto* area = static_cast<QScrollArea*>(Widget(WidgetId::ViewScrollArea));
  area->verticalScrollBar()->setValue(0);
  area->horizontalScrollBar()->setValue(0);
}

void MainWindow::MarkListingRow(int top, int height) {
  ImageView()->Mark(top, height);
  if (height <= 0) return;
  auto* area = static_cast<QScrollArea*>(Widget(WidgetId::ViewScrollArea));
  // Brings the row's middle into view with a third of the viewport as vertical margin, e.g. top
  // 400 and height 16 in a 300-pixel viewport keeps y 408 with a 100-pixel margin.
  area->ensureVisible(0, top + height / 2, 0, area->viewport()->height() / 3);
}

void MainWindow::OpenViewer(const EntryFile& file, const ViewSettings& look) {
  if (viewer_ == nullptr) viewer_ = new ViewerWindow(this);
  viewer_->Controller().Open(file, look);
}

void MainWindow::ViewerLookChanged(const ViewSettings& look) {
  if (viewer_ != nullptr) viewer_->Controller().LookChanged(look);
}

void MainWindow::CloseViewer() {
  if (viewer_ != nullptr) viewer_->Controller().Close();
}

void MainWindow::SetListingRowHeight(int pixels) {
  // A wheel step scrolls the desktop's number of lines (three by default) of this height.
  static_cast<QScrollArea*>(Widget(WidgetId::ViewScrollArea))->verticalScrollBar()->setSingleStep(pixels);
}

// The answer is yes only when the yes button was clicked; Escape picks whichever button
// EscapeSaysYes names.
bool MainWindow::Ask(const WindowQuestion& question) {
  ShowPending();
  QMessageBox box(QMessageBox::Question, Utf8(question.Title), Utf8(question.Text), QMessageBox::NoButton, this);
  box.setTextFormat(Qt::PlainText);
  QPushButton* yes = box.addButton(Utf8(question.YesText), QMessageBox::AcceptRole);
  QPushButton* no = box.addButton(Utf8(question.NoText), QMessageBox::RejectRole);
  box.setDefaultButton(question.YesIsDefault ? yes : no);
  box.setEscapeButton(question.EscapeSaysYes ? yes : no);
  box.exec();
  return box.clickedButton() == yes;
}

std::size_t MainWindow::Choose(const WindowChoice& choice) {
  ShowPending();
  QMessageBox box(QMessageBox::Question, Utf8(choice.Title), Utf8(choice.Text), QMessageBox::NoButton, this);
  box.setTextFormat(Qt::PlainText);
  std::vector<QPushButton*> buttons;
  for (const std::string& answer : choice.Answers)
    buttons.push_back(box.addButton(Utf8(answer), QMessageBox::ActionRole));
  // A default or escape index out of range leaves that choice to Qt; when no listed button was
  // clicked, EscapeAnswer is returned as given.
  if (choice.DefaultAnswer < buttons.size()) box.setDefaultButton(buttons[choice.DefaultAnswer]);
  if (choice.EscapeAnswer < buttons.size()) box.setEscapeButton(buttons[choice.EscapeAnswer]);
  box.exec();
  const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
  return chosen == buttons.end() ? choice.EscapeAnswer : static_cast<std::size_t>(chosen - buttons.begin());
}

void MainWindow::ShowMessage(const WindowMessage& message) {
  ShowPending();  // the window behind the box shows where the work ended
  QMessageBox::Icon icon = QMessageBox::Information;
  if (message.Type == WindowMessage::Kind::Warning) icon = QMessageBox::Warning;
  if (message.Type == WindowMessage::Kind::Error) icon = QMessageBox::Critical;
  QMessageBox box(icon, Utf8(message.Title), Utf8(message.Text), QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  // Details, when there are any, go in the box's expandable detail area.
  if (!message.Details.empty()) box.setDetailedText(Utf8(message.Details));
  box.exec();
}

std::string MainWindow::AskOpenFile(const FileRequest& request) {
  ShowPending();
  // Qt returns an empty name when the dialog is cancelled.
  return FilePath(QFileDialog::getOpenFileName(this, Utf8(request.Title), FromFilePath(request.DefaultFile),
                                               DialogFilter(request.Patterns)));
}

std::string MainWindow::AskSaveFile(const FileRequest& request) {
  ShowPending();
  return FilePath(QFileDialog::getSaveFileName(this, Utf8(request.Title), FromFilePath(request.DefaultFile),
                                               DialogFilter(request.Patterns)));
}

std::string MainWindow::AskDirectory(const std::string& title, const std::string& startFolder) {
  ShowPending();
  return FilePath(QFileDialog::getExistingDirectory(this, Utf8(title), FromFilePath(startFolder)));
}

int MainWindow::SelectedSeparator() {
  return static_cast<QComboBox*>(Widget(WidgetId::SeparatorCombo))->currentIndex();
}

bool MainWindow::OpenLink(const std::string& address) {
  // Hands the address to the desktop, which starts the browser on its own.
  return QDesktopServices::openUrl(QUrl(Utf8(address)));
}

void MainWindow::PumpEvents() { pump_.Pump(); }

void MainWindow::BeginProgress(const std::string& title, std::size_t total) {
  // Any earlier progress dialog is deleted first, so only one exists at a time.
  EndProgress();
  progress_ = new ProgressDialog(Utf8(title), total, this);
  progressDone_ = 0;
  progressItem_.clear();
  // Lets input reach the progress dialog during work, so a cancel can be read by CancelRequested.
  pump_.AllowInputTo(progress_);
}

void MainWindow::ShowProgressDialog() {
  if (progress_ == nullptr || progress_->isVisible()) return;
  progress_->ShowProgress(progressDone_, FromFilePath(progressItem_));
  progress_->show();
}

void MainWindow::SetProgress(std::size_t done, const std::string& item) {
  // Only records the values; the before-repaint callback shows them, so a fast loop does not
  // redraw the dialog for each item.
  progressDone_ = done;
  progressItem_ = item;
  if (progressHook_) progressHook_(done);
}

bool MainWindow::CancelRequested() { return progress_ != nullptr && progress_->Cancelled(); }

void MainWindow::EndProgress() {
  if (progress_ == nullptr) return;
  // The pump's input target is cleared before the dialog is deleted.
  pump_.AllowInputTo(nullptr);
  delete progress_;
  progress_ = nullptr;
}

void MainWindow::EndProgram() {
  // Later calls do nothing; ended_ then makes every handler and closeEvent treat the program as
  // ended.
  if (ended_) return;
  ended_ = true;
  hide();
  // main sets the end action to quit the application's event loop with status 0.
  if (endAction_) endAction_();
}

}  // namespace velmarine::ui
