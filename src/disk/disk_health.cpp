/*
 * Checks a disk image the way a drive's VALIDATE would. HealthWalk first claims each block that
 * the header, BAM and directory use, then the blocks of every closed file: its data chain, a GEOS
 * info block and VLIR records, a REL file's side sectors, or a D81 partition's sector run. It
 * records one owner per block, and a second claimant is reported as a shared block. CheckBam then
 * reads the BAM through BamReader and compares each track's free count with its bitmap, and each
 * bitmap bit with the block's owner. Every finding is appended to the single vector that
 * CheckDiskHealth passes in by reference.
 */
#include "disk/disk_health.h"

#include <algorithm>
#include <array>
#include <bit>
#include <map>

#include "disk/d64_layout.h"
#include "disk/d71_layout.h"
#include "disk/d81_layout.h"
#include "disk/directory_decoder.h"

namespace velmarine::disk {

namespace {

// TypeByte bit 7 is set once a file is closed, and bits 0-2 hold the type, where 4 is a REL file.
constexpr std::uint8_t kClosed = 0x80;
constexpr std::uint8_t kTypeBits = 0x07;
constexpr std::uint8_t kRelType = 4;
constexpr std::uint8_t kPartitionType = d81::kPartitionType;
constexpr int kSystem = -2;  // the owner of the header, the BAM and the directory
constexpr int kNobody = -1;

// Gives one index per track and sector, distinct while sectors stay below 256: for example, 18/1
// gives 18*256+1 = 4609.
std::size_t Key(int track, int sector) {
  return static_cast<std::size_t>(track) * 256 + static_cast<std::size_t>(sector);
}

// Joins blocks as "track/sector" separated by blanks, so {17/3, 17/4} gives "17/3 17/4"; an empty
// list gives an empty string.
std::string BlockList(const std::vector<BlockAddress>& blocks) {
  std::string text;
  for (const BlockAddress b : blocks) {
    if (!text.empty()) text += ' ';
    text += std::to_string(b.Track) + "/" + std::to_string(b.Sector);
  }
  return text;
}

// A count of 1 gives "1 block", and any other count, 0 included, takes the plural.
std::string Blocks(std::size_t n) { return std::to_string(n) + (n == 1 ? " block" : " blocks"); }

// One track's BAM entry: its free count and its bitmap (bit n: sector n free).
struct TrackBam {
  int Track = 0;
  int Sectors = 0;
  int FreeCount = 0;
  std::uint64_t FreeBits = 0;
  // False where a writer left every count of a D71's second side 0 (cc1541
  // does): the bitmaps stand alone there, as the listing counts them.
  bool CountKept = true;
};

// Where a disk's BAM says what, read through its sectors. A BAM sector that
// cannot be read leaves its tracks out (the read error is a finding of its own).
class BamReader {
 public:
  BamReader(DiskFileReader& reader, std::vector<HealthFinding>& findings) : reader_(reader), findings_(findings) {}

