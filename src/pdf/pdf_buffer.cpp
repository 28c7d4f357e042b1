/*
 * Implements PdfBuffer's ownership and growth of one malloc'd block. RoundedCapacity is the single
 * place capacities are chosen, so Allocate, Reserve and Append (through Reserve) all land on
 * multiples of kStep. The move operations hand the pointer over and leave the source empty, so
 * exactly one buffer frees it.
 */
#include "pdf/pdf_buffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace velmarine::pdf {

namespace {
// Rounds up to the next multiple of the step; -1 when that exceeds int32.
std::int64_t RoundedCapacity(std::int64_t size) {
  // A request of zero or less still gets one step, so a buffer never has a zero-sized block; for
  // example, 3000 rounds to (3000 + 2047) / 2048 * 2048 = 4096.
  if (size <= 0) size = PdfBuffer::kStep;
  const std::int64_t rounded = (size + PdfBuffer::kStep - 1) / PdfBuffer::kStep * PdfBuffer::kStep;
  if (rounded > std::numeric_limits<std::int32_t>::max()) return -1;
  return rounded;
}
}  // namespace

PdfBuffer::PdfBuffer(PdfBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      length_(std::exchange(other.length_, 0)) {}

PdfBuffer& PdfBuffer::operator=(PdfBuffer&& other) noexcept {
  // Without this guard, a self-move would free the block and then take back the null it had just
  // set.
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
    length_ = std::exchange(other.length_, 0);
  }
  return *this;
}

bool PdfBuffer::Allocate(std::int64_t size) {
  Release();
  return Reserve(size);
}

bool PdfBuffer::Reserve(std::int64_t size) {
  // With no block yet, even a size of 0 goes on to allocate one step.
  if (data_ && size <= capacity_) return true;
  const std::int64_t cap = RoundedCapacity(size);
  if (cap < 0) return false;
  // realloc keeps the contents; for large blocks glibc moves pages instead of bytes.
  void* grown = std::realloc(data_, static_cast<std::size_t>(cap));
  // A failed realloc leaves the old block and its contents in place, so the buffer is unchanged on
  // false.
  if (!grown) return false;
  data_ = static_cast<std::uint8_t*>(grown);
  capacity_ = static_cast<std::int32_t>(cap);
  return true;
}

bool PdfBuffer::Append(const void* bytes, std::size_t n) {
  const std::int64_t needed = static_cast<std::int64_t>(length_) + static_cast<std::int64_t>(n);
  if (!data_ || needed > capacity_) {
    if (!Reserve(needed)) return false;
  }
  if (n > 0) std::memcpy(data_ + length_, bytes, n);
  // Reserve has just proved needed fits within an int32 capacity, so this cast cannot overflow.
  length_ = static_cast<std::int32_t>(needed);
  return true;
}

void PdfBuffer::Release() {
  std::free(data_);
  data_ = nullptr;
  capacity_ = 0;
  length_ = 0;
}

}  // namespace velmarine::pdf
