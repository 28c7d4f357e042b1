#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>

#include "app/application.h"
#include "export/pdf_export.h"
#include "export/png_export.h"
#include "export/taken_disks.h"
#include "export/text_export.h"
#include "pdf/document.h"
#include "support/archive_builder.h"
#include "support/cli_runner.h"
#include "support/d64_builder.h"
#include "support/image_builders.h"

using namespace velmarine::app;
using namespace velmarine::exporting;
using namespace velmarine::pdf;

// The export loop loads and prepares disks on several threads and hands them
// to the export in queue order: whatever the threads and the runs they take,
// every export writes the same bytes and reports the same, disk by disk.
namespace velmarine {
namespace {

namespace fs = std::filesystem;
using test::D64Builder;

enum class Kind { Txt, Csv, Png, Pdf };

struct SinkCase {
  const char* name;
  Kind kind;
};

void PrintTo(const SinkCase& c, std::ostream* os) { *os << c.name; }

// How the loop shares out the work; {0, 0} is its own choice.
struct Sharing {
  std::size_t threads;
  std::size_t disksPerRun;
};

// What one export did, in a form two exports into different places compare by.
struct Outcome {
  ExportReport report;
  std::vector<std::size_t> begun;             // the disks BeforeDisk named, in its order
  std::map<std::string, std::string> files;   // the files written, by name, PDF without its creation time
  std::vector<std::string> writtenFileNames;  // report.WrittenFiles without their folder
};

std::string WithoutCreationTime(const std::string& pdf) {
  return std::regex_replace(pdf, std::regex("/CreationDate \\(D:[0-9]{14}\\)"), "/CreationDate (D:00000000000000)");
}

std::map<std::string, std::string> FilesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = WithoutCreationTime(test::ReadFileBytes(entry.path().string()));
  return files;
}

class ExportLoopTest : public ::testing::TestWithParam<SinkCase> {
 protected:
  test::TempDir dir{"export-loop"};

  bool Png() const { return GetParam().kind == Kind::Png; }

  // Runs the export of disks into a fresh folder named `name`: the PNG
  // pictures go there, the one file of the others is "collection" in it.
  ExportReport Run(const Application& app, const std::vector<std::string>& disks, const std::string& name,
                   const ExportProgress& progress) {
    const std::string folder = dir.File(name);
    fs::create_directories(folder);
    const std::string file = folder + "/collection";
    switch (GetParam().kind) {
      case Kind::Txt: return ExportTxt(disks, file, progress);
      case Kind::Csv: return ExportCsv(disks, file, ',', progress);
      case Kind::Png: return ExportPngImages(app.View, disks, folder, progress);
      case Kind::Pdf: {
        PdfDocument pdf;
        return ExportPdf(app.View, pdf, disks, file, progress);
      }
    }
    return {};
  }

  Outcome Export(const std::vector<std::string>& disks, const std::string& name, Sharing sharing) {
    Outcome outcome;
    Application app;
    ExportProgress progress;
    progress.Threads = sharing.threads;
    progress.DisksPerRun = sharing.disksPerRun;
    progress.BeforeDisk = [&](std::size_t index, const std::string&) { outcome.begun.push_back(index); };
    outcome.report = Run(app, disks, name, progress);
    outcome.files = FilesIn(dir.File(name));
    for (const std::string& file : outcome.report.WrittenFiles)
      outcome.writtenFileNames.push_back(fs::path(file).filename().string());
    return outcome;
  }
};

// Good disks of every format, disks that do not load, a directory that does
// not read to its end, and disks in archives named out of their order.
class MixedQueue : public ExportLoopTest {
 protected:
  std::vector<std::string> queue;
  std::vector<std::string> declined;  // the disks that do not load, in queue order
  std::string g64;                    // lists up to a sector it cannot read

