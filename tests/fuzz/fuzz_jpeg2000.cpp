// Feeds arbitrary bytes to parseJpeg2000 and to the type detection in front of it.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_checks.h"
#include "pdf/detail/image_parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  velmarine::pdf::ParsedImage image;
  velmarine::fuzz::CheckResult(velmarine::pdf::ParseJpeg2000(bytes, image), image, bytes);
  velmarine::pdf::ParsedImage detected;
  velmarine::fuzz::CheckResult(velmarine::pdf::ParseImageBytes(bytes, detected), detected, bytes);
  return 0;
}
