#include "io/safe_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/d64_builder.h"
#include "support/file_size_limit.h"

using namespace velmarine::io;

namespace velmarine {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

Status Save(const std::string& path, std::string_view text, TemporaryFiles temporaries = TemporaryFiles::Nameless) {
  SafeFileWriter writer(temporaries);
  if (Status opened = writer.Open(path); !opened) return opened;
  writer.Write(text);
  return writer.Commit();
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// Every rule holds both ways a file is written before it has its name: a
// nameless file, and the named temporary file of a file system without those.
class SafeFileWriterTest : public ::testing::TestWithParam<TemporaryFiles> {
 protected:
  SafeFileWriter Writer() const { return SafeFileWriter(GetParam()); }
  Status Save(const std::string& path, std::string_view text) const { return velmarine::Save(path, text, GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Temporaries, SafeFileWriterTest,
                         ::testing::Values(TemporaryFiles::Nameless, TemporaryFiles::Named),
                         [](const ::testing::TestParamInfo<TemporaryFiles>& info) {
                           return info.param == TemporaryFiles::Nameless ? "Nameless" : "Named";
                         });

// A nameless file shows in no folder until it is whole; a named temporary
// file is short, whatever the target's name: a name at the file system's
// limit leaves no room for a suffix.
TEST_P(SafeFileWriterTest, WritesBesideTheTargetUnseenOrUnderAShortNameAndNamesItWhole) {
  test::TempDir dir("safe-writer-rename");
  for (const std::string& name : {std::string("out.txt"), std::string(255, 'n')}) {
    const std::string path = dir.File(name);
    SafeFileWriter writer = Writer();
    ASSERT_TRUE(writer.Open(path).Ok());
    const std::string temporary = writer.TemporaryPath();
    if (GetParam() == TemporaryFiles::Nameless) {
      EXPECT_TRUE(writer.Nameless()) << "this file system has nameless files";
      EXPECT_TRUE(temporary.empty());
      EXPECT_TRUE(FilesIn(dir.path()).empty()) << "a nameless file shows in no folder";
    } else {
      EXPECT_FALSE(writer.Nameless());
      EXPECT_EQ(fs::path(temporary).parent_path(), fs::path(dir.path()));
      EXPECT_EQ(fs::path(temporary).filename().string().substr(0, 7), ".vlmrn-");
      EXPECT_EQ(fs::path(temporary).filename().string().size(), 13u);
    }
    writer.Write(std::string_view("first line\r\n"));
    EXPECT_FALSE(fs::exists(path)) << "the target appears only when complete";
    ASSERT_TRUE(writer.Commit().Ok());
    EXPECT_EQ(ReadFile(path), "first line\r\n");
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{name});
    fs::remove(path);
  }
  EXPECT_TRUE(FilesIn(dir.path()).empty());
}

// A new file the program names: the name is made only where nothing has it,
// decided as the name is made (a name taken after Open is kept too), and
// whatever has it stays as it was, a link's file included.
TEST_P(SafeFileWriterTest, ANewEntryNeverReplacesWhatHasItsName) {
  test::TempDir dir("safe-writer-new-entry");
  WriteFile(dir.File("victim.txt"), "the user's file");
  fs::create_directory(dir.File("out"));
  WriteFile(dir.File("out/file.prg"), "earlier");
  fs::create_symlink("../victim.txt", dir.File("out/link.prg"));
  fs::create_symlink("nowhere", dir.File("out/dangling.prg"));
  fs::create_directory(dir.File("out/folder.prg"));
  const mode_t mask = ::umask(022);
  ::umask(mask);
  for (const char* name : {"file.prg", "link.prg", "dangling.prg", "folder.prg", "late.prg", "new.prg"}) {
    const std::string target = dir.File("out/") + name;
    SafeFileWriter writer = Writer();
    ASSERT_TRUE(writer.Open(target, SaveTarget::NewEntry).Ok()) << name;
    writer.Write(std::string_view("extracted"));
    if (std::string(name) == "late.prg") WriteFile(target, "came meanwhile");
    const Status saved = writer.Commit();
    if (std::string(name) == "new.prg") {
      ASSERT_TRUE(saved.Ok()) << saved.Error;
      EXPECT_EQ(ReadFile(target), "extracted");
      EXPECT_EQ(ModeOf(target), 0666u & ~mask);
      continue;
    }
    EXPECT_EQ(saved.SystemError, EEXIST) << name << ": " << saved.Error;
    EXPECT_EQ(saved.Error, "cannot create " + target + ": " + std::strerror(EEXIST));
  }
  EXPECT_EQ(ReadFile(dir.File("out/file.prg")), "earlier");
  EXPECT_EQ(ReadFile(dir.File("out/late.prg")), "came meanwhile");
  EXPECT_EQ(ReadFile(dir.File("victim.txt")), "the user's file");
  EXPECT_EQ(fs::read_symlink(dir.File("out/link.prg")), fs::path("../victim.txt"));
  EXPECT_EQ(fs::read_symlink(dir.File("out/dangling.prg")), fs::path("nowhere"));
  EXPECT_TRUE(fs::is_directory(dir.File("out/folder.prg")));
  EXPECT_EQ(FilesIn(dir.File("out")),
            (std::vector<std::string>{"dangling.prg", "file.prg", "folder.prg", "late.prg", "link.prg", "new.prg"}));
}

TEST_P(SafeFileWriterTest, AFailedSaveKeepsTheEarlierFileAndLeavesNothingPartial) {
  test::TempDir dir("safe-writer-keep");
  const std::string path = dir.File(std::string(250, 'k'));
  WriteFile(path, "earlier");
  Status saved;
  test::WithFileSizeLimit(64, [&] { saved = Save(path, std::string(100000, 'x')); });
  EXPECT_FALSE(saved.Ok());
  EXPECT_NE(saved.Error.find("cannot write " + path), std::string::npos) << saved.Error;
  EXPECT_EQ(saved.SystemError, EFBIG);
  EXPECT_TRUE(saved.StorageFailed()) << "every further file would hit the same limit";
  EXPECT_EQ(ReadFile(path), "earlier");
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{fs::path(path).filename().string()});
}

TEST_P(SafeFileWriterTest, AWriterDroppedWithoutCommitChangesNothing) {
  test::TempDir dir("safe-writer-drop");
  WriteFile(dir.File("kept.csv"), "earlier");
  {
    SafeFileWriter writer = Writer();
    ASSERT_TRUE(writer.Open(dir.File("kept.csv")).Ok());
    writer.Write(std::string_view("half"));
  }
  EXPECT_EQ(ReadFile(dir.File("kept.csv")), "earlier");
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"kept.csv"});
}

