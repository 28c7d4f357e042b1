/*
 * Writes a line's screen codes as dotted three-digit groups and reads such a dump back into a
 * line.
 */
#include "text/listing_line.h"

namespace velmarine::text {

std::string ListingLine::CodeDump() const {
  std::string out;
  out.reserve(size_ * 4);
  for (std::size_t i = 0; i < size_; ++i) {
    if (i > 0) out.push_back('.');
    const unsigned c = codes_[i];
    // Only the last three decimal digits are written, so a code above 999 does not round-trip.
    out.push_back(static_cast<char>('0' + (c / 100) % 10));
    out.push_back(static_cast<char>('0' + (c / 10) % 10));
    out.push_back(static_cast<char>('0' + c % 10));
  }
  return out;
}

ListingLine ListingLine::FromCodeDump(std::string_view dump) {
  ListingLine line;
  // Each group yields a code, 0 when it has no digits; push_back drops codes past kCapacity.
  for (std::size_t pos = 0; pos < dump.size(); pos += 4) {
    unsigned value = 0;
    for (std::size_t k = pos; k < dump.size() && dump[k] >= '0' && dump[k] <= '9' && k < pos + 3; ++k)
      value = value * 10 + static_cast<unsigned>(dump[k] - '0');
    line.push_back(static_cast<std::uint16_t>(value));
  }
  return line;
}

}  // namespace velmarine::text
