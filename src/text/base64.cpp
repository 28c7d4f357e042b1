/*
 * Encodes bytes as padded base64 by packing each group of up to three bytes into a 24-bit value
 * and reading it six bits at a time.
 */
#include "text/base64.h"

#include <algorithm>
#include <cstdint>

namespace velmarine::text {

std::string Base64(std::string_view bytes) {
  constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t taken = std::min<std::size_t>(3, bytes.size() - at);
    std::uint32_t group = 0;
    // Absent bytes count as zero: the single byte 0x4D gives group 0x4D0000, whose first sextets
    // 19 and 16 make "TQ", followed by two "=".
    for (std::size_t i = 0; i < 3; ++i)
      group = (group << 8) | (i < taken ? static_cast<unsigned char>(bytes[at + i]) : 0U);
    // Three bytes make four characters; a shorter last group is padded.
    for (std::size_t i = 0; i < 4; ++i) out += i <= taken ? kAlphabet[(group >> (18 - 6 * i)) & 0x3F] : '=';
  }
  return out;
}

}  // namespace velmarine::text
