#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velmarine::text {

// One line of a C64 directory listing as C64 screen codes (not PETSCII).
// Codes 0-127 are normal glyphs, 128-255 their reverse-video forms; a header
// byte 0x80 gives 320, so a code is wider than a byte. A listing row is at
// most 28 cells wide, which bounds every line.
class ListingLine {
 public:
  static constexpr std::size_t kCapacity = 28;

  ListingLine() = default;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint16_t operator[](std::size_t i) const { return codes_[i]; }
  const std::uint16_t* begin() const { return codes_.data(); }
  const std::uint16_t* end() const { return codes_.data() + size_; }

  // Appends a code; a full line ignores further codes (no decoder rule makes more).
  void push_back(std::uint16_t code) {
    if (size_ < kCapacity) codes_[size_++] = code;
  }
  void clear() { size_ = 0; }
  // Replaces the codes at once (at most kCapacity of them); cheaper than
  // clear() and push_back() for a line decoded in a local array.
  void assign(std::span<const std::uint16_t> codes) {
    const std::size_t n = codes.size() < kCapacity ? codes.size() : kCapacity;
    std::copy_n(codes.begin(), n, codes_.begin());
    size_ = static_cast<std::uint8_t>(n);
  }
  void Set(std::size_t i, std::uint16_t code) { codes_[i] = code; }
  // Makes the line n codes long (at most kCapacity) and hands them out to be
  // written in place: a decoder that fills a line code by code and reads it
  // back wide would wait on its own small stores.
  std::span<std::uint16_t> Resize(std::size_t n) {
    size_ = static_cast<std::uint8_t>(n < kCapacity ? n : kCapacity);
    return {codes_.data(), size_};
  }

  // A dump of the codes: three digits each, joined by "." ("048.032.162").
  std::string CodeDump() const;
  // Reads a code dump back; each group is the leading digits at 1 + 4*i.
  static ListingLine FromCodeDump(std::string_view dump);

  friend bool operator==(const ListingLine& a, const ListingLine& b) {
    if (a.size_ != b.size_) return false;
    for (std::size_t i = 0; i < a.size_; ++i)
      if (a.codes_[i] != b.codes_[i]) return false;
    return true;
  }

 private:
  std::array<std::uint16_t, kCapacity> codes_{};
  std::uint8_t size_ = 0;
};

}  // namespace velmarine::text
