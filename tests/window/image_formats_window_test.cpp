// The window takes D71, D81, G64 and T64 images as it takes a D64.
#include <gtest/gtest.h>

#include <string>

#include "fake_window_view.h"
#include "support/d64_builder.h"
#include "support/image_builders.h"
#include "window/window_controller.h"

using namespace velmarine::disk;
using namespace velmarine::window;

namespace velmarine {
namespace {

class ImageFormatsWindowTest : public ::testing::Test {
 protected:
  test::TempDir dir{"window-formats"};
  test::FakeWindowView view;
  WindowController controller{view};
  void SetUp() override { controller.Start(); }
};

TEST_F(ImageFormatsWindowTest, DroppedImagesOfEveryFormatAreQueuedAndShown) {
  const std::string d81 = test::D81Builder().DiskName("DROPPED").Files(200).WriteTo(dir.File("big.D81"));
  const std::string t64 = test::T64Builder().File("TAPE", 100).WriteTo(dir.File("tape.t64"));
  const std::string d71 = test::D71Builder().WriteTo(dir.File("two.d71"));
  const std::string g64 = test::G64Builder::FromD64(test::D64Builder().Files(3).Bytes()).WriteTo(dir.File("gcr.g64"));
  const std::string other = test::WriteBytes(test::D64Builder().Bytes(), dir.File("other.x64"));
  controller.HandleDrop({d81, t64, d71, g64, other});
  EXPECT_EQ(controller.Queue().Paths(), (std::vector<std::string>{d81, t64, d71, g64}));
  // The last one dropped is shown, as a double click shows it.
  EXPECT_EQ(controller.App().CurrentDiskPath, g64);
  EXPECT_EQ(view.text[WidgetId::ContentsFrame], "Directory Structure - \"gcr.g64\"");
  EXPECT_EQ(controller.App().Listing.LastEntry, 2);

  controller.HandleDrop({d81});  // queued already: shown no more
  ASSERT_EQ(controller.App().LoadDiskAt(d81), LoadOutcome::Loaded);
  EXPECT_EQ(controller.App().Listing.LastEntry, 199);
  EXPECT_EQ(controller.App().Listing.BlocksFree, 3160);
}

// A directory sector that does not read (a G64's checksum, or the error
// byte of a D64 that has them) is named in the view's caption.
TEST_F(ImageFormatsWindowTest, ADiskReadOnlyInPartSaysWhereInTheCaption) {
  test::D64Builder d64;
  d64.Files(20).Size(175531).At(174848 + 357 + 4) = 0x05;  // 18/4
  const std::string marked = d64.WriteTo(dir.File("marked.d64"));
  const std::string g64 = test::G64Builder::FromD64(test::D64Builder().Files(20).Bytes())
                              .Fault(4, test::GcrFault::DataChecksum)
                              .WriteTo(dir.File("bad.g64"));
  for (const std::string& path : {marked, g64}) {
    controller.HandleDrop({path});
    EXPECT_EQ(view.text[WidgetId::ContentsFrame],
              "Directory Structure - \"" + path.substr(path.rfind('/') + 1) +
                  "\" - read error at 18/4: data block checksum error (23, READ ERROR)");
    EXPECT_EQ(controller.App().Listing.LastEntry, 7);
  }
}

}  // namespace
}  // namespace velmarine
