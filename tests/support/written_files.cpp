#include "support/written_files.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace velmarine::test {

namespace {

std::string Quote(const std::string& s) { return "'" + s + "'"; }

}  // namespace

std::string RunBounded(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(("timeout 60 " + command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

std::vector<std::uint8_t> HostBytes(std::size_t size, unsigned seed, bool program) {
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t x = 2463534242u ^ (seed * 2654435761u);
  for (std::uint8_t& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<std::uint8_t>(x);
  }
  if (program && size >= 2) {
    bytes[0] = 0x01;
    bytes[1] = 0x08;
  }
  return bytes;
}

bool HaveCc1541() { return std::system("command -v cc1541 >/dev/null 2>&1") == 0; }

std::string WriteWithCc1541(const std::string& image, const std::vector<HostFile>& files, const std::string& options) {
  std::string command = "cc1541 -q -n 'HOST FILES' -i 'hf 2a' " + options;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string local = image + ".host" + std::to_string(i);
    std::ofstream(local, std::ios::binary)
        .write(reinterpret_cast<const char*>(files[i].Bytes.data()),
               static_cast<std::streamsize>(files[i].Bytes.size()));
    // cc1541 takes lower-case ASCII for the C64's unshifted letters.
    std::string name = files[i].Name;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    command += " -f " + Quote(name) + " -T " + files[i].Type + " -w " + Quote(local);
  }
  const std::string output = RunBounded(command + " " + Quote(image));
  if (!std::filesystem::exists(image)) ADD_FAILURE() << "cc1541 wrote no image: " << output;
  return output;
}

}  // namespace velmarine::test
