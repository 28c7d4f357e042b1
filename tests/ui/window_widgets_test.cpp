#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <optional>

#include "support/d64_builder.h"
#include "ui/file_browser.h"
#include "ui/listing_image_view.h"
#include "ui/main_window.h"

using namespace velmarine::ui;
using namespace velmarine::window;

namespace velmarine {
namespace {

// Picks which class the widget is cast to and which checks run; Toggle, Button and DefaultButton
// are all push buttons, told apart by whether they are checkable and whether they are the default
// button.
enum class Kind { Label, CentredLabel, Toggle, Button, DefaultButton, Frame, FileList, List, DropDown, Scroll, Image };
// None skips the font checks; Bold8 and Regular8 mean 11 pixels and Small7 means 9, and only Bold8
// is bold.
enum class Face { None, Bold8, Regular8, Small7 };
// Bit flags combined with |, as in Pressed | Disabled; Enabled is simply neither bit set.
enum State : unsigned { Enabled = 0, Disabled = 1, Pressed = 2 };

struct Row {
  const char* name;
  Kind kind;
  const char* text;
  QRect geometry;
  Face face;
  // The Disabled and Pressed bits the widget must have right after the window is built.
  unsigned state;  // at start
  // Empty by default, so a row without a tooltip expects the widget to have none.
  const char* toolTip = "";
};

// Lets gtest print a failing parameter by its widget name instead of as raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// Order matters: MainWindowFrame expects the window's named direct children in this order, leaving
// out viewImage, which lives inside the scroll area.
const Row kRows[] = {
    {"viewLabel", Kind::Label, "View:", {14, 8, 80, 20}, Face::Bold8, Enabled},
    {"upperSetButton", Kind::Toggle, "Upper Character Set", {50, 5, 115, 20}, Face::Regular8, Pressed | Disabled},
    {"lowerSetButton", Kind::Toggle, "Lower Character Set", {165, 5, 115, 20}, Face::Regular8, Disabled},
    {"c64ColoursButton", Kind::Toggle, "C64 Colors", {280, 5, 70, 20}, Face::Regular8, Pressed | Disabled},
    {"blackWhiteButton", Kind::Toggle, "Black/White", {350, 5, 70, 20}, Face::Regular8, Disabled},
    {"scale1xButton", Kind::Toggle, "1X", {420, 5, 22, 20}, Face::Regular8, Pressed | Disabled},
    {"scale2xButton", Kind::Toggle, "2X", {442, 5, 22, 20}, Face::Regular8, Disabled},
    {"creditLabel", Kind::CentredLabel, " Coded by Brindlecomb", {470, 8, 200, 15}, Face::Bold8, Enabled},
    {"visitMakerButton",
     Kind::DefaultButton,
     "Visit Brindlecomb site",
     {665, 566, 150, 15},
     Face::Small7,
     Enabled,
     "www.brindlecomb.example"},
    {"visitArchiveButton",
     Kind::DefaultButton,
     "Visit Tunecairn C64 MP3 archive",
     {500, 566, 160, 15},
     Face::Small7,
     Enabled,
     "www.tunecairn.example"},
    {"contentsFrame", Kind::Frame, "D64 Contents View", {5, 28, 490, 555}, Face::Bold8, Enabled},
    {"browserFrame", Kind::Frame, "Single File Browser", {500, 28, 315, 265}, Face::Bold8, Enabled},
    {"fileBrowser",
     Kind::FileList,
     "",
     {510, 45, 295, 185},
     Face::Regular8,
     Enabled,
     "Double click to add files to processing queue"},
    {"browserHintLabel1",
     Kind::CentredLabel,
     "Double click on D64 files to add them to process queue,",
     {510, 232, 300, 16},
     Face::Regular8,
     Enabled},
    {"browserHintLabel2",
     Kind::CentredLabel,
     "or select a dir and add the whole dir.",
     {510, 246, 300, 16},
     Face::Regular8,
     Enabled},
    {"addDirButton", Kind::DefaultButton, "Add Selected Dir to Queue", {510, 266, 140, 20}, Face::Regular8, Disabled},
    {"importListButton",
     Kind::DefaultButton,
     "Import paths/filenames (txt)",
     {655, 266, 150, 20},
     Face::Regular8,
     Enabled},
    {"hiddenTextTitleLabel",
     Kind::Label,
     "Hidden text in D64 Directory Block:",
     {12, 540, 200, 16},
     Face::Bold8,
     Enabled},
    {"hiddenTextLabel", Kind::Label, "", {12, 555, 480, 26}, Face::Small7, Enabled},
    {"queueFrame", Kind::Frame, "D64 files in process queue", {500, 300, 315, 170}, Face::Bold8, Enabled},
    {"queueList", Kind::List, "", {509, 320, 296, 120}, Face::Regular8, Enabled},
    {"removeCurrentButton", Kind::Button, "Remove Current", {508, 445, 100, 20}, Face::Regular8, Disabled},
    {"removeAllButton", Kind::Button, "Remove All", {608, 445, 80, 20}, Face::Regular8, Disabled},
    {"exportFrame", Kind::Frame, "Export Options (for all files in queue)", {500, 475, 315, 88}, Face::Bold8, Enabled},
    {"exportPngButton",
     Kind::Button,
     "Multiple PNG Images (based on current view settings)",
     {508, 495, 303, 20},
     Face::Regular8,
     Disabled},
    {"exportCsvButton", Kind::Button, "One CSV .TXT file", {508, 516, 100, 20}, Face::Regular8, Disabled},
    {"exportTxtButton", Kind::Button, "One Regular .TXT file", {608, 516, 112, 20}, Face::Regular8, Disabled},
    {"separatorCombo", Kind::DropDown, "", {720, 516, 92, 20}, Face::Regular8, Enabled},
    {"exportPdfButton",
     Kind::Button,
     "A4 PDF file (based on current view setup, excluding 2X scale)",
     {508, 537, 303, 20},
     Face::Regular8,
     Disabled},
    {"aboutButton", Kind::Button, "About", {740, 5, 45, 20}, Face::Regular8, Enabled},
    {"quitButton", Kind::Button, "Quit", {785, 5, 30, 20}, Face::Regular8, Enabled},
    {"donationButton", Kind::Button, "Donation", {680, 5, 60, 20}, Face::Regular8, Enabled},
    {"viewScrollArea", Kind::Scroll, "", {12, 45, 477, 490}, Face::None, Enabled},
    {"viewImage", Kind::Image, "", {0, 0, 5, 5}, Face::None, Enabled},
};

// The face the window should use: Tahoma when the Wine fonts are installed.
QString ExpectedFamily() {
  // The check is against the family QFontInfo resolves, so a missing font shows up as a mismatch
  // instead of passing on the requested name.
  return QFileInfo::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")) ? QStringLiteral("Tahoma")
                                                                               : QStringLiteral("DejaVu Sans");
}

class WindowWidgets : public ::testing::TestWithParam<Row> {
 protected:
  // Every row of the table reads this one window, so no row may change it; it is deleted and the
  // pointer reset after the last row.
  static void SetUpTestSuite() { window = new MainWindow; }
  static void TearDownTestSuite() {
    delete window;
    window = nullptr;
  }
  static MainWindow* window;
};
MainWindow* WindowWidgets::window = nullptr;

// findChild searches recursively and returns nullptr when no object has the name, which the
// ASSERT_NE below turns into a failure.
QWidget* FindWidget(QWidget* window, const char* name) { return window->findChild<QWidget*>(QString::fromUtf8(name)); }

TEST_P(WindowWidgets, HasItsKindPlaceTextFontAndStartState) {
  const Row& row = GetParam();
  QWidget* widget = FindWidget(window, row.name);
  ASSERT_NE(widget, nullptr);
  // Geometry is relative to the parent: the window for every row except viewImage, which sits
  // inside the scroll area.
  EXPECT_EQ(widget->geometry(), row.geometry);
  const QString text = QString::fromUtf8(row.text);

  switch (row.kind) {
    case Kind::Label:
    case Kind::CentredLabel: {
      auto* label = qobject_cast<QLabel*>(widget);
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->text(), text);
      // Plain text format means captions are never read as rich-text markup.
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
      // Only CentredLabel rows may have AlignHCenter set; plain labels must not have it.
      EXPECT_EQ((label->alignment() & Qt::AlignHCenter) != 0, row.kind == Kind::CentredLabel);
      break;
    }
    case Kind::Toggle:
    case Kind::Button:
    case Kind::DefaultButton: {
      auto* button = qobject_cast<QPushButton*>(widget);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->text(), text);
      EXPECT_EQ(button->isCheckable(), row.kind == Kind::Toggle);
      EXPECT_EQ(button->isDefault(), row.kind == Kind::DefaultButton);
      // Only toggles can be checked, so Pressed appears only on Toggle rows of the table.
      EXPECT_EQ(button->isChecked(), (row.state & Pressed) != 0);
      break;
    }
    case Kind::Frame: {
      auto* frame = qobject_cast<QGroupBox*>(widget);
      ASSERT_NE(frame, nullptr);
      EXPECT_EQ(frame->title(), text);
      break;
    }
    case Kind::FileList: {
      auto* browser = qobject_cast<FileBrowser*>(widget);
      ASSERT_NE(browser, nullptr);
      EXPECT_TRUE(browser->showGrid());
      EXPECT_EQ(browser->selectionMode(), QAbstractItemView::SingleSelection);
      EXPECT_EQ(browser->selectionBehavior(), QAbstractItemView::SelectRows);
      // The model shows a single column under the root, and that column's width is fixed at 273
      // pixels.
      EXPECT_EQ(browser->model()->columnCount(browser->rootIndex()), 1);
      EXPECT_EQ(browser->columnWidth(0), 273);
      // Drawn in two lines (BrowserHeaderFits).
      EXPECT_EQ(browser->model()->headerData(0, Qt::Horizontal).toString().replace(QLatin1Char('\n'), QLatin1Char(' ')),
                "Choose D64 files (Double click to add D64 to queue)");
      EXPECT_FALSE(browser->SelectedText().has_value());
      // The top level: the root, then the home folder, then mounted volumes.
      EXPECT_EQ(browser->Directory(), "");
      ASSERT_GE(browser->model()->rowCount(browser->rootIndex()), 2);
      EXPECT_EQ(browser->model()->index(0, 0, browser->rootIndex()).data().toString(), "/");
      EXPECT_EQ(browser->model()->index(1, 0, browser->rootIndex()).data().toString(), QDir::homePath());
      break;
    }
    case Kind::List: {
      auto* list = qobject_cast<QListView*>(widget);
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->model()->rowCount(), 0);
      EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
      break;
    }
    case Kind::DropDown: {
      auto* combo = qobject_cast<QComboBox*>(widget);
      ASSERT_NE(combo, nullptr);
      ASSERT_EQ(combo->count(), 3);
      EXPECT_EQ(combo->itemText(0), "As Semicolon ;");
      EXPECT_EQ(combo->itemText(1), "As Comma ,");
      EXPECT_EQ(combo->itemText(2), "As Tabulator");
      EXPECT_EQ(combo->currentIndex(), 0);
      break;
    }
    case Kind::Scroll: {
      auto* area = qobject_cast<QScrollArea*>(widget);
      ASSERT_NE(area, nullptr);
      EXPECT_EQ(area->horizontalScrollBar()->singleStep(), 1);
      EXPECT_EQ(area->verticalScrollBar()->singleStep(), 8);  // one text row at 1X: a wheel step scrolls three
      EXPECT_EQ(area->widget(), FindWidget(window, "viewImage"));
      break;
    }
    case Kind::Image: {
      auto* view = qobject_cast<ListingImageView*>(widget);
      ASSERT_NE(view, nullptr);
      // A view that has shown no disk yet holds a 1 by 1 image.
      EXPECT_EQ(view->Image().size(), QSize(1, 1));
      break;
    }
  }

  // Checked for every kind: the Disabled bit must match isEnabled, and the tooltip must match
  // exactly.
  EXPECT_EQ(widget->isEnabled(), (row.state & Disabled) == 0);
  EXPECT_EQ(widget->toolTip(), QString::fromUtf8(row.toolTip));
  if (row.face != Face::None) {
    const QFont font = widget->font();
    // pixelSize is -1 for a font set in points, so this also requires every face to be sized in
    // pixels.
    EXPECT_EQ(font.pixelSize(), row.face == Face::Small7 ? 9 : 11);
    EXPECT_EQ(font.bold(), row.face == Face::Bold8);
    EXPECT_EQ(QFontInfo(font).family(), ExpectedFamily());
  }
}

