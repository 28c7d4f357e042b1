// Reads the few sfnt tables a PDF font object needs. Font files come from the
// system but may still be damaged, so every read is bounds-checked and a
// broken file only yields metricsRead == false.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/detail/truetype_font.h"
#include "text/text_encoding.h"

namespace velmarine::pdf {

namespace text_encoding = text::text_encoding;

namespace {

// Big-endian reads inside a byte range. A read outside the range returns 0
// and marks the reader failed, so a parser can read a whole header and check
// once at the end.
class SfntReader {
 public:
  SfntReader() = default;
  explicit SfntReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  bool Failed() const { return failed_; }

  bool Has(std::uint64_t offset, std::uint64_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }

  std::uint8_t U8(std::uint64_t offset) {
    if (!Has(offset, 1)) return Fail();
    return bytes_[offset];
  }
  std::uint16_t U16(std::uint64_t offset) {
    if (!Has(offset, 2)) return Fail();
    return static_cast<std::uint16_t>(bytes_[offset] << 8 | bytes_[offset + 1]);
  }
  std::int16_t S16(std::uint64_t offset) { return static_cast<std::int16_t>(U16(offset)); }
  std::uint32_t U32(std::uint64_t offset) {
    if (!Has(offset, 4)) return Fail();
    return static_cast<std::uint32_t>(bytes_[offset]) << 24 | static_cast<std::uint32_t>(bytes_[offset + 1]) << 16 |
           static_cast<std::uint32_t>(bytes_[offset + 2]) << 8 | bytes_[offset + 3];
  }
  std::int32_t S32(std::uint64_t offset) { return static_cast<std::int32_t>(U32(offset)); }

  // The sub-range [offset, offset + count); a failed, empty reader when it
  // does not fit.
  SfntReader Slice(std::uint64_t offset, std::uint64_t count) const {
    if (!Has(offset, count)) {
      SfntReader broken;
      broken.failed_ = true;
      return broken;
    }
    return SfntReader(bytes_.subspan(offset, count));
  }
  // From offset to the end of the range.
  SfntReader Tail(std::uint64_t offset) const {
    return Slice(offset, offset <= bytes_.size() ? bytes_.size() - offset : 0);
  }

 private:
  std::uint8_t Fail() {
    failed_ = true;
    return 0;
  }

  std::span<const std::uint8_t> bytes_;
  bool failed_ = false;
};

constexpr std::uint32_t Tag(const char (&name)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(name[2])) << 8 | static_cast<unsigned char>(name[3]);
}

constexpr std::uint32_t kTrueTypeVersion = 0x00010000;
constexpr std::uint32_t kAppleTrueTypeVersion = Tag("true");
constexpr std::uint32_t kHeadMagic = 0x5F0F3CF5;
constexpr std::size_t kMapSize = 65536;

// Finds a table in the directory; nothing when it is absent or reaches past
// the end of the file.
std::optional<SfntReader> FindTable(SfntReader file, std::uint32_t tag) {
  const std::uint16_t tableCount = file.U16(4);
  for (std::uint32_t i = 0; i < tableCount; ++i) {
    const std::uint64_t record = 12 + 16ULL * i;
    if (file.U32(record) != tag) continue;
    SfntReader table = file.Slice(file.U32(record + 8), file.U32(record + 12));
    if (file.Failed() || table.Failed()) return std::nullopt;
    return table;
  }
  return std::nullopt;
}

// value × 1000 ÷ unitsPerEm, rounded half away from zero.
std::int32_t ToThousandths(std::int64_t value, std::int32_t unitsPerEm) {
  const std::int64_t scaled = value * 1000;
  const std::int64_t magnitude = (2 * (scaled < 0 ? -scaled : scaled) + unitsPerEm) / (2LL * unitsPerEm);
  return static_cast<std::int32_t>(scaled < 0 ? -magnitude : magnitude);
}

// Control characters have no place in a font name (it ends up in a PDF name).
void AppendNameCharacter(std::string& out, std::uint32_t codePoint) {
  if (codePoint < 0x20 || codePoint == 0x7F) return;
  text_encoding::AppendCodePoint(out, codePoint);
}

std::string DecodeUtf16Name(SfntReader text) {
  std::string out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    std::uint32_t unit = text.U16(i);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < text.size()) {
      const std::uint32_t low = text.U16(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        AppendNameCharacter(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    if (unit >= 0xD800 && unit < 0xE000) unit = 0xFFFD;  // unpaired surrogate
    AppendNameCharacter(out, unit);
  }
  return out;
}

// Macintosh names: the ASCII half is shared with Unicode; the rest is rare
// in the name table and shown as a replacement mark.
std::string DecodeMacRomanName(SfntReader text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t byte = text.U8(i);
    AppendNameCharacter(out, byte < 0x80 ? byte : '?');
  }
  return out;
}

std::string Trim(std::string text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Lower rank is better: Windows US English, other Windows languages, Unicode
// platform, Macintosh Roman. Nothing for encodings we cannot decode.
std::optional<int> NameRecordRank(std::uint16_t platform, std::uint16_t encoding, std::uint16_t language) {
  if (platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10)) {
    return language == 0x0409 ? 0 : 1;
  }
  if (platform == 0) return 2;
  if (platform == 1 && encoding == 0) return 3;
  return std::nullopt;
}

// The best readable string of one name ID; empty when there is none.
std::string ReadName(SfntReader name, std::uint16_t nameId) {
  const std::uint16_t count = name.U16(2);
  SfntReader storage = name.Tail(name.U16(4));
  if (name.Failed()) return {};
  std::string best;
  int bestRank = 4;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t record = 6 + 12ULL * i;
    if (!name.Has(record, 12)) break;
    if (name.U16(record + 6) != nameId) continue;
    const std::uint16_t platform = name.U16(record);
    const auto rank = NameRecordRank(platform, name.U16(record + 2), name.U16(record + 4));
    if (!rank || *rank >= bestRank) continue;
    SfntReader text = storage.Slice(name.U16(record + 10), name.U16(record + 8));
    if (text.Failed()) continue;
    std::string decoded = Trim(platform == 1 ? DecodeMacRomanName(text) : DecodeUtf16Name(text));
    if (decoded.empty()) continue;
    best = std::move(decoded);
    bestRank = *rank;
  }
  return best;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
  return std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         }) != text.end();
}

