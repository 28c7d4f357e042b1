#include "archive/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <span>
#include <unordered_map>

#include "archive/archive_name.h"
#include "io/path_parts.h"

namespace velmarine::archive {

using disk::ImageRegion;
using disk::LoadOutcome;
using io::FileNamePart;
using io::Result;
using io::Status;

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

// Past this much data a member is no D64 image; the rest is skipped, not inflated.
constexpr std::int64_t kLongestMemberRead = 16 * 1024 * 1024;

// A character type of UTF-8 and nothing else (numbers stay as in "C"), made
// once: libarchive converts member names to the thread's character set.
locale_t Utf8CharacterType() {
  static const locale_t kLocale = [] {
    locale_t made = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (made == static_cast<locale_t>(nullptr))
      made = ::newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    return made;
  }();
  return kLocale;
}

// Puts this thread under the UTF-8 character type while libarchive works, so
// that names it holds as UTF-8 or UTF-16 (zip's UTF-8 flag, every 7z) convert
// whatever the program's locale; the thread's own locale comes back after.
class Utf8Names {
 public:
  Utf8Names() {
    if (const locale_t utf8 = Utf8CharacterType(); utf8 != static_cast<locale_t>(nullptr))
      previous_ = ::uselocale(utf8);
  }
  ~Utf8Names() {
    if (previous_ != static_cast<locale_t>(nullptr)) ::uselocale(previous_);
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

 private:
  locale_t previous_ = static_cast<locale_t>(nullptr);
};

std::string NormalPath(const char* name) {
  std::string path = name != nullptr ? name : "";
  while (path.starts_with("./")) path.erase(0, 2);
  while (path.starts_with("/")) path.erase(0, 1);
  while (path.size() > 1 && path.ends_with("/")) path.pop_back();
  return path;
}

std::string MemberPath(struct archive_entry* entry) {
  const char* name = archive_entry_pathname_utf8(entry);
  if (name == nullptr) name = archive_entry_pathname(entry);
  return NormalPath(name);
}

std::string HardLinkOf(struct archive_entry* entry) {
  const char* name = archive_entry_hardlink_utf8(entry);
  if (name == nullptr) name = archive_entry_hardlink(entry);
  return name != nullptr ? NormalPath(name) : std::string();
}

// Inflates a whole gzip file with zlib, which checks every member's CRC and
// length (libarchive's gzip reader does not). True when they hold.
bool GzipChecksumsHold(const std::string& path) {
  gzFile file = ::gzopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::array<char, 64 * 1024> buffer{};
  int n = 0;
  while ((n = ::gzread(file, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
  }
  int error = Z_OK;
  ::gzerror(file, &error);
  ::gzclose(file);
  return n == 0 && error == Z_OK;
}

// Whether a member's data failed because its packing method cannot be
// unpacked (a zip's Deflate64, say); the archive's other members can still be
// read.
bool IsUnsupportedMethod(struct archive* archive, int result) {
  if (result != ARCHIVE_FAILED) return false;
  const char* why = archive_error_string(archive);
  return why != nullptr &&
         (std::strstr(why, "Unsupported") != nullptr || std::strstr(why, "compression method") != nullptr);
}

}  // namespace

LoadOutcome LoadOutcomeOf(const Status& read) {
  if (read.Ok()) return LoadOutcome::Loaded;
  switch (read.ReasonAs<ArchiveFailure>().value_or(ArchiveFailure::Damaged)) {
    case ArchiveFailure::Damaged: return LoadOutcome::DamagedArchive;
    case ArchiveFailure::Encrypted: return LoadOutcome::EncryptedArchive;
    case ArchiveFailure::UnsupportedMethod: return LoadOutcome::UnsupportedMethod;
  }
  return LoadOutcome::DamagedArchive;
}

ArchiveReader::ArchiveReader(const std::string& path) : path_(path) {
  const Utf8Names utf8;
  archive_ = archive_read_new();
  if (archive_ == nullptr) {
    FailDamaged("out of memory");
    return;
  }
  const ArchiveType kind = ArchiveTypeOf(path);
  if (kind == ArchiveType::SingleGzip) {
    archive_read_support_filter_gzip(archive_);
    archive_read_support_format_raw(archive_);
    const std::string name(FileNamePart(path));
    singleMemberName_ = name.substr(0, name.size() - 3);
  } else if (kind == ArchiveType::Tar) {
    archive_read_support_filter_all(archive_);
    archive_read_support_format_tar(archive_);
  } else {
    // A .zip or .7z file is read as what it holds of the two, never as a
    // tar: a disk image renamed to .zip would read as an empty tar.
    archive_read_support_format_zip(archive_);
    archive_read_support_format_7zip(archive_);
  }
  if (archive_read_open_filename(archive_, path.c_str(), kBlockSize) != ARCHIVE_OK) {
    Fail(false);
    return;
  }
  opened_ = true;
}

ArchiveReader::~ArchiveReader() {
  if (archive_ != nullptr) archive_read_free(archive_);
}

void ArchiveReader::Fail(bool encrypted) {
  // Only an archive that opened has a format to ask: on a handle whose open
  // failed, libarchive reads past its own data.
  if (encrypted || (opened_ && archive_read_has_encrypted_entries(archive_) > 0)) {
    state_ = Status::Failure(ArchiveFailure::Encrypted, "encrypted archive");
    return;
  }
  const char* why = archive_error_string(archive_);
  FailDamaged(why != nullptr ? why : "unreadable");
}

void ArchiveReader::FailDamaged(std::string why) {
  state_ = Status::Failure(ArchiveFailure::Damaged, "damaged archive (" + why + ")");
}

bool ArchiveReader::Next(ArchiveMember& member) {
  if (Failed()) return false;
  const Utf8Names utf8;
  struct archive_entry* entry = nullptr;
  const int r = archive_read_next_header(archive_, &entry);
  if (r == ARCHIVE_EOF) return false;
  if (r < ARCHIVE_WARN) {
    Fail(false);
    return false;
  }
  if (!singleMemberName_.empty() && !checkedGzip_) {
    // The raw reader takes any bytes; a .gz file must really be gzip data.
    checkedGzip_ = true;
    if (archive_filter_code(archive_, 0) != ARCHIVE_FILTER_GZIP) {
      FailDamaged("not gzip data");
      return false;
    }
  }
  member = ArchiveMember{};
  member.Path = singleMemberName_.empty() ? MemberPath(entry) : singleMemberName_;
  const mode_t type = archive_entry_filetype(entry);
  if (singleMemberName_.empty()) member.HardLinkTarget = HardLinkOf(entry);
  member.RegularFile = type == AE_IFREG || !singleMemberName_.empty() || (type == 0 && !member.HardLinkTarget.empty());
  member.Directory = type == AE_IFDIR;
  member.Size = archive_entry_size_is_set(entry) != 0 ? archive_entry_size(entry) : -1;
  member.Encrypted = archive_entry_is_encrypted(entry) != 0;
  member.Sparse = archive_entry_sparse_count(entry) > 0;
  return true;
}

Status ArchiveReader::ReadMember(const ArchiveMember& member, ImageRegion& region,
                                 const ArchiveReader::BlockSink& onBlock) {
  if (Failed()) return state_;
  if (member.Encrypted) return Status::Failure(ArchiveFailure::Encrypted, "encrypted archive");
  const Utf8Names utf8;
  for (;;) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    const int r = archive_read_data_block(archive_, &block, &size, &offset);
    if (r == ARCHIVE_EOF) {
      // A sparse member may end in a hole: no block covers its last bytes.
      if (member.Sparse && member.Size > region.ImageSize()) region.Take(member.Size, {});
      return singleMemberName_.empty() ? Status{} : CheckSingleGzip();
    }
    if (IsUnsupportedMethod(archive_, r))
      return Status::Failure(ArchiveFailure::UnsupportedMethod, "compression method not supported");
    // A warning here is a failed check (a bad CRC): the bytes cannot be trusted.
    if (r != ARCHIVE_OK) {
      Fail(false);
      return state_;
    }
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(block), size);
    region.Take(offset, bytes);
    if (onBlock) onBlock(offset, bytes);
    if (region.ImageSize() > kLongestMemberRead) {
      if (archive_read_data_skip(archive_) != ARCHIVE_OK) Fail(false);
      return {};
    }
  }
}

Status ArchiveReader::CheckSingleGzip() {
  if (GzipChecksumsHold(path_)) return {};
  FailDamaged("the gzip checksum or length does not match");
  return state_;
}

std::string LinkWithoutTargetText(const ArchiveMember& member) {
  return "a hard link to " + member.HardLinkTarget + ", which no member before it holds";
}

Result<ArchiveMembers> ReadArchiveMembers(const std::string& path) {
  ArchiveMembers members;
  ArchiveReader reader(path);
  ArchiveMember member;
  // The size of the file each path names so far, as tar would have extracted them.
  std::unordered_map<std::string, std::int64_t> sizes;
  while (reader.Next(member)) {
    if (!member.HardLinkTarget.empty() && member.Size <= 0) {
      const auto target = sizes.find(member.HardLinkTarget);
      member.LinksToNothing = target == sizes.end();
      member.Size = member.LinksToNothing ? 0 : target->second;
    }
    if (member.RegularFile && !member.LinksToNothing)
      sizes.insert_or_assign(member.Path, member.Size);
    else
      sizes.erase(member.Path);
    members.push_back(member);
  }
  if (reader.Failed()) return reader.ReadState();
  return members;
}

}  // namespace velmarine::archive
