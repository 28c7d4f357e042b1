#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "disk/file_reader.h"

namespace velmarine::disk {

// What a drive's VALIDATE would find wrong with a disk. The catalogue keeps
// the kinds a disk has as bits by these values: a new kind goes at the end.
enum class HealthKind : std::uint8_t {
  FileBlockFree,        // a block a file (or the directory) uses is free in the BAM
  AllocatedToNothing,   // blocks the BAM marks used that no file and not the directory use
  SharedBlock,          // a block two files use (or a file and the directory)
  BrokenChain,          // a chain that leads off the disk, to no first block or to a last block of no data
  LoopingChain,         // a chain that leads back to a block it has read
  BlockCountDisagrees,  // the directory counts other blocks than the chain holds
  ReadError,            // a block of a file or of the directory that cannot be read
  UnclosedFile,         // a file never closed ("*"): VALIDATE scratches it
  FreeCountDisagrees,   // a track's free count is not what its bitmap marks
};
inline constexpr int kHealthKinds = static_cast<int>(HealthKind::FreeCountDisagrees) + 1;

// "file-block-free", "allocated-to-nothing", ...: the kind's name in JSON.
std::string_view HealthKindName(HealthKind kind);

struct HealthFinding {
  HealthKind Kind = HealthKind::BrokenChain;
  int Slot = -1;  // the entry it concerns; -1 for the disk
  std::vector<BlockAddress> Blocks;
  // What was found, without the entry's name: "2 blocks free in the BAM: 17/3 17/4".
  std::string Text;
};

// Walks every closed file's chain (a REL file's side sectors too), the
// directory and the BAM, as VALIDATE would, and says what disagrees. A tape
// has no BAM: each of its files that cannot be read whole is a finding.
std::vector<HealthFinding> CheckDiskHealth(DiskFileReader& reader);

}  // namespace velmarine::disk