// Segment mapping to delta values (format 4). Segments are sorted by end
// code; each code is taken from the first segment that reaches it, and every
// code is visited at most once however the segments overlap.
bool ReadCmapFormat4(SfntReader sub, std::int32_t glyphCount, std::vector<std::uint16_t>& map) {
  const std::uint32_t segCountX2 = sub.U16(6);
  if (sub.Failed() || segCountX2 == 0 || segCountX2 % 2 != 0 || !sub.Has(0, 16 + 4ULL * segCountX2)) {
    return false;
  }
  const std::uint64_t endCodes = 14;
  const std::uint64_t startCodes = 16 + segCountX2;
  const std::uint64_t deltas = 16 + 2ULL * segCountX2;
  const std::uint64_t rangeOffsets = 16 + 3ULL * segCountX2;
  std::uint32_t next = 0;
  for (std::uint32_t i = 0; i < segCountX2 / 2 && next < kMapSize; ++i) {
    const std::uint32_t end = sub.U16(endCodes + 2 * i);
    const std::uint32_t start = sub.U16(startCodes + 2 * i);
    const std::uint16_t delta = sub.U16(deltas + 2 * i);
    const std::uint64_t rangeOffsetAt = rangeOffsets + 2 * i;
    const std::uint32_t rangeOffset = sub.U16(rangeOffsetAt);
    for (std::uint32_t code = std::max(start, next); code <= end; ++code) {
      std::uint32_t glyph = 0;
      if (rangeOffset == 0) {
        glyph = (code + delta) & 0xFFFF;
      } else {
        // The offset counts from the rangeOffset entry itself into glyphIdArray.
        const std::uint64_t at = rangeOffsetAt + rangeOffset + 2ULL * (code - start);
        if (sub.Has(at, 2)) {
          glyph = sub.U16(at);
          if (glyph != 0) glyph = (glyph + delta) & 0xFFFF;
        }
      }
      map[code] = glyph < static_cast<std::uint32_t>(glyphCount) ? static_cast<std::uint16_t>(glyph) : 0;
    }
    next = std::max(next, end + 1);
  }
  return !sub.Failed();
}