TEST_P(SafeFileWriterTest, AReplacedFileKeepsItsPermissionsAndANewOneFollowsTheUmask) {
  test::TempDir dir("safe-writer-mode");
  WriteFile(dir.File("private.txt"), "old");
  ::chmod(dir.File("private.txt").c_str(), 0640);
  ASSERT_TRUE(Save(dir.File("private.txt"), "new").Ok());
  EXPECT_EQ(ModeOf(dir.File("private.txt")), 0640u);

  const mode_t mask = ::umask(022);
  ::umask(mask);
  ASSERT_TRUE(Save(dir.File("fresh.txt"), "new").Ok());
  EXPECT_EQ(ModeOf(dir.File("fresh.txt")), 0666u & ~mask);
}

TEST_P(SafeFileWriterTest, ALinkStaysALinkAndTheFileItNamesIsReplaced) {
  test::TempDir dir("safe-writer-link");
  fs::create_directory(dir.File("real"));
  WriteFile(dir.File("real/list.txt"), "old");
  fs::create_symlink(dir.File("real/list.txt"), dir.File("link.txt"));
  ASSERT_TRUE(Save(dir.File("link.txt"), "new").Ok());
  EXPECT_TRUE(fs::is_symlink(dir.File("link.txt")));
  EXPECT_EQ(ReadFile(dir.File("real/list.txt")), "new");
  EXPECT_EQ(FilesIn(dir.File("real")), std::vector<std::string>{"list.txt"});
}

