#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmarine::test {

// Builds D64 images in memory for tests: a freshly formatted 35-track disk
// that tests then shape byte by byte.
class D64Builder {
 public:
  static constexpr std::size_t kImageSize = 174848;

  D64Builder();

  // Header block.
  D64Builder& DiskName(std::string_view name);  // padded with 0xA0
  D64Builder& DiskId(std::string_view id5);     // 5 bytes: ID, fill, DOS type
  D64Builder& StartLink(std::uint8_t track, std::uint8_t sector);
  D64Builder& FreeCount(int track, std::uint8_t count);  // track 1..35
  D64Builder& HiddenText(std::string_view bytes);        // from BAM byte 0xA7 on

  // Directory sectors of track 18.
  D64Builder& SectorLink(int sector, std::uint8_t track, std::uint8_t nextSector);
  // Writes entry k (0-7) of a directory sector; the name is padded with 0xA0.
  D64Builder& Entry(int sector, int k, std::uint8_t type, std::string_view name, std::uint16_t blocks);
  // Raw 16 name bytes, unpadded.
  D64Builder& EntryNameBytes(int sector, int k, const std::vector<std::uint8_t>& bytes);

  // A chain of files in the usual directory sector order 1, 4, 7, 10, 13, 16,
  // 2, 5, ... with names "FILE1", "FILE2", ... (PRG, blocks = number).
  D64Builder& Files(int count);
  // The same in the given sector order: eight files a sector, each sector
  // linked to the next and the last one marked (0, 255).
  D64Builder& FilesInChain(const std::vector<int>& sectors, int count);

  std::uint8_t& At(std::size_t offset) { return image_[offset]; }
  const std::vector<std::uint8_t>& Bytes() const { return image_; }
  // Resizes the image (e.g. 196608 for 40 tracks, 100000 for the smallest accepted file).
  D64Builder& Size(std::size_t size);

  // Writes the image to a file and returns its path.
  std::string WriteTo(const std::string& path) const;

  static std::size_t SectorOffset(int sector) { return 91392 + 256 * static_cast<std::size_t>(sector); }

 private:
  std::vector<std::uint8_t> image_;
};

// The usual order in which a 1541 fills directory sectors.
std::vector<int> UsualDirectorySectorOrder();

// A fresh temporary directory under the build's test output, removed at exit of the test.
class TempDir {
 public:
  explicit TempDir(std::string_view name);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// The shared sample corpus, or an empty string when it is not there.
std::string CorpusDir();
std::vector<std::string> CorpusDisks();

}  // namespace velmarine::test
