// The collection catalogue, run as users run it (velmarine-cli catalog ...),
// over collections of hard links to the sample disks (each link is a disk:
// the catalogue is keyed by path); VELMARINE_BENCH_DISKS sets their number
// (100,000 without it). Targets: an update of new disks in at most 1.3 times
// `cat` of the same files (reading every byte is its floor), at the same
// rate at any size, in at most 100 MB; the second update of the same
// unchanged disks in 2 s or less per 100,000; a prefix search over 1,000,000
// disks in 100 ms or less, --contains in 1 s or less; at most 2 KB of
// catalogue a disk. `velmarine-cli find` over the same folder, which reads
// every disk each time, is measured beside them.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "catalog/packed_entries.h"

namespace {

namespace fs = std::filesystem;
using velmarine::bench::CorpusCollection;

// 100,000 disks, or VELMARINE_BENCH_DISKS (1000000 for the million-disk run).
std::size_t DiskCount() {
  const char* given = std::getenv("VELMARINE_BENCH_DISKS");
  return given != nullptr && std::atoll(given) > 0 ? static_cast<std::size_t>(std::atoll(given)) : 100000;
}
const std::size_t kDisks = DiskCount();
constexpr int kCopiesForAMillion = 10;

double SecondsOf(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return status == -1 ? -1 : seconds;
}

std::string Cli() { return VELMARINE_CLI_PATH; }

const CorpusCollection& Collection() {
  static const CorpusCollection collection(kDisks);
  return collection;
}

std::string DatabaseIn(const std::string& name) { return (Collection().Folder().parent_path() / name).string(); }

void RemoveDatabase(const std::string& db) {
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db + suffix);
}

std::int64_t FileBytes(const std::string& db) {
  std::int64_t bytes = 0;
  for (const char* suffix : {"", "-wal"}) {
    std::error_code error;
    const auto size = fs::file_size(db + suffix, error);
    if (!error) bytes += static_cast<std::int64_t>(size);
  }
  return bytes;
}

// A collection of `count` disks of names of their own: eight entries a disk
// named "N0001234-0" to "N0001234-7", as a collection of many different
// games has them. Each image is a sparse file: only its directory sectors
// (18/0 and 18/1) are written, the rest reads as zeros.
class DistinctNameCollection {
 public:
  explicit DistinctNameCollection(std::size_t count)
      : folder_(fs::temp_directory_path() /
                ("velmarine-distinct-" + std::to_string(::getpid()) + "-" + std::to_string(count))) {
    fs::remove_all(folder_);
    for (std::size_t i = 0; i < count; ++i) {
      const fs::path sub = folder_ / std::to_string(i / 1000);
      if (i % 1000 == 0) fs::create_directories(sub);
      std::array<unsigned char, 512> sectors{};
      unsigned char* bam = sectors.data();
      bam[0] = 18;
      bam[1] = 1;
      bam[2] = 0x41;
      for (int track = 1; track <= 35; ++track) {
        const int perTrack = track <= 17 ? 21 : track <= 24 ? 19 : track <= 30 ? 18 : 17;
        const unsigned bits = track == 18 ? 0 : (1u << perTrack) - 1;
        bam[4 * track] = static_cast<unsigned char>(track == 18 ? 0 : perTrack);
        bam[4 * track + 1] = static_cast<unsigned char>(bits & 0xFF);
        bam[4 * track + 2] = static_cast<unsigned char>((bits >> 8) & 0xFF);
        bam[4 * track + 3] = static_cast<unsigned char>((bits >> 16) & 0xFF);
      }
      const auto put = [](unsigned char* at, const std::string& text, std::size_t width) {
        for (std::size_t k = 0; k < width; ++k) at[k] = k < text.size() ? static_cast<unsigned char>(text[k]) : 0xA0;
      };
      char name[32];  // 16 characters are used; room for any number
      std::snprintf(name, sizeof name, "DISK %07zu", i);
      put(bam + 0x90, name, 16);
      put(bam + 0xA0, "", 2);
      std::snprintf(name, sizeof name, "%02zu", i % 100);
      put(bam + 0xA2, name, 2);
      put(bam + 0xA4, "", 1);
      put(bam + 0xA5, "2A", 2);
      put(bam + 0xA7, "", 4);
      unsigned char* directory = sectors.data() + 256;
      directory[1] = 0xFF;
      for (int k = 0; k < 8; ++k) {
        unsigned char* entry = directory + 32 * k;
        entry[2] = 0x82;
        entry[3] = 17;
        entry[4] = static_cast<unsigned char>(k);
        std::snprintf(name, sizeof name, "N%07zu-%d", i, k);
        put(entry + 5, name, 16);
        entry[30] = static_cast<unsigned char>(1 + k);
      }
      char file[32];
      std::snprintf(file, sizeof file, "d%07zu.d64", i);
      const int fd = ::open((sub / file).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0) {
        failed_ = true;
        continue;
      }
      if (::ftruncate(fd, 174848) != 0 || ::pwrite(fd, sectors.data(), sectors.size(), 0x16500) < 0) failed_ = true;
      ::close(fd);
    }
  }
  ~DistinctNameCollection() {
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }
  DistinctNameCollection(const DistinctNameCollection&) = delete;
  DistinctNameCollection& operator=(const DistinctNameCollection&) = delete;
  const fs::path& Folder() const { return folder_; }
  bool Failed() const { return failed_; }