// A link the user named is written through to the file the chain of links
// finally names, each link read from its own folder; the temporary file goes
// beside that file, and every link stays.
TEST_P(SafeFileWriterTest, AChainOfRelativeLinksIsWrittenThroughToItsLastFile) {
  test::TempDir dir("safe-writer-link-chain");
  fs::create_directories(dir.File("a/b"));
  WriteFile(dir.File("a/b/final.txt"), "old");
  fs::create_symlink("b/final.txt", dir.File("a/second"));
  fs::create_symlink("a/second", dir.File("first"));
  SafeFileWriter writer = Writer();
  ASSERT_TRUE(writer.Open(dir.File("first")).Ok());
  if (!writer.Nameless()) {
    EXPECT_EQ(fs::path(writer.TemporaryPath()).parent_path(), fs::path(dir.File("a/b")));
  }
  writer.Write(std::string_view("new"));
  ASSERT_TRUE(writer.Commit().Ok());
  EXPECT_EQ(fs::read_symlink(dir.File("first")), fs::path("a/second"));
  EXPECT_EQ(fs::read_symlink(dir.File("a/second")), fs::path("b/final.txt"));
  EXPECT_EQ(ReadFile(dir.File("a/b/final.txt")), "new");
  EXPECT_EQ(FilesIn(dir.File("a/b")), std::vector<std::string>{"final.txt"});
}

// A link to no file: the file it names is created beside where it points and
// the link stays; a link into a place where no file can be made (a closed
// descriptor's /proc link, as /dev/stdout is with standard output closed)
// fails, and the link is never renamed over.
TEST_P(SafeFileWriterTest, ALinkToNoFileIsNeverRenamedOver) {
  test::TempDir dir("safe-writer-dangling");
  fs::create_directory(dir.File("real"));
  fs::create_symlink("real/new.txt", dir.File("to-new"));
  ASSERT_TRUE(Save(dir.File("to-new"), "made").Ok());
  EXPECT_EQ(fs::read_symlink(dir.File("to-new")), fs::path("real/new.txt"));
  EXPECT_EQ(ReadFile(dir.File("real/new.txt")), "made");

  // Descriptor 1000 is not open in this process.
  fs::create_symlink("/proc/self/fd/1000", dir.File("stdout"));
  fs::create_symlink(dir.File("no-such-folder/x.pdf"), dir.File("nowhere"));
  for (const char* name : {"stdout", "nowhere"}) {
    const Status saved = Save(dir.File(name), "PDF");
    EXPECT_FALSE(saved.Ok()) << name;
    EXPECT_NE(saved.Error.find("cannot create " + dir.File(name)), std::string::npos) << saved.Error;
    EXPECT_TRUE(fs::is_symlink(dir.File(name))) << name << " was replaced";
  }
  EXPECT_EQ(fs::read_symlink(dir.File("stdout")), fs::path("/proc/self/fd/1000"));
  EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"nowhere", "real", "stdout", "to-new"}));
}

