#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/d64_builder.h"
#include "support/deep_folder.h"

namespace velmarine {
namespace {

namespace fs = std::filesystem;

// The folder a case works in, with helpers to fill it.
class CaseFolder {
 public:
  explicit CaseFolder(const std::string& path) : path_(path) {}
  std::string operator()(const std::string& name) const { return path_ + "/" + name; }
  std::string Disk(const std::string& name, int files = 3) const {
    fs::create_directories(fs::path((*this)(name)).parent_path());
    return test::D64Builder().DiskName("DISK").Files(files).WriteTo((*this)(name));
  }
  std::vector<std::string> Disks(int count) const {
    std::vector<std::string> disks;
    for (int i = 0; i < count; ++i) disks.push_back(Disk("d" + std::to_string(i) + ".d64", i % 20 + 1));
    return disks;
  }
  std::string Earlier(const std::string& name) const {
    fs::create_directories(fs::path((*this)(name)).parent_path());
    std::ofstream((*this)(name), std::ios::binary) << "the earlier " << name << "\n";
    return (*this)(name);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::vector<std::string> Join(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// One way to lose or hide data, as a user meets it on the command line.
struct FaultCase {
  std::string name;
  // Fills the folder and gives the tool's arguments.
  std::function<std::vector<std::string>(const CaseFolder&)> prepare;
  int status = 1;
  std::vector<std::string> messages = {};  // each appears on stderr
  std::vector<std::string> once = {};      // each appears on stderr exactly once
  std::vector<std::string> kept = {};      // files in the folder that stay byte for byte as they were
  long fileSizeLimit = -1;                 // bytes: writes beyond fail as on a full disk
  std::string standardOutput = {};         // standard output goes to this file
  bool unprivileged = false;               // as a user whom permissions hold back
};

// Test listings show a case by its name.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

// Messages name paths in the case folder as "{}/name".
std::string InFolder(std::string text, const std::string& folder) {
  for (std::size_t at; (at = text.find("{}")) != std::string::npos;) text.replace(at, 2, folder);
  return text;
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

const FaultCase kCases[] = {
    {"TxtOnAFullDisk",
     [](const CaseFolder& f) {
       f.Earlier("out.txt");
       return Join({"export", "--txt", f("out.txt")}, f.Disks(30));
     },
     1,
     {"failed {}/out.txt: cannot write {}/out.txt: File too large"},
     {},
     {"out.txt"},
     4096},
    {"CsvOnAFullDisk",
     [](const CaseFolder& f) {
       f.Earlier("out.csv");
       return Join({"export", "--csv", f("out.csv"), "--separator", "tab"}, f.Disks(30));
     },
     1,
     {"failed {}/out.csv: cannot write {}/out.csv: File too large"},
     {},
     {"out.csv"},
     4096},
    {"PngOnAFullDiskStopsAtTheFirstFile",
     [](const CaseFolder& f) {
       f.Earlier("png/d0.d64.png");
       return Join({"export", "--png", f("png")}, f.Disks(5));
     },
     1,
     {"failed {}/png: the export stopped: File too large (4 disks not exported)"},
     {"failed {}/d0.d64: cannot write {}/png/d0.d64.png: File too large", "cannot write "},
     {"png/d0.d64.png"},
     64},
    {"TxtNamingItsOwnDisk",
     [](const CaseFolder& f) {
       return std::vector<std::string>{"export", "--txt", f.Disk("v.d64"), f("v.d64")};
     },
     1,
     {"failed {}/v.d64: cannot write {}/v.d64: it is one of the disks to export"},
     {},
     {"v.d64"}},
    {"PdfNamingADiskThroughALink",
     [](const CaseFolder& f) {
       fs::create_symlink(f.Disk("v.d64"), f("sleeves.pdf"));
       return std::vector<std::string>{"export", "--pdf", f("sleeves.pdf"), f("other.d64"), f("./v.d64")};
     },
     1,
     {"failed {}/sleeves.pdf: cannot write {}/sleeves.pdf: it is one of the disks to export"},
     {},
     {"v.d64"}},
    {"NoDiskCouldBeLoaded",
     [](const CaseFolder& f) {
       for (const char* name : {"out.txt", "out.csv", "out.pdf"}) f.Earlier(name);
       return std::vector<std::string>{"export",     "--txt", f("out.txt"), "--csv",
                                       f("out.csv"), "--pdf", f("out.pdf"), f("typo.d64")};
     },
     1,
     {"failed {}/out.txt: no disk could be loaded, so nothing was written",
      "failed {}/out.csv: no disk could be loaded, so nothing was written",
      "failed {}/out.pdf: no disk could be loaded, so nothing was written"},
     {"skipped {}/typo.d64: not found"},
     {"out.txt", "out.csv", "out.pdf"}},
    {"ASkippedDiskIsNamedOncePerRun",
     [](const CaseFolder& f) {
       return std::vector<std::string>{"export", "--txt",  f("o.txt"),      "--csv",      f("o.csv"),
                                       "--png",  f("png"), f.Disk("a.d64"), f("gone.d64")};
     },
     1,
     {"1 of 2 disks written to {}/o.txt as regular text (1 skipped)"},
     {"skipped {}/gone.d64: not found"}},
    {"AFifoIsNoDisk",
     [](const CaseFolder& f) {
       f.Earlier("out.txt");
       ::mkfifo(f("pipe.d64").c_str(), 0600);
       return std::vector<std::string>{"export", "--txt", f("out.txt"), f("pipe.d64"), f.Disk("v.d64")};
     },
     1,
     {"skipped {}/pipe.d64: not a regular file", "1 of 2 disks written to {}/out.txt"}},
    {"PdfWhoseFileCannotBeCreated",
     [](const CaseFolder& f) {
       fs::create_directory(f("taken.pdf"));
       return Join({"export", "--pdf", f("taken.pdf")}, f.Disks(9));
     },
     1,
     {"failed {}/taken.pdf: cannot create {}/taken.pdf: Is a directory"}},
    {"PdfIntoAFolderItMayNotWrite",
     [](const CaseFolder& f) {
       fs::create_directory(f("locked"));
       fs::permissions(f("locked"), fs::perms(0555));
       return Join({"export", "--pdf", f("locked/out.pdf")}, f.Disks(9));
     },
     1,
     {"failed {}/locked/out.pdf: cannot create {}/locked/out.pdf: Permission denied\n"},
     {},
     {},
     -1,
     {},
     true},
    {"PngIntoAFolderItMayNotWriteStopsAtTheFirstFile",
     [](const CaseFolder& f) {
       fs::create_directory(f("locked"));
       fs::permissions(f("locked"), fs::perms(0555));
       return Join({"export", "--png", f("locked")}, f.Disks(5));
     },
     1,
     {"failed {}/locked: the export stopped: Permission denied (4 disks not exported)"},
     {"failed {}/d0.d64: cannot create {}/locked/d0.d64.png: Permission denied", "cannot create "},
     {},
     -1,
     {},
     true},
    {"AFolderItMayNotRead",
     [](const CaseFolder& f) {
       f.Disk("open/a.d64");
       f.Disk("locked/b.d64");
       fs::permissions(f("locked"), fs::perms(0300));
       return std::vector<std::string>{"list", f.path()};
     },
     1,
     {"not scanned {}/locked/: Permission denied\n"},
     {},
     {},
     -1,
     {},
     true},
    {"ListOnAFullStandardOutput",
     [](const CaseFolder& f) {
       return std::vector<std::string>{"list", f.Disk("v.d64")};
     },
     1,
     {"cannot write to standard output: No space left on device"},
     {},
     {},
     -1,
     "/dev/full"},
    {"TextToAFullStandardOutput",
     [](const CaseFolder& f) {
       return std::vector<std::string>{"export", "--csv", "-", f.Disk("v.d64")};
     },
     1,
     {"failed standard output: cannot write standard output: No space left on device"},
     {},
     {},
     -1,
     "/dev/full"},
    {"ListLinesNotTaken",
     [](const CaseFolder& f) {
       std::ofstream(f("list.txt"), std::ios::binary) << "\xEF\xBB\xBF" << f.Disk("v.d64") << "\r\n"
                                                      << f("missing.d64") << "\r\n"
                                                      << f("v.d64") << " \r\n"
                                                      << "notes\r\n";
       return std::vector<std::string>{"export", "--txt", f("out.txt"), "@" + f("list.txt")};
     },
     1,
     {"{}/list.txt: 3 of 4 lines not taken\n  line 2: {}/missing.d64: not found\n"
      "  line 3: {}/v.d64 : ends in a blank\n  line 4: notes: no disk image extension\n",
      "1 of 1 disks written to {}/out.txt"}},
    {"AFolderTooDeepToScan",
     [](const CaseFolder& f) {
       f.Disk("tree/near.d64");
       test::MakeDeepFolder(f("tree"), 4200, "far.d64", 174848);
       return std::vector<std::string>{"list", f("tree")};
     },
     1,
     {"not scanned {}/tree/ffff", ": File name too long\n"}},
};

class FaultCaseTest : public ::testing::TestWithParam<FaultCase> {
 protected:
  test::TempDir dir{"cli-fault"};
};

TEST_P(FaultCaseTest, ExitsAsItShouldSaysWhyAndKeepsEarlierFiles) {
  const FaultCase& c = GetParam();
  const CaseFolder folder(dir.path());
  test::CliRun run;
  run.Args = c.prepare(folder);
  run.FileSizeLimit = c.fileSizeLimit;
  run.StandardOutput = c.standardOutput;
  run.AsUnprivilegedUser = c.unprivileged;
  std::map<std::string, std::string> before;
  for (const std::string& name : c.kept) before[name] = test::ReadFileBytes(folder(name));

  const test::CliResult r = test::RunCli(run);

  EXPECT_EQ(r.status, c.status) << r.err;
  for (const std::string& message : c.messages)
    EXPECT_NE(r.err.find(InFolder(message, dir.path())), std::string::npos)
        << InFolder(message, dir.path()) << "\n---\n"
        << r.err;
  for (const std::string& message : c.once)
    EXPECT_EQ(Occurrences(r.err, InFolder(message, dir.path())), 1u) << InFolder(message, dir.path()) << "\n---\n"
                                                                     << r.err;
  for (const auto& [name, bytes] : before) {
    EXPECT_FALSE(bytes.empty()) << name;
    EXPECT_EQ(test::ReadFileBytes(folder(name)), bytes) << name << " changed";
  }
  EXPECT_EQ(test::TemporaryFilesIn(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cli, FaultCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// A name near the 255-byte limit leaves no room for a longer temporary name:
// the document is saved beside it all the same, and a full disk during the
// save keeps the earlier document and names the system's reason.
TEST(PdfSave, ANameNearTheLimitIsSavedSafely) {
  test::TempDir dir("cli-fault-long-name");
  const CaseFolder folder(dir.path());
  const std::string pdf = folder(std::string(250, 'p') + ".pdf");
  test::CliRun run;
  run.Args = Join({"export", "--pdf", pdf}, folder.Disks(6));
  const test::CliResult written = test::RunCli(run);
  ASSERT_EQ(written.status, 0) << written.err;
  const auto size = static_cast<long>(fs::file_size(pdf));

  const std::string earlier = test::ReadFileBytes(folder.Earlier(fs::path(pdf).filename().string()));
  run.FileSizeLimit = size - 100;  // the sheet fits, the document does not
  const test::CliResult failed = test::RunCli(run);
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("failed " + pdf + ": cannot write " + pdf + ": File too large\n"), std::string::npos)
      << failed.err;
  EXPECT_EQ(test::ReadFileBytes(pdf), earlier);
  EXPECT_EQ(test::TemporaryFilesIn(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace velmarine
