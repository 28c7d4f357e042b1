#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace velmarine::pdf {

// A growable byte array whose capacity is always a multiple of 2048 bytes.
// Growth failures are reported as false (the writer turns them into error 18).
class PdfBuffer {
 public:
  static constexpr std::int32_t kStep = 2048;

  PdfBuffer() = default;
  ~PdfBuffer() { Release(); }
  PdfBuffer(PdfBuffer&& other) noexcept;
  PdfBuffer& operator=(PdfBuffer&& other) noexcept;
  PdfBuffer(const PdfBuffer&) = delete;
  PdfBuffer& operator=(const PdfBuffer&) = delete;

  const std::uint8_t* data() const { return data_; }
  std::uint8_t* data() { return data_; }
  std::int32_t capacity() const { return capacity_; }
  std::int32_t length() const { return length_; }
  bool allocated() const { return data_ != nullptr; }
  std::span<const std::uint8_t> bytes() const { return {data_, static_cast<std::size_t>(length_)}; }

  // Discards the contents and allocates size bytes (rounded up to the step).
  bool Allocate(std::int64_t size);
  // Ensures room for size bytes in all, keeping the contents.
  bool Reserve(std::int64_t size);
  // Appends a block, growing to exactly length + n (rounded) when it does not fit.
  bool Append(const void* bytes, std::size_t n);
  bool Append(std::string_view text) { return Append(text.data(), text.size()); }
  bool Append(std::span<const std::uint8_t> block) { return Append(block.data(), block.size()); }
  // Sets the used length (at most the capacity); for in-place editing.
  void SetLength(std::int32_t n) { length_ = n <= capacity_ ? n : capacity_; }
  // Releases the bytes; data() becomes null.
  void Release();

 private:
  std::uint8_t* data_ = nullptr;  // malloc'd, so growth can use realloc (no copy for large blocks)
  std::int32_t capacity_ = 0;
  std::int32_t length_ = 0;
};

}  // namespace velmarine::pdf
