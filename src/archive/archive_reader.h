#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "disk/disk_loader.h"
#include "disk/image_region.h"
#include "io/status.h"

struct archive;

namespace velmarine::archive {

// Why an archive or one of its members could not be read.
enum class ArchiveFailure {
  Damaged,            // "damaged archive (...)": not of its kind, cut short, a checksum that does not hold
  Encrypted,          // "encrypted archive"
  UnsupportedMethod,  // the member alone is packed with a method the reader cannot unpack (Deflate64)
};

// The load's outcome for a read that answered `read`: Loaded when it worked.
disk::LoadOutcome LoadOutcomeOf(const io::Status& read);

// One member of an archive, as its header tells it.
struct ArchiveMember {
  std::string Path;  // inside the archive, without a leading "./" or "/"
  bool RegularFile = false;
  bool Directory = false;
  std::int64_t Size = -1;  // -1 when the header does not say
  bool Encrypted = false;
  bool Sparse = false;         // stored with holes (tar -S); Size is the whole file's
  std::string HardLinkTarget;  // a tar hard link: the earlier member whose data it shares
  // A hard link without data of its own whose target is no file before it
  // (tar cannot extract it either); set by ReadArchiveMembers.
  bool LinksToNothing = false;
};

// Reads an archive member by member, front to back, with libarchive; the
// archive is never unpacked to disk. A failure ends the reading: ReadState()
// then says why, an ArchiveFailure. Member names are taken as UTF-8 whatever
// the locale (libarchive reads them under a UTF-8 character type on this
// thread only, so nothing else's formatting changes).
class ArchiveReader {
 public:
  explicit ArchiveReader(const std::string& path);
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // Moves to the next member; false at the end or on a failure (see ReadState).
  bool Next(ArchiveMember& member);

  // Streams the current member's data through region (which keeps only the
  // bytes a listing needs), to its end so that its checksum is checked (a
  // single gzip'd image's too, which libarchive leaves unchecked). Ok, or
  // why not: an ArchiveFailure (UnsupportedMethod: the member alone cannot be
  // read, the reading goes on). A hard link without data of its own reads as nothing:
  // its target is read instead (see ArchiveDiskSource).
  // Every block read is also handed to onBlock, when given, with its
  // offset in the member (a catalogue hashes the whole image).
  using BlockSink = std::function<void(std::int64_t offset, std::span<const std::uint8_t> bytes)>;
  io::Status ReadMember(const ArchiveMember& member, disk::ImageRegion& region, const BlockSink& onBlock = nullptr);

  // Ok while the archive reads; after a failure, why it could not be read:
  // "damaged archive (...)" (ArchiveFailure::Damaged) or "encrypted archive".
  const io::Status& ReadState() const { return state_; }
  bool Failed() const { return !state_.Ok(); }

 private:
  void Fail(bool encrypted);
  void FailDamaged(std::string why);

  io::Status CheckSingleGzip();

  struct archive* archive_ = nullptr;
  std::string path_;
  std::string singleMemberName_;  // for a single gzip'd file
  bool opened_ = false;
  bool checkedGzip_ = false;
  io::Status state_;
};

// Every member of an archive, in the archive's order, or why it cannot be
// read (the reader's ReadState). A hard link's Size is that of the file its
// target names where the link stands (through links before it, as tar
// extracts them); a link to no file before it is LinksToNothing.
using ArchiveMembers = std::vector<ArchiveMember>;
io::Result<ArchiveMembers> ReadArchiveMembers(const std::string& path);

// Why a LinksToNothing member cannot be read: "a hard link to x.d64, which no member before it holds".
std::string LinkWithoutTargetText(const ArchiveMember& member);

}  // namespace velmarine::archive