 private:
  fs::path folder_;
  bool failed_ = false;
};

// An update of the new disks of a folder against `cat` of the same files,
// then again with the disks unchanged.
void UpdateAgainstCat(benchmark::State& state, const std::string& folder, const std::string& db) {
  const std::string quiet = " >/dev/null 2>&1";
  // Reading every byte of every disk is an update's floor: cat of the same files.
  const std::string cat = "find " + folder + " -type f -print0 | xargs -0 cat >/dev/null";
  SecondsOf(cat);  // warm the page cache
  for (auto _ : state) {
    RemoveDatabase(db);
    const double find = SecondsOf(Cli() + " find 'SIMON*' " + folder + quiet);
    const double floor = SecondsOf(cat);
    const velmarine::bench::Timing fresh =
        velmarine::bench::RunCommand({Cli(), "catalog", "update", "--db", db, folder});
    const velmarine::bench::Timing again =
        velmarine::bench::RunCommand({Cli(), "catalog", "update", "--db", db, folder});
    state.SetIterationTime(fresh.Wall);
    state.counters["new_disks_per_second"] = static_cast<double>(kDisks) / fresh.Wall;
    state.counters["new_update_vs_cat"] = fresh.Wall / floor;
    state.counters["new_update_vs_find"] = fresh.Wall / find;
    state.counters["new_update_peak_mb"] = fresh.PeakMegabytes;
    state.counters["unchanged_update_s"] = again.Wall;
    state.counters["unchanged_update_peak_mb"] = again.PeakMegabytes;
    state.counters["bytes_per_disk"] = static_cast<double>(FileBytes(db)) / kDisks;
  }
}

// Hard links to the sample disks: their names repeat on every 36th disk.
void BM_UpdateNewAndUnchanged(benchmark::State& state) {
  if (Collection().Empty()) {
    state.SkipWithError("no sample disks");
    return;
  }
  UpdateAgainstCat(state, Collection().Folder().string(), DatabaseIn("catalog-bench.sqlite"));
}
BENCHMARK(BM_UpdateNewAndUnchanged)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// Disks of names of their own: the names table and the name index grow with
// every disk.
void BM_UpdateDistinctNames(benchmark::State& state) {
  const DistinctNameCollection collection(kDisks);
  if (collection.Failed()) {
    state.SkipWithError("the disks could not be written");
    return;
  }
  UpdateAgainstCat(state, collection.Folder().string(),
                   (collection.Folder().parent_path() / "catalog-bench-distinct.sqlite").string());
}
BENCHMARK(BM_UpdateDistinctNames)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// bench_with_entry(packed, slot, type, blocks, name id): a disk's packed
// entries with one more at the end.
void WithEntry(sqlite3_context* context, int /*count*/, sqlite3_value** values) {
  std::string packed(static_cast<const char*>(sqlite3_value_blob(values[0])),
                     static_cast<std::size_t>(sqlite3_value_bytes(values[0])));
  velmarine::catalog::AppendPackedEntry(
      packed, {static_cast<std::uint16_t>(sqlite3_value_int(values[1])),
               static_cast<std::uint8_t>(sqlite3_value_int(values[2])),
               static_cast<std::uint16_t>(sqlite3_value_int(values[3])), sqlite3_value_int64(values[4])});
  sqlite3_result_blob(context, packed.data(), static_cast<int>(packed.size()), SQLITE_TRANSIENT);
}

