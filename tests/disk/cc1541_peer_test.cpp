// D71 and D81 images written by Debian's cc1541 list with the names, types
// and block counts cc1541 lists for them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "disk/disk_loader.h"
#include "support/d64_builder.h"
#include "support/image_builders.h"
#include "support/shown_names.h"
#include "support/written_files.h"

using namespace velmarine::disk;

namespace velmarine {
namespace {

using test::TempDir;

struct PeerFile {
  std::string Name;
  std::string Type;  // as cc1541 takes and lists it
  std::size_t Size;
};

struct PeerEntry {
  int Blocks;
  std::string Name;
  std::string Type;
  bool operator==(const PeerEntry&) const = default;
};

void PrintTo(const PeerEntry& e, std::ostream* os) { *os << e.Blocks << " \"" << e.Name << "\" " << e.Type; }

struct PeerListing {
  std::vector<PeerEntry> Entries;
  int BlocksFree = -1;
};

using test::HaveCc1541;
using test::RunBounded;

PeerListing ParseListing(const std::string& text) {
  PeerListing listing;
  static const std::regex kEntry(R"re(^(\d+)\s+"([^"]*)"\s+(\w+)\s*$)re");
  static const std::regex kFree(R"(^(\d+) blocks free\.)");
  std::istringstream lines(text);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, m, kEntry)) {
      listing.Entries.push_back({std::stoi(m[1]), m[2], m[3]});
    } else if (std::regex_search(line, m, kFree)) {
      listing.BlocksFree = std::stoi(m[1]);
    }
  }
  return listing;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Writes the files with cc1541 into a new image and returns cc1541's own listing of it.
PeerListing WriteWithCc1541(const TempDir& dir, const std::string& image, const std::vector<PeerFile>& files,
                            const std::string& options = "") {
  std::string command = "cc1541 -q -n 'PEER DISK' -i 'pd 2a' " + options;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string local = dir.File("file" + std::to_string(i));
    std::ofstream(local, std::ios::binary) << std::string(files[i].Size, static_cast<char>('a' + i));
    command += " -f " + Quote(files[i].Name) + " -T " + files[i].Type + " -w " + Quote(local);
  }
  const std::string written = RunBounded(command + " " + Quote(image));
  if (!std::filesystem::exists(image)) {
    ADD_FAILURE() << "cc1541 wrote no image: " << written;
    return {};
  }
  // Listed from a copy: cc1541 rewrites the image it opens.
  const std::string copy = image + ".listed" + std::filesystem::path(image).extension().string();
  std::filesystem::copy_file(image, copy, std::filesystem::copy_options::overwrite_existing);
  return ParseListing(RunBounded("cc1541 " + Quote(copy)));
}

std::vector<PeerEntry> OurEntries(const DirectoryListing& listing) {
  std::vector<PeerEntry> entries;
  const std::vector<std::string> names = test::ShownNames(listing);
  for (int k = 0; k <= listing.LastEntry; ++k) {
    const DirectoryEntry& e = listing.Entries[static_cast<std::size_t>(k)];
    std::string type;
    for (std::size_t i = 0; i < 3; ++i) type.push_back(static_cast<char>(e.TypeColumn[i] + 96));  // letters, lower case
    entries.push_back({e.Record.Blocks, names[static_cast<std::size_t>(k)], type});
  }
  return entries;
}

const std::vector<PeerFile> kFiles = {
    {"FIRST", "PRG", 3000},       {"A SEQ FILE", "SEQ", 100}, {"USER DATA", "USR", 254 * 3},
    {"BIGGER ONE", "PRG", 40000}, {"EXACT", "PRG", 254},      {"SIXTEEN CHARS!!!", "PRG", 255},
};

struct PeerImage {
  const char* Label;
  const char* Extension;
  const char* Options;  // cc1541's: -4 and -5 write 40 tracks with SpeedDOS's and DolphinDOS's BAM
  int EmptyBlocksFree;  // as the drive counts an empty disk
};

void PrintTo(const PeerImage& p, std::ostream* os) { *os << p.Label; }

class Cc1541PeerTest : public ::testing::TestWithParam<PeerImage> {};

TEST_P(Cc1541PeerTest, ListsWhatCc1541Lists) {
  if (!HaveCc1541()) GTEST_SKIP() << "cc1541 is not installed (apt-get install cc1541)";
  TempDir dir("cc1541-peer");
  const std::string image = dir.File(std::string("peer.") + GetParam().Extension);
  std::vector<PeerFile> files = kFiles;
  // Enough files to fill more than one directory sector.
  for (int i = 0; i < 12; ++i)
    files.push_back({"MORE" + std::to_string(i), "PRG", 500u * static_cast<unsigned>(i + 1)});
  const PeerListing peer = WriteWithCc1541(dir, image, files, GetParam().Options);
  ASSERT_EQ(peer.Entries.size(), files.size()) << "cc1541 listed something unexpected";

  DiskLoader loader;
  DirectoryListing listing;
  ASSERT_EQ(loader.LoadDisk(image, listing), LoadOutcome::Loaded);
  EXPECT_EQ(OurEntries(listing), peer.Entries);
  int used = 0;
  for (const PeerEntry& e : peer.Entries) used += e.Blocks;
  // cc1541 fills the 1541's and the 1581's counts, but leaves a D71's second
  // side at 0 (its bitmaps are counted) and counts only tracks 1-35 of a
  // 40-track disk, whose extra tracks' BAM the drive counts too.
  EXPECT_EQ(listing.BlocksFree, GetParam().EmptyBlocksFree - used);
  if (std::string(GetParam().Extension) != "d71") {
    EXPECT_EQ(listing.BlocksFree, peer.BlocksFree + (std::string(GetParam().Options).empty() ? 0 : 5 * 17));
  }
  // cc1541 fills 0xA7-0xAA with 0xA0, as a 1541 does; the extra tracks' BAM is no text.
  if (std::string(GetParam().Extension) == "d64") {
    EXPECT_EQ(listing.HiddenText, "\u00A0\u00A0\u00A0\u00A0");
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, Cc1541PeerTest,
                         ::testing::Values(PeerImage{"D64", "d64", "", 664}, PeerImage{"D71", "d71", "", 1328},
                                           PeerImage{"D81", "d81", "", 3160},
                                           PeerImage{"D64SpeedDos", "d64", "-4", 664 + 5 * 17},
                                           PeerImage{"D64DolphinDos", "d64", "-5", 664 + 5 * 17}),
                         [](const auto& info) { return std::string(info.param.Label); });

// Every sample disk lists the block counts and types cc1541 lists for it.
// cc1541 passes over scratched slots (type 0), which a listing shows, and
// counts tracks 1-35 only, so a 40-track disk's blocks free is compared
// without its extra tracks.
TEST(Cc1541Peer, EverySampleDiskListsTheEntriesCc1541Lists) {
  if (!HaveCc1541()) GTEST_SKIP() << "cc1541 is not installed (apt-get install cc1541)";
  const std::vector<std::string> disks = test::CorpusDisks();
  if (disks.empty()) GTEST_SKIP() << "sample corpus not found at " << VELMARINE_CORPUS_DIR;
  TempDir dir("cc1541-corpus");
  static const std::regex kEntry(R"re(^(\d+) +".*\s(\*?[a-z?]{3}<?) *$)re");
  static const std::regex kFree(R"(^(\d+) blocks free\.)");
  DiskLoader loader;
  for (const std::string& disk : disks) {
    SCOPED_TRACE(disk);
    // Listed from a copy: cc1541 rewrites the image it opens.
    const std::string copy = dir.File("peer.d64");
    std::filesystem::copy_file(disk, copy, std::filesystem::copy_options::overwrite_existing);
    std::vector<std::pair<int, std::string>> peer;
    int peerFree = -1;
    std::istringstream lines(RunBounded("cc1541 " + Quote(copy)));
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
      if (std::regex_match(line, m, kEntry)) {
        std::string type = m[2];
        for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        peer.emplace_back(std::stoi(m[1]), type);
      } else if (std::regex_search(line, m, kFree)) {
        peerFree = std::stoi(m[1]);
      }
    }
    DirectoryListing listing;
    ASSERT_EQ(loader.LoadDisk(disk, listing), LoadOutcome::Loaded);
    std::vector<std::pair<int, std::string>> ours;
    for (int k = 0; k <= listing.LastEntry; ++k) {
      const DirectoryEntry& e = listing.Entries[static_cast<std::size_t>(k)];
      if (e.Record.TypeByte == 0) continue;
      std::string type;
      for (const std::uint16_t code : e.TypeColumn) {
        if (code >= 1 && code <= 26) {
          type += static_cast<char>('A' + code - 1);
        } else if (code != 96) {
          type += static_cast<char>(code);  // * < ?
        }
      }
      ours.emplace_back(e.Record.Blocks, type);
    }
    EXPECT_EQ(ours, peer);
    if (std::filesystem::file_size(disk) < 196608) {
      EXPECT_EQ(listing.BlocksFree, peerFree);
    }
  }
}

}  // namespace
}  // namespace velmarine
