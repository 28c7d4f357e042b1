#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "disk/directory_listing.h"
#include "disk/disk_loader.h"
#include "disk/disk_sectors.h"
#include "disk/image_format.h"
#include "disk/image_region.h"

namespace velmarine::disk {

class DiskImageSource;

// Why the read of a file ended where it did.
enum class FileStop : std::uint8_t {
  Whole,            // read to the end its chain (a tape: its slot) gives
  Empty,            // an entry of no blocks with no chain (a listing's decoration): nothing to read
  NoFirstBlock,     // the entry's first block is not on the disk
  Loop,             // a link leads back to a block the chain has read
  LinkOutsideDisk,  // a link names a track or sector the disk lacks
  EndsEarly,        // the chain ends before the blocks the directory counts
  PastBlockCount,   // the chain goes on past the blocks the directory counts
  BadLastBlock,     // the last block's byte count names no data byte
  ReadError,        // a block the drive cannot read (FileRead::Error says why)
  Reused,           // a scratched file's block now belongs to a file the directory lists
  NoTapeData,       // a tape slot whose data lie past the image's end
  GeosRecords,      // a GEOS VLIR file: its records are chains of their own (only its index block is read)
};

// A short English reason ("a link leads back to a block already read"); empty for Whole and Empty.
std::string_view DescribeFileStop(FileStop stop);

// A block of a disk.
struct BlockAddress {
  std::uint8_t Track = 0;
  std::uint8_t Sector = 0;
  bool operator==(const BlockAddress&) const = default;
};

// What reading one file gave: its bytes as the drive hands them over (a
// program's two-byte load address first; a tape's slot gets its load address
// put before its data, as a copy to disk would), and why it ended.
struct FileRead {
  std::vector<std::uint8_t> Bytes;
  FileStop Stop = FileStop::Whole;
  SectorRead Error = SectorRead::Good;  // why the block at Where did not read (ReadError)
  BlockAddress Where;                   // the block the stop names: the one that did not read, the link astray
  std::vector<BlockAddress> Chain;      // the blocks read, in order (none for a tape)
  std::uint8_t RecordLength = 0;        // a REL file's record length (0 when none is stored)
  int SideBlocks = 0;                   // a REL file's side sectors

  // Whether the file was read to its end (an Empty entry is: it holds nothing).
  bool IsWhole() const { return Stop == FileStop::Whole || Stop == FileStop::Empty; }
  // "17/3: a link leads back to a block already read"; empty when whole.
  std::string Reason() const;
  // The load address: the first two bytes, low byte first; none for fewer.
  std::optional<std::uint16_t> LoadAddress() const;
};

// A disk held whole to read its files: its image, its listing and its
// sectors. One reader serves disk after disk, keeping its buffers.
class DiskFileReader {
 public:
  DiskFileReader();
  ~DiskFileReader();
  DiskFileReader(const DiskFileReader&) = delete;
  DiskFileReader& operator=(const DiskFileReader&) = delete;

  // Reads the disk at path whole: a file, else (a path that names no file)
  // a disk of `source`, such as one inside an archive. The outcome is the
  // loader's: Loaded, or why the disk could not be read.
  LoadOutcome Open(const std::string& path, DiskImageSource* source = nullptr);
  // A disk from bytes in memory, in the format its name claims (else by size
  // or signature, as for a file).
  LoadOutcome OpenBytes(const std::string& path, std::span<const std::uint8_t> image);
  // A disk whose bytes the caller reads into the region RegionToFill() hands
  // out (Reset for the image first, keeping every byte the files need), then
  // opens with OpenFilled: a caller that reads the image for its own ends
  // (a hash of every byte) reads it once.
  ImageRegion& RegionToFill();
  LoadOutcome OpenFilled(const std::string& path);

  const DirectoryListing& Listing() const { return listing_; }
  ImageFormat Format() const { return region_.Format(); }
  std::int64_t ImageSize() const { return region_.ImageSize(); }
  // The slots the listing shows: 0 to Count() - 1 (its rows, kept within the slots).
  int Count() const { return listing_.LastShownSlot() + 1; }

  // The file of a shown slot. Never made-up bytes: a read that stops early
  // gives the bytes read so far and the reason.
  FileRead Read(int slot);

  // The sectors of a disk (a G64's decoded track by track); nullptr for a tape.
  DiskSectors* Sectors() { return sectors_.get(); }
  // The blocks a chain from (track, sector) covers, read as a file is; for
  // chains an entry does not start (a REL file's side sectors).
  FileRead ReadChain(int track, int sector, int mostBlocks);
  // The same walk with the chain's bytes left uncopied (Bytes stays empty):
  // for a look at where a chain goes and where it stops.
  FileRead ChainBlocks(int track, int sector, int mostBlocks);

 private:
  FileRead WalkChain(int track, int sector, int mostBlocks, bool keepBytes);
  LoadOutcome Finish(const std::string& path);
  FileRead ReadTapeSlot(const EntryRecord& record) const;
  // Whether a block belongs to a file the directory lists as closed.
  bool HeldByListedFile(BlockAddress block);

  ImageRegion region_;
  DirectoryListing listing_;
  DiskLoader loader_;
  std::unique_ptr<DiskSectors> sectors_;
  std::unique_ptr<std::bitset<256 * 256>> listedBlocks_;  // made once a scratched file is read
  // The blocks a walk has passed: those whose mark is the walk's own number,
  // so that a walk starts without clearing a mark for every block.
  std::vector<std::uint16_t> walkMarks_;
  std::uint16_t walk_ = 0;
};

// The blocks a directory counts for its chain: a REL file's side sectors and
// a GEOS file's info block are counted in it, the chain holds the data blocks alone.
int DataBlocksCounted(const EntryRecord& record, int sideBlocks);

// An entry that lists no file: no blocks (a line of the listing's art, which
// may still point anywhere), or a DEL's, which no drive opens.
bool ListsNoFile(const EntryRecord& record);
// A GEOS file: a GEOS type, an info block, and one chain (sequential) or VLIR records.
bool IsGeosFile(const EntryRecord& record);
bool IsGeosVlir(const EntryRecord& record);

}  // namespace velmarine::disk