// A catalogue of a million disks: the 100,000 of the collection catalogued,
// then their rows copied nine times under other folder names. The sample
// disks repeat their names on every 36th disk, which a real collection does
// not: each disk also gets an entry of a name of its own ("D3-001234" for
// disk 1234 of copy 3), so a collector's search for one game finds a few
// hundred to a few thousand entries among a million different names.
const std::string& MillionDiskCatalogue() {
  static const std::string db = [] {
    const std::string path = DatabaseIn("catalog-bench-million.sqlite");
    RemoveDatabase(path);
    std::system(
        (Cli() + " catalog update --db " + path + " " + Collection().Folder().string() + " >/dev/null 2>&1").c_str());
    sqlite3* handle = nullptr;
    sqlite3_open(path.c_str(), &handle);
    sqlite3_create_function(handle, "bench_with_entry", 5, SQLITE_UTF8, nullptr, WithEntry, nullptr, nullptr);
    for (int copy = 1; copy < kCopiesForAMillion; ++copy) {
      const std::string n = std::to_string(copy);
      const std::string sql = "BEGIN; CREATE TEMP TABLE ids AS SELECT id AS old, id + " + n +
                              " * 10000000 AS new FROM disks WHERE id < 10000000;"
                              "INSERT INTO disks SELECT i.new, path || '." +
                              n +
                              "', archive, format, size, mtime_ns, inode, holder_size, "
                              "content_hash, directory_hash, header_name, header_id, hidden_text, blocks_free FROM "
                              "disks d JOIN ids i ON d.id = i.old;"
                              "INSERT INTO disk_entries SELECT i.new, packed FROM disk_entries e JOIN ids i "
                              "ON e.disk_id = i.old;"
                              "INSERT INTO name_disks SELECT name_id, i.new FROM name_disks n JOIN ids i "
                              "ON n.disk_id = i.old;"
                              "DROP TABLE ids; COMMIT;";
      sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr);
    }
    // Letters and digits are the same bytes in PETSCII; names are padded with $A0.
    sqlite3_exec(handle,
                 "BEGIN; INSERT INTO names(id, raw, upper, lower, key_upper, key_lower) SELECT 100000000 + id, "
                 "CAST(CAST(t AS BLOB) || substr(x'A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0', 1, 16 - length(t)) AS BLOB), "
                 "t, lower(t), t, t FROM (SELECT id, printf('D%d-%06d', id / 10000000, id % 10000000) AS t FROM "
                 "disks);"
                 "UPDATE disk_entries SET packed = bench_with_entry(packed, 200, 130, 1, 100000000 + disk_id);"
                 "INSERT INTO name_disks SELECT 100000000 + id, id FROM disks; COMMIT;",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(handle, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(handle);
    return path;
  }();
  return db;
}

void BM_SearchMillionDisks(benchmark::State& state, const std::string& query) {
  if (Collection().Empty()) {
    state.SkipWithError("no sample disks");
    return;
  }
  const std::string& db = MillionDiskCatalogue();
  const std::string out = DatabaseIn("catalog-bench-search.txt");
  const std::string command = Cli() + " catalog search --db " + db + " " + query;
  SecondsOf(command + " >" + out);  // the catalogue's pages in the page cache, as after any earlier search
  for (auto _ : state) state.SetIterationTime(SecondsOf(command + " >/dev/null"));
  std::int64_t lines = 0;
  std::ifstream found(out);
  for (std::string line; std::getline(found, line);) ++lines;
  fs::remove(out);
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["bytes_per_disk"] = static_cast<double>(FileBytes(db)) / (kDisks * kCopiesForAMillion);
}
// A collector's search: one name prefix, 1,000 entries.
BENCHMARK_CAPTURE(BM_SearchMillionDisks, PrefixSelective, std::string("'D3-001*'"))
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
// Broad ones: a prefix on about 600,000 entries, and the one measured before.
BENCHMARK_CAPTURE(BM_SearchMillionDisks, PrefixBroad, std::string("'MM*'"))
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchMillionDisks, PrefixSimon, std::string("'SIMON*'"))
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchMillionDisks, ContainsNowhere, std::string("--contains RAST"))
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchMillionDisks, ContainsSelective, std::string("--contains 3-0012"))
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
