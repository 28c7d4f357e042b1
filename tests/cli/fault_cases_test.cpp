/*
 * Drives the command-line tool through a table of fault cases: each one fills a folder, builds the
 * arguments and states the expected exit status and stderr text, with {} standing for the folder.
 * FaultCaseTest runs each case, optionally under a file size limit, with standard output
 * redirected, or as an unprivileged user. It then checks which messages appear, appear exactly
 * once or never appear, that earlier files keep their bytes, and that no temporary files remain.
 * Two standalone tests cover a PDF name near the 255-byte limit and outputs reached through
 * symbolic links.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/archive_builder.h"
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
  // Calling the folder with a name joins the two with a slash, so f("out.txt") gives
  // folder/out.txt; names such as "./x" and "png/d0.d64.png" pass through unchanged.
  std::string operator()(const std::string& name) const { return path_ + "/" + name; }
  // Creates whatever parent folders the name needs, then writes a disk named DISK with the given
  // number of files and returns its path.
  std::string Disk(const std::string& name, int files = 3) const {
    fs::create_directories(fs::path((*this)(name)).parent_path());
    return test::D64Builder().DiskName("DISK").Files(files).WriteTo((*this)(name));
  }
  std::vector<std::string> Disks(int count) const {
    std::vector<std::string> disks;
    // Disk i gets i % 20 + 1 files, so d0 has 1, d19 has 20 and d20 has 1 again, which varies the
    // listing sizes.
    for (int i = 0; i < count; ++i) disks.push_back(Disk("d" + std::to_string(i) + ".d64", i % 20 + 1));
    return disks;
  }
  // The text names the file, so it is never empty and differs from anything the tool writes, which
  // lets kept checks detect any change.
  std::string Earlier(const std::string& name) const {
    fs::create_directories(fs::path((*this)(name)).parent_path());
    std::ofstream((*this)(name), std::ios::binary) << "the earlier " << name << "\n";
    return (*this)(name);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// An archive of one disk, "in.d64" (a gzip holds it under its own name).
std::string ArchiveOfOneDisk(const CaseFolder& f, const std::string& name, test::ArchiveKind kind) {
  // The archive is written at the given name and holds one disk, named INSIDE, with 2 files.
  return test::WriteArchive(f(name), kind, {{"in.d64", test::D64Builder().DiskName("INSIDE").Files(2).Bytes()}});
}

// head is taken by value so the tail can be appended and returned without touching the caller's
// vector.
std::vector<std::string> Join(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// One way to lose or hide data, as a user meets it on the command line.
struct FaultCase {
  // Used as the test name suffix and printed by PrintTo.
  std::string name;
  // Fills the folder and gives the tool's arguments.
  std::function<std::vector<std::string>(const CaseFolder&)> prepare;
  // The expected exit status, with 2 used for usage errors.
  int status = 1;
  std::vector<std::string> messages = {};  // each appears on stderr
  std::vector<std::string> once = {};      // each appears on stderr exactly once
  std::vector<std::string> kept = {};      // files in the folder that stay byte for byte as they were
  long fileSizeLimit = -1;                 // bytes: writes beyond fail as on a full disk
  std::string standardOutput = {};         // standard output goes to this file
  bool unprivileged = false;               // as a user whom permissions hold back
  std::vector<std::string> absent = {};    // none of these appears on stderr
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

// Fields are given in FaultCase order: name, prepare, status, messages, once, kept, fileSizeLimit,
// standardOutput, unprivileged, absent; trailing fields left off keep their defaults.
const FaultCase kCases[] = {
    {"TxtOnAFullDisk",
     [](const CaseFolder& f) {
       // Thirty disks of up to 20 files each produce more text than the 4096-byte limit allows, so
       // the save fails partway, and the earlier out.txt must survive it.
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
       // With a 64-byte limit the first PNG cannot be saved, so the export stops and reports the
       // remaining 4 disks; the per-file message appears once, and the earlier d0.d64.png must
       // stay.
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
       // The output path is the very disk also given as input.
       return std::vector<std::string>{"export", "--txt", f.Disk("v.d64"), f("v.d64")};
     },
     1,
     {"failed {}/v.d64: cannot write {}/v.d64: it is one of the disks to export"},
     {},
     {"v.d64"}},
    {"PdfNamingADiskThroughALink",
     [](const CaseFolder& f) {
       // sleeves.pdf links to v.d64 and the input is spelled ./v.d64, so the tool has to resolve
       // both paths to one file to refuse; other.d64 does not exist.
       fs::create_symlink(f.Disk("v.d64"), f("sleeves.pdf"));
       return std::vector<std::string>{"export", "--pdf", f("sleeves.pdf"), f("other.d64"), f("./v.d64")};
     },
     1,
     {"failed {}/sleeves.pdf: cannot write {}/sleeves.pdf: it is one of the disks to export"},
     {},
     {"v.d64"}},
    {"NoDiskCouldBeLoaded",
     [](const CaseFolder& f) {
       // typo.d64 is the only input, so no disk loads and every output is refused; the skip is
       // named once even though three outputs share the queue.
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
       // Three outputs share one queue, and the missing disk must be reported once per run rather
       // than once per output.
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
       // Opening a fifo for reading waits for a writer, so the tool has to reject it as not a
       // regular file before reading it.
       return std::vector<std::string>{"export", "--txt", f("out.txt"), f("pipe.d64"), f.Disk("v.d64")};
     },
     1,
     {"skipped {}/pipe.d64: not a regular file", "1 of 2 disks written to {}/out.txt"}},
    {"PdfWhoseFileCannotBeCreated",
     [](const CaseFolder& f) {
       // A directory at the PDF path makes creating the file fail with the system's "Is a
       // directory".
       fs::create_directory(f("taken.pdf"));
       return Join({"export", "--pdf", f("taken.pdf")}, f.Disks(9));
     },
     1,
     {"failed {}/taken.pdf: cannot create {}/taken.pdf: Is a directory"}},
    {"PdfIntoAFolderItMayNotWrite",
     [](const CaseFolder& f) {
       fs::create_directory(f("locked"));
       // 0555 lets the folder be read and entered but not written, and unprivileged is set because
       // a privileged user would pass the permission check.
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
       // As with the full-disk PNG case, the first denied file stops the export, and its message
       // must appear once.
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
       // 0300 allows writing into and entering the folder but not listing it, so the scan reports
       // locked/ with the system's reason.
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
       // /dev/full opens but fails every write with "No space left on device", which the tool must
       // report with status 1.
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
       // Of the four CRLF lines only the first is taken, and the message counts the other three
       // and names each by its line number and reason.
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
       // The expected message is matched in two pieces, the start of the deep path and the
       // system's reason, because the full path between them is too long to spell out.
       test::MakeDeepFolder(f("tree"), 4200, "far.d64", 174848);
       return std::vector<std::string>{"list", f("tree")};
     },
     1,
     {"not scanned {}/tree/ffff", ": File name too long\n"}},
    {"PngIntoAFolderWithAPlantedLinkReplacesTheLinkOnly",
     [](const CaseFolder& f) {
       f.Earlier("victim.txt");
       fs::create_directories(f("pv"));
       // The link points at victim.txt outside pv, so the PNG must replace the link itself, leave
       // victim.txt byte for byte as it was and name the replacement once.
       fs::create_symlink("../victim.txt", f("pv/s.d64.png"));
       return std::vector<std::string>{"export", "--png", f("pv"), f.Disk("s.d64")};
     },
     0,
     {"1 PNG file written to {}/pv"},
     {"replaced the symbolic link {}/pv/s.d64.png (the file it named is left alone)\n"},
     {"victim.txt"}},
    {"TxtNamingTheZipItsDisksComeFrom",
     [](const CaseFolder& f) {
       ArchiveOfOneDisk(f, "games.zip", test::ArchiveKind::Zip);
       // The output path is the zip that supplies the disk.
       return std::vector<std::string>{"export", "--txt", f("games.zip"), f("games.zip")};
     },
     1,
     {"failed {}/games.zip: cannot write {}/games.zip: it is an archive the disks to export come from\n"},
     {},
     {"games.zip"}},
    {"PdfNamingTheZipOfItsDiskThroughALink",
     [](const CaseFolder& f) {
       ArchiveOfOneDisk(f, "games.zip", test::ArchiveKind::Zip);
       fs::create_symlink("games.zip", f("sleeves.pdf"));
       // The input reaches a disk inside the zip through the path games.zip/in.d64, and the output
       // is a link to that zip.
       return std::vector<std::string>{"export", "--pdf", f("sleeves.pdf"), f("games.zip/in.d64")};
     },
     1,
     {"failed {}/sleeves.pdf: cannot write {}/sleeves.pdf: it is an archive the disks to export come from\n"},
     {},
     {"games.zip"}},
    {"CsvNamingTheGzipOfItsDisk",
     [](const CaseFolder& f) {
       ArchiveOfOneDisk(f, "e.d64.gz", test::ArchiveKind::Gzip);
       // Here the gzip itself is both the input and the output.
       return std::vector<std::string>{"export", "--csv", f("e.d64.gz"), f("e.d64.gz")};
     },
     1,
     {"failed {}/e.d64.gz: cannot write {}/e.d64.gz: it is an archive the disks to export come from\n"},
     {},
     {"e.d64.gz"}},
    {"TxtAndCsvNamingOneFile",
     [](const CaseFolder& f) {
       f.Earlier("x");
       // The two paths differ only by /./, so the tool must compare files rather than strings; the
       // clash is a usage error with status 2, and no summary with "written" appears.
       return std::vector<std::string>{"export", "--txt", f("x"), "--csv", f.path() + "/./x", f.Disk("v.d64")};
     },
     2,
     {"--txt {}/x and --csv {}/./x name the same file: only one output would remain\n"},
     {},
     {"x"},
     -1,
     {},
     false,
     {"written"}},
    {"TxtAndPdfNamingOneFileThroughALink",
     [](const CaseFolder& f) {
       // lx links to x, which does not exist yet, so the clash must be found from where the link
       // leads.
       fs::create_symlink("x", f("lx"));
       return std::vector<std::string>{"export", "--txt", f("x"), "--pdf", f("lx"), f.Disk("v.d64")};
     },
     2,
     {"--txt {}/x and --pdf {}/lx name the same file"},
     {},
     {},
     -1,
     {},
     false,
     {"written"}},
    {"ANameTooLongForItsFolderFailsBeforeAnyWork",
     [](const CaseFolder& f) {
       // A 300-byte name is longer than one name may be, so the run fails before any disk is read:
       // neither the skip of gone.d64 nor a written summary may appear.
       return Join({"export", "--png", f("png"), "--txt", f(std::string(300, 'n'))}, Join(f.Disks(3), {f("gone.d64")}));
     },
     1,
     {": File name too long\n"},
     {},
     {},
     -1,
     {},
     false,
     {"skipped", "written"}},
    {"TxtToAFullStandardOutputIsNamedOnce",
     [](const CaseFolder& f) {
       // The system's reason for the failed write must appear exactly once in the run's stderr.
       return std::vector<std::string>{"export", "--txt", "-", f.Disk("v.d64")};
     },
     1,
     {},
     {"No space left on device"},
     {},
     -1,
     "/dev/full"},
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
  // Kept files are read after prepare and before the run, so the contents the case created are
  // what must survive.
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
  for (const std::string& message : c.absent)
    EXPECT_EQ(r.err.find(InFolder(message, dir.path())), std::string::npos)
        << InFolder(message, dir.path()) << "\n---\n"
        << r.err;
  for (const auto& [name, bytes] : before) {
    // Each kept file must have had content before the run, so the equality below cannot pass on
    // two empty reads.
    EXPECT_FALSE(bytes.empty()) << name;
    EXPECT_EQ(test::ReadFileBytes(folder(name)), bytes) << name << " changed";
  }
  // No temporary file from a save may be left in the folder, whatever the outcome.
  EXPECT_EQ(test::TemporaryFilesIn(dir.path()), std::vector<std::string>{});
}

// Each instance is named by its case name, which also makes gtest's failure listings readable.
INSTANTIATE_TEST_SUITE_P(Cli, FaultCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// A name near the 255-byte limit leaves no room for a longer temporary name:
// the document is saved beside it all the same, and a full disk during the
// save keeps the earlier document and names the system's reason.
TEST(PdfSave, ANameNearTheLimitIsSavedSafely) {
  test::TempDir dir("cli-fault-long-name");
  const CaseFolder folder(dir.path());
  // 250 bytes plus .pdf gives a 254-byte name, one below the 255-byte limit for a single name.
  const std::string pdf = folder(std::string(250, 'p') + ".pdf");
  test::CliRun run;
  run.Args = Join({"export", "--pdf", pdf}, folder.Disks(6));
  const test::CliResult written = test::RunCli(run);
  ASSERT_EQ(written.status, 0) << written.err;
  // The size of the first good document sets the limit for the second run.
  const auto size = static_cast<long>(fs::file_size(pdf));

  // Earlier replaces the document with short text, so the failed run must leave that text in
  // place, not a partial PDF.
  const std::string earlier = test::ReadFileBytes(folder.Earlier(fs::path(pdf).filename().string()));
  run.FileSizeLimit = size - 100;  // the sheet fits, the document does not
  const test::CliResult failed = test::RunCli(run);
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("failed " + pdf + ": cannot write " + pdf + ": File too large\n"), std::string::npos)
      << failed.err;
  EXPECT_EQ(test::ReadFileBytes(pdf), earlier);
  EXPECT_EQ(test::TemporaryFilesIn(dir.path()), std::vector<std::string>{});
}

// A PDF to a link that leads nowhere a file can be made (as /dev/stdout does
// with standard output closed: a link to a closed descriptor's /proc entry)
// fails and leaves the link as it was; a link to a file is written through,
// and stays a link.
TEST(OutputThroughALink, NeverReplacesTheLinkItself) {
  test::TempDir dir("cli-fault-output-link");
  const CaseFolder folder(dir.path());
  fs::create_symlink("/proc/self/fd/1000", folder("stdout"));
  fs::create_directory(folder("real"));
  const std::string earlier = test::ReadFileBytes(folder.Earlier("real/sleeves.pdf"));
  fs::create_symlink("real/sleeves.pdf", folder("sleeves.pdf"));
  const std::string disk = folder.Disk("v.d64");

  // Only Args is given, so the other CliRun settings keep their defaults.
  const test::CliResult closed = test::RunCli(test::CliRun{{"export", "--pdf", folder("stdout"), disk}});
  EXPECT_EQ(closed.status, 1) << closed.err;
  EXPECT_NE(closed.err.find("failed " + folder("stdout") + ": cannot create " + folder("stdout")), std::string::npos)
      << closed.err;
  // The failed run must leave the link pointing exactly where it did.
  EXPECT_EQ(fs::read_symlink(folder("stdout")), fs::path("/proc/self/fd/1000"));

  const test::CliResult through = test::RunCli(test::CliRun{{"export", "--pdf", folder("sleeves.pdf"), disk}});
  EXPECT_EQ(through.status, 0) << through.err;
  // Writing through a link keeps the link and puts a new PDF at its target, replacing the earlier
  // text.
  EXPECT_EQ(fs::read_symlink(folder("sleeves.pdf")), fs::path("real/sleeves.pdf"));
  EXPECT_EQ(test::ReadFileBytes(folder("real/sleeves.pdf")).substr(0, 5), "%PDF-");
  EXPECT_NE(test::ReadFileBytes(folder("real/sleeves.pdf")), earlier);
  EXPECT_EQ(test::TemporaryFilesIn(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace velmarine