// A pipe, directly or through a link, is written in place: its reader gets
// the bytes and the pipe stays a pipe. The reader is open first, so the
// writer's open does not wait.
TEST_P(SafeFileWriterTest, APipeIsWrittenInPlaceAlsoThroughALink) {
  test::TempDir dir("safe-writer-fifo");
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
  fs::create_symlink("pipe", dir.File("link"));
  for (const char* name : {"pipe", "link"}) {
    const int reader = ::open(dir.File("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(Save(dir.File(name), "through the pipe").Ok()) << name;
    char bytes[64] = {};
    const ssize_t got = ::read(reader, bytes, sizeof bytes);
    ::close(reader);
    EXPECT_EQ(std::string(bytes, got > 0 ? static_cast<std::size_t>(got) : 0), "through the pipe") << name;
  }
  struct stat st {};
  ASSERT_EQ(::lstat(dir.File("pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(fs::is_symlink(dir.File("link")));
  EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"link", "pipe"}));
}

// A file the program names in a folder it fills: whatever is there is
// replaced, a link and a pipe included, and never what a link names.
TEST_P(SafeFileWriterTest, AFolderEntryIsReplacedAndALinkThereIsNeverFollowed) {
  test::TempDir dir("safe-writer-entry");
  WriteFile(dir.File("victim.txt"), "the user's file");
  fs::create_directory(dir.File("shared"));
  fs::create_symlink("../victim.txt", dir.File("shared/link.png"));
  ASSERT_EQ(::mkfifo(dir.File("shared/pipe.png").c_str(), 0600), 0);
  WriteFile(dir.File("shared/plain.png"), "earlier");
  fs::create_directory(dir.File("shared/folder.png"));
  for (const char* name : {"link.png", "pipe.png", "plain.png"}) {
    SafeFileWriter writer = Writer();
    ASSERT_TRUE(writer.Open(dir.File("shared/") + name, SaveTarget::FolderEntry).Ok()) << name;
    EXPECT_EQ(writer.ReplacesLink(), std::string(name) == "link.png") << name;
    writer.Write(std::string_view("picture"));
    ASSERT_TRUE(writer.Commit().Ok()) << name;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.File("shared/") + name))) << name;
    EXPECT_EQ(ReadFile(dir.File("shared/") + name), "picture") << name;
  }
  EXPECT_EQ(ReadFile(dir.File("victim.txt")), "the user's file");
  SafeFileWriter writer = Writer();
  EXPECT_EQ(writer.Open(dir.File("shared/folder.png"), SaveTarget::FolderEntry).SystemError, EISDIR);
  EXPECT_EQ(FilesIn(dir.File("shared")), (std::vector<std::string>{"folder.png", "link.png", "pipe.png", "plain.png"}));
}

// A name longer than its folder takes fails when the save begins, before
// anything is written, also when a link leads to it.
TEST_P(SafeFileWriterTest, ANameTooLongForItsFolderFailsAtOpen) {
  test::TempDir dir("safe-writer-name-max");
  const std::string tooLong = dir.File(std::string(256, 'n'));
  fs::create_symlink(tooLong, dir.File("link"));
  for (const std::string& target : {tooLong, dir.File("link")}) {
    SafeFileWriter writer = Writer();
    const Status opened = writer.Open(target);
    EXPECT_EQ(opened.SystemError, ENAMETOOLONG) << opened.Error;
    EXPECT_NE(opened.Error.find(std::strerror(ENAMETOOLONG)), std::string::npos) << opened.Error;
    EXPECT_EQ(CheckCanSave(target).SystemError, ENAMETOOLONG);
  }
  EXPECT_EQ(CheckNameLength(tooLong).SystemError, ENAMETOOLONG);
  EXPECT_TRUE(CheckNameLength(dir.File(std::string(255, 'n'))).Ok());
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"link"});
}

TEST(SafeFileWriter, DevicesAreWrittenInPlaceAndAFailureIsReported) {
  if (!fs::exists("/dev/null") || !fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/null or /dev/full";
  EXPECT_TRUE(Save("/dev/null", "bytes").Ok());
  const Status full = Save("/dev/full", "bytes");
  EXPECT_FALSE(full.Ok());
  EXPECT_NE(full.Error.find("/dev/full"), std::string::npos) << full.Error;
  EXPECT_TRUE(fs::exists("/dev/full")) << "a device is never removed";
}

TEST_P(SafeFileWriterTest, FailuresToBeginNameTheTargetAndTheReason) {
  test::TempDir dir("safe-writer-begin");
  const Status missing = Save(dir.File("no-such-dir/out.txt"), "x");
  EXPECT_NE(missing.Error.find("cannot create " + dir.File("no-such-dir/out.txt")), std::string::npos) << missing.Error;
  EXPECT_NE(missing.Error.find(std::strerror(ENOENT)), std::string::npos) << missing.Error;

  fs::create_directory(dir.File("taken"));
  EXPECT_FALSE(Save(dir.File("taken"), "x").Ok());
  EXPECT_TRUE(fs::is_directory(dir.File("taken")));
  EXPECT_FALSE(Save("", "x").Ok());
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"taken"});
}

