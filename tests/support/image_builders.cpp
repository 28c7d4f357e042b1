#include "support/image_builders.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace velmarine::test {

namespace {

int SectorsOf(int track) {  // 1541 zones, tracks 1-35
  return track <= 17 ? 21 : track <= 24 ? 19 : track <= 30 ? 18 : 17;
}

void PutLe(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, int size) {
  for (int i = 0; i < size; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::string WriteBytes(const std::vector<std::uint8_t>& bytes, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

// --- D71 ---

D71Builder::D71Builder() : side2_(D64Builder::kImageSize, 0) {
  side1_.At(D64Builder::SectorOffset(0) + 3) = 0x80;
  for (int track = 36; track <= 70; ++track) {
    const int sectors = SectorsOf(track - 35);
    SecondSideCount(track, static_cast<std::uint8_t>(track == 53 ? 0 : sectors));
    SecondSideBitmap(track, track == 53 ? 0 : (1u << sectors) - 1);
  }
}

D71Builder& D71Builder::SecondSideCount(int track, std::uint8_t count) {
  side1_.At(D64Builder::SectorOffset(0) + 0xDD + static_cast<std::size_t>(track - 36)) = count;
  return *this;
}

D71Builder& D71Builder::ClearSecondSideCounts() {
  for (int track = 36; track <= 70; ++track) SecondSideCount(track, 0);
  return *this;
}

D71Builder& D71Builder::SecondSideBitmap(int track, std::uint32_t bits) {
  const std::size_t at = 91392 + 3 * static_cast<std::size_t>(track - 36);
  for (std::size_t i = 0; i < 3; ++i) side2_[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return *this;
}

D71Builder& D71Builder::SingleSided() {
  side1_.At(D64Builder::SectorOffset(0) + 3) = 0;
  return *this;
}

std::vector<std::uint8_t> D71Builder::Bytes() const {
  std::vector<std::uint8_t> image = side1_.Bytes();
  image.resize(D64Builder::kImageSize);
  image.insert(image.end(), side2_.begin(), side2_.end());
  return image;
}

std::string D71Builder::WriteTo(const std::string& path) const { return WriteBytes(Bytes(), path); }

// --- D81 ---

D81Builder::D81Builder() : image_(kImageSize, 0) {
  const std::size_t header = SectorOffset(0);
  image_[header + 0] = 40;
  image_[header + 1] = 3;
  image_[header + 2] = 'D';
  DiskName("");
  image_[header + 0x14] = 0xA0;
  image_[header + 0x15] = 0xA0;
  DiskId("00\xA0"
         "3D");
  image_[header + 0x1B] = 0xA0;
  image_[header + 0x1C] = 0xA0;
  for (int side = 0; side < 2; ++side) {
    const std::size_t bam = SectorOffset(1 + side);
    image_[bam + 0] = side == 0 ? 40 : 0;
    image_[bam + 1] = side == 0 ? 2 : 255;
    image_[bam + 2] = 'D';
    image_[bam + 3] = 0xBB;
  }
  for (int track = 1; track <= 80; ++track) FreeCount(track, track == 40 ? 36 : 40);
  image_[SectorOffset(3) + 0] = 0;
  image_[SectorOffset(3) + 1] = 255;
}

D81Builder& D81Builder::DiskName(std::string_view name) {
  for (std::size_t i = 0; i < 16; ++i)
    image_[SectorOffset(0) + 0x04 + i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0xA0;
  return *this;
}

D81Builder& D81Builder::DiskId(std::string_view id5) {
  for (std::size_t i = 0; i < 5; ++i)
    image_[SectorOffset(0) + 0x16 + i] = i < id5.size() ? static_cast<std::uint8_t>(id5[i]) : 0xA0;
  return *this;
}

D81Builder& D81Builder::FreeCount(int track, std::uint8_t count) {
  const int side = track <= 40 ? 0 : 1;
  const std::size_t entry = SectorOffset(1 + side) + 0x10 + 6 * static_cast<std::size_t>((track - 1) % 40);
  image_[entry] = count;
  for (std::size_t i = 1; i <= 5; ++i) image_[entry + i] = count == 40 ? 0xFF : 0;
  return *this;
}

D81Builder& D81Builder::SectorLink(int sector, std::uint8_t track, std::uint8_t nextSector) {
  image_[SectorOffset(sector)] = track;
  image_[SectorOffset(sector) + 1] = nextSector;
  return *this;
}

D81Builder& D81Builder::Entry(int sector, int k, std::uint8_t type, std::string_view name, std::uint16_t blocks) {
  const std::size_t e = SectorOffset(sector) + 32 * static_cast<std::size_t>(k);
  image_[e + 2] = type;
  image_[e + 3] = 1;
  image_[e + 4] = 0;
  for (std::size_t i = 0; i < 16; ++i) image_[e + 5 + i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0xA0;
  image_[e + 30] = static_cast<std::uint8_t>(blocks & 0xFF);
  image_[e + 31] = static_cast<std::uint8_t>(blocks >> 8);
  return *this;
}

D81Builder& D81Builder::Files(int count) {
  const int sectors = (count + 7) / 8;
  for (int i = 0; i < sectors; ++i) {
    const int sector = 3 + i;
    const bool last = i + 1 == sectors;
    SectorLink(sector, last ? 0 : 40, static_cast<std::uint8_t>(last ? 255 : sector + 1));
    for (int k = 0; k < 8 && i * 8 + k < count; ++k) {
      const int n = i * 8 + k + 1;
      Entry(sector, k, 0x82, "FILE" + std::to_string(n), static_cast<std::uint16_t>(n));
    }
  }
  return *this;
}

D81Builder& D81Builder::Size(std::size_t size) {
  image_.resize(size);
  return *this;
}

std::string D81Builder::WriteTo(const std::string& path) const { return WriteBytes(image_, path); }

// --- T64 ---

T64Builder::T64Builder(int slots) : slotCount_(slots) {}

T64Builder& T64Builder::TapeName(std::string_view name) {
  tapeName_ = name;
  return *this;
}

T64Builder& T64Builder::Signature(std::string_view signature) {
  signature_ = signature;
  return *this;
}

T64Builder& T64Builder::File(std::string_view name, std::size_t size, std::uint8_t c64Type, int endAddress) {
  slots_.push_back({true, std::string(name), size, c64Type, endAddress});
  return *this;
}

T64Builder& T64Builder::FreeSlot() {
  slots_.push_back({});
  return *this;
}

T64Builder& T64Builder::UsedCount(int used) {
  usedOverride_ = used;
  return *this;
}

T64Builder& T64Builder::TrailingBytes(std::size_t n) {
  trailing_ = n;
  return *this;
}

std::vector<std::uint8_t> T64Builder::Bytes() const {
  const int slots = std::max<int>(slotCount_, static_cast<int>(slots_.size()));
  std::vector<std::uint8_t> image(64 + 32 * static_cast<std::size_t>(slots), 0);
  for (std::size_t i = 0; i < signature_.size() && i < 32; ++i) image[i] = static_cast<std::uint8_t>(signature_[i]);
  PutLe(image, 32, 0x0101, 2);
  PutLe(image, 34, static_cast<std::uint32_t>(slotCount_), 2);
  const auto used = std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.Used; });
  PutLe(image, 36, static_cast<std::uint32_t>(usedOverride_ >= 0 ? usedOverride_ : used), 2);
  for (std::size_t i = 0; i < 24; ++i)
    image[40 + i] = i < tapeName_.size() ? static_cast<std::uint8_t>(tapeName_[i]) : 0x20;
  for (std::size_t n = 0; n < slots_.size(); ++n) {
    const Slot& slot = slots_[n];
    if (!slot.Used) continue;
    const std::size_t at = 64 + 32 * n;
    const std::uint32_t start = 0x0801;
    image[at] = 1;
    image[at + 1] = slot.Type;
    PutLe(image, at + 2, start, 2);
    PutLe(image, at + 4,
          slot.EndAddress >= 0 ? static_cast<std::uint32_t>(slot.EndAddress)
                               : static_cast<std::uint32_t>(start + slot.Size),
          2);
    PutLe(image, at + 8, static_cast<std::uint32_t>(image.size()), 4);
    for (std::size_t i = 0; i < 16; ++i)
      image[at + 16 + i] = i < slot.Name.size() ? static_cast<std::uint8_t>(slot.Name[i]) : 0x20;
    for (std::size_t i = 0; i < slot.Size; ++i) image.push_back(static_cast<std::uint8_t>(i * 7 + n));
  }
  image.resize(image.size() + trailing_, 0);
  return image;
}

std::string T64Builder::WriteTo(const std::string& path) const { return WriteBytes(Bytes(), path); }

// --- G64 ---

namespace {

constexpr std::uint8_t kGcr[16] = {0x0A, 0x0B, 0x12, 0x13, 0x0E, 0x0F, 0x16, 0x17,
                                   0x09, 0x19, 0x1A, 0x1B, 0x0D, 0x1D, 0x1E, 0x15};

class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void Bits(std::uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      acc_ = static_cast<std::uint8_t>(acc_ << 1 | (value >> i & 1));
      if (++count_ == 8) {
        out_.push_back(acc_);
        acc_ = 0;
        count_ = 0;
      }
    }
  }
  void Gcr(const std::vector<std::uint8_t>& plain) {
    for (const std::uint8_t b : plain) {
      Bits(kGcr[b >> 4], 5);
      Bits(kGcr[b & 15], 5);
    }
  }
  void Raw(std::uint8_t b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) Bits(b, 8);
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint8_t acc_ = 0;
  int count_ = 0;
};

constexpr std::size_t kTrack18Capacity = 7142;  // bytes a zone-2 track holds at 300 rpm

}  // namespace

G64Builder::G64Builder(const std::vector<std::uint8_t>& track18) : track18_(track18) { track18_.resize(19 * 256, 0); }

G64Builder G64Builder::FromD64(const std::vector<std::uint8_t>& d64) {
  std::vector<std::uint8_t> track(19 * 256, 0);
  for (std::size_t i = 0; i < track.size() && 91392 + i < d64.size(); ++i) track[i] = d64[91392 + i];
  return G64Builder(track);
}

G64Builder& G64Builder::Fault(int sector, GcrFault fault) {
  faults_[static_cast<std::size_t>(sector)] = fault;
  return *this;
}
G64Builder& G64Builder::Rotate(std::size_t bytes) {
  rotate_ = bytes;
  return *this;
}
G64Builder& G64Builder::ShiftBits(int bits) {
  shift_ = bits;
  return *this;
}
G64Builder& G64Builder::WithHalfTrack() {
  halfTrack_ = true;
  return *this;
}
G64Builder& G64Builder::HalfTrackCount(int count) {
  halfTracks_ = count;
  return *this;
}
G64Builder& G64Builder::TrackOffset(std::uint32_t offset) {
  trackOffset_ = offset;
  return *this;
}
G64Builder& G64Builder::Signature(std::string_view signature) {
  signature_ = signature;
  return *this;
}

std::vector<std::uint8_t> G64Builder::Track18Gcr() const {
  std::vector<std::uint8_t> out;
  BitWriter w(out);
  const std::uint8_t id1 = track18_[0xA2];
  const std::uint8_t id2 = track18_[0xA3];
  for (int s = 0; s < 19; ++s) {
    const GcrFault fault = faults_[static_cast<std::size_t>(s)];
    if (fault == GcrFault::Missing) continue;
    const auto sector = static_cast<std::uint8_t>(s);
    std::uint8_t check = static_cast<std::uint8_t>(sector ^ 18 ^ id2 ^ id1);
    if (fault == GcrFault::HeaderChecksum) check ^= 0xFF;
    w.Raw(0xFF, 5);
    w.Gcr({0x08, check, sector, 18, id2, id1, 0x0F, 0x0F});
    w.Raw(0x55, 9);
    if (fault == GcrFault::NoDataBlock) {
      w.Raw(0x55, 5 + 325 + 8);
      continue;
    }
    std::vector<std::uint8_t> data{0x07};
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < 256; ++i) {
      const std::uint8_t b = track18_[256 * static_cast<std::size_t>(s) + i];
      data.push_back(b);
      sum ^= b;
    }
    if (fault == GcrFault::DataChecksum) sum ^= 0x01;
    data.push_back(sum);
    data.push_back(0);
    data.push_back(0);
    w.Raw(0xFF, 5);
    const std::size_t before = out.size();
    w.Gcr(data);
    if (fault == GcrFault::BadGcrCode) out[before + 100] = 0x00;  // 00000: no GCR code
    w.Raw(0x55, 8);
  }
  while (out.size() < kTrack18Capacity) out.push_back(0x55);
  return out;
}

std::vector<std::uint8_t> G64Builder::Bytes() const {
  std::vector<std::uint8_t> gcr = Track18Gcr();
  std::rotate(gcr.begin(), gcr.begin() + static_cast<std::ptrdiff_t>(rotate_ % gcr.size()), gcr.end());
  if (shift_ > 0) {
    std::vector<std::uint8_t> shifted(gcr.size());
    for (std::size_t i = 0; i < gcr.size(); ++i)
      shifted[i] = static_cast<std::uint8_t>(gcr[(i + gcr.size() - 1) % gcr.size()] << (8 - shift_) | gcr[i] >> shift_);
    gcr = shifted;
  }
  const std::size_t tableEnd = 12 + 8 * static_cast<std::size_t>(halfTracks_);
  std::vector<std::uint8_t> image(tableEnd, 0);
  for (std::size_t i = 0; i < signature_.size() && i < 8; ++i) image[i] = static_cast<std::uint8_t>(signature_[i]);
  image[9] = static_cast<std::uint8_t>(halfTracks_);
  PutLe(image, 10, 7928, 2);
  // Every full track gets a stream of its own size: filler for all but 18.
  for (int half = 0; half < halfTracks_; ++half) {
    const bool full = half % 2 == 0;
    if (!full && !(halfTrack_ && half == 35)) continue;
    const bool directory = half == 34;
    const std::size_t at = image.size();
    if (12 + 4 * static_cast<std::size_t>(half) + 4 <= tableEnd)
      PutLe(image, 12 + 4 * static_cast<std::size_t>(half),
            directory && trackOffset_ >= 0 ? static_cast<std::uint32_t>(trackOffset_) : static_cast<std::uint32_t>(at),
            4);
    image.push_back(0);
    image.push_back(0);
    std::vector<std::uint8_t> stream;
    if (directory) {
      stream = gcr;
    } else if (!full) {
      // Half-track 18.5: sectors of track 18 that list another disk.
      std::vector<std::uint8_t> other = track18_;
      for (std::size_t i = 0; i < 16; ++i) other[0x90 + i] = 'X';
      stream = G64Builder(other).Track18Gcr();
    } else {
      // Other tracks: runs of syncs and gaps (their sectors would name their own tracks).
      for (int i = 0; i < 7000; ++i) stream.push_back(i % 50 < 5 ? 0xFF : 0x55);
    }
    PutLe(image, at, static_cast<std::uint32_t>(stream.size()), 2);
    image.insert(image.end(), stream.begin(), stream.end());
  }
  return image;
}

std::string G64Builder::WriteTo(const std::string& path) const { return WriteBytes(Bytes(), path); }

void WriteDirectorySector(std::vector<std::uint8_t>& image, std::size_t at, std::uint8_t linkTrack,
                          std::uint8_t linkSector, int first) {
  std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(at), 256, 0);
  image[at] = linkTrack;
  image[at + 1] = linkSector;
  for (int k = 0; k < 8; ++k) {
    const std::size_t e = at + 32u * static_cast<std::size_t>(k);
    image[e + 2] = 0x82;
    const std::string name = "FILE" + std::to_string(first + k);
    for (std::size_t i = 0; i < 16; ++i) image[e + 5 + i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0xA0;
    image[e + 30] = 1;
  }
}

void WriteSearchedDisks(const std::string& folder) {
  D64Builder()
      .Entry(1, 0, 0x82, "SIMON", 10)
      .Entry(1, 1, 0x82, "ELITE", 30)
      .Entry(1, 2, 0x81, "SIMS", 2)
      .WriteTo(folder + "/plain.d64");
  D64Builder().Size(5000).WriteTo(folder + "/small.d64");
  D64Builder cut;
  cut.Entry(1, 0, 0x82, "SIMPLE", 4).SectorLink(1, 18, 4).Entry(4, 0, 0x82, "SIMLOST", 3).Size(175531);
  cut.At(D64Builder::kImageSize + 357 + 4) = 0x05;
  cut.WriteTo(folder + "/cut.d64");
}

}  // namespace velmarine::test