  // Builds one TrackBam per track the BAM covers. A D81 uses its two BAM sectors, a T64 has none,
  // and the other formats use the header sector, followed by a double-sided D71's second side or a
  // 40-track image's extra tracks.
  std::vector<TrackBam> Tracks() {
    std::vector<TrackBam> tracks;
    DiskSectors& disk = *reader_.Sectors();
    switch (reader_.Format()) {
      case ImageFormat::D81:
        for (int side = 0; side < 2; ++side) {
          const std::uint8_t* bam = Sector(d81::kDirectoryTrack, d81::kFirstBamSector + side);
          if (bam == nullptr) continue;
          for (int i = 0; i < d81::kTracksPerBamSector; ++i) {
            const std::uint8_t* entry = bam + d81::kBamEntries + i * d81::kBamEntrySize;
            // Each D81 entry is a free count followed by five bitmap bytes packed little-endian
            // into FreeBits; the second BAM sector's tracks are numbered on from
            // kTracksPerBamSector + 1.
            TrackBam t{side * d81::kTracksPerBamSector + i + 1, d81::kSectorsPerTrack, entry[0], 0};
            for (int b = 0; b < 5; ++b) t.FreeBits |= static_cast<std::uint64_t>(entry[1 + b]) << (8 * b);
            tracks.push_back(t);
          }
        }
        return tracks;
      case ImageFormat::T64: return tracks;
      case ImageFormat::D64:
      case ImageFormat::D71:
      case ImageFormat::G64: break;
    }
    const std::uint8_t* header = Sector(d64::kDirectoryTrack, 0);
    if (header == nullptr) return tracks;
    // Header bytes are named by their offset in the image, and subtracting kTrack18 turns that
    // offset into an index within the header sector.
    const auto inHeader = [&](std::int64_t imageOffset) { return header[imageOffset - d64::kTrack18]; };
    for (int track = 1; track <= d64::kFreeCountTracks; ++track) {
      // Each track takes four bytes, a count and then three bitmap bytes, so track 3 starts at
      // kFreeCounts + 8.
      const std::int64_t at = d64::kFreeCounts + 4 * (track - 1);
      tracks.push_back({track, d64::SectorsOnTrack(track), inHeader(at),
                        static_cast<std::uint64_t>(inHeader(at + 1) | inHeader(at + 2) << 8 | inHeader(at + 3) << 16)});
    }
    if (reader_.Format() == ImageFormat::D71 && (inHeader(d71::kSidesFlag) & d71::kDoubleSided) != 0) {
      const std::uint8_t* side2 = Sector(d71::kSecondSideDirectoryTrack, 0);
      // anyCount stays false only when every second-side count is 0; those tracks then get
      // CountKept false, and only their bitmaps are checked.
      bool anyCount = false;
      for (int i = 0; i <= d71::kLastTrack - d71::kFirstSecondSideTrack; ++i)
        anyCount = anyCount || inHeader(d71::kSecondSideFreeCounts + i) != 0;
      // When the second side's BAM sector cannot be read, its tracks are left out, because Sector
      // has already filed the read error.
      for (int track = d71::kFirstSecondSideTrack; side2 != nullptr && track <= d71::kLastTrack; ++track) {
        const int i = track - d71::kFirstSecondSideTrack;
        const std::size_t at = static_cast<std::size_t>(i * d71::kBitmapBytes);
        tracks.push_back({track, d64::SectorsOnTrack(i + 1), inHeader(d71::kSecondSideFreeCounts + i),
                          static_cast<std::uint64_t>(side2[at] | side2[at + 1] << 8 | side2[at + 2] << 16), anyCount});
      }
    }
    // The copy gives Track18Bytes a span of exactly one sector. A negative area from ExtraTrackBam
    // leaves the extra tracks out.
    if (reader_.Format() != ImageFormat::D71 && disk.Has(d64::kFortyTracks, 0)) {
      std::array<std::uint8_t, d64::kSectorSize> copy;
      std::copy_n(header, copy.size(), copy.begin());
      const Track18Bytes track18(std::span<const std::uint8_t>(copy.data(), copy.size()));
      if (const std::int64_t area = ExtraTrackBam(track18); area >= 0)
        for (int i = 0; i < d64::kExtraTracks; ++i) {
          const std::int64_t at = area + 4 * i;
          tracks.push_back(
              {d64::kTracks + 1 + i, d64::SectorsOnTrack(d64::kTracks + 1 + i), inHeader(at),
               static_cast<std::uint64_t>(inHeader(at + 1) | inHeader(at + 2) << 8 | inHeader(at + 3) << 16)});
        }
    }
    return tracks;
  }

  // The sector's bytes, or nullptr with a read error found.
  const std::uint8_t* Sector(int track, int sector) {
    SectorRead read = SectorRead::Good;
    const std::uint8_t* bytes = reader_.Sectors()->Read(track, sector, read);
    // Only a failed read adds a finding; a null result with a Good status adds none.
    if (bytes == nullptr && read != SectorRead::Good)
      findings_.push_back({HealthKind::ReadError,
                           -1,
                           {{static_cast<std::uint8_t>(track), static_cast<std::uint8_t>(sector)}},
                           std::to_string(track) + "/" + std::to_string(sector) +
                               ": BAM block: " + std::string(DescribeSectorRead(read))});
    return bytes;
  }

