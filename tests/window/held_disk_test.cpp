#include "window/held_disk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "export/png_export.h"
#include "export/text_export.h"
#include "support/d64_builder.h"

using namespace velmarine::app;
using namespace velmarine::disk;
using namespace velmarine::exporting;
using namespace velmarine::render;
using namespace velmarine::window;

// What the window holds while an export runs and when it ends: the disks the
// export takes reach the window through its listener, not through the export.
namespace velmarine {
namespace {

using test::D64Builder;

// The window hears of every disk the export takes, in queue order, with its
// own path and hidden text, whichever thread loaded it.
class RecordingObserver : public DiskObserver {
 public:
  void HiddenTextChanged(const std::string& text) override { hidden.push_back(text); }
  void DiskShown(const std::string& path, const std::string& /*readError*/) override { shown.push_back(path); }
  std::vector<std::string> hidden;
  std::vector<std::string> shown;
};

// A listing view that counts what it is shown.
class CountingView : public ViewObserver {
 public:
  void BitmapReady(const Picture& bitmap) override {
    ++Shown;
    Last = bitmap;
  }
  int Shown = 0;
  Picture Last;
};

// The progress of an export that the held disk follows.
ExportProgress Following(HeldDisk& held) {
  ExportProgress progress;
  progress.Listener = &held;
  return progress;
}

TEST(HeldDisk, TheWindowHearsOfEachDiskInQueueOrder) {
  test::TempDir dir("held-disk-window");
  std::vector<std::string> disks;
  std::vector<std::string> shown;
  std::vector<std::string> hidden;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "d" + std::to_string(i) + ".d64";
    const std::string text = "TEXT " + std::to_string(i);
    disks.push_back(D64Builder().Files(1 + i % 5).HiddenText(text).WriteTo(dir.File(name)));
    shown.push_back(disks.back());
    hidden.push_back(text);
    if (i % 7 == 3) disks.push_back(dir.File("gone" + std::to_string(i) + ".d64"));
  }
  Application app;
  RecordingObserver window;
  app.DiskEvents = &window;
  HeldDisk held(app, false);
  ExportProgress progress = Following(held);
  progress.Threads = 3;
  progress.DisksPerRun = 3;
  const ExportReport report = ExportTxt(disks, dir.File("out.txt"), progress);
  EXPECT_EQ(report.SkippedDisks.size(), disks.size() - shown.size());
  EXPECT_EQ(window.shown, shown);
  ASSERT_EQ(window.hidden.size(), hidden.size());
  for (std::size_t i = 0; i < hidden.size(); ++i) EXPECT_EQ(window.hidden[i].rfind(hidden[i], 0), 0u) << i;
  EXPECT_EQ(app.CurrentDiskPath, disks.back());
  app.DiskEvents = &NullDiskObserver();
}

TEST(HeldDisk, WithoutAViewATextExportDrawsNoDiskButHoldsTheLast) {
  test::TempDir dir("held-disk-no-view");
  const std::string disk = D64Builder().DiskName("DEMO").Files(3).WriteTo(dir.File("demo.d64"));
  for (const bool csv : {false, true}) {
    Application fresh;
    HeldDisk held(fresh, false);
    const std::string out = dir.File(csv ? "out.csv" : "out.txt");
    const ExportReport r =
        csv ? ExportCsv({disk, disk}, out, ';', Following(held)) : ExportTxt({disk, disk}, out, Following(held));
    ASSERT_TRUE(r.Complete()) << r.Error;
    EXPECT_EQ(r.WrittenDisks.size(), 2u);
    EXPECT_TRUE(fresh.ListingBitmap.Empty()) << "nothing shows the pictures, so none is drawn";
    EXPECT_EQ(fresh.CurrentDiskPath, disk);
  }
}

TEST(HeldDisk, AViewIsShownAtMostAboutThirtyPicturesASecondAndTheLastListingAtTheEnd) {
  test::TempDir dir("held-disk-view");
  std::vector<std::string> disks;
  for (int i = 0; i < 300; ++i) {
    D64Builder image;
    image.DiskName("DISK " + std::to_string(i)).Files(1 + i % 20);
    disks.push_back(image.WriteTo(dir.File("d" + std::to_string(i) + ".d64")));
  }
  Application app;
  CountingView view;
  app.ViewEvents = &view;
  HeldDisk held(app, false);
  const auto start = std::chrono::steady_clock::now();
  const ExportReport r = ExportTxt(disks, dir.File("out.txt"), Following(held));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(r.Complete()) << r.Error;
  EXPECT_GE(view.Shown, 1);
  EXPECT_LE(view.Shown, elapsed / kShownPictureInterval + 2) << "pictures shown in " << elapsed.count() << " ns";

  // The view ends on the listing the export ended on.
  Application last;
  ASSERT_EQ(last.LoadDiskAt(disks.back()), LoadOutcome::Loaded);
  ASSERT_TRUE(last.RenderListing());
  EXPECT_EQ(app.CurrentDiskPath, disks.back());
  EXPECT_TRUE(view.Last == last.ListingBitmap);
  EXPECT_TRUE(app.ListingBitmap == last.ListingBitmap);
  app.ViewEvents = &NullViewObserver();
}

// An export that draws leaves the last disk drawn in the window's view, even without a view that shows pictures.
TEST(HeldDisk, ADrawingExportEndsWithTheLastDiskDrawnInTheWindowsView) {
  test::TempDir dir("held-disk-drawn");
  const std::string one = D64Builder().DiskName("ONE").Files(2).WriteTo(dir.File("one.d64"));
  const std::string many = D64Builder().DiskName("MANY").Files(30).WriteTo(dir.File("many.d64"));
  Application app;
  app.View.UseBlackWhite();
  app.View.UseScale2x();
  HeldDisk held(app, true);
  const ExportReport result = ExportPngImages(app.View, {one, many}, dir.path(), Following(held));
  ASSERT_TRUE(result.Complete()) << result.Error;
  Application alone;
  alone.View = app.View;
  ASSERT_EQ(alone.LoadDiskAt(many), LoadOutcome::Loaded);
  ASSERT_TRUE(alone.RenderListing());
  EXPECT_EQ(app.CurrentDiskPath, many);
  EXPECT_EQ(app.ListingBitmap, alone.ListingBitmap);
}

}  // namespace
}  // namespace velmarine
