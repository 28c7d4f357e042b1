// The listing's rows selected in the Qt window and a file opened in the viewer (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "disk/disk_loader.h"
#include "modal_script.h"
#include "render/file_view_picture.h"
#include "render/listing_renderer.h"
#include "support/d64_builder.h"
#include "support/file_blocks.h"
#include "ui/listing_image_view.h"
#include "ui/main_window.h"
#include "ui/viewer_window.h"

using namespace velmarine::disk;
using namespace velmarine::render;
using namespace velmarine::text;
using namespace velmarine::ui;
using namespace velmarine::window;

namespace velmarine {
namespace {

constexpr int kWaitMs = 5000;
using Bytes = std::vector<std::uint8_t>;
const Bytes kText = {'H', 'E', 'L', 'L', 'O', 0x0D, 0x12, 'R', 'V', 'S', 0x0D};

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ViewerWindowTest : public ::testing::Test {
 protected:
  test::TempDir dir{"viewer-window"};
  MainWindow window;
  std::string disk;

  void SetUp() override {
    test::D64Builder builder;
    builder.DiskName("VIEWER").Files(4);
    test::PutOneBlockFile(builder, 0, 1, test::HelloBasicProgram());
    builder.At(test::D64Builder::SectorOffset(1) + 32 + 2) = 0x81;  // FILE2 is a SEQ file
    test::PutOneBlockFile(builder, 1, 2, kText);
    disk = builder.WriteTo(dir.File("viewer.d64"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.Controller().OpenPath(disk));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Controller().App().CurrentDiskPath == disk; }, kWaitMs));
  }

  ListingImageView* View() { return window.ImageView(); }
  static QPoint RowPoint(int slot) { return {60, 4 + (slot + 1) * 8 + 4}; }
  ViewerWindow* Viewer() { return window.Viewer(); }
  bool Checked(FileView view) { return Viewer()->ViewButton(view)->isChecked(); }
};

TEST_F(ViewerWindowTest, RowsAreSelectedByClicksAndKeysAndTheExportedPictureStaysAsItWas) {
  Picture before = window.Controller().App().ListingBitmap;
  QTest::mouseClick(View(), Qt::LeftButton, {}, RowPoint(2));
  EXPECT_EQ(window.Controller().SelectedEntry(), 2);
  EXPECT_EQ(View()->MarkedBand(), QRect(0, 4 + 3 * 8, 228, 8));
  EXPECT_TRUE(View()->hasFocus());
  QTest::keyClick(View(), Qt::Key_Up);
  EXPECT_EQ(window.Controller().SelectedEntry(), 1);
  QTest::keyClick(View(), Qt::Key_End);
  EXPECT_EQ(window.Controller().SelectedEntry(), 3);
  QTest::keyClick(View(), Qt::Key_Home);
  EXPECT_EQ(window.Controller().SelectedEntry(), 0);
  EXPECT_EQ(View()->MarkedBand(), QRect(0, 4 + 8, 228, 8));
  // The highlight is drawn over the picture: the bitmap the exports take is the listing alone.
  DiskLoader loader;
  DirectoryListing listing;
  ASSERT_EQ(loader.LoadDisk(disk, listing), LoadOutcome::Loaded);
  GlyphImages glyphs = LoadGlyphImages();
  Picture expected;
  RenderListing(disk, listing, ViewSettings{}, glyphs, expected);
  EXPECT_TRUE(window.Controller().App().ListingBitmap == expected);
  EXPECT_TRUE(before == expected);
  EXPECT_EQ(Viewer(), nullptr) << "selecting opens nothing";
}

