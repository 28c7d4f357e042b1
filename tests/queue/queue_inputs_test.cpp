// The one way an input joins the queue, for the command-line tool and the
// window alike: what each kind of input queues, and what it passes over.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "queue/queue_inputs.h"
#include "support/archive_builder.h"
#include "support/d64_builder.h"

using namespace velmarine::queue;

namespace velmarine {
namespace {

namespace fs = std::filesystem;

// The inputs, under a temporary folder:
//   one.d64, notes.txt, pipe.d64 (a FIFO)
//   tree/a.d64, tree/sub/b.d64
//   holes/ok.d64, holes/lost.d64 (a link to nothing)
//   games.zip (Elite/elite.d64, two.d64), broken.7z (no archive)
//   list.txt: one.d64, gone.d64, "notes"
class InputFolder {
 public:
  InputFolder() {
    for (const char* name : {"one.d64", "tree/a.d64", "tree/sub/b.d64", "holes/ok.d64"}) {
      fs::create_directories(fs::path(File(name)).parent_path());
      test::D64Builder().WriteTo(File(name));
    }
    std::ofstream(File("notes.txt")) << "not a disk\n";
    ::mkfifo(File("pipe.d64").c_str(), 0600);
    fs::create_symlink(File("nowhere"), File("holes/lost.d64"));
    test::WriteArchive(File("games.zip"), test::ArchiveKind::Zip,
                       {{"Elite/elite.d64", test::D64Builder().Bytes()}, {"two.d64", test::D64Builder().Bytes()}});
    std::ofstream(File("broken.7z")) << "not an archive at all";
    std::ofstream(File("list.txt")) << File("one.d64") << "\n" << File("gone.d64") << "\nnotes\n";
  }
  // "@x" stays a path list of the file x.
  std::string File(const std::string& name) const {
    return name.starts_with('@') ? "@" + dir_.File(name.substr(1)) : dir_.File(name);
  }

