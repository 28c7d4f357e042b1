#include "reading/disk_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/d64_builder.h"

using namespace velmarine::disk;
using namespace velmarine::reading;

namespace velmarine {
namespace {

// A preparer that writes each disk's path, and declares one disk undrawable.
class PathPreparer : public DiskPreparer {
 public:
  explicit PathPreparer(std::string undrawable) : undrawable_(std::move(undrawable)) {}
  void Prepare(const std::string& path, const DirectoryListing&, PreparedRun& run, PreparedDisk& disk) override {
    if (path == undrawable_) {
      disk.Outcome = NotDrawn();
      return;
    }
    run.Text += path;
  }

 private:
  std::string undrawable_;
};

// Each disk's one outcome says what became of it, in words and as a reason
// to decide by: declined by the loader, prepared, prepared from a directory
// cut short, or not drawn.
TEST(DiskRunsTest, EachDiskHasOneOutcome) {
  test::TempDir dir("disk-runs");
  const std::string good =
      test::D64Builder().DiskName("GOOD").Entry(1, 0, 0x82, "HELLO", 1).WriteTo(dir.File("good.d64"));
  test::D64Builder cut;
  // An error byte marks the directory's sector 18/1 unreadable.
  cut.Entry(1, 0, 0x82, "UNREAD", 1).Size(175531).At(174848 + 357 + 1) = 0x05;
  const std::string cutPath = cut.WriteTo(dir.File("cut.d64"));
  const std::string undrawable = test::D64Builder().DiskName("ODD").WriteTo(dir.File("odd.d64"));
  const std::vector<std::string> disks = {dir.File("gone.d64"), good, cutPath, undrawable};

  std::vector<PreparedDisk> taken;
  std::string text;
  LoadInOrder(
      disks, {.Threads = 1, .DisksPerRun = 2}, [&] { return std::make_unique<PathPreparer>(undrawable); },
      [&](PreparedRun& run) {
        text += run.Text;
        for (PreparedDisk& disk : run.Disks) taken.push_back(std::move(disk));
        return true;
      });
  ASSERT_EQ(taken.size(), 4u);

  EXPECT_EQ(taken[0].Declined(), LoadOutcome::NotFound);
  EXPECT_EQ(taken[0].Outcome.Error, "not found");
  EXPECT_FALSE(taken[0].Taken());
  EXPECT_TRUE(taken[0].ReadError().empty());

  EXPECT_TRUE(taken[1].Outcome.Ok()) << taken[1].Outcome.Error;
  EXPECT_TRUE(taken[1].Taken());
  EXPECT_EQ(taken[1].Declined(), std::nullopt);

  EXPECT_TRUE(taken[2].Outcome.Is(PreparedShortfall::DirectoryCut)) << taken[2].Outcome.Error;
  EXPECT_TRUE(taken[2].Taken());
  EXPECT_EQ(taken[2].ReadError().substr(0, 6), "18/1: ");
  EXPECT_EQ(taken[2].Declined(), std::nullopt);

  EXPECT_TRUE(taken[3].Outcome.Is(PreparedShortfall::NotDrawn));
  EXPECT_FALSE(taken[3].Taken());
  EXPECT_EQ(taken[3].Outcome.Error, "could not be drawn");

  EXPECT_EQ(text, good + cutPath);
}

}  // namespace
}  // namespace velmarine
