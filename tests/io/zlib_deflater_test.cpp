/*
 * Checks that ZlibDeflater output inflates back to its input with zlib's uncompress, for four
 * inputs from empty to 300000 bytes of noise. Each input is compressed right after every other
 * input in turn, all on one deflater, so it is reused across larger and smaller streams.
 */
#include "io/zlib_deflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace velmarine::io;

namespace {

std::vector<std::uint8_t> Inflated(std::span<const std::uint8_t> stream, std::size_t size) {
  // One byte more than expected, so a stream that inflates to too many bytes fails for lack of
  // room instead of fitting.
  std::vector<std::uint8_t> bytes(size + 1);
  uLongf length = bytes.size();
  // Any failure returns {0xEE}, a one-byte result that equals none of the expected inputs.
  if (uncompress(bytes.data(), &length, stream.data(), stream.size()) != Z_OK) return {0xEE};
  bytes.resize(length);
  return bytes;
}

struct StreamCase {
  const char* name;
  std::vector<std::uint8_t> (*bytes)();
};

const StreamCase kStreams[] = {
    {"Nothing", [] { return std::vector<std::uint8_t>{}; }},
    {"OneByte", [] { return std::vector<std::uint8_t>{0x42}; }},
    {"RepeatedRows",
     [] {
       std::vector<std::uint8_t> rows;
       for (int y = 0; y < 400; ++y)
         for (int x = 0; x < 115; ++x) rows.push_back(static_cast<std::uint8_t>(y % 8 == 0 ? 0 : (x * 7 + y / 8) % 5));
       return rows;
     }},
    {"NoiseThatDoesNotShrink",
     [] {
       // The fixed seed gives the same noise each run, and each byte is the low byte of a 32-bit
       // draw.
       std::mt19937 random(7);
       std::vector<std::uint8_t> noise(300000);
       for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(random());
       return noise;
     }},
};

class ZlibDeflaterTest : public testing::TestWithParam<StreamCase> {};

// zlib reads back every stream the deflater makes, one deflater serving
// stream after stream (a larger one, then a smaller one, with its room kept).
TEST_P(ZlibDeflaterTest, ZlibReadsBackTheBytes) {
  const std::vector<std::uint8_t> bytes = GetParam().bytes();
  ZlibDeflater deflater;
  // Compressing every case first, including the 300000-byte one, leaves the deflater in a
  // different state before each run on the tested bytes.
  for (const StreamCase& before : kStreams) {
    ASSERT_TRUE(deflater.Compress(before.bytes()));
    ASSERT_TRUE(deflater.Compress(bytes));
    EXPECT_EQ(Inflated(deflater.Stream(), bytes.size()), bytes) << "after " << before.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, ZlibDeflaterTest, testing::ValuesIn(kStreams),
                         [](const testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

}  // namespace
