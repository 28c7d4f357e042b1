#include "io/safe_file_writer.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/d64_builder.h"
#include "support/file_size_limit.h"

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

Status Save(const std::string& path, std::string_view text) {
  SafeFileWriter writer;
  if (Status opened = writer.Open(path); !opened) return opened;
  writer.Write(text);
  return writer.Commit();
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(SafeFileWriter, WritesBesideTheTargetUnderAShortNameAndRenames) {
  test::TempDir dir("safe-writer-rename");
  // A name at the file system's limit leaves no room for a suffix: the temporary name does not grow with it.
  for (const std::string& name : {std::string("out.txt"), std::string(255, 'n')}) {
    const std::string path = dir.File(name);
    SafeFileWriter writer;
    ASSERT_TRUE(writer.Open(path).Ok());
    const std::string temporary = writer.TemporaryPath();
    EXPECT_EQ(fs::path(temporary).parent_path(), fs::path(dir.path()));
    EXPECT_EQ(fs::path(temporary).filename().string().substr(0, 7), ".vlmrn-");
    EXPECT_EQ(fs::path(temporary).filename().string().size(), 13u);
    writer.Write(std::string_view("first line\r\n"));
    EXPECT_FALSE(fs::exists(path)) << "the target appears only when complete";
    ASSERT_TRUE(writer.Commit().Ok());
    EXPECT_EQ(ReadFile(path), "first line\r\n");
    EXPECT_FALSE(fs::exists(temporary));
    fs::remove(path);
  }
  EXPECT_TRUE(FilesIn(dir.path()).empty());
}

TEST(SafeFileWriter, AFailedSaveKeepsTheEarlierFileAndLeavesNothingPartial) {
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

TEST(SafeFileWriter, AWriterDroppedWithoutCommitChangesNothing) {
  test::TempDir dir("safe-writer-drop");
  WriteFile(dir.File("kept.csv"), "earlier");
  {
    SafeFileWriter writer;
    ASSERT_TRUE(writer.Open(dir.File("kept.csv")).Ok());
    writer.Write(std::string_view("half"));
  }
  EXPECT_EQ(ReadFile(dir.File("kept.csv")), "earlier");
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"kept.csv"});
}

TEST(SafeFileWriter, AReplacedFileKeepsItsPermissionsAndANewOneFollowsTheUmask) {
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

TEST(SafeFileWriter, ALinkStaysALinkAndTheFileItNamesIsReplaced) {
  test::TempDir dir("safe-writer-link");
  fs::create_directory(dir.File("real"));
  WriteFile(dir.File("real/list.txt"), "old");
  fs::create_symlink(dir.File("real/list.txt"), dir.File("link.txt"));
  ASSERT_TRUE(Save(dir.File("link.txt"), "new").Ok());
  EXPECT_TRUE(fs::is_symlink(dir.File("link.txt")));
  EXPECT_EQ(ReadFile(dir.File("real/list.txt")), "new");
  EXPECT_EQ(FilesIn(dir.File("real")), std::vector<std::string>{"list.txt"});
}

TEST(SafeFileWriter, DevicesAreWrittenInPlaceAndAFailureIsReported) {
  if (!fs::exists("/dev/null") || !fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/null or /dev/full";
  EXPECT_TRUE(Save("/dev/null", "bytes").Ok());
  const Status full = Save("/dev/full", "bytes");
  EXPECT_FALSE(full.Ok());
  EXPECT_NE(full.Error.find("/dev/full"), std::string::npos) << full.Error;
  EXPECT_TRUE(fs::exists("/dev/full")) << "a device is never removed";
}

TEST(SafeFileWriter, FailuresToBeginNameTheTargetAndTheReason) {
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

TEST(LiveTemporaryFiles, AnInterruptRemovesTheFilesBeingWritten) {
  test::TempDir dir("safe-writer-interrupt");
  WriteFile(dir.File("out.pdf"), "earlier");
  SafeFileWriter writer;
  ASSERT_TRUE(writer.Open(dir.File("out.pdf")).Ok());
  writer.Write(std::string_view("partial"));
  ASSERT_TRUE(fs::exists(writer.TemporaryPath()));
  RemoveLiveTemporaryFiles();  // what the signal handler does
  EXPECT_FALSE(fs::exists(writer.TemporaryPath()));
  EXPECT_EQ(ReadFile(dir.File("out.pdf")), "earlier");
  EXPECT_FALSE(writer.Commit().Ok()) << "the removed file cannot become the target";
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"out.pdf"});
}

}  // namespace
}  // namespace velmarine
