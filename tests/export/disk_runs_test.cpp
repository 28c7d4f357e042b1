#include "reading/disk_runs.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "disk/file_reader.h"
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

// Reads each disk whole and writes its first file's first data byte; notes
// the runs as InOrder meets them, and marks in Complete that InOrder came first.
class FilesPreparer : public DiskPreparer {
 public:
  FilesPreparer(std::vector<std::size_t>& inOrder, std::size_t throwAt) : inOrder_(inOrder), throwAt_(throwAt) {}
  void Prepare(const std::string&, const DirectoryListing&, PreparedRun&, PreparedDisk&) override {
    ADD_FAILURE() << "a whole image is prepared by PrepareFiles";
  }
  void PrepareFiles(const std::string&, DiskFileReader& files, PreparedRun& run, PreparedDisk&) override {
    if (run.First == throwAt_) throw std::runtime_error("failed");
    run.Text += static_cast<char>(files.Read(0).Bytes.at(0));
  }
  void InOrder(PreparedRun& run) override {
    inOrder_.push_back(run.First);
    run.Text += '<';
  }
  void Complete(PreparedRun& run) override {
    ASSERT_EQ(run.Text.back(), '<') << "Complete before InOrder";
    run.Text.back() = '>';
  }

 private:
  std::vector<std::size_t>& inOrder_;
  std::size_t throwAt_;
};

// Runs prepared on several threads pass InOrder one at a time in the list's
// order, then Complete; a run that fails holds up no other run's turn: its
// failure is thrown at its turn and the work ends.
TEST(DiskRunsTest, RunsPassInOrderOneAtATimeInTheListsOrder) {
  test::TempDir dir("disk-runs-in-order");
  std::vector<std::string> disks;
  std::string expected;
  for (int i = 0; i < 40; ++i) {
    test::D64Builder disk;
    disk.Entry(1, 0, 0x82, "ONE", 1);
    const std::size_t block = 336 * 256;  // 17/0, the entry's first block
    disk.At(block) = 0;
    disk.At(block + 1) = 2;
    disk.At(block + 2) = static_cast<std::uint8_t>('A' + i % 26);
    disks.push_back(disk.WriteTo(dir.File("d" + std::to_string(i) + ".d64")));
    expected += std::string(1, static_cast<char>('A' + i % 26)) + ">";
  }
  for (const std::size_t throwAt : {std::size_t{1000}, std::size_t{5}}) {
    std::vector<std::size_t> inOrder;
    std::string text;
    const auto work = [&] {
      LoadInOrder(
          disks, {.Threads = 4, .DisksPerRun = 1, .WholeImages = true},
          [&] { return std::make_unique<FilesPreparer>(inOrder, throwAt); },
          [&](PreparedRun& run) {
            text += run.Text;
            return true;
          });
    };
    if (throwAt < disks.size()) {
      EXPECT_THROW(work(), std::runtime_error);
      EXPECT_EQ(text, expected.substr(0, 2 * throwAt));
      continue;
    }
    work();
    EXPECT_EQ(text, expected);
    ASSERT_EQ(inOrder.size(), disks.size());
    for (std::size_t r = 0; r < inOrder.size(); ++r) EXPECT_EQ(inOrder[r], r);
  }
}

}  // namespace
}  // namespace velmarine
