#pragma once

#include <cstdint>
#include <vector>

#include "support/d64_builder.h"

namespace velmarine::test {

// Points entry k of the first directory sector (18/1) at 17/sector and
// writes bytes there (at most 254) as the one and last block of its chain;
// the entry counts one block.
void PutOneBlockFile(D64Builder& disk, int k, int sector, const std::vector<std::uint8_t>& bytes);

// 10 PRINT"HI" as SAVE writes it at $0801: load address, one line, end mark.
const std::vector<std::uint8_t>& HelloBasicProgram();

}  // namespace velmarine::test
