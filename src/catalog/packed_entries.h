#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace velmarine::catalog {

// A disk's shown entries as the catalogue keeps them: one value a disk, an
// entry every kPackedEntryBytes in slot order, each little-endian: slot (2
// bytes), type byte (1), blocks (2), name id (8, the names table's id).
inline constexpr std::size_t kPackedEntryBytes = 13;

struct PackedEntry {
  std::uint16_t Slot = 0;
  std::uint8_t Type = 0;
  std::uint16_t Blocks = 0;
  std::int64_t NameId = 0;
  bool operator==(const PackedEntry&) const = default;
};

void AppendPackedEntry(std::string& packed, const PackedEntry& entry);

// The entries of a packed value, one at a time; a trailing part shorter than
// an entry (a damaged value) is not read.
class PackedEntries {
 public:
  explicit PackedEntries(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t Count() const { return bytes_.size() / kPackedEntryBytes; }
  PackedEntry operator[](std::size_t i) const;

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace velmarine::catalog