// Segmented coverage (format 12); only the Basic Multilingual Plane fits the
// 16-bit map.
bool ReadCmapFormat12(SfntReader sub, std::int32_t glyphCount, std::vector<std::uint16_t>& map) {
  const std::uint32_t groupCount = sub.U32(12);
  if (sub.Failed() || !sub.Has(16, 12ULL * groupCount)) return false;
  std::uint32_t next = 0;
  for (std::uint32_t i = 0; i < groupCount && next < kMapSize; ++i) {
    const std::uint64_t group = 16 + 12ULL * i;
    const std::uint32_t start = sub.U32(group);
    const std::uint32_t end = std::min<std::uint32_t>(sub.U32(group + 4), kMapSize - 1);
    const std::uint32_t startGlyph = sub.U32(group + 8);
    for (std::uint32_t code = std::max(start, next); code <= end; ++code) {
      const std::uint64_t glyph = static_cast<std::uint64_t>(startGlyph) + (code - start);
      map[code] = glyph < static_cast<std::uint64_t>(glyphCount) ? static_cast<std::uint16_t>(glyph) : 0;
    }
    if (end >= start) next = std::max(next, end + 1);
  }
  return !sub.Failed();
}

// Lower rank is better: full Unicode, then BMP Unicode, then the Windows
// symbol encoding (its codes sit at U+F020..U+F0FF).
std::optional<int> CmapRank(std::uint16_t platform, std::uint16_t encoding, std::uint16_t format) {
  if (format == 12 && platform == 3 && encoding == 10) return 0;
  if (format == 12 && platform == 0) return 1;
  if (format == 4 && platform == 3 && encoding == 1) return 2;
  if (format == 4 && platform == 0) return 3;
  if (format == 4 && platform == 3 && encoding == 0) return 4;
  return std::nullopt;
}

// Fills map from the best usable subtable; false when there is none.
bool ReadCharacterMap(SfntReader cmap, std::int32_t glyphCount, std::vector<std::uint16_t>& map) {
  struct Candidate {
    int Rank;
    std::uint16_t Format;
    SfntReader Subtable;
  };
  std::vector<Candidate> candidates;
  const std::uint16_t count = cmap.U16(2);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t record = 4 + 8ULL * i;
    if (!cmap.Has(record, 8)) break;
    // Bounded by the end of the table rather than the subtable's own length
    // field, which real fonts sometimes get wrong.
    SfntReader subtable = cmap.Tail(cmap.U32(record + 4));
    const std::uint16_t format = subtable.U16(0);
    if (subtable.Failed()) continue;
    if (auto rank = CmapRank(cmap.U16(record), cmap.U16(record + 2), format)) {
      candidates.push_back({*rank, format, subtable});
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.Rank < b.Rank; });
  for (const Candidate& candidate : candidates) {
    std::fill(map.begin(), map.end(), 0);
    const bool read = candidate.Format == 12 ? ReadCmapFormat12(candidate.Subtable, glyphCount, map)
                                             : ReadCmapFormat4(candidate.Subtable, glyphCount, map);
    if (read) return true;
  }
  return false;
}

struct Metrics {
  std::int32_t GlyphCount = 0;
  std::int32_t HorizontalMetricCount = 0;
  std::int32_t UnitsPerEm = 0;
  std::array<std::int32_t, 4> Bbox{};
  std::int32_t Ascent = 0;
  std::int32_t Descent = 0;
  double ItalicAngle = 0;
  std::vector<std::uint16_t> GlyphAdvances;
  bool HasCharacterMap = false;
  std::vector<std::uint16_t> CidToGidMap;
};