 private:
  DiskFileReader& reader_;
  std::vector<HealthFinding>& findings_;
};

class HealthWalk {
 public:
  HealthWalk(DiskFileReader& reader, std::vector<HealthFinding>& findings) : reader_(reader), findings_(findings) {}

  void Run() {
    // System blocks are claimed first, so a file that reuses one of them is reported against "the
    // directory" rather than the other way round.
    ClaimSystemBlocks();
    const DirectoryListing& listing = reader_.Listing();
    for (int slot = 0; slot < reader_.Count(); ++slot) {
      const EntryRecord& record = listing.Entries[static_cast<std::size_t>(slot)].Record;
      if (record.TypeByte == 0) continue;  // scratched
      if ((record.TypeByte & kClosed) == 0) {
        findings_.push_back({HealthKind::UnclosedFile, slot, {}, "never closed: VALIDATE would scratch it"});
        continue;
      }
      if (ListsNoFile(record)) continue;
      // A D81 partition is a run of sectors rather than a linked chain, so it is claimed by
      // ClaimPartition instead of CheckFile.
      if (reader_.Format() == ImageFormat::D81 && (record.TypeByte & kTypeBits) == kPartitionType) {
        ClaimPartition(slot, record);
        continue;
      }
      CheckFile(slot, record);
    }
    CheckBam();
  }

 private:
  // Takes a block for its owner; a second owner is a shared block.
  void Claim(int owner, BlockAddress block) {
    const std::size_t key = Key(block.Track, block.Sector);
    // owner_ grows on demand and fills new keys with kNobody, so its size follows the highest
    // block claimed.
    if (key >= owner_.size()) owner_.resize(key + 1, kNobody);
    int& held = owner_[key];
    if (held == kNobody) {
      held = owner;
      return;
    }
    // A repeated claim by the system adds no finding; only a file's claim reports the sharing,
    // naming whoever held the block first.
    if (owner < 0) return;
    const std::string other = held == kSystem ? "the directory" : "the file in slot " + std::to_string(held);
    findings_.push_back({HealthKind::SharedBlock,
                         owner,
                         {block},
                         std::to_string(block.Track) + "/" + std::to_string(block.Sector) + ": also used by " + other});
  }

  void ClaimChain(int owner, const FileRead& chain) {
    for (const BlockAddress b : chain.Chain) Claim(owner, b);
  }

  void ClaimSystemBlocks() {
    const bool d81 = reader_.Format() == ImageFormat::D81;
    const int track = d81 ? d81::kDirectoryTrack : d64::kDirectoryTrack;
    Claim(kSystem, {static_cast<std::uint8_t>(track), 0});
    if (d81) {
      // On a D81, sectors 1 and 2 of the directory track are claimed as well as the header sector.
      Claim(kSystem, {static_cast<std::uint8_t>(track), 1});
      Claim(kSystem, {static_cast<std::uint8_t>(track), 2});
    }
    if (reader_.Format() == ImageFormat::D71)  // the second side's BAM
      Claim(kSystem, {static_cast<std::uint8_t>(d71::kSecondSideDirectoryTrack), 0});
    const FileRead directory = reader_.ChainBlocks(track, d81 ? d81::kFirstDirectorySector : 1, -1);
    ClaimChain(kSystem, directory);  // a sector it cannot read is the listing's read error
  }

  void ClaimPartition(int slot, const EntryRecord& record) {
    int t = record.FirstTrack;
    int s = record.FirstSector;
    // The run takes Blocks consecutive sectors from the first, moving to sector 0 of the next
    // track after a track's last sector. Starting at a track's last sector with 3 blocks takes
    // that sector, then sectors 0 and 1 of the next track. The walk stops past the disk's last
    // track.
    for (int n = 0; n < record.Blocks && t >= 1 && t <= d81::kTracks; ++n) {
      Claim(slot, {static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(s)});
      if (++s == d81::kSectorsPerTrack) {
        s = 0;
        ++t;
      }
    }
  }