// Names each instance after its widget so a failure names the row; the names are identifiers, as
// gtest requires.
INSTANTIATE_TEST_SUITE_P(Table, WindowWidgets, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST(MainWindowFrame, FixedSizeTitleAndNoMaximise) {
  MainWindow window;
  EXPECT_EQ(window.windowTitle(), "Velmarine (VLMRN) v1.4 - 19 Jul 2018");
  // Equal minimum and maximum sizes fix the window at 820 by 585 pixels, and the flags below drop
  // maximise but keep minimise.
  EXPECT_EQ(window.size(), QSize(820, 585));
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
  // The credit is white on black.
  QWidget* credit = FindWidget(&window, "creditLabel");
  EXPECT_TRUE(credit->autoFillBackground());
  EXPECT_EQ(credit->palette().color(QPalette::Window), QColor(Qt::black));
  EXPECT_EQ(credit->palette().color(QPalette::WindowText), QColor(Qt::white));
  // Created in the order of the table.
  QStringList order;
  // Only direct children with an object name count, taken in creation order; unnamed internal
  // children are skipped.
  for (QObject* child : window.children()) {
    if (child->isWidgetType() && !child->objectName().isEmpty()) order << child->objectName();
  }
  QStringList expected;
  for (const Row& row : kRows) {
    if (std::string(row.name) != "viewImage") expected << row.name;
  }
  EXPECT_EQ(order, expected);
}

TEST(MainWindowFrame, ShowsTheIconTheDesktopFileInstallsAndStartsInTheBrowser) {
  MainWindow window;
  EXPECT_FALSE(window.windowIcon().pixmap(32, 32).isNull()) << "the embedded icon cannot be drawn";
  // A window that is not shown or active gives no application focus widget, so the window's own
  // focus widget is compared; either way it must be the browser.
  EXPECT_EQ(QApplication::focusWidget() == nullptr ? window.focusWidget() : QApplication::focusWidget(),
            window.Browser());
}

}  // namespace
}  // namespace velmarine