  void SetUp() override {
    const std::string in = dir.File("in");
    fs::create_directories(in + "/a");
    fs::create_directories(in + "/b");
    fs::create_directories(in + "/folder.d64");
    std::vector<test::ArchiveEntry> members;
    for (int i = 0; i < 6; ++i) {
      D64Builder image;
      image.DiskName("ZIPPED " + std::to_string(i)).Files(2 + i);
      members.push_back({"z" + std::to_string(i) + ".d64", image.Bytes()});
    }
    const std::string zip = test::WriteArchive(in + "/set.zip", test::ArchiveKind::Zip, members);
    std::ofstream(in + "/broken.zip", std::ios::binary) << "PK\x03\x04 not a zip at all";
    std::ofstream(in + "/small.d64", std::ios::binary) << std::string(1000, 'x');
    D64Builder chained;
    chained.DiskName("GCR").Files(20);
    g64 = test::G64Builder::FromD64(chained.Bytes()).Fault(4, test::GcrFault::DataChecksum).WriteTo(in + "/bad.g64");

    const auto disk = [&](const std::string& name, int files, const char* hidden = "") {
      D64Builder image;
      image.DiskName(fs::path(name).stem().string()).Files(files).HiddenText(hidden);
      queue.push_back(image.WriteTo(in + "/" + name));
    };
    const auto bad = [&](const std::string& path) {
      queue.push_back(path);
      declined.push_back(path);
    };
    disk("first.d64", 3, "HIDDEN");
    bad(in + "/missing.d64");
    queue.push_back(zip + "/z4.d64");
    queue.push_back(zip + "/z1.d64");
    disk("tall.d64", 144);
    bad(in + "/small.d64");
    queue.push_back(g64);
    disk("a/same.d64", 5);
    queue.push_back(zip + "/z5.d64");
    bad(zip + "/nothere.d64");
    disk("b/same.d64", 7);  // the PNG export numbers its picture
    bad(in + "/folder.d64");
    queue.push_back(test::D81Builder().DiskName("BIG").Files(30).WriteTo(in + "/big.d81"));
    queue.push_back(zip + "/z0.d64");
    bad(in + "/broken.zip/x.d64");
    queue.push_back(test::T64Builder().File("TAPE", 900).WriteTo(in + "/tape.t64"));
    for (int i = 0; i < 5; ++i) disk("more" + std::to_string(i) + ".d64", 10 + i);
    queue.push_back(zip + "/z2.d64");
  }
};

TEST_P(MixedQueue, AnyThreadsAndRunsWriteTheSameBytesAndReportTheSame) {
  const Outcome one = Export(queue, "one", {1, 0});
  ASSERT_FALSE(one.files.empty());
  EXPECT_TRUE(one.report.Error.empty()) << one.report.Error;
  std::vector<std::size_t> everyDisk(queue.size());
  for (std::size_t i = 0; i < queue.size(); ++i) everyDisk[i] = i;
  EXPECT_EQ(one.begun, everyDisk);

  // The reports name the disks in queue order, each with its reason.
  std::vector<std::string> skipped;
  for (const auto& s : one.report.SkippedDisks) skipped.push_back(s.DiskPath);
  EXPECT_EQ(skipped, declined);
  ASSERT_EQ(one.report.SkippedDisks.size(), 5u);
  EXPECT_EQ(one.report.SkippedDisks[0].Reason, "not found");
  EXPECT_EQ(one.report.SkippedDisks[1].Reason, "smaller than 100000 bytes");
  EXPECT_EQ(one.report.SkippedDisks[3].Reason, "a directory");
  EXPECT_EQ(one.report.SkippedDisks[4].Reason, "damaged archive");
  ASSERT_EQ(one.report.ReadErrors.size(), 1u);
  EXPECT_EQ(one.report.ReadErrors[0].DiskPath, g64);
  EXPECT_EQ(one.report.WrittenDisks.size(), queue.size() - declined.size());

  for (const Sharing sharing : {Sharing{3, 2}, Sharing{2, 1}, Sharing{4, 5}, Sharing{0, 0}}) {
    const std::string name =
        "threads" + std::to_string(sharing.threads) + "-runs" + std::to_string(sharing.disksPerRun);
    SCOPED_TRACE(name);
    const Outcome many = Export(queue, name, sharing);
    EXPECT_EQ(many.files, one.files);
    EXPECT_EQ(many.begun, one.begun);
    EXPECT_EQ(many.report.Error, one.report.Error);
    ASSERT_EQ(many.report.SkippedDisks.size(), one.report.SkippedDisks.size());
    for (std::size_t i = 0; i < one.report.SkippedDisks.size(); ++i) {
      EXPECT_EQ(many.report.SkippedDisks[i].DiskPath, one.report.SkippedDisks[i].DiskPath);
      EXPECT_EQ(many.report.SkippedDisks[i].Reason, one.report.SkippedDisks[i].Reason);
    }
    ASSERT_EQ(many.report.ReadErrors.size(), 1u);
    EXPECT_EQ(many.report.ReadErrors[0].Error, one.report.ReadErrors[0].Error);
    EXPECT_EQ(many.report.WrittenDisks.PathsIn(queue), one.report.WrittenDisks.PathsIn(queue));
    EXPECT_EQ(many.writtenFileNames, one.writtenFileNames);
    EXPECT_EQ(many.report.RenamedOutputs.size(), one.report.RenamedOutputs.size());
    EXPECT_EQ(many.report.Pages, one.report.Pages);
    EXPECT_TRUE(many.report.FailedOutputs.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Exports, MixedQueue,
                         ::testing::Values(SinkCase{"Txt", Kind::Txt}, SinkCase{"Csv", Kind::Csv},
                                           SinkCase{"Png", Kind::Png}, SinkCase{"Pdf", Kind::Pdf}),
                         [](const auto& info) { return std::string(info.param.name); });

// Twelve disks, each a file of its own, the export shared out one disk a run
// among two threads.
class HeldExport : public ExportLoopTest {
 protected:
  static constexpr std::size_t kDisks = 12;
  std::vector<std::string> disks;
  std::string out;  // the folder the export writes into

  void SetUp() override {
    fs::create_directories(dir.File("in"));
    for (std::size_t i = 0; i < kDisks; ++i)
      disks.push_back(D64Builder()
                          .DiskName("DISK " + std::to_string(i))
                          .Files(3)
                          .WriteTo(dir.File("in/d" + std::to_string(i) + ".d64")));
    out = dir.File("out");
    fs::create_directories(out);
    if (!Png()) std::ofstream(out + "/collection", std::ios::binary) << "the earlier export";
  }

  ExportProgress Shared() const {
    ExportProgress progress;
    progress.Threads = 2;
    progress.DisksPerRun = 1;
    return progress;
  }

  // What the folder holds besides the earlier file: nothing, or the PNG pictures.
  void ExpectEarlierFileKept() {
    if (Png()) return;
    EXPECT_EQ(test::ReadFileBytes(out + "/collection"), "the earlier export");
    EXPECT_EQ(FilesIn(out).size(), 1u) << "a temporary file was left behind";
  }
};

// Watches a folder for files read to their end and closed: the disks the
// threads have loaded.
class ClosedFiles {
 public:
  explicit ClosedFiles(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_NOWRITE);
  }
  ~ClosedFiles() {
    if (fd_ >= 0) ::close(fd_);
  }
  ClosedFiles(const ClosedFiles&) = delete;
  ClosedFiles& operator=(const ClosedFiles&) = delete;

  // Waits until the file named `name` was closed, at most `limit`.
  bool WaitFor(const std::string& name, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!seen_.contains(name)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (fd_ < 0 || left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      alignas(inotify_event) char buffer[4096];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0) seen_.insert(event->name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return true;
  }

 private:
  int fd_;
  std::set<std::string> seen_;
};

constexpr std::chrono::milliseconds kWait{20000};

// Cancel at the sixth disk, with the threads held there until they have
// loaded and prepared disks beyond it: the export stops at the sixth all the
// same, writes nothing of those disks and keeps the earlier file.
TEST_P(HeldExport, CancelStopsAtTheDiskInHandWhateverTheThreadsPreparedAhead) {
  constexpr std::size_t kCancelAt = 5;
  ClosedFiles closed(dir.File("in"));
  std::vector<std::size_t> begun;
  bool workedAhead = false;
  ExportProgress progress = Shared();
  progress.BeforeDisk = [&](std::size_t index, const std::string&) {
    begun.push_back(index);
    // Two runs beyond the one in hand are within the threads' reach.
    if (index == kCancelAt) workedAhead = closed.WaitFor("d" + std::to_string(kCancelAt + 2) + ".d64", kWait);
  };
  progress.Cancelled = [&] { return begun.back() == kCancelAt; };
  test::TakenDisks taken;
  progress.Listener = &taken;
  Application app;
  const ExportReport report = Run(app, disks, "out", progress);

  EXPECT_TRUE(workedAhead) << "the threads did not load the disks after the one in hand";
  EXPECT_TRUE(report.Cancelled);
  EXPECT_FALSE(report.Error.empty());
  EXPECT_EQ(begun, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  ASSERT_FALSE(taken.Paths.empty());
  EXPECT_EQ(taken.Paths.back(), disks[kCancelAt - 1]) << "the last disk taken is the one before";
  EXPECT_EQ(taken.FinishedCalls, 1) << "the listener hears the end of a cancelled export too";
  if (Png()) {
    EXPECT_EQ(report.WrittenDisks.size(), kCancelAt);
    std::set<std::string> expected;
    for (std::size_t i = 0; i < kCancelAt; ++i) expected.insert("d" + std::to_string(i) + ".d64.png");
    std::set<std::string> written;
    for (const auto& [name, bytes] : FilesIn(out)) written.insert(name);
    EXPECT_EQ(written, expected);
  }
  ExpectEarlierFileKept();
}

// A notification that throws ends the export there: the threads are stopped,
// no temporary file stays and the earlier file is kept.
TEST_P(HeldExport, AThrowingNotificationStopsTheThreadsAndKeepsTheEarlierFile) {
  ExportProgress progress = Shared();
  progress.BeforeDisk = [&](std::size_t index, const std::string&) {
    if (index == 7) throw std::runtime_error("stop here");
  };
  Application app;
  EXPECT_THROW(Run(app, disks, "out", progress), std::runtime_error);
  ExpectEarlierFileKept();
  if (Png()) {
    EXPECT_EQ(FilesIn(out).size(), 7u);
  }
}

INSTANTIATE_TEST_SUITE_P(Exports, HeldExport,
                         ::testing::Values(SinkCase{"Txt", Kind::Txt}, SinkCase{"Csv", Kind::Csv},
                                           SinkCase{"Png", Kind::Png}, SinkCase{"Pdf", Kind::Pdf}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each thread reads the disks of an archive in its runs in one pass, whatever
// their order within a run: the runs are announced to its reader.
TEST(ExportLoop, EachThreadReadsAnArchiveInOnePass) {
  test::TempDir dir("export-loop-archive");
  std::vector<test::ArchiveEntry> members;
  for (int i = 0; i < 12; ++i)
    members.push_back({"d" + std::to_string(i) + ".d64", D64Builder().DiskName("DISK " + std::to_string(i)).Bytes()});
  const std::string zip = test::WriteArchive(dir.File("set.zip"), test::ArchiveKind::Zip, members);
  std::vector<std::string> disks;
  for (const int i : {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8}) disks.push_back(zip + "/d" + std::to_string(i) + ".d64");

  std::string text;
  for (const std::size_t threads : {1, 2}) {
    Application app;
    ExportProgress progress;
    progress.Loader = &app.Loader;
    progress.Archives = &app.Archives;
    progress.Threads = threads;
    progress.DisksPerRun = 4;
    const std::string out = dir.File("out" + std::to_string(threads) + ".txt");
    const ExportReport report = ExportTxt(disks, out, progress);
    ASSERT_TRUE(report.Complete()) << report.Error;
    EXPECT_GE(report.ArchivePasses, 1u);
    EXPECT_LE(report.ArchivePasses, threads) << threads << " threads";
    if (threads == 1) {
      EXPECT_EQ(app.Archives.Passes(), 1u) << "one thread reads with the application's reader";
      text = test::ReadFileBytes(out);
    } else {
      EXPECT_EQ(test::ReadFileBytes(out), text);
    }
  }
}

}  // namespace
}  // namespace velmarine
