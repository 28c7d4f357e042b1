// Shared by the benchmark programs: large collections made of hard links to
// the sample disks, and the process's resident memory.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace velmarine::bench {

namespace fs = std::filesystem;

// The sample disks, sorted by name; empty when the corpus is not there.
inline std::vector<std::string> CorpusDisks() {
  std::vector<std::string> disks;
  const fs::path corpus = fs::path(VELMARINE_CORPUS_DIR) / "d64";
  std::error_code error;
  if (!fs::is_directory(corpus, error)) return disks;
  for (const auto& entry : fs::directory_iterator(corpus, error))
    if (entry.path().extension() == ".d64") disks.push_back(entry.path().string());
  std::sort(disks.begin(), disks.end());
  return disks;
}

// A collection of `count` disks in a fresh temporary folder: hard links to
// the sample disks in turn, 1,000 to a sub-folder, so nothing is copied and
// the page cache holds each disk once. Removed again with this object.
class CorpusCollection {
 public:
  explicit CorpusCollection(std::size_t count) {
    const std::vector<std::string> corpus = CorpusDisks();
    if (corpus.empty()) return;
    folder_ = fs::temp_directory_path() /
              ("velmarine-collection-" + std::to_string(::getpid()) + "-" + std::to_string(count));
    fs::remove_all(folder_);
    paths_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      const fs::path sub = folder_ / std::to_string(i / 1000);
      if (i % 1000 == 0) fs::create_directories(sub);
      const std::string& source = corpus[i % corpus.size()];
      const fs::path link = sub / (std::to_string(i) + "-" + fs::path(source).filename().string());
      fs::create_hard_link(source, link);
      paths_.push_back(link.string());
    }
  }
  ~CorpusCollection() {
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }
  CorpusCollection(const CorpusCollection&) = delete;
  CorpusCollection& operator=(const CorpusCollection&) = delete;

  bool Empty() const { return paths_.empty(); }
  const std::vector<std::string>& Paths() const { return paths_; }
  const fs::path& Folder() const { return folder_; }

 private:
  fs::path folder_;
  std::vector<std::string> paths_;
};

// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM"); 0 when unknown.
inline double StatusMegabytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;  // kB
  }
  return 0;
}
inline double ResidentMegabytes() { return StatusMegabytes("VmRSS"); }
inline double PeakResidentMegabytes() { return StatusMegabytes("VmHWM"); }

// Starts a new peak: afterwards PeakResidentMegabytes() counts from the present size.
inline void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Processor time of the whole process, in seconds.
inline double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Wall and processor seconds of one run of a command; negative when it failed.
struct Timing {
  double Wall = -1;
  double Cpu = -1;
  double PeakMegabytes = -1;  // the command's peak resident memory
};

inline double CpuSeconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the program with the arguments, its standard output and error to /dev/null;
// failed when it does not end with status 0.
inline Timing RunCommand(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return {seconds, CpuSeconds(usage), static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// The better of two timings, wall clock and processor time each; failed when either failed.
inline Timing Faster(const Timing& a, const Timing& b) {
  if (a.Wall < 0 || b.Wall < 0) return {};
  return {std::min(a.Wall, b.Wall), std::min(a.Cpu, b.Cpu), std::min(a.PeakMegabytes, b.PeakMegabytes)};
}

}  // namespace velmarine::bench