std::optional<Metrics> ReadMetrics(SfntReader file) {
  const auto head = FindTable(file, Tag("head"));
  const auto hhea = FindTable(file, Tag("hhea"));
  const auto maxp = FindTable(file, Tag("maxp"));
  const auto hmtx = FindTable(file, Tag("hmtx"));
  const auto cmap = FindTable(file, Tag("cmap"));
  const auto name = FindTable(file, Tag("name"));
  if (!head || !hhea || !maxp || !hmtx || !cmap || !name) return std::nullopt;

  Metrics m;
  SfntReader headTable = *head;
  m.UnitsPerEm = headTable.U16(18);
  if (headTable.U32(12) != kHeadMagic || m.UnitsPerEm < 16 || !headTable.Has(0, 54)) return std::nullopt;
  for (int i = 0; i < 4; ++i) m.Bbox[i] = ToThousandths(headTable.S16(36 + 2 * i), m.UnitsPerEm);

  SfntReader hheaTable = *hhea;
  m.Ascent = ToThousandths(hheaTable.S16(4), m.UnitsPerEm);
  m.Descent = ToThousandths(hheaTable.S16(6), m.UnitsPerEm);
  m.HorizontalMetricCount = hheaTable.U16(34);

  SfntReader maxpTable = *maxp;
  m.GlyphCount = maxpTable.U16(4);
  if (hheaTable.Failed() || maxpTable.Failed() || m.GlyphCount == 0 || m.HorizontalMetricCount == 0) {
    return std::nullopt;
  }

  // Glyphs past the last full metric repeat its advance.
  SfntReader hmtxTable = *hmtx;
  const std::int32_t fullMetrics = std::min(m.HorizontalMetricCount, m.GlyphCount);
  if (!hmtxTable.Has(0, 4ULL * fullMetrics)) return std::nullopt;
  m.GlyphAdvances.resize(static_cast<std::size_t>(m.GlyphCount));
  for (std::int32_t glyph = 0; glyph < m.GlyphCount; ++glyph) {
    const std::uint16_t advance = hmtxTable.U16(4ULL * std::min(glyph, fullMetrics - 1));
    m.GlyphAdvances[static_cast<std::size_t>(glyph)] =
        static_cast<std::uint16_t>(std::min(ToThousandths(advance, m.UnitsPerEm), 0xFFFF));
  }

  SfntReader cmapTable = *cmap;
  cmapTable.U16(2);
  if (cmapTable.Failed()) return std::nullopt;
  m.CidToGidMap.assign(kMapSize, 0);
  m.HasCharacterMap = ReadCharacterMap(cmapTable, m.GlyphCount, m.CidToGidMap);
  if (!m.HasCharacterMap) m.CidToGidMap.clear();

  SfntReader nameTable = *name;
  nameTable.U16(4);
  if (nameTable.Failed()) return std::nullopt;

  // Optional; a short table counts as absent.
  if (auto post = FindTable(file, Tag("post"))) {
    const std::int32_t angle = post->S32(4);
    if (!post->Failed()) m.ItalicAngle = angle / 65536.0;
  }
  return m;
}

}  // namespace

void ParseTrueTypeTables(TrueTypeFont& font) {
  font.FullName.clear();
  font.MetricsRead = false;
  font.GlyphCount = 0;
  font.HorizontalMetricCount = 0;
  font.UnitsPerEm = 0;
  std::fill(std::begin(font.Bbox), std::end(font.Bbox), 0);
  font.Ascent = 0;
  font.Descent = 0;
  font.CapHeight = 0;
  font.ItalicAngle = 0;
  font.StemV = 70;
  font.GlyphAdvances.clear();
  font.HasCharacterMap = false;
  font.CidToGidMap.clear();

  SfntReader file(font.Program);
  const std::uint32_t version = file.U32(0);
  const std::uint16_t tableCount = file.U16(4);
  if (file.Failed() || (version != kTrueTypeVersion && version != kAppleTrueTypeVersion) ||
      !file.Has(12, 16ULL * tableCount)) {
    return;
  }
  // A table reaching past the end means a cut-off file; embedding it would
  // put a broken program into the PDF.
  for (std::uint32_t i = 0; i < tableCount; ++i) {
    const std::uint64_t record = 12 + 16ULL * i;
    if (!file.Has(file.U32(record + 8), file.U32(record + 12))) return;
  }

  if (auto name = FindTable(file, Tag("name"))) {
    std::string family = ReadName(*name, 1);
    font.FullName = ReadName(*name, 4);
    if (family.empty()) family = font.FullName;
    if (!family.empty()) font.FaceName = std::move(family);
  }
  const std::string& styleSource = font.FullName.empty() ? font.FaceName : font.FullName;
  if (ContainsIgnoringCase(styleSource, "bold") || ContainsIgnoringCase(styleSource, "black")) {
    font.StemV = 120;
  }

  std::optional<Metrics> metrics = ReadMetrics(file);
  if (!metrics) return;
  font.GlyphCount = metrics->GlyphCount;
  font.HorizontalMetricCount = metrics->HorizontalMetricCount;
  font.UnitsPerEm = metrics->UnitsPerEm;
  std::copy(metrics->Bbox.begin(), metrics->Bbox.end(), std::begin(font.Bbox));
  font.Ascent = metrics->Ascent;
  font.Descent = metrics->Descent;
  font.CapHeight = metrics->Ascent;
  font.ItalicAngle = metrics->ItalicAngle;
  font.GlyphAdvances = std::move(metrics->GlyphAdvances);
  font.HasCharacterMap = metrics->HasCharacterMap;
  font.CidToGidMap = std::move(metrics->CidToGidMap);
  font.MetricsRead = true;
}

}  // namespace velmarine::pdf
