// find reads the disks of an archive named out of the archive's order in one
// pass of it, as list does, and prints what it printed disk by disk.
#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/archive_builder.h"
#include "support/cli_runner.h"
#include "support/d64_builder.h"

namespace velmarine {
namespace {

// Counts the times a file is opened while it is watched, by any process:
// each open is followed by its close, so no two events in a row are alike
// and the kernel merges none of them.
class OpenCounter {
 public:
  explicit OpenCounter(const std::string& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0) << std::strerror(errno);
    EXPECT_GE(::inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE_NOWRITE | IN_CLOSE_WRITE), 0)
        << std::strerror(errno);
  }
  ~OpenCounter() { ::close(fd_); }
  OpenCounter(const OpenCounter&) = delete;
  OpenCounter& operator=(const OpenCounter&) = delete;

  // The opens since the last call; the events are all queued once the opener has exited.
  std::size_t Opens() {
    std::size_t opens = 0;
    alignas(inotify_event) std::array<char, 64 * 1024> buffer{};
    for (;;) {
      const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        inotify_event event{};
        std::memcpy(&event, buffer.data() + at, sizeof event);
        if ((event.mask & IN_OPEN) != 0) ++opens;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
      }
    }
    return opens;
  }

 private:
  int fd_;
};

// The lines of find's output grouped by the disk each names, in the order met.
std::vector<std::pair<std::string, std::string>> LinesByDisk(const std::string& out) {
  std::vector<std::pair<std::string, std::string>> groups;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const std::string disk = line.substr(0, line.find(".d64: ") + 4);
    if (groups.empty() || groups.back().first != disk) groups.emplace_back(disk, "");
    groups.back().second += line + "\n";
  }
  return groups;
}

class FindArchiveReadingTest : public ::testing::Test {
 protected:
  static constexpr int kDisks = 40;

  void SetUp() override {
    std::vector<test::ArchiveEntry> entries;
    for (int k = 0; k < kDisks; ++k) {
      const std::string name = "d" + std::to_string(k);
      entries.push_back({name + ".d64", test::D64Builder().DiskName(name).Files(k % 5 + 1).Bytes()});
    }
    zip = test::WriteArchive(dir.File("many.zip"), test::ArchiveKind::Zip, entries);
    for (int k = 0; k < kDisks; ++k) inOrder.push_back(zip + "/d" + std::to_string(k) + ".d64");
  }

  static test::CliResult Run(const std::string& command, const std::vector<std::string>& before,
                             const std::vector<std::string>& disks) {
    test::CliRun run;
    run.Args = {command};
    run.Args.insert(run.Args.end(), before.begin(), before.end());
    run.Args.insert(run.Args.end(), disks.begin(), disks.end());
    return test::RunCli(run);
  }

  test::TempDir dir{"cli-find-archive"};
  std::string zip;
  std::vector<std::string> inOrder;
};

TEST_F(FindArchiveReadingTest, DisksNamedInReverseReadTheArchiveOnceAsListDoes) {
  std::vector<std::string> reversed(inOrder.rbegin(), inOrder.rend());
  reversed.insert(reversed.begin() + kDisks / 2, zip + "/gone.d64");
  OpenCounter counter(zip);

  const test::CliResult found = Run("find", {"FILE3"}, reversed);
  const std::size_t findOpens = counter.Opens();
  const test::CliResult listed = Run("list", {}, reversed);
  const std::size_t listOpens = counter.Opens();

  EXPECT_EQ(found.status, 1) << "a disk was not found";
  EXPECT_EQ(found.err, zip + "/gone.d64: not found\n");
  EXPECT_EQ(listed.err, found.err);
  EXPECT_LE(findOpens, 2u) << "the archive is read once for the run, not once a disk";
  EXPECT_EQ(findOpens, listOpens);

  // The same lines as disk by disk, in the order the disks were named.
  const test::CliResult ordered = Run("find", {"FILE3"}, inOrder);
  ASSERT_EQ(ordered.status, 0) << ordered.err;
  std::vector<std::pair<std::string, std::string>> expected = LinesByDisk(ordered.out);
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kDisks * 3 / 5));  // the disks with three files or more
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(LinesByDisk(found.out), expected);
}

TEST_F(FindArchiveReadingTest, ShuffledJsonLinesAreThoseOfEachDiskAlone) {
  std::vector<std::string> shuffled;
  for (int k = 0; k < kDisks; ++k) shuffled.push_back(inOrder[static_cast<std::size_t>((k * 17) % kDisks)]);
  OpenCounter counter(zip);
  const test::CliResult found = Run("find", {"--json", "--type", "prg", "FILE1"}, shuffled);
  EXPECT_LE(counter.Opens(), 2u);
  ASSERT_EQ(found.status, 0) << found.err;
  for (const std::string& disk : {shuffled.front(), shuffled[1], shuffled.back()}) {
    const test::CliResult alone = Run("find", {"--json", "--type", "prg", "FILE1"}, {disk});
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_NE(found.out.find(alone.out), std::string::npos) << alone.out;
  }
  EXPECT_EQ(found.out.rfind(Run("find", {"--json", "--type", "prg", "FILE1"}, {shuffled.front()}).out, 0), 0u);
  EXPECT_EQ(std::count(found.out.begin(), found.out.end(), '\n'), kDisks);
}

}  // namespace
}  // namespace velmarine
