#include "disk/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "disk/d64_layout.h"
#include "disk/disk_image_source.h"
#include "disk/file_descriptor.h"
#include "disk/format_table.h"
#include "disk/image_decoders.h"
#include "disk/image_file_reads.h"
#include "disk/t64_layout.h"
#include "io/path_parts.h"

namespace velmarine::disk {

using io::FileNamePart;

namespace {

constexpr std::uint8_t kRelType = 4;
constexpr std::uint8_t kTypeBits = 0x07;
constexpr std::uint8_t kClosed = 0x80;

std::size_t BlockKey(int track, int sector) {
  return static_cast<std::size_t>(track) * 256 + static_cast<std::size_t>(sector);
}

std::uint32_t Le(std::span<const std::uint8_t> b, std::size_t at, std::size_t size) {
  std::uint32_t v = 0;
  for (std::size_t i = size; i-- > 0;) v = v << 8 | b[at + i];
  return v;
}

// Reads the whole file into the region, up to the longest image of its format.
LoadOutcome ReadWholeFile(int fd, std::int64_t size, ImageRegion& region) {
  return ImageFileReads(fd).ReadAt(region.MutableRange(0, std::min(size, LongestImageSize(region.Format()))), 0, size);
}

}  // namespace

bool ListsNoFile(const EntryRecord& record) { return record.Blocks == 0; }

bool IsGeosFile(const EntryRecord& record) {
  const int type = record.TypeByte & kTypeBits;
  return record.GeosType != 0 && record.RecordLength <= 1 && record.SideTrack != 0 && type != kRelType && type != 0;
}

bool IsGeosVlir(const EntryRecord& record) { return IsGeosFile(record) && record.RecordLength == 1; }

std::string_view DescribeFileStop(FileStop stop) {
  switch (stop) {
    case FileStop::Whole:
    case FileStop::Empty: return "";
    case FileStop::NoFirstBlock: return "the entry's first block is not on the disk";
    case FileStop::Loop: return "a link leads back to a block already read";
    case FileStop::LinkOutsideDisk: return "a link leads off the disk";
    case FileStop::EndsEarly: return "the chain ends before the blocks the directory counts";
    case FileStop::PastBlockCount: return "the chain runs past the blocks the directory counts";
    case FileStop::BadLastBlock: return "the last block's byte count names no data byte";
    case FileStop::ReadError: return "a block cannot be read";
    case FileStop::Reused: return "a block of the scratched file now belongs to a listed file";
    case FileStop::NoTapeData: return "the slot's data lie past the end of the tape image";
    case FileStop::GeosRecords:
      return "a GEOS VLIR file, whose records are chains of their own: its index block alone was read";
  }
  return "cannot be read";
}

std::string FileRead::Reason() const {
  if (IsWhole()) return {};
  std::string reason;
  if (Stop != FileStop::NoTapeData) reason = std::to_string(Where.Track) + "/" + std::to_string(Where.Sector) + ": ";
  reason += DescribeFileStop(Stop);
  if (Stop == FileStop::ReadError) {
    reason += " (";
    reason += DescribeSectorRead(Error);
    reason += ")";
  }
  return reason;
}

std::optional<std::uint16_t> FileRead::LoadAddress() const {
  if (Bytes.size() < 2) return std::nullopt;
  return static_cast<std::uint16_t>(Bytes[0] | Bytes[1] << 8);
}

int DataBlocksCounted(const EntryRecord& record, int sideBlocks) {
  const int counted = record.Blocks;
  if (IsGeosFile(record)) return std::max(0, counted - 1);
  return (record.TypeByte & kTypeBits) == kRelType ? std::max(0, counted - sideBlocks) : counted;
}

DiskFileReader::DiskFileReader() = default;
DiskFileReader::~DiskFileReader() = default;

LoadOutcome DiskFileReader::Open(const std::string& path, DiskImageSource* source) {
  sectors_.reset();
  listedBlocks_.reset();
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? LoadOutcome::IsDirectory : LoadOutcome::Unreadable;
    if (errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG) return LoadOutcome::Unreadable;
    if (source == nullptr) return LoadOutcome::NotFound;
    region_.Reset(FormatToRead(path), RegionWindows::EveryByte);
    if (const LoadOutcome read = source->ReadRegion(path, region_); read != LoadOutcome::Loaded) return read;
    return Finish(path);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return LoadOutcome::Unreadable;
  if (S_ISDIR(st.st_mode)) return LoadOutcome::IsDirectory;
  if (!S_ISREG(st.st_mode)) return LoadOutcome::NotRegular;
  region_.Reset(FormatOfFile(path, fd.get(), st.st_size), RegionWindows::EveryByte, st.st_size);
  region_.SetImageSize(st.st_size);
  if (const LoadOutcome size = CheckImageSize(region_.Format(), st.st_size); size != LoadOutcome::Loaded) return size;
  if (const LoadOutcome read = ReadWholeFile(fd.get(), st.st_size, region_); read != LoadOutcome::Loaded) return read;
  return Finish(path);
}

LoadOutcome DiskFileReader::OpenBytes(const std::string& path, std::span<const std::uint8_t> image) {
  sectors_.reset();
  listedBlocks_.reset();
  const auto size = static_cast<std::int64_t>(image.size());
  ImageFormat format = FormatToRead(path);
  // As a file is taken: a name that claims no format, by its size or signature.
  if (!FormatClaimedBy(FileNamePart(path)))
    format = FormatOfSize(size).value_or(
        FormatOfSignature(image.first(std::min(image.size(), kSignatureBytes))).value_or(format));
  region_.Reset(format, RegionWindows::EveryByte, size);
  region_.Take(0, image);
  return Finish(path);
}

ImageRegion& DiskFileReader::RegionToFill() {
  sectors_.reset();
  listedBlocks_.reset();
  return region_;
}

LoadOutcome DiskFileReader::OpenFilled(const std::string& path) { return Finish(path); }

LoadOutcome DiskFileReader::Finish(const std::string& path) {
  const LoadOutcome outcome = loader_.LoadDiskFromRegion(path, region_, listing_);
  if (outcome != LoadOutcome::Loaded) {
    listing_.Clear();
    return outcome;
  }
  // A block image's sectors lie where its row's zones say; a G64's are decoded from its tracks; a tape has none.
  if (RowOf(region_.Format()).Blocks())
    sectors_ = std::make_unique<BlockImageSectors>(region_);
  else if (region_.Format() == ImageFormat::G64)
    sectors_ = G64Sectors(region_);
  return outcome;
}

FileRead DiskFileReader::ReadChain(int track, int sector, int mostBlocks) {
  return WalkChain(track, sector, mostBlocks, true);
}

FileRead DiskFileReader::ChainBlocks(int track, int sector, int mostBlocks) {
  return WalkChain(track, sector, mostBlocks, false);
}

FileRead DiskFileReader::WalkChain(int track, int sector, int mostBlocks, bool keepBytes) {
  FileRead file;
  if (!sectors_) return file;
  DiskSectors& disk = *sectors_;
  if (walkMarks_.empty()) walkMarks_.resize(256 * 256);
  if (++walk_ == 0) {  // the numbers came round: every old mark cleared once
    std::fill(walkMarks_.begin(), walkMarks_.end(), std::uint16_t{0});
    walk_ = 1;
  }
  file.Where = {static_cast<std::uint8_t>(track), static_cast<std::uint8_t>(sector)};
  if (track == 0 || !disk.Has(track, sector)) {
    file.Stop = FileStop::NoFirstBlock;
    return file;
  }
  for (;;) {
    file.Where = {static_cast<std::uint8_t>(track), static_cast<std::uint8_t>(sector)};
    std::uint16_t& mark = walkMarks_[BlockKey(track, sector)];
    if (mark == walk_) {
      file.Stop = FileStop::Loop;
      return file;
    }
    if (mostBlocks >= 0 && static_cast<int>(file.Chain.size()) == mostBlocks) {
      file.Stop = FileStop::PastBlockCount;
      return file;
    }
    mark = walk_;
    SectorRead read = SectorRead::Good;
    const std::uint8_t* block = disk.Read(track, sector, read);
    if (block == nullptr) {
      // A sector the whole image lacks reads as no sector at all.
      file.Stop = read != SectorRead::Good ? FileStop::ReadError : FileStop::LinkOutsideDisk;
      file.Error = read;
      return file;
    }
    file.Chain.push_back(file.Where);
    const int nextTrack = block[0];
    const int nextSector = block[1];
    if (nextTrack == 0) {
      // The last block: its sector byte is the offset of its last data byte.
      if (nextSector < static_cast<int>(d64::kBlockData)) {
        file.Stop = FileStop::BadLastBlock;
        return file;
      }
      if (keepBytes) file.Bytes.insert(file.Bytes.end(), block + d64::kBlockData, block + nextSector + 1);
      return file;
    }
    if (keepBytes) file.Bytes.insert(file.Bytes.end(), block + d64::kBlockData, block + d64::kSectorSize);
    if (!disk.Has(nextTrack, nextSector)) {
      file.Where = {static_cast<std::uint8_t>(nextTrack), static_cast<std::uint8_t>(nextSector)};
      file.Stop = FileStop::LinkOutsideDisk;
      return file;
    }
    track = nextTrack;
    sector = nextSector;
  }
}

FileRead DiskFileReader::ReadTapeSlot(const EntryRecord& record) const {
  FileRead file;
  const std::span<const std::uint8_t> head = region_.Range(0, t64::kHeaderSize);
  const std::int64_t at = t64::kHeaderSize + std::int64_t{record.TapeSlot} * t64::kSlotSize;
  const std::span<const std::uint8_t> slot = region_.Range(at, t64::kSlotSize);
  if (head.empty() || slot.empty()) {
    file.Stop = FileStop::NoTapeData;
    return file;
  }
  const std::int64_t offset = Le(slot, t64::kSlotDataOffset, 4);
  const std::int64_t imageSize = region_.ImageSize();
  if (offset >= imageSize) {
    file.Stop = FileStop::NoTapeData;
    return file;
  }
  // The data run to the next file's or the image's end; a stated end address
  // within that is the file's (many tapes state a wrong one past it).
  std::int64_t end = imageSize;
  const std::int64_t slots = std::max(Le(head, t64::kSlotCount, 2), Le(head, t64::kSlotCount + 2, 2));
  for (std::int64_t i = 0; i < std::min(slots, t64::kMostSlots); ++i) {
    const std::span<const std::uint8_t> other = region_.Range(t64::kHeaderSize + i * t64::kSlotSize, t64::kSlotSize);
    if (other.empty() || other[t64::kSlotEntryType] == 0) continue;
    const std::int64_t start = Le(other, t64::kSlotDataOffset, 4);
    if (start > offset) end = std::min(end, start);
  }
  const std::int64_t loadAddress = Le(slot, t64::kSlotStartAddress, 2);
  const std::int64_t stated = std::int64_t{Le(slot, t64::kSlotEndAddress, 2)} - loadAddress;
  const std::int64_t size = stated > 0 && stated <= end - offset ? stated : end - offset;
  const std::span<const std::uint8_t> data = region_.Range(offset, size);
  file.Bytes.reserve(static_cast<std::size_t>(size) + 2);
  file.Bytes.push_back(static_cast<std::uint8_t>(loadAddress & 0xFF));
  file.Bytes.push_back(static_cast<std::uint8_t>(loadAddress >> 8));
  file.Bytes.insert(file.Bytes.end(), data.begin(), data.end());
  if (data.size() != static_cast<std::size_t>(size)) file.Stop = FileStop::NoTapeData;
  return file;
}

bool DiskFileReader::HeldByListedFile(BlockAddress block) {
  if (!listedBlocks_) {
    listedBlocks_ = std::make_unique<std::bitset<256 * 256>>();
    for (int slot = 0; slot < Count(); ++slot) {
      const EntryRecord& record = listing_.Entries[static_cast<std::size_t>(slot)].Record;
      if ((record.TypeByte & kClosed) == 0 || ListsNoFile(record)) continue;
      for (const BlockAddress b : ChainBlocks(record.FirstTrack, record.FirstSector, -1).Chain)
        listedBlocks_->set(BlockKey(b.Track, b.Sector));
      for (const BlockAddress b : ChainBlocks(record.SideTrack, record.SideSector, -1).Chain)
        if ((record.TypeByte & kTypeBits) == kRelType) listedBlocks_->set(BlockKey(b.Track, b.Sector));
    }
  }
  return listedBlocks_->test(BlockKey(block.Track, block.Sector));
}

FileRead DiskFileReader::Read(int slot) {
  if (slot < 0 || slot >= Count()) {
    FileRead none;
    none.Stop = FileStop::NoFirstBlock;
    return none;
  }
  const EntryRecord& record = listing_.Entries[static_cast<std::size_t>(slot)].Record;
  if (region_.Format() == ImageFormat::T64) return ReadTapeSlot(record);
  if (ListsNoFile(record)) {
    FileRead empty;
    empty.Stop = FileStop::Empty;
    return empty;
  }
  const bool rel = (record.TypeByte & kTypeBits) == kRelType;
  int sideBlocks = 0;
  if (rel && record.SideTrack != 0)
    sideBlocks = static_cast<int>(ChainBlocks(record.SideTrack, record.SideSector, -1).Chain.size());
  if (IsGeosVlir(record)) {
    FileRead index = ReadChain(record.FirstTrack, record.FirstSector, 1);
    if (index.IsWhole()) index.Stop = FileStop::GeosRecords;
    return index;
  }
  const int counted = DataBlocksCounted(record, sideBlocks);
  FileRead file = ReadChain(record.FirstTrack, record.FirstSector, counted);
  if (rel) {
    file.RecordLength = record.RecordLength;
    file.SideBlocks = sideBlocks;
  }
  if (file.Stop == FileStop::Whole && static_cast<int>(file.Chain.size()) < counted) {
    file.Stop = FileStop::EndsEarly;
    file.Where = file.Chain.back();
  }
  if (file.Stop == FileStop::Whole && record.TypeByte == 0) {
    // The bytes before the first block another file took are the scratched file's still.
    for (std::size_t i = 0; i < file.Chain.size(); ++i) {
      if (!HeldByListedFile(file.Chain[i])) continue;
      file.Stop = FileStop::Reused;
      file.Where = file.Chain[i];
      file.Chain.resize(i);
      file.Bytes.resize(std::min(file.Bytes.size(), i * d64::kBlockDataSize));
      break;
    }
  }
  return file;
}

}  // namespace velmarine::disk