TEST(SafeFileWriter, CheckCanSaveTriesTheFolderAndChangesNothing) {
  test::TempDir dir("safe-writer-check");
  WriteFile(dir.File("kept.pdf"), "earlier");
  EXPECT_TRUE(CheckCanSave(dir.File("kept.pdf")).Ok());
  EXPECT_TRUE(CheckCanSave(dir.File("new.pdf")).Ok());
  const Status missing = CheckCanSave(dir.File("gone/out.pdf"));
  EXPECT_EQ(missing.SystemError, ENOENT);
  EXPECT_FALSE(missing.StorageFailed()) << "one missing folder says nothing about others";
  // A pipe without a reader would block an open for writing: it is not opened.
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
  EXPECT_TRUE(CheckCanSave(dir.File("pipe")).Ok());
  EXPECT_EQ(ReadFile(dir.File("kept.pdf")), "earlier");
  EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"kept.pdf", "pipe"}));
}

TEST(Status, StorageFailuresAreThoseOfTheDeviceOrFolder) {
  for (const int error : {ENOSPC, EDQUOT, EFBIG, EROFS, EACCES, EIO})
    EXPECT_TRUE(Status::Failure("x", error).StorageFailed()) << error;
  for (const int error : {0, ENOENT, EISDIR, ENAMETOOLONG, EEXIST})
    EXPECT_FALSE(Status::Failure("x", error).StorageFailed()) << error;
}

// An interrupt (what the signal handler does) removes a named temporary file;
// a nameless one has no name to remove and goes with the program.
TEST_P(SafeFileWriterTest, AnInterruptLeavesNothingButTheEarlierFile) {
  test::TempDir dir("safe-writer-interrupt");
  WriteFile(dir.File("out.pdf"), "earlier");
  SafeFileWriter writer = Writer();
  ASSERT_TRUE(writer.Open(dir.File("out.pdf")).Ok());
  writer.Write(std::string_view("partial"));
  RemoveLiveTemporaryFiles();
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"out.pdf"});
  EXPECT_EQ(ReadFile(dir.File("out.pdf")), "earlier");
  if (GetParam() == TemporaryFiles::Named) {
    EXPECT_FALSE(writer.Commit().Ok()) << "the removed file cannot become the target";
  }
}

// A temporary file is in the register from before it exists until it is
// given up, so an interrupt at any moment removes it.
TEST(LiveTemporaryFiles, ANewTemporaryFileIsRegisteredAndNamedAsEveryOther) {
  test::TempDir dir("live-temporary-new");
  NewTemporaryFile file = CreateTemporaryFileIn(dir.path());
  ASSERT_GE(file.Descriptor, 0) << std::strerror(file.Error);
  ::close(file.Descriptor);
  EXPECT_EQ(fs::path(file.Path).parent_path(), fs::path(dir.path()));
  EXPECT_EQ(fs::path(file.Path).filename().string().substr(0, 7), kTemporaryNamePrefix);
  EXPECT_EQ(fs::path(file.Path).filename().string().size(), 13u);
  ASSERT_NE(file.Registration, nullptr);
  RemoveLiveTemporaryFiles();
  EXPECT_TRUE(FilesIn(dir.path()).empty());
  EXPECT_LT(CreateTemporaryFileIn(dir.File("missing")).Descriptor, 0);
}

}  // namespace
}  // namespace velmarine