 private:
  test::TempDir dir_{"queue-inputs"};
};

struct InputCase {
  const char* name;
  std::string input;
  std::vector<std::string> queuedBefore;
  InputKind kind;
  std::vector<std::string> queued;  // the whole queue afterwards, when the input is queued
  // The reason the outcome gives for what it passed over (a list line, a
  // folder's entry, an archive, an unlisted input that is not queued).
  std::optional<SkipReason> passedOver;
  std::size_t alreadyQueued = 0;  // disks of a folder passed over as queued already
};

bool UnlistedKind(InputKind kind) {
  return kind == InputKind::OtherFile || kind == InputKind::NotRegular || kind == InputKind::Missing;
}

std::vector<std::string> Paths(const InputFolder& folder, const std::vector<std::string>& names) {
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back(folder.File(name));
  return paths;
}

// The first reason the outcome gives for something passed over.
std::optional<SkipReason> PassedOverReason(const InputOutcome& r) {
  if (r.PassedOver) return r.PassedOver->Reason;
  if (!r.List.SkippedLines.empty()) return r.List.SkippedLines.front().Why.Reason;
  if (!r.Folder.Unreadable.empty()) return r.Folder.Unreadable.front().Why.Reason;
  if (!r.Archive.Read) return SkipReason::ArchiveUnreadable;
  return std::nullopt;
}

class QueueInputTest : public ::testing::TestWithParam<InputCase> {
 protected:
  static const InputFolder& Folder() {
    static const InputFolder folder;
    return folder;
  }
  InputOutcome Queue(ProcessQueue& queue, UnlistedInputs unlisted) {
    const InputCase& c = GetParam();
    for (const std::string& path : Paths(Folder(), c.queuedBefore)) queue.Add(path, path);
    const std::string input = Folder().File(c.input);
    return QueueInput(queue, input, KindOfInput(input), {.Unlisted = unlisted});
  }
};

TEST_P(QueueInputTest, NamedOnTheCommandLine) {
  const InputCase& c = GetParam();
  ProcessQueue queue;
  const InputOutcome r = Queue(queue, UnlistedInputs::Queued);
  EXPECT_EQ(r.Kind, c.kind);
  EXPECT_EQ(queue.Paths(), Paths(Folder(), c.queued));
  // Every input is queued: the load says later what an unlisted one is.
  EXPECT_EQ(PassedOverReason(r), UnlistedKind(c.kind) ? std::nullopt : c.passedOver);
  EXPECT_EQ(r.Folder.AlreadyQueued, c.alreadyQueued);
  EXPECT_FALSE(r.RefusedFull());
}

TEST_P(QueueInputTest, Dropped) {
  const InputCase& c = GetParam();
  ProcessQueue queue;
  const InputOutcome r = Queue(queue, UnlistedInputs::PassedOver);
  EXPECT_EQ(r.Kind, c.kind);
  EXPECT_EQ(queue.Paths(), Paths(Folder(), UnlistedKind(c.kind) ? c.queuedBefore : c.queued));
  EXPECT_EQ(PassedOverReason(r), c.passedOver);
}

const InputCase kInputCases[] = {
    {"DiskFile", "one.d64", {}, InputKind::DiskFile, {"one.d64"}, std::nullopt},
    {"FolderInScanOrder", "tree", {}, InputKind::Folder, {"tree/sub/b.d64", "tree/a.d64"}, std::nullopt},
    {"PathListAppendsItsDisks",
     "@list.txt",
     {"tree/a.d64"},
     InputKind::PathList,
     {"tree/a.d64", "one.d64"},
     SkipReason::NotFound},
    {"ArchiveInItsOrder",
     "games.zip",
     {},
     InputKind::Archive,
     {"games.zip/Elite/elite.d64", "games.zip/two.d64"},
     std::nullopt},
    {"ArchiveMemberPath", "games.zip/two.d64", {}, InputKind::ArchiveMember, {"games.zip/two.d64"}, std::nullopt},
    {"MissingPath", "gone.d64", {}, InputKind::Missing, {"gone.d64"}, SkipReason::NotFound},
    {"UnreadableArchive", "broken.7z", {}, InputKind::Archive, {}, SkipReason::ArchiveUnreadable},
    {"FolderWithAnEntryItCannotExamine", "holes", {}, InputKind::Folder, {"holes/ok.d64"}, SkipReason::SystemError},
    {"NotARegularFile", "pipe.d64", {}, InputKind::NotRegular, {"pipe.d64"}, SkipReason::NotRegular},
    {"OtherFile", "notes.txt", {}, InputKind::OtherFile, {"notes.txt"}, SkipReason::NoDiskImageExtension},
    {"DiskQueuedAlready", "one.d64", {"one.d64"}, InputKind::DiskFile, {"one.d64"}, std::nullopt},
    {"FolderWithADiskQueuedAlready",
     "tree",
     {"tree/a.d64"},
     InputKind::Folder,
     {"tree/a.d64", "tree/sub/b.d64"},
     std::nullopt,
     1},
};

INSTANTIATE_TEST_SUITE_P(Inputs, QueueInputTest, ::testing::ValuesIn(kInputCases),
                         [](const ::testing::TestParamInfo<InputCase>& info) { return info.param.name; });

// The list's lines: the one naming a disk that is not there, then the one naming none.
TEST(QueueInputListTest, ListLinesNotTakenSayWhyByReason) {
  const InputFolder folder;
  ProcessQueue queue;
  const InputOutcome r = QueueInput(queue, folder.File("@list.txt"), InputKind::PathList);
  ASSERT_TRUE(r.List.ListRead.Ok()) << r.List.ListRead.Error;
  EXPECT_EQ(r.List.Taken, 1u);
  ASSERT_EQ(r.List.SkippedLines.size(), 2u);
  EXPECT_EQ(r.List.SkippedLines[0].Why.Reason, SkipReason::NotFound);
  EXPECT_EQ(r.List.SkippedLines[0].Why.Message, "not found");
  EXPECT_EQ(r.List.SkippedLines[1].Why.Reason, SkipReason::NoDiskImageExtension);
  EXPECT_EQ(r.List.SkippedNamingDisks, 1u);

  const InputOutcome unread = QueueInput(queue, folder.File("@tree"), InputKind::PathList);
  EXPECT_FALSE(unread.List.ListRead.Ok());
  EXPECT_EQ(unread.List.ListRead.Error, folder.File("tree") + ": is a directory");
  EXPECT_EQ(queue.Count(), 1u);  // the queue is kept
}

// A full queue stops every kind of input alike.
TEST(QueueInputListTest, AFullQueueIsSaidForEveryKind) {
  const InputFolder folder;
  ProcessQueue queue;
  for (std::size_t i = 0; queue.Add("/full/" + std::to_string(i) + ".d64", ""); ++i) {
  }
  for (const char* input : {"one.d64", "tree", "games.zip", "@list.txt", "gone.d64"}) {
    const std::string path = folder.File(input);
    EXPECT_TRUE(QueueInput(queue, path, KindOfInput(path)).RefusedFull()) << input;
  }
}

// Thousands of disk names are taken as disks without a lookup each; with
// lookups a folder named like a disk is found.
TEST(QueueInputListTest, KindsOfManyInputsWithAndWithoutLookups) {
  const InputFolder folder;
  fs::create_directories(folder.File("folder.d64"));
  std::vector<std::string> inputs;
  for (int i = 0; i < 5000; ++i) inputs.push_back(folder.File(i % 2 == 0 ? "one.d64" : "folder.d64"));
  inputs.push_back(folder.File("@list.txt"));
  const std::vector<InputKind> looked = KindsOfInputs(inputs, true, 4);
  const std::vector<InputKind> named = KindsOfInputs(inputs, false, 4);
  for (std::size_t i = 0; i + 1 < inputs.size(); ++i) {
    EXPECT_EQ(looked[i], i % 2 == 0 ? InputKind::DiskFile : InputKind::Folder) << i;
    EXPECT_EQ(named[i], InputKind::DiskFile) << i;
  }
  EXPECT_EQ(looked.back(), InputKind::PathList);
  EXPECT_EQ(named.back(), InputKind::PathList);
  EXPECT_FALSE(NamesOnlyDiskFiles(inputs));
  inputs.pop_back();
  EXPECT_TRUE(NamesOnlyDiskFiles(inputs));
}

}  // namespace
}  // namespace velmarine
