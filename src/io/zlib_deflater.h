#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "io/status.h"

namespace velmarine::io {

// Compresses bytes into a zlib stream (the form a PNG's pixel data and a
// PDF's Flate streams take), fast: ISA-L's level 1 deflate, several times
// quicker than zlib's fastest level for a few percent more bytes. One
// deflater serves stream after stream, keeping its buffers: made once a
// thread, it costs no allocation a picture.
class ZlibDeflater {
 public:
  ZlibDeflater();
  ~ZlibDeflater();
  ZlibDeflater(const ZlibDeflater&) = delete;
  ZlibDeflater& operator=(const ZlibDeflater&) = delete;

  // The zlib stream of bytes in Stream(), valid until the next call; a
  // failure says why (std::bad_alloc is thrown when memory runs out).
  Status Compress(std::span<const std::uint8_t> bytes);
  std::span<const std::uint8_t> Stream() const { return {out_.data(), size_}; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::vector<std::uint8_t> out_;  // grown to the largest room needed so far
  std::size_t size_ = 0;
};

}  // namespace velmarine::io