  void CheckFile(int slot, const EntryRecord& record) {
    const FileRead chain = reader_.ChainBlocks(record.FirstTrack, record.FirstSector, -1);
    ClaimChain(slot, chain);
    // The count compared with the directory sums every chain the file owns: the data chain, the
    // GEOS info block, the VLIR records and the REL side sectors.
    std::size_t blocks = chain.Chain.size();
    if (IsGeosFile(record)) {
      const FileRead info = reader_.ChainBlocks(record.SideTrack, record.SideSector, 1);
      ClaimChain(slot, info);
      blocks += info.Chain.size();
      // VLIR records are followed only when the data chain is whole, since its first block is the
      // record index.
      if (IsGeosVlir(record) && chain.IsWhole()) blocks += ClaimRecords(slot, chain.Chain.front());
    }
    if ((record.TypeByte & kTypeBits) == kRelType && record.SideTrack != 0) {
      const FileRead side = reader_.ChainBlocks(record.SideTrack, record.SideSector, -1);
      ClaimChain(slot, side);
      blocks += side.Chain.size();
      Report(slot, side, "side sectors: ");
    }
    Report(slot, chain, "");
    // The counts are compared only for a whole chain; a broken chain's length says nothing about
    // the directory's figure.
    if (chain.IsWhole() && blocks != record.Blocks)
      findings_.push_back({HealthKind::BlockCountDisagrees,
                           slot,
                           {},
                           "the directory counts " + Blocks(record.Blocks) + ", the chain holds " + Blocks(blocks)});
  }

  // A VLIR file's records: the chains its index block names, two bytes each
  // (track 0 ends the list, or marks an empty record).
  std::size_t ClaimRecords(int slot, BlockAddress indexBlock) {
    SectorRead read = SectorRead::Good;
    const std::uint8_t* index = reader_.Sectors()->Read(indexBlock.Track, indexBlock.Sector, read);
    // An unreadable index adds no blocks and no finding here.
    if (index == nullptr) return 0;
    const std::array<std::uint8_t, d64::kSectorSize> links = [&] {
      std::array<std::uint8_t, d64::kSectorSize> copy;
      std::copy_n(index, copy.size(), copy.begin());
      return copy;
    }();
    std::size_t blocks = 0;
    // Link pairs start at kBlockData. A pair of 0/0 is an empty record and is skipped, while track
    // 0 with any other sector ends the list. The pair at kBlockData + 4 is record 2.
    for (std::size_t at = d64::kBlockData; at + 1 < links.size(); at += 2) {
      if (links[at] == 0) {
        if (links[at + 1] == 0) continue;  // an empty record
        break;
      }
      const FileRead record = reader_.ChainBlocks(links[at], links[at + 1], -1);
      ClaimChain(slot, record);
      blocks += record.Chain.size();
      Report(slot, record, "record " + std::to_string((at - d64::kBlockData) / 2) + ": ");
    }
    return blocks;
  }

  void Report(int slot, const FileRead& chain, const std::string& what) {
    if (chain.IsWhole()) return;
    // A loop or a read error has its own kind; any other stop short of the end counts as a broken
    // chain.
    HealthKind kind = HealthKind::BrokenChain;
    if (chain.Stop == FileStop::Loop) kind = HealthKind::LoopingChain;
    if (chain.Stop == FileStop::ReadError) kind = HealthKind::ReadError;
    findings_.push_back({kind, slot, {chain.Where}, what + chain.Reason()});
  }

