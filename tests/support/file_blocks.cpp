#include "support/file_blocks.h"

namespace velmarine::test {

namespace {
constexpr std::size_t kTrack17 = 16 * 21 * 256;  // tracks 1-16 have 21 sectors each
}

void PutOneBlockFile(D64Builder& disk, int k, int sector, const std::vector<std::uint8_t>& bytes) {
  const std::size_t entry = D64Builder::SectorOffset(1) + 32 * static_cast<std::size_t>(k);
  disk.At(entry + 3) = 17;
  disk.At(entry + 4) = static_cast<std::uint8_t>(sector);
  disk.At(entry + 30) = 1;  // the directory counts the one block
  disk.At(entry + 31) = 0;
  const std::size_t block = kTrack17 + 256 * static_cast<std::size_t>(sector);
  disk.At(block) = 0;                                                // the last block
  disk.At(block + 1) = static_cast<std::uint8_t>(bytes.size() + 1);  // its last byte's place
  for (std::size_t i = 0; i < bytes.size() && i < 254; ++i) disk.At(block + 2 + i) = bytes[i];
}

const std::vector<std::uint8_t>& HelloBasicProgram() {
  static const std::vector<std::uint8_t> program = {0x01, 0x08, 0x0B, 0x08, 0x0A, 0x00, 0x99,
                                                    '"',  'H',  'I',  '"',  0x00, 0x00, 0x00};
  return program;
}

}  // namespace velmarine::test