TEST_F(ViewerWindowTest, EnterOpensTheViewerWhichShowsTheFileAsTheControllerDrawsIt) {
  QTest::mouseClick(View(), Qt::LeftButton, {}, RowPoint(1));
  QTest::keyClick(View(), Qt::Key_Return);
  ASSERT_NE(Viewer(), nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Viewer()));
  EXPECT_EQ(Viewer()->windowTitle(), "\"FILE2\" - File Viewer");
  EXPECT_TRUE(Checked(FileView::Text)) << "a SEQ file shows as text first";
  EXPECT_FALSE(Checked(FileView::Basic));
  EXPECT_EQ(Viewer()->Fact(1)->text(), "SEQ");
  EXPECT_EQ(Viewer()->Fact(2)->text(), "11 bytes, 1 block");
  EXPECT_EQ(Viewer()->Fact(3)->text(), "none");
  EXPECT_TRUE(Viewer()->Fact(4)->isHidden()) << "no read error";
  // The picture on screen is the view's picture, row for row.
  const FileViewLines lines = TextView(kText);
  GlyphImages glyphs = LoadGlyphImages();
  const Picture expected = RenderView(LayOutView(lines), ViewSettings{}, glyphs);
  ViewPictureWidget* picture = Viewer()->Picture();
  ASSERT_EQ(picture->size(), QSize(expected.Width(), expected.Height()));
  const QImage shown = picture->grab().toImage().convertToFormat(QImage::Format_RGB888);
  int differing = 0;
  for (int y = 0; y < expected.Height(); ++y)
    for (int x = 0; x < expected.Width(); ++x) {
      const Rgb want = expected.Pixel(x, y);
      differing += shown.pixelColor(x, y) != QColor(want.R, want.G, want.B);
    }
  EXPECT_EQ(differing, 0);
}

TEST_F(ViewerWindowTest, ButtonsCopyAndEscapeWhichClosesTheViewerOnly) {
  QTest::mouseDClick(View(), Qt::LeftButton, {}, RowPoint(0));
  ASSERT_NE(Viewer(), nullptr);
  EXPECT_TRUE(Checked(FileView::Basic));
  EXPECT_EQ(Viewer()->Fact(3)->text(), "$0801");
  QTest::mouseClick(Viewer()->CopyButton(), Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "10 PRINT\"HI\"\n");
  QTest::mouseClick(Viewer()->ViewButton(FileView::Hex), Qt::LeftButton);
  EXPECT_TRUE(Checked(FileView::Hex));
  EXPECT_FALSE(Checked(FileView::Basic));
  EXPECT_EQ(Viewer()->Picture()->Rows(), 2);
  // The main window's options reach the viewer.
  QTest::mouseClick(static_cast<QPushButton*>(window.Widget(WidgetId::Scale2xButton)), Qt::LeftButton);
  EXPECT_EQ(Viewer()->Picture()->RowHeight(), 16);

  // The click in the main window made it the active one again; the viewer is made so, as a click on it would.
  Viewer()->windowHandle()->requestActivate();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == Viewer(); }, kWaitMs));
  QTest::keyClick(Viewer(), Qt::Key_Escape);
  EXPECT_TRUE(Viewer()->isHidden());
  EXPECT_FALSE(window.EndRequested()) << "Escape in the viewer ends nothing else";
  EXPECT_TRUE(window.isVisible());
}

TEST_F(ViewerWindowTest, SaveAsWritesAPc64ContainerThroughTheRequester) {
  QTest::mouseDClick(View(), Qt::LeftButton, {}, RowPoint(0));
  ASSERT_NE(Viewer(), nullptr);
  const std::string out = dir.File("file1.p00");
  test::ModalScript script({[&] {
    auto* dialog = test::ActiveModal<QFileDialog>();
    if (dialog == nullptr) return false;
    test::AcceptRequester(dialog, out);
    return true;
  }});
  QTest::mouseClick(Viewer()->SaveAsButton(), Qt::LeftButton);
  EXPECT_TRUE(script.Done());
  const Bytes& program = test::HelloBasicProgram();
  std::string expected("C64File\0FILE1\0\0\0\0\0\0\0\0\0\0\0\0\0", 26);
  expected.append(program.begin(), program.end());
  EXPECT_EQ(Contents(out), expected);
}

}  // namespace
}  // namespace velmarine