  void CheckBam() {
    BamReader bam(reader_, findings_);
    std::map<int, std::vector<BlockAddress>> freeButUsed;
    // A track whose BAM sector could not be read never appears here, so its blocks are neither
    // counted nor compared.
    for (const TrackBam& t : bam.Tracks()) {
      // A D71's second directory track is reserved whole, however its bitmap reads.
      if (t.Track == SystemTrack()) continue;
      // The mask keeps only the track's own sectors, so for 21 sectors bits 0-20 count and any
      // higher bits are ignored.
      const std::uint64_t mask = (std::uint64_t{1} << t.Sectors) - 1;
      if (t.CountKept && std::popcount(t.FreeBits & mask) != t.FreeCount)
        findings_.push_back({HealthKind::FreeCountDisagrees,
                             -1,
                             {},
                             "track " + std::to_string(t.Track) + ": the BAM counts " + std::to_string(t.FreeCount) +
                                 " free, its bitmap marks " + std::to_string(std::popcount(t.FreeBits & mask))});
      std::vector<BlockAddress> unowned;
      for (int s = 0; s < t.Sectors; ++s) {
        const BlockAddress block{static_cast<std::uint8_t>(t.Track), static_cast<std::uint8_t>(s)};
        const std::size_t key = Key(t.Track, s);
        // Blocks beyond the end of owner_ were never claimed.
        const int owner = key < owner_.size() ? owner_[key] : kNobody;
        const bool free = ((t.FreeBits >> s) & 1) != 0;
        // Free-but-used blocks are grouped per owner across all tracks, and std::map orders them
        // so the system's (-2) come first.
        if (owner != kNobody && free) freeButUsed[owner].push_back(block);
        // Unowned blocks are gathered per track, giving one finding for each track that has any.
        if (owner == kNobody && !free) unowned.push_back(block);
      }
      if (!unowned.empty())
        findings_.push_back({HealthKind::AllocatedToNothing, -1, unowned,
                             Blocks(unowned.size()) + " allocated to nothing: " + BlockList(unowned)});
    }
    // The system's blocks are reported with slot -1 and a "directory: " prefix.
    for (const auto& [owner, blocks] : freeButUsed)
      findings_.push_back(
          {HealthKind::FileBlockFree, owner == kSystem ? -1 : owner, blocks,
           (owner == kSystem ? "directory: " : "") + Blocks(blocks.size()) + " free in the BAM: " + BlockList(blocks)});
  }

  // Other formats get -1, which matches no track, so nothing is skipped for them.
  int SystemTrack() const { return reader_.Format() == ImageFormat::D71 ? d71::kSecondSideDirectoryTrack : -1; }

  DiskFileReader& reader_;
  std::vector<HealthFinding>& findings_;
  // Each block's owner by Key, as far as the highest block claimed: a disk's
  // blocks, not every track and sector a link could name.
  std::vector<int> owner_;
};

}  // namespace

std::string_view HealthKindName(HealthKind kind) {
  switch (kind) {
    case HealthKind::FileBlockFree: return "file-block-free";
    case HealthKind::AllocatedToNothing: return "allocated-to-nothing";
    case HealthKind::SharedBlock: return "shared-block";
    case HealthKind::BrokenChain: return "broken-chain";
    case HealthKind::LoopingChain: return "looping-chain";
    case HealthKind::BlockCountDisagrees: return "block-count";
    case HealthKind::ReadError: return "read-error";
    case HealthKind::UnclosedFile: return "unclosed-file";
    case HealthKind::FreeCountDisagrees: return "free-count";
  }
  // A value outside the enum falls through to the generic name.
  return "finding";
}

std::vector<HealthFinding> CheckDiskHealth(DiskFileReader& reader) {
  std::vector<HealthFinding> findings;
  // The directory's read error is reported first, before any file findings.
  if (!reader.Listing().ReadError.empty())
    findings.push_back({HealthKind::ReadError, -1, {}, "directory: " + reader.Listing().ReadError});
  // A tape has no BAM or chains, so each slot that cannot be read whole becomes a broken-chain
  // finding.
  if (reader.Format() == ImageFormat::T64) {
    for (int slot = 0; slot < reader.Count(); ++slot)
      if (const FileRead file = reader.Read(slot); !file.IsWhole())
        findings.push_back({HealthKind::BrokenChain, slot, {}, file.Reason()});
    return findings;
  }
  // Without sector access, only the listing's read error can be reported.
  if (reader.Sectors() == nullptr) return findings;
  HealthWalk(reader, findings).Run();
  return findings;
}

}  // namespace velmarine::disk
