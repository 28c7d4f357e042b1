#include "io/zlib_deflater.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <limits>

namespace velmarine::io {

namespace {

constexpr int kLevel = 1;
constexpr std::size_t kLevelBuffer = ISAL_DEF_LVL1_DEFAULT;

}  // namespace

struct ZlibDeflater::State {
  isal_zstream Stream{};
  std::vector<std::uint8_t> LevelBuffer = std::vector<std::uint8_t>(kLevelBuffer);
};

ZlibDeflater::ZlibDeflater() : state_(std::make_unique<State>()) {}
ZlibDeflater::~ZlibDeflater() = default;

Status ZlibDeflater::Compress(std::span<const std::uint8_t> bytes) {
  size_ = 0;
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max() / 2)
    return Status::Failure("cannot compress more than 2 GB at once");
  // Room for stored blocks at worst, so that one pass nearly always does;
  // fresh (zeroed) room for each stream would cost more page faults than
  // the compressing.
  const std::size_t room = bytes.size() + bytes.size() / 8 + 4096;
  if (out_.size() < room) out_.resize(room);
  for (;;) {
    isal_zstream& stream = state_->Stream;
    isal_deflate_stateless_init(&stream);
    stream.level = kLevel;
    stream.level_buf = state_->LevelBuffer.data();
    stream.level_buf_size = static_cast<std::uint32_t>(state_->LevelBuffer.size());
    stream.gzip_flag = IGZIP_ZLIB;
    stream.end_of_stream = 1;
    stream.flush = NO_FLUSH;
    stream.next_in = const_cast<std::uint8_t*>(bytes.data());  // the library reads it only
    stream.avail_in = static_cast<std::uint32_t>(bytes.size());
    stream.next_out = out_.data();
    stream.avail_out =
        static_cast<std::uint32_t>(std::min<std::size_t>(out_.size(), std::numeric_limits<std::uint32_t>::max()));
    const int result = isal_deflate_stateless(&stream);
    if (result == COMP_OK) {
      size_ = stream.total_out;
      return {};
    }
    if (result != STATELESS_OVERFLOW) return Status::Failure("the compressor failed");
    out_.resize(2 * out_.size());
  }
}

}  // namespace velmarine::io
