#include "catalog/disk_record.h"

#include <fcntl.h>

#include <sys/stat.h>
#define XXH_STATIC_LINKING_ONLY  // the hash state on the stack
#include <xxhash.h>

namespace velmarine::catalog {

using disk::DirectoryListing;

Hash128 DirectoryHashOf(const DirectoryListing& listing) {
  XXH3_state_t state;
  XXH3_128bits_reset(&state);
  XXH3_128bits_update(&state, listing.Header.NameBytes.data(), listing.Header.NameBytes.size());
  XXH3_128bits_update(&state, listing.Header.IdBytes.data(), listing.Header.IdBytes.size());
  for (const CataloguedEntry& entry : ShownEntriesOf(listing)) {
    const std::uint8_t fixed[5] = {
        static_cast<std::uint8_t>(entry.Slot & 0xFF), static_cast<std::uint8_t>(entry.Slot >> 8), entry.Record.TypeByte,
        static_cast<std::uint8_t>(entry.Record.Blocks & 0xFF), static_cast<std::uint8_t>(entry.Record.Blocks >> 8)};
    XXH3_128bits_update(&state, fixed, sizeof fixed);
    XXH3_128bits_update(&state, entry.Record.NameBytes.data(), entry.Record.NameBytes.size());
  }
  Hash128 hash{};
  XXH128_canonicalFromHash(reinterpret_cast<XXH128_canonical_t*>(hash.data()), XXH3_128bits_digest(&state));
  return hash;
}

std::vector<CataloguedEntry> ShownEntriesOf(const DirectoryListing& listing) {
  std::vector<CataloguedEntry> entries;
  for (const auto [slot, entry] : listing.Shown()) entries.push_back({slot, entry.Record});
  return entries;
}

namespace {

std::optional<FileIdentity> IdentityFrom(const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<std::int64_t>(info.st_size),
                      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                      static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return IdentityFrom(info);
}

std::optional<FileIdentity> IdentityIn(int folderFd, const std::string& name) {
  struct stat info {};
  if (::fstatat(folderFd, name.c_str(), &info, 0) != 0) return std::nullopt;
  return IdentityFrom(info);
}

std::string HexOf(const Hash128& hash) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t b : hash) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

}  // namespace velmarine::catalog
