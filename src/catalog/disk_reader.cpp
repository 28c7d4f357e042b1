#include "catalog/disk_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define XXH_STATIC_LINKING_ONLY  // the hash state on the stack
#include <xxhash.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <unordered_set>

#include "archive/archive_reader.h"
#include "disk/d64_layout.h"
#include "disk/disk_health.h"
#include "disk/file_descriptor.h"
#include "disk/file_reader.h"
#include "disk/image_format.h"
#include "disk/image_region.h"

namespace velmarine::catalog {

using archive::ArchiveMember;
using archive::ArchiveReader;
using archive::ArchiveTypeOf;
using archive::LoadOutcomeOf;
using disk::CheckDiskHealth;
using disk::CheckImageSize;
using disk::DirectoryListing;
using disk::DiskFileReader;
using disk::FileDescriptor;
using disk::FormatName;
using disk::FormatOfFile;
using disk::FormatToRead;
using disk::HealthFinding;
using disk::ImageFormat;
using disk::ImageRegion;
using disk::LoadOutcome;
using disk::LongestImageSize;
using disk::RegionWindows;

namespace {

// Every image is read in blocks of this size: a D64 in one.
constexpr std::size_t kReadBlock = 256 * 1024;

// The catalogue's name of a format: "d64", "d71", ...
std::string FormatColumn(ImageFormat format) {
  std::string name(FormatName(format));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// The archive reader stops reading a member past 16 MB (no disk is that long).
constexpr std::int64_t kLongestHashedMember = 16 * 1024 * 1024;

}  // namespace

// The disk is read once, into the file reader's region: its listing, its
// health and its hash come from those bytes.
struct DiskReader::State {
  DiskFileReader Reader;
  XXH3_state_t Hash{};
};

DiskReader::DiskReader() : state_(std::make_unique<State>()) {}
DiskReader::~DiskReader() = default;

LoadOutcome DiskReader::ReadFile(const std::string& path, DiskRecord& record) {
  State& s = *state_;
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) return errno == ENOENT || errno == ENOTDIR ? LoadOutcome::NotFound : LoadOutcome::Unreadable;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return LoadOutcome::Unreadable;
  if (S_ISDIR(info.st_mode)) return LoadOutcome::IsDirectory;
  if (!S_ISREG(info.st_mode)) return LoadOutcome::NotRegular;
  // The format as every load takes it: by name, else by size or signature.
  const ImageFormat format = FormatOfFile(path, fd.get(), info.st_size);
  if (const LoadOutcome fits = CheckImageSize(format, info.st_size); fits != LoadOutcome::Loaded) return fits;
  // A file longer than any image of its format (a sparse file of gigabytes)
  // is read only as far as such an image goes, as a load reads it, and not hashed.
  const std::int64_t end = std::min<std::int64_t>(info.st_size, LongestImageSize(format));
  ImageRegion& region = s.Reader.RegionToFill();
  region.Reset(format, RegionWindows::EveryByte, end);
  XXH3_128bits_reset(&s.Hash);
  // Read straight into the region, which keeps every byte up to end.
  const std::span<std::uint8_t> into = region.MutableRange(0, end);
  if (static_cast<std::int64_t>(into.size()) != end) return LoadOutcome::Unreadable;
  std::int64_t offset = 0;
  while (offset < end) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(end - offset, kReadBlock));
    const std::span<std::uint8_t> block = into.subspan(static_cast<std::size_t>(offset), want);
    const ssize_t n = ::pread(fd.get(), block.data(), block.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return LoadOutcome::Unreadable;
    if (n == 0) break;
    XXH3_128bits_update(&s.Hash, block.data(), static_cast<std::size_t>(n));
    offset += n;
  }
  const bool whole = offset == info.st_size;
  // A file read only in part (longer than any image of its format, or cut
  // while read) has the size its file says.
  region.SetImageSize(std::max(offset, static_cast<std::int64_t>(info.st_size)));
  return Finish(path, whole, record);
}

LoadOutcome DiskReader::Finish(const std::string& path, bool hashedWhole, DiskRecord& record) {
  State& s = *state_;
  const LoadOutcome outcome = s.Reader.OpenFilled(path);
  if (outcome != LoadOutcome::Loaded) return outcome;
  const DirectoryListing& listing = s.Reader.Listing();
  record.Format = FormatColumn(s.Reader.Format());
  record.Size = s.Reader.ImageSize();
  record.Content.reset();
  if (hashedWhole) {
    Hash128 hash{};
    XXH128_canonicalFromHash(reinterpret_cast<XXH128_canonical_t*>(hash.data()), XXH3_128bits_digest(&s.Hash));
    record.Content = hash;
  }
  record.Directory = DirectoryHashOf(listing);
  record.Header = listing.Header;
  record.HiddenText = listing.HiddenText;
  record.BlocksFree = listing.BlocksFree;
  record.Entries = ShownEntriesOf(listing);
  DiskHealth health;
  for (const HealthFinding& finding : CheckDiskHealth(s.Reader)) {
    ++health.Findings;
    health.Kinds |= std::uint32_t{1} << static_cast<unsigned>(finding.Kind);
  }
  record.Health = health;
  return LoadOutcome::Loaded;
}

bool DiskReader::ReadArchive(const std::string& archive, const std::vector<std::string>& wanted, std::string& error,
                             const std::function<bool(const MemberRead&)>& done) {
  State& s = *state_;
  std::unordered_set<std::string> left(wanted.begin(), wanted.end());
  ArchiveReader reader(archive, ArchiveTypeOf(archive));
  ArchiveMember member;
  while (!left.empty() && reader.Next(member)) {
    if (!member.RegularFile || left.erase(member.Path) == 0) continue;
    ImageRegion& region = s.Reader.RegionToFill();
    region.Reset(FormatToRead(member.Path), RegionWindows::EveryByte);
    XXH3_128bits_reset(&s.Hash);
    // The hash covers the image only when its blocks come in order without a gap.
    std::int64_t next = 0;
    bool whole = true;
    const LoadOutcome read =
        LoadOutcomeOf(reader.ReadMember(member, region, [&](std::int64_t offset, std::span<const std::uint8_t> bytes) {
          if (offset != next) whole = false;
          XXH3_128bits_update(&s.Hash, bytes.data(), bytes.size());
          next = offset + static_cast<std::int64_t>(bytes.size());
        }));
    // The reader skips what lies past the longest image it takes.
    whole = whole && next == region.ImageSize() && next <= kLongestHashedMember;
    current_.Path = archive + "/" + member.Path;
    const LoadOutcome outcome = read == LoadOutcome::Loaded ? Finish(current_.Path, whole, current_) : read;
    if (!done({member.Path, outcome})) return !reader.Failed();
    if (reader.Failed()) break;
  }
  if (reader.Failed()) {
    error = reader.ReadState().Error;
    for (const std::string& inner : left)
      if (!done({inner, LoadOutcomeOf(reader.ReadState())})) break;
    return false;
  }
  for (const std::string& inner : left)
    if (!done({inner, LoadOutcome::NotFound})) break;
  return true;
}

}  // namespace velmarine::catalog
