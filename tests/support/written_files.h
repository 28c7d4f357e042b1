#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmarine::test {

// A file cc1541 writes onto a disk from known host bytes.
struct HostFile {
  std::string Name;  // the C64 name: ASCII upper-case letters are PETSCII's unshifted ones
  std::string Type;  // as cc1541 takes it: PRG, SEQ, USR, REL, DEL
  std::vector<std::uint8_t> Bytes;
};

// Bytes no two files share: a pattern of `size` bytes seeded by `seed` (the
// first two a load address of $0801 when `program` is set).
std::vector<std::uint8_t> HostBytes(std::size_t size, unsigned seed, bool program = true);

// Whether Debian's cc1541 is installed.
bool HaveCc1541();

// Runs a shell command, cut off after 60 seconds, and returns what it
// printed on standard output and standard error.
std::string RunBounded(const std::string& command);

// Writes the files with cc1541 into a new image at `image` (D64, D71 or D81
// by its name; `options` such as "-4" for 40 tracks, "-g x.g64" for a G64
// beside it); the host files go beside the image. Returns cc1541's output;
// the test fails when no image was written.
std::string WriteWithCc1541(const std::string& image, const std::vector<HostFile>& files,
                            const std::string& options = "");

}  // namespace velmarine::test
