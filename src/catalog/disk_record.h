#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disk/directory_listing.h"

namespace velmarine::catalog {

// A 128-bit hash (XXH3-128), most significant byte first.
using Hash128 = std::array<std::uint8_t, 16>;

// What tells a disk's file unchanged without reading it: the size,
// modification time and inode of the file holding it (the archive, for a
// disk inside one).
struct FileIdentity {
  std::int64_t Size = 0;
  std::int64_t ModifiedNs = 0;
  std::uint64_t Inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// One shown directory entry as the catalogue keeps it.
struct CataloguedEntry {
  int Slot = 0;
  disk::EntryRecord Record;
};

// A disk's health as `check` finds it: how many findings, and which kinds
// (bit n for the HealthKind of value n).
struct DiskHealth {
  std::int64_t Findings = 0;
  std::uint32_t Kinds = 0;
  bool Damaged() const { return Findings > 0; }
  bool operator==(const DiskHealth&) const = default;
};

// Everything the catalogue keeps of one disk.
struct DiskRecord {
  std::string Path;
  std::string Archive;  // empty for a file of its own
  std::string Format;
  std::int64_t Size = 0;  // the image's bytes
  FileIdentity Holder;
  std::optional<Hash128> Content;  // none when the image was not read whole
  Hash128 Directory{};
  disk::HeaderRecord Header;
  std::string HiddenText;
  int BlocksFree = 0;
  std::vector<CataloguedEntry> Entries;
  std::optional<DiskHealth> Health;  // none when not known
};

// The hash of a listing as the catalogue groups directories: the header's
// name and ID and every shown entry's slot, type byte, name bytes and block
// count (not the blocks free, which a saved game changes).
Hash128 DirectoryHashOf(const disk::DirectoryListing& listing);

// The shown entries of a listing, as FindEntries goes through them.
std::vector<CataloguedEntry> ShownEntriesOf(const disk::DirectoryListing& listing);

// The identity of the file at path (followed through links); none when it
// is not a regular file.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// The identity of the file `name` in the folder open as folderFd (followed
// through links); none when it is not a regular file. Cheaper than
// IdentityOf for many files of one folder: the folder's path is walked once.
std::optional<FileIdentity> IdentityIn(int folderFd, const std::string& name);

// Hex text of a hash.
std::string HexOf(const Hash128& hash);

}  // namespace velmarine::catalog