namespace velmarine {
namespace {

// The caption a widget shows and the room its frame takes from its width.
struct Caption {
  QString text;
  // Pixels the widget's frame or decoration takes from its width; a label has none.
  int room = 0;
};

// Word-wrapped labels are left out because their text may break over lines; buttons, group boxes
// and combo boxes take the room constants of MainWindow, and any other widget yields nullopt so
// the caller skips it.
std::optional<Caption> CaptionOf(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && !label->wordWrap())
    return Caption{label->text(), 0};
  if (auto* button = qobject_cast<QPushButton*>(widget)) return Caption{button->text(), MainWindow::kButtonRoom};
  if (auto* frame = qobject_cast<QGroupBox*>(widget)) return Caption{frame->title(), MainWindow::kFrameTitleRoom};
  if (auto* list = qobject_cast<QComboBox*>(widget)) return Caption{list->currentText(), MainWindow::kDropDownRoom};
  return std::nullopt;
}

// Without fonts-wine the window draws with DejaVu Sans, which is wider than
// Tahoma: each caption is then made smaller until it fits, none is cut.
TEST(WindowFontsStandIn, EveryCaptionFitsItsWidget) {
  // The StandIn source forces the fallback font whatever is installed, so the test does not depend
  // on the fonts of the machine.
  MainWindow window(nullptr, WindowFonts::Source::StandIn);
  ASSERT_TRUE(window.Fonts().IsStandIn());
  int shrunk = 0;
  for (const WidgetLayout& layout : ::velmarine::window::WindowWidgets()) {
    QWidget* widget = window.Widget(layout.Id);
    const std::optional<Caption> caption = CaptionOf(widget);
    // Widgets without a caption, with an empty caption or with no layout font are skipped.
    if (!caption || caption->text.isEmpty() || layout.Font == WindowFont::None) continue;
    SCOPED_TRACE(caption->text.toStdString());
    const int width = QFontMetrics(widget->font()).horizontalAdvance(caption->text);
    // For example, a button 150 pixels wide leaves 150 - kButtonRoom pixels for the advance of its
    // caption at the size actually used.
    EXPECT_LE(width, layout.Rect.Width - caption->room);
    // A widget counts as shrunk when its pixel size is below the one its layout face gives.
    if (widget->font().pixelSize() < window.Fonts().Of(layout.Font).pixelSize()) ++shrunk;
  }
  // The captions that did not fit at their laid-out size (the import button's among them).
  EXPECT_GT(shrunk, 0);
  const int importSize = window.Widget(WidgetId::ImportListButton)->font().pixelSize();
  EXPECT_LT(importSize, window.Fonts().Of(LayoutOf(WidgetId::ImportListButton).Font).pixelSize());
  // A picture of the window as a machine without fonts-wine shows it.
  const std::filesystem::path dir = std::filesystem::path(VELMARINE_TEST_OUTPUT_DIR) / "ui";
  std::filesystem::create_directories(dir);
  window.show();
  // The picture is saved as an artefact to look at; only the save succeeding is checked.
  EXPECT_TRUE(window.grab().save(QString::fromStdString((dir / "stand-in-font.png").string())));
}

// Two queued disks of one name from two folders: each row names its folder,
// a long label is elided in the middle, and each row's tooltip is its path.
TEST(QueueRows, NameTheFolderWhenNamesRepeatAndTheWholePathAsTooltip) {
  test::TempDir dir("queue-rows");
  std::filesystem::create_directories(dir.File("a"));
  std::filesystem::create_directories(dir.File("b"));
  test::D64Builder().WriteTo(dir.File("a/disk1.d64"));
  test::D64Builder().WriteTo(dir.File("b/disk1.d64"));
  test::D64Builder().WriteTo(dir.File("b/disk2.d64"));
  MainWindow window;
  // The three disks are passed in this order, and the row checks below rely on that order.
  window.Controller().HandleDrop({dir.File("a/disk1.d64"), dir.File("b/disk1.d64"), dir.File("b/disk2.d64")});
  auto* queue = static_cast<QListView*>(window.Widget(WidgetId::QueueList));
  ASSERT_EQ(queue->model()->rowCount(), 3);
  // The repeated name gets its folder in brackets; disk2.d64 is unique and so stays bare.
  EXPECT_EQ(queue->model()->index(0, 0).data().toString().toStdString(), "disk1.d64 (" + dir.File("a") + ")");
  EXPECT_EQ(queue->model()->index(1, 0).data().toString().toStdString(), "disk1.d64 (" + dir.File("b") + ")");
  EXPECT_EQ(queue->model()->index(2, 0).data().toString(), "disk2.d64");
  EXPECT_EQ(queue->model()->index(1, 0).data(Qt::ToolTipRole).toString().toStdString(), dir.File("b/disk1.d64"));
  EXPECT_EQ(queue->textElideMode(), Qt::ElideMiddle);
}

// The browser's header shows whole, "...to queue)" included, in either font.
TEST(BrowserHeaderFits, InTahomaAndTheStandIn) {
  // One fresh window per font source, shown and exposed so that the header has its real laid-out
  // size.
  for (const WindowFonts::Source source : {WindowFonts::Source::Tahoma, WindowFonts::Source::StandIn}) {
    MainWindow window(nullptr, source);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QHeaderView* header = window.Browser()->horizontalHeader();
    const QString text = header->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString();
    ASSERT_TRUE(text.endsWith("to queue)")) << text.toStdString();
    const QFontMetrics metrics(header->font());
    // The caption is split at its newlines, and each line must fit the column on its own.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
      SCOPED_TRACE(line.toStdString());
      // The section's text margins (the style's) come off the column's width.
      const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
      EXPECT_LE(metrics.horizontalAdvance(line) + margin, header->sectionSize(0));
    }
    // The header must be tall enough for every line stacked at the font's line height.
    EXPECT_GE(header->height(), lines.size() * metrics.height()) << "a line of the header is cut off below";
    const std::filesystem::path dir = std::filesystem::path(VELMARINE_TEST_OUTPUT_DIR) / "ui";
    std::filesystem::create_directories(dir);
    window.Browser()->grab().save(QString::fromStdString(
        (dir / (source == WindowFonts::Source::Tahoma ? "browser-header-tahoma.png" : "browser-header-stand-in.png"))
            .string()));
  }
}

// With Tahoma every widget keeps the face of its layout.
TEST(WindowFontsTahoma, KeepsTheLaidOutFaces) {
  MainWindow window;
  // Skipped rather than failed, because with the fallback font the shrinking is expected.
  if (window.Fonts().IsStandIn()) GTEST_SKIP() << "the Tahoma-compatible font of fonts-wine is not installed";
  for (const WidgetLayout& layout : ::velmarine::window::WindowWidgets()) {
    if (layout.Font == WindowFont::None) continue;
    EXPECT_EQ(window.Widget(layout.Id)->font().pixelSize(), window.Fonts().Of(layout.Font).pixelSize())
        << WidgetName(layout.Id);
  }
}

}  // namespace
}  // namespace velmarine
