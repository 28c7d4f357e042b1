#include "catalog/packed_entries.h"

namespace velmarine::catalog {

void AppendPackedEntry(std::string& packed, const PackedEntry& entry) {
  const auto put = [&](std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) packed += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(entry.Slot, 2);
  put(entry.Type, 1);
  put(entry.Blocks, 2);
  put(static_cast<std::uint64_t>(entry.NameId), 8);
}

PackedEntry PackedEntries::operator[](std::size_t i) const {
  const std::uint8_t* at = bytes_.data() + i * kPackedEntryBytes;
  const auto get = [&](int offset, int bytes) {
    std::uint64_t value = 0;
    for (int b = bytes - 1; b >= 0; --b) value = (value << 8) | at[offset + b];
    return value;
  };
  return PackedEntry{static_cast<std::uint16_t>(get(0, 2)), static_cast<std::uint8_t>(get(2, 1)),
                     static_cast<std::uint16_t>(get(3, 2)), static_cast<std::int64_t>(get(5, 8))};
}

}  // namespace velmarine::catalog
