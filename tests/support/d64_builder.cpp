#include "support/d64_builder.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/deep_folder.h"

namespace velmarine::test {

namespace fs = std::filesystem;

D64Builder::D64Builder() : image_(kImageSize, 0) {
  const std::size_t bam = SectorOffset(0);
  image_[bam + 0] = 18;
  image_[bam + 1] = 1;
  image_[bam + 2] = 0x41;  // DOS version 'A'
  for (int track = 1; track <= 35; ++track) {
    const int sectors = track <= 17 ? 21 : track <= 24 ? 19 : track <= 30 ? 18 : 17;
    FreeCount(track, static_cast<std::uint8_t>(track == 18 ? 17 : sectors));
  }
  DiskName("");
  image_[bam + 0xA0] = 0xA0;
  image_[bam + 0xA1] = 0xA0;
  DiskId("00\xA0"
         "2A");
  for (std::size_t i = bam + 0xA7; i <= bam + 0xAA; ++i) image_[i] = 0xA0;
  image_[SectorOffset(1) + 0] = 0;
  image_[SectorOffset(1) + 1] = 255;
}

D64Builder& D64Builder::DiskName(std::string_view name) {
  for (std::size_t i = 0; i < 16; ++i)
    image_[SectorOffset(0) + 0x90 + i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0xA0;
  return *this;
}

D64Builder& D64Builder::DiskId(std::string_view id5) {
  for (std::size_t i = 0; i < 5; ++i)
    image_[SectorOffset(0) + 0xA2 + i] = i < id5.size() ? static_cast<std::uint8_t>(id5[i]) : 0xA0;
  return *this;
}

D64Builder& D64Builder::StartLink(std::uint8_t track, std::uint8_t sector) {
  image_[SectorOffset(0)] = track;
  image_[SectorOffset(0) + 1] = sector;
  return *this;
}

D64Builder& D64Builder::FreeCount(int track, std::uint8_t count) {
  image_[SectorOffset(0) + 4 * static_cast<std::size_t>(track)] = count;
  return *this;
}

D64Builder& D64Builder::HiddenText(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size() && 0xA7 + i < 256; ++i)
    image_[SectorOffset(0) + 0xA7 + i] = static_cast<std::uint8_t>(bytes[i]);
  return *this;
}

D64Builder& D64Builder::SectorLink(int sector, std::uint8_t track, std::uint8_t nextSector) {
  image_[SectorOffset(sector)] = track;
  image_[SectorOffset(sector) + 1] = nextSector;
  return *this;
}

D64Builder& D64Builder::Entry(int sector, int k, std::uint8_t type, std::string_view name, std::uint16_t blocks) {
  const std::size_t e = SectorOffset(sector) + 32 * static_cast<std::size_t>(k);
  image_[e + 2] = type;
  image_[e + 3] = 17;
  image_[e + 4] = 0;
  for (std::size_t i = 0; i < 16; ++i) image_[e + 5 + i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0xA0;
  image_[e + 30] = static_cast<std::uint8_t>(blocks & 0xFF);
  image_[e + 31] = static_cast<std::uint8_t>(blocks >> 8);
  return *this;
}

D64Builder& D64Builder::EntryNameBytes(int sector, int k, const std::vector<std::uint8_t>& bytes) {
  const std::size_t e = SectorOffset(sector) + 32 * static_cast<std::size_t>(k);
  for (std::size_t i = 0; i < 16 && i < bytes.size(); ++i) image_[e + 5 + i] = bytes[i];
  return *this;
}

std::vector<int> UsualDirectorySectorOrder() { return {1, 4, 7, 10, 13, 16, 2, 5, 8, 11, 14, 17, 3, 6, 9, 12, 15, 18}; }

D64Builder& D64Builder::Files(int count) { return FilesInChain(UsualDirectorySectorOrder(), count); }

D64Builder& D64Builder::FilesInChain(const std::vector<int>& sectors, int count) {
  const std::size_t sectorsUsed = std::min(sectors.size(), static_cast<std::size_t>(std::max(1, (count + 7) / 8)));
  for (std::size_t s = 0; s < sectorsUsed; ++s) {
    const int sector = sectors[s];
    if (s + 1 < sectorsUsed) {
      SectorLink(sector, 18, static_cast<std::uint8_t>(sectors[s + 1]));
    } else {
      SectorLink(sector, 0, 255);
    }
    for (int k = 0; k < 8 && static_cast<int>(s) * 8 + k < count; ++k) {
      const int n = static_cast<int>(s) * 8 + k + 1;
      Entry(sector, k, 0x82, "FILE" + std::to_string(n), static_cast<std::uint16_t>(n));
    }
  }
  return *this;
}

D64Builder& D64Builder::Size(std::size_t size) {
  image_.resize(size, 0);
  return *this;
}

std::string D64Builder::WriteTo(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image_.data()), static_cast<std::streamsize>(image_.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

TempDir::TempDir(std::string_view name) {
  const fs::path base = fs::path(VELMARINE_TEST_OUTPUT_DIR) / "tmp";
  fs::create_directories(base);
  path_ = (base / (std::string(name) + "-" + std::to_string(::getpid()))).string();
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
  if (ec) RemoveTree(path_);  // deeper than a path can name, or locked folders
}

std::string CorpusDir() {
  const fs::path dir = fs::path(VELMARINE_CORPUS_DIR);
  return fs::is_directory(dir / "d64") ? dir.string() : std::string();
}

std::vector<std::string> CorpusDisks() {
  std::vector<std::string> disks;
  const std::string dir = CorpusDir();
  if (dir.empty()) return disks;
  for (const auto& e : fs::directory_iterator(fs::path(dir) / "d64"))
    if (e.path().extension() == ".d64") disks.push_back(e.path().string());
  std::sort(disks.begin(), disks.end());
  return disks;
}

}  // namespace velmarine::test
