/*
 * Exercises ProcessQueue and the functions that fill it. AddDiskFile queues one disk, AddDirectory
 * walks a folder tree, and ImportPathList replaces the queue with the lines of a text file.
 * ReportSkippedLines turns an import's outcome into report lines. A QueueObserver receives
 * CountChanged with a fill mode and Advanced for each file handled, and is asked CancelRequested
 * during a scan. Tests check the order of queued paths, the rows shown for them, the duplicate
 * test behind Contains, snapshots and capacity.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include "disk/image_format.h"

#include <filesystem>
#include <fstream>

#include "queue/directory_scan.h"
#include "queue/path_list_import.h"
#include "queue/process_queue.h"
#include "support/d64_builder.h"
#include "support/deep_folder.h"

using namespace velmarine::disk;
using namespace velmarine::queue;

namespace velmarine {
namespace {

namespace fs = std::filesystem;

// Creates the parent folders, then writes size zero bytes. Only the name and size matter to the
// scans and imports tested here, not the content.
void WriteBytes(const std::string& path, std::size_t size) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << std::string(size, '\0');
}

// Keeps every CountChanged call with its fill mode and counts Advanced calls, so a test can check
// the last count and how many files were handled.
struct RecordingQueueObserver : QueueObserver {
  std::vector<std::pair<std::size_t, QueueFill>> counts;
  int pumps = 0;
  void CountChanged(std::size_t count, QueueFill fill) override { counts.emplace_back(count, fill); }
  void Advanced() override { ++pumps; }
};

class ProcessQueueTest : public ::testing::Test {
 protected:
  test::TempDir dir{"queue"};
  ProcessQueue queue;
};

// Per the table, IsDiskImageName wants the name to end in .d64, .d71, .d81, .g64 or .t64 in any
// case, with one trailing double quote allowed. MentionsDiskImage only wants such an extension
// somewhere in the name: "old.d64s" and "dir.d64/file" mention one, while "f.d80" and "g.t6" do
// not.
TEST(DiskImageNames, ExtensionRuleAndNameRule) {
  struct Case {
    const char* name;
    bool extension;
    bool d64Name;
  } cases[] = {
      {"game.d64", true, true},      {"GAME.D64", true, true},   {"game.D64\"", true, true},
      {"game.d64.bak", false, true}, {"old.d64s", false, true},  {".d64", false, true},
      {"game.d6 4", false, false},   {"a.b/c", false, false},    {"game", false, false},
      {"game.d64 ", false, true},    {"x.prg", false, false},    {"dir.d64/file", false, true},
      {"a.d71", true, true},         {"B.D81", true, true},      {"c.G64", true, true},
      {"d.t64\"", true, true},       {"e.d71.txt", false, true}, {"f.d80", false, false},
      {"g.t6", false, false},        {"h.g64 ", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDiskImageName(c.name), c.extension) << c.name;
    EXPECT_EQ(MentionsDiskImage(c.name), c.d64Name) << c.name;
  }
}

// The second click on the same path returns Added false and leaves the count at two. The row shows
// only the file name part.
TEST_F(ProcessQueueTest, DoubleClickQueuesOnceAndCounts) {
  RecordingQueueObserver observer;
  EXPECT_TRUE(AddDiskFile(queue, "/c64/a.d64", observer).Added);
  EXPECT_FALSE(AddDiskFile(queue, "/c64/a.d64", observer).Added);
  EXPECT_TRUE(AddDiskFile(queue, "/c64/b.d64", observer).Added);
  EXPECT_EQ(queue.Count(), 2u);
  EXPECT_EQ(queue.Path(1), "/c64/b.d64");
  EXPECT_EQ(queue.Row(1), "b.d64");
  EXPECT_EQ(observer.counts.back(), std::make_pair(std::size_t{2}, QueueFill::Adding));
}

// The empty file, c.d64.bak and notes.txt are passed over; the upper-case B.D64 and the disk two
// folders down are taken. Three Advanced calls match the three disks taken.
TEST_F(ProcessQueueTest, DirectoryScanTakesNonEmptyD64FilesAndFollowsSubfolders) {
  WriteBytes(dir.File("tree/a.d64"), 10);
  WriteBytes(dir.File("tree/B.D64"), 10);
  WriteBytes(dir.File("tree/empty.d64"), 0);
  WriteBytes(dir.File("tree/c.d64.bak"), 10);
  WriteBytes(dir.File("tree/notes.txt"), 10);
  WriteBytes(dir.File("tree/sub/deep/d.d64"), 10);
  RecordingQueueObserver observer;
  const ScanOutcome r = AddDirectory(queue, dir.File("tree"), observer);
  EXPECT_EQ(r.Added, 3u);
  std::vector<std::string> paths = queue.Paths();
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{dir.File("tree/B.D64"), dir.File("tree/a.d64"),
                                             dir.File("tree/sub/deep/d.d64")}));
  EXPECT_EQ(observer.pumps, 3);
  EXPECT_EQ(observer.counts.back(), std::make_pair(std::size_t{3}, QueueFill::Adding));
  // A scan's rows show file names, not whole paths.
  EXPECT_EQ(queue.Row(0), fs::path(queue.Path(0)).filename().string());
}

TEST_F(ProcessQueueTest, AddingTheSameDirectoryTwiceAddsNothingTheSecondTime) {
  for (int i = 0; i < 5; ++i) WriteBytes(dir.File("tree/f" + std::to_string(i) + ".d64"), 10);
  WriteBytes(dir.File("tree/sub/g.d64"), 10);
  AddDirectory(queue, dir.File("tree"));
  ASSERT_EQ(queue.Count(), 6u);
  // The trailing slash yields the same six paths, so each is found queued already and nothing is
  // added.
  EXPECT_EQ(AddDirectory(queue, dir.File("tree") + "/").Added, 0u);
  EXPECT_EQ(queue.Count(), 6u);
}

// a.d64 keeps its first place. The scan passes over it, counting it in AlreadyQueued, then queues
// one/sub/d.d64 ahead of b and c because sub-folders come before files.
TEST_F(ProcessQueueTest, AQueuedDiskIsPassedOverAndTheScanGoesOn) {
  // A disk viewed and double-clicked first must not cost the rest of its folder.
  for (const char* name : {"one/a.d64", "one/b.d64", "one/c.d64", "one/sub/d.d64", "two/e.d64"})
    WriteBytes(dir.File(name), 10);
  ASSERT_TRUE(AddDiskFile(queue, dir.File("one/") + "a.d64").Added);
  const ScanOutcome r = AddDirectory(queue, dir.path());
  EXPECT_EQ(r.Added, 4u);
  EXPECT_EQ(r.AlreadyQueued, 1u);
  EXPECT_EQ(queue.Paths(),
            (std::vector<std::string>{dir.File("one/a.d64"), dir.File("one/sub/d.d64"), dir.File("one/b.d64"),
                                      dir.File("one/c.d64"), dir.File("two/e.d64")}));
}

// Expected order: in each folder, sub-folders before files, compared without case and with digit
// runs by value. So b9 comes before b10, beta2 before beta10, Zeta after beta10, and 1611 before
// 01742 (1611 < 1742) before 01887.
TEST_F(ProcessQueueTest, TheScanQueuesAsTheBrowserListsSubFoldersFirstThenFilesInNameOrder) {
  for (const char* name : {"disk10.d64", "Disk2.d64", "disk1.d64", "01887.d64", "1611.d64", "01742.d64", "Zeta/z.d64",
                           "alpha/b10.d64", "alpha/b9.d64", "alpha/Inner/i.d64", "beta2/x.d64", "beta10/y.d64"})
    WriteBytes(dir.File(std::string("tree/") + name), 10);
  AddDirectory(queue, dir.File("tree"));
  std::vector<std::string> expected;
  for (const char* name : {"alpha/Inner/i.d64", "alpha/b9.d64", "alpha/b10.d64", "beta2/x.d64", "beta10/y.d64",
                           "Zeta/z.d64", "1611.d64", "01742.d64", "01887.d64", "disk1.d64", "Disk2.d64", "disk10.d64"})
    expected.push_back(dir.File(std::string("tree/") + name));
  EXPECT_EQ(queue.Paths(), expected);
}

// Holds the process's limit of open files at a few for one scope.
class OpenFileLimit {
 public:
  // Saves the current limits, then lowers only the soft limit to files. The destructor puts the
  // saved pair back, so later tests run with the usual limit.
  explicit OpenFileLimit(rlim_t files) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit low = saved_;
    low.rlim_cur = files;
    ::setrlimit(RLIMIT_NOFILE, &low);
  }
  ~OpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  OpenFileLimit(const OpenFileLimit&) = delete;
  OpenFileLimit& operator=(const OpenFileLimit&) = delete;

 private:
  rlimit saved_{};
};

// A 200-level tree under a soft limit of 64 open files. The bottom disk is reached only if the
// scan does not keep one directory open per level. The bottom disk comes first because sub-folders
// are listed before files.
TEST_F(ProcessQueueTest, ATreeDeeperThanTheOpenFileLimitIsScannedToTheBottom) {
  std::string deepest = dir.File("deep");
  for (int level = 0; level < 200; ++level) deepest += "/d";
  WriteBytes(deepest + "/bottom.d64", 10);
  WriteBytes(dir.File("deep/top.d64"), 10);
  ScanOutcome r;
  {
    const OpenFileLimit limit(64);
    r = AddDirectory(queue, dir.File("deep"));
  }
  EXPECT_TRUE(r.Unreadable.empty()) << r.Unreadable.front().Path << ": " << r.Unreadable.front().Why.Message;
  EXPECT_EQ(queue.Paths(), (std::vector<std::string>{deepest + "/bottom.d64", dir.File("deep/top.d64")}));
}

TEST_F(ProcessQueueTest, SymbolicLinksThatLoopEndTheScan) {
  WriteBytes(dir.File("loop/a.d64"), 10);
  // "again" leads back into loop itself and "dangling" points at nothing; the scan still ends with
  // a.d64 queued once.
  fs::create_directory_symlink(dir.File("loop"), dir.File("loop/again"));
  fs::create_directory_symlink(dir.File("nowhere"), dir.File("loop/dangling"));
  AddDirectory(queue, dir.File("loop"));
  EXPECT_EQ(queue.Count(), 1u);
}

TEST_F(ProcessQueueTest, CancelEndsTheScanAndKeepsWhatWasQueued) {
  for (int i = 0; i < 4; ++i) WriteBytes(dir.File("tree/f" + std::to_string(i) + ".d64"), 10);
  WriteBytes(dir.File("tree/sub/g.d64"), 10);
  struct CancellingObserver : QueueObserver {
    int pumps = 0;
    void Advanced() override { ++pumps; }
    // CancelRequested turns true once the third Advanced call has been counted.
    bool CancelRequested() override { return pumps == 3; }  // pressed while the third file is in hand
  } observer;
  const ScanOutcome r = AddDirectory(queue, dir.File("tree"), observer);
  EXPECT_TRUE(r.Cancelled);
  // Only the two disks handled before the cancel stay queued. The third, in hand when the cancel
  // came, is not added, and Advanced is not called again.
  EXPECT_EQ(r.Added, 2u);
  EXPECT_EQ(queue.Count(), 2u);
  EXPECT_EQ(observer.pumps, 3);
}

TEST_F(ProcessQueueTest, UnreadableDirectoryIsSkipped) {
  // A folder that does not exist adds nothing and leaves the queue empty.
  EXPECT_EQ(AddDirectory(queue, dir.File("missing")).Added, 0u);
  EXPECT_EQ(queue.Count(), 0u);
}

TEST_F(ProcessQueueTest, TheScanNamesWhatItCouldNotReach) {
  WriteBytes(dir.File("tree/near.d64"), 10);
  // MakeDeepFolder nests folders until the path is about 4200 characters long, past what the
  // system accepts for one path.
  const std::string deep = test::MakeDeepFolder(dir.File("tree"), 4200, "far.d64", 10);
  const ScanOutcome r = AddDirectory(queue, dir.File("tree"));
  EXPECT_EQ(queue.Paths(), std::vector<std::string>{dir.File("tree/near.d64")});
  ASSERT_EQ(r.Unreadable.size(), 1u);
  // The unreadable entry is some prefix of the deep path, longer than 4000 characters, reported
  // with the text of ENAMETOOLONG.
  EXPECT_TRUE(deep.starts_with(r.Unreadable[0].Path)) << r.Unreadable[0].Path;
  EXPECT_GT(r.Unreadable[0].Path.size(), 4000u);
  EXPECT_EQ(r.Unreadable[0].Why.Message, std::string(std::strerror(ENAMETOOLONG)));
}

TEST_F(ProcessQueueTest, TheScanNamesAFolderItMayNotList) {
  WriteBytes(dir.File("locked/a.d64"), 10);
  ::chmod(dir.File("locked").c_str(), 0);
  // Removing every permission does not stop a user whose access ignores file modes; the test is
  // skipped then.
  if (::access(dir.File("locked").c_str(), R_OK) == 0)
    GTEST_SKIP() << "folders without permissions stay readable to this user";
  const ScanOutcome r = AddDirectory(queue, dir.path());
  EXPECT_EQ(queue.Count(), 0u);
  ASSERT_EQ(r.Unreadable.size(), 1u);
  // The locked folder is reported with a trailing slash and the text of EACCES.
  EXPECT_EQ(r.Unreadable[0].Path, dir.File("locked/"));
  EXPECT_EQ(r.Unreadable[0].Why.Message, std::string(std::strerror(EACCES)));
}

TEST_F(ProcessQueueTest, TheScanCountsTheDisksQueuedAlready) {
  WriteBytes(dir.File("only/a.d64"), 10);
  WriteBytes(dir.File("only/b.d64"), 10);
  AddDirectory(queue, dir.File("only"));
  const ScanOutcome again = AddDirectory(queue, dir.File("only"));
  EXPECT_EQ(again.Added, 0u);
  // Both disks of the second scan count as queued already, and neither counts as unreadable.
  EXPECT_EQ(again.AlreadyQueued, 2u);
  EXPECT_TRUE(again.Unreadable.empty());
}

TEST_F(ProcessQueueTest, ImportReplacesTheQueueWithLargeEnoughD64Lines) {
  WriteBytes(dir.File("a.d64"), 100000);
  WriteBytes(dir.File("small.d64"), 99999);
  WriteBytes(dir.File("b.D64"), 174848);
  WriteBytes(dir.File("c.d64"), 174848);
  WriteBytes(dir.File("big.prg"), 174848);
  AddDiskFile(queue, "/old/x.d64");
  // CR LF, LF and CR line ends; a trailing blank and quotes keep a line out; no duplicate test.
  const std::string list = dir.File("a.d64") + "\r\n" + dir.File("small.d64") + "\n" + dir.File("b.D64") + "\r" +
                           dir.File("c.d64") + " \n\"" + dir.File("c.d64") + "\"\n" + dir.File("big.prg") + "\n" +
                           dir.File("a.d64") + "\n" + dir.File("missing.d64") + "\n";
  std::ofstream(dir.File("list.txt"), std::ios::binary) << list;
  RecordingQueueObserver observer;
  const ImportOutcome r = ImportPathList(queue, dir.File("list.txt"), observer);
  EXPECT_TRUE(r.ListRead.Ok());
  EXPECT_EQ(r.Taken, 3u);
  EXPECT_EQ(queue.Paths(), (std::vector<std::string>{dir.File("a.d64"), dir.File("b.D64"), dir.File("a.d64")}));
  // Imported rows show whole paths; after a removal the rows fall back to file name parts.
  EXPECT_EQ(queue.Row(0), dir.File("a.d64"));  // imported rows show whole paths
  EXPECT_EQ(observer.counts.back(), std::make_pair(std::size_t{3}, QueueFill::Importing));
  EXPECT_EQ(observer.pumps, 3);

  // Removing one shows the rest by their file parts.
  ASSERT_TRUE(queue.RemoveAt(1));
  EXPECT_EQ(queue.Count(), 2u);
  EXPECT_EQ(queue.Row(0), "a.d64");
  EXPECT_EQ(queue.Row(1), "a.d64");
}

TEST_F(ProcessQueueTest, ImportSkipsALeadingByteOrderMark) {
  WriteBytes(dir.File("first.d64"), 174848);
  std::ofstream(dir.File("bom.txt"), std::ios::binary) << "\xEF\xBB\xBF" << dir.File("first.d64") << "\r\n";
  const ImportOutcome r = ImportPathList(queue, dir.File("bom.txt"));
  EXPECT_EQ(r.Taken, 1u);
  // Beyond the byte order mark, the CR LF end is stripped too, so nothing is skipped.
  EXPECT_EQ(r.Skipped, 0u);
  EXPECT_EQ(queue.Paths(), std::vector<std::string>{dir.File("first.d64")});
}

TEST_F(ProcessQueueTest, ImportSaysWhyEachLineWasNotTaken) {
  WriteBytes(dir.File("good.d64"), 174848);
  WriteBytes(dir.File("small.d64"), 99999);
  fs::create_directory(dir.File("folder.d64"));
  ASSERT_EQ(::mkfifo(dir.File("pipe.d64").c_str(), 0600), 0);
  const std::string lines[] = {
      dir.File("good.d64"),        dir.File("missing.d64"), "",      dir.File("small.d64"),
      dir.File("good.d64") + "  ", dir.File("folder.d64"),  "notes", dir.File("pipe.d64"),
  };
  std::string list;
  for (const std::string& line : lines) list += line + "\n";
  std::ofstream(dir.File("list.txt"), std::ios::binary) << list;

  const ImportOutcome r = ImportPathList(queue, dir.File("list.txt"));
  EXPECT_EQ(r.Taken, 1u);
  // Lines are numbered from 1. The empty third line is neither counted nor listed, but it still
  // takes a number, so later lines keep their places.
  EXPECT_EQ(r.Skipped, 6u) << "the empty line is not counted";
  EXPECT_EQ(r.SkippedNamingDisks, 5u) << "\"notes\" names no disk";
  struct Expected {
    std::size_t number;
    std::string reason;
    bool namesD64;
  } expected[] = {{2, "not found", true},   {4, "smaller than 100000 bytes", true}, {5, "ends in a blank", true},
                  {6, "a directory", true}, {7, "no disk image extension", false},  {8, "not a regular file", true}};
  ASSERT_EQ(r.SkippedLines.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(r.SkippedLines[i].Number, expected[i].number) << i;
    EXPECT_EQ(r.SkippedLines[i].Text, lines[expected[i].number - 1]) << i;
    EXPECT_EQ(r.SkippedLines[i].Why.Message, expected[i].reason) << i;
    EXPECT_EQ(r.SkippedLines[i].NamesDiskImage, expected[i].namesD64) << i;
  }
}

TEST_F(ProcessQueueTest, ImportKeepsOnlyTheFirstFewSkippedLinesOfEachKind) {
  std::string list;
  for (int i = 0; i < 20; ++i)
    list += dir.File("gone" + std::to_string(i) + ".d64") + "\nreadme" + std::to_string(i) + "\n";
  std::ofstream(dir.File("list.txt"), std::ios::binary) << list;
  const ImportOutcome r = ImportPathList(queue, dir.File("list.txt"));
  EXPECT_EQ(r.Skipped, 40u);
  EXPECT_EQ(r.SkippedNamingDisks, 20u);
  ASSERT_EQ(r.SkippedLines.size(), 2 * ImportOutcome::kKeptSkippedLines);
  // The front and back pin which lines are kept: the first ones of each kind, from gone0 through
  // readme4.
  EXPECT_EQ(r.SkippedLines.front().Text, dir.File("gone0.d64"));
  EXPECT_EQ(r.SkippedLines.back().Text, "readme4");
}

// The report the tool and the window give: lines naming a disk first (in
// file order), at most as many as asked for, and a count of the rest.
TEST_F(ProcessQueueTest, SkippedLinesReportNamesDiskLinesFirstAndCountsTheRest) {
  const std::string list = "readme0\n" + dir.File("gone1.d64") + "\nreadme2\n" + dir.File("gone3.d64") + "\n";
  std::ofstream(dir.File("list.txt"), std::ios::binary) << list;
  const ImportOutcome r = ImportPathList(queue, dir.File("list.txt"));
  ASSERT_EQ(r.Skipped, 4u);
  struct Case {
    std::size_t most;
    std::vector<std::string> lines;
    std::size_t more;
  };
  const std::string disk1 = "line 2: " + dir.File("gone1.d64") + ": not found";
  const std::string disk3 = "line 4: " + dir.File("gone3.d64") + ": not found";
  const std::string other0 = "line 1: readme0: no disk image extension";
  const std::string other2 = "line 3: readme2: no disk image extension";
  // With at most 3 lines, both disk lines come first, then readme0, and readme2 is left for
  // More=1. With 0, all four are counted in More.
  const Case cases[] = {{10, {disk1, disk3, other0, other2}, 0}, {3, {disk1, disk3, other0}, 1}, {0, {}, 4}};
  for (const Case& c : cases) {
    const SkippedLinesReport report = ReportSkippedLines(r, c.most);
    EXPECT_EQ(report.Lines, c.lines) << "at most " << c.most;
    EXPECT_EQ(report.More, c.more) << "at most " << c.most;
  }
}

TEST_F(ProcessQueueTest, ImportReadsWindows1252WhenTheListIsNotUtf8) {
  const std::string name = "m\xC3\xBC"
                           "de.d64";  // "müde.d64" in UTF-8
  WriteBytes(dir.File(name), 174848);
  std::ofstream(dir.File("latin.txt"), std::ios::binary) << dir.File("m\xFC"
                                                                     "de.d64")
                                                         << "\r\n";
  std::ofstream(dir.File("utf8.txt"), std::ios::binary) << dir.File(name) << "\r\n";
  // The list in a single-byte encoding names the same file as the UTF-8 name written to disk, so
  // both imports queue that one path. The second import replaces the first, leaving it at index 0.
  EXPECT_EQ(ImportPathList(queue, dir.File("latin.txt")).Taken, 1u);
  EXPECT_EQ(queue.Path(0), dir.File(name));
  EXPECT_EQ(ImportPathList(queue, dir.File("utf8.txt")).Taken, 1u);
  EXPECT_EQ(queue.Path(0), dir.File(name));
}

TEST_F(ProcessQueueTest, UnreadableListLeavesTheQueueAsItWas) {
  AddDiskFile(queue, "/old/x.d64");
  const ImportOutcome r = ImportPathList(queue, dir.File("missing.txt"));
  EXPECT_FALSE(r.ListRead.Ok());
  EXPECT_FALSE(r.ListRead.Error.empty());
  EXPECT_EQ(queue.Count(), 1u);
  // A folder given as the list fails to read just as a missing file does, and the queue keeps its
  // one disk.
  EXPECT_FALSE(ImportPathList(queue, dir.path()).ListRead.Ok());
  EXPECT_EQ(queue.Count(), 1u);
}

TEST_F(ProcessQueueTest, RemoveCurrentCompactsAndIgnoresBadIndexes) {
  for (const char* n : {"a.d64", "b.d64", "c.d64"}) AddDiskFile(queue, std::string("/x/") + n);
  // Indexes below 0 or at Count() are refused with false and change nothing.
  EXPECT_FALSE(queue.RemoveAt(-1));
  EXPECT_FALSE(queue.RemoveAt(3));
  EXPECT_EQ(queue.Count(), 3u);
  ASSERT_TRUE(queue.RemoveAt(1));
  // Removal closes the gap and drops the path from Contains, so the same disk may be added again.
  EXPECT_EQ(queue.Paths(), (std::vector<std::string>{"/x/a.d64", "/x/c.d64"}));
  EXPECT_FALSE(queue.Contains("/x/b.d64"));
  EXPECT_TRUE(AddDiskFile(queue, "/x/b.d64").Added);  // may be queued again
  queue.RemoveAll();
  EXPECT_EQ(queue.Count(), 0u);
}

TEST_F(ProcessQueueTest, TheDuplicateTestHoldsThroughGrowthRepeatsAndRemovals) {
  // 5000 distinct paths, then a second copy of 7.d64 at index 5000 with its whole path as the row.
  // Contains matches case exactly, as the /C64 check shows.
  for (int i = 0; i < 5000; ++i) queue.Add("/c64/" + std::to_string(i) + ".d64", std::to_string(i) + ".d64");
  queue.Add("/c64/7.d64", "/c64/7.d64");  // an import may list a path twice
  EXPECT_TRUE(queue.Contains("/c64/4999.d64"));
  EXPECT_FALSE(queue.Contains("/c64/5000.d64"));
  EXPECT_FALSE(queue.Contains("/C64/1.d64"));
  EXPECT_EQ(queue.Row(5000), "/c64/7.d64");
  ASSERT_TRUE(queue.RemoveAt(7));
  EXPECT_TRUE(queue.Contains("/c64/7.d64"));  // the second one
  // After removing the first 7.d64, the second copy moves to index 4999 and its row becomes the
  // file name part.
  EXPECT_EQ(queue.Row(4999), "7.d64");        // rows show file parts after a removal
  ASSERT_TRUE(queue.RemoveAt(4999));
  EXPECT_FALSE(queue.Contains("/c64/7.d64"));
  EXPECT_TRUE(queue.Contains("/c64/8.d64"));
  // Removing the last copy ends Contains for it, and 8.d64 has moved up to index 7.
  EXPECT_EQ(queue.Path(7), "/c64/8.d64");
}

// A list may name one disk thousands of times: every path between the
// repeats is still found, and removing the first copy leaves the next one known.
TEST_F(ProcessQueueTest, APathRepeatedThousandsOfTimesKeepsTheOthersFound) {
  // 20000 copies of one path plus one other path every 100 repeats, 200 in all, give 20200
  // entries. Removing index 0 leaves 20199, with other copies still known.
  for (int i = 0; i < 20000; ++i) {
    queue.Add("/c64/same.d64", "/c64/same.d64");
    if (i % 100 == 0) queue.Add("/c64/" + std::to_string(i) + ".d64", "");
  }
  for (int i = 0; i < 20000; i += 100) EXPECT_TRUE(queue.Contains("/c64/" + std::to_string(i) + ".d64")) << i;
  EXPECT_FALSE(queue.Contains("/c64/1.d64"));
  ASSERT_TRUE(queue.RemoveAt(0));
  EXPECT_TRUE(queue.Contains("/c64/same.d64"));
  EXPECT_EQ(queue.Count(), 20199u);
}

// An export's snapshot shares the queue's paths and keeps them as they were
// whatever happens to the queue meanwhile; the queue goes on as if alone.
TEST_F(ProcessQueueTest, ASnapshotKeepsItsPathsWhileTheQueueChanges) {
  // A snapshot of an empty queue is an empty list.
  EXPECT_TRUE(queue.Snapshot()->empty());
  for (const char* name : {"a.d64", "b.d64", "c.d64"}) queue.Add(std::string("/c64/") + name, name);
  const std::vector<std::string> before = queue.Paths();

  const auto added = queue.Snapshot();
  // Right after it is taken, a snapshot points at the queue's own list, so no copy is made until
  // the queue changes.
  EXPECT_EQ(added.get(), &queue.Paths()) << "a snapshot shares the queue's paths";
  queue.Add("/c64/d.d64", "d.d64");
  const auto removed = queue.Snapshot();
  ASSERT_TRUE(queue.RemoveAt(0));
  const auto cleared = queue.Snapshot();
  queue.RemoveAll();

  // Each earlier snapshot still holds the paths of its moment after later adds, removals and
  // RemoveAll: 3, 4 and 3 entries.
  EXPECT_EQ(*added, before);
  EXPECT_EQ(removed->size(), 4u);
  EXPECT_EQ(*cleared, (std::vector<std::string>{"/c64/b.d64", "/c64/c.d64", "/c64/d.d64"}));
  EXPECT_EQ(queue.Count(), 0u);
  EXPECT_FALSE(queue.Contains("/c64/b.d64"));
  queue.Add("/c64/b.d64", "b.d64");
  EXPECT_TRUE(queue.Contains("/c64/b.d64"));
  EXPECT_EQ(queue.Row(0), "b.d64");
  EXPECT_EQ(cleared->size(), 3u);
}

}  // namespace
}  // namespace velmarine

namespace velmarine {
namespace {

TEST(ProcessQueueCapacity, AFullQueueRefusesMoreAndSaysSo) {
  ProcessQueue queue;
  // Add returns true for each of the first kCapacity paths, then false once Full is true.
  for (std::size_t i = 0; i < ProcessQueue::kCapacity; ++i) ASSERT_TRUE(queue.Add(std::to_string(i), ""));
  EXPECT_TRUE(queue.Full());
  EXPECT_FALSE(queue.Add("one more", ""));
  const AddOutcome clicked = AddDiskFile(queue, "/x/y.d64");
  EXPECT_FALSE(clicked.Added);
  // AddDiskFile reports the refusal as RefusedFull, not as a duplicate, and the last queued path
  // is untouched.
  EXPECT_TRUE(clicked.RefusedFull);
  EXPECT_EQ(queue.Count(), ProcessQueue::kCapacity);
  EXPECT_EQ(queue.Path(ProcessQueue::kCapacity - 1), std::to_string(ProcessQueue::kCapacity - 1));
}

}  // namespace
}  // namespace velmarine
