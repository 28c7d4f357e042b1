/*
 * Tests ParseTrueTypeTables on sfnt fonts built in memory, on a real DejaVu Sans file and on
 * damaged copies of it, then LoadSystemTrueTypeFont and EncodeAscii85. ByteWriter writes
 * big-endian fields; the table builders produce head, hhea, maxp, hmtx, cmap, name and post
 * bodies, and BuildSfnt packs them behind a table directory. TestFont holds one standard set of
 * tables that each test edits with Replace or Remove before Parse. Parse sets Program and then
 * calls ParseTrueTypeTables, which fills the other fields. DecodeAscii85 is a local decoder that
 * checks the encoder's output can be reversed.
 */
#include "pdf/detail/truetype_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace velmarine::pdf;

namespace velmarine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------
// A minimal sfnt writer for fonts built in the tests.

class ByteWriter {
 public:
  // Keeps only the low byte of v; the wider writers below call this high byte first, giving
  // big-endian order.
  ByteWriter& U8(std::uint32_t v) {
    bytes_.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  ByteWriter& U16(std::uint32_t v) { return U8(v >> 8).U8(v); }
  // The cast keeps the two's-complement bits, so -101 is written as 0xFF9B.
  ByteWriter& S16(std::int32_t v) { return U16(static_cast<std::uint16_t>(v)); }
  ByteWriter& U32(std::uint32_t v) { return U16(v >> 16).U16(v & 0xFFFF); }
  ByteWriter& Zeros(std::size_t n) {
    bytes_.insert(bytes_.end(), n, 0);
    return *this;
  }
  ByteWriter& Append(const Bytes& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }
  // Moves the buffer out, so a writer is meant to be taken from once.
  Bytes Take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

struct Table {
  std::string tag;
  Bytes data;
};

// Writes the 12-byte sfnt header with searchRange, entrySelector and rangeShift as zero, then one
// 16-byte directory entry per table; tags are expected to be four characters.
Bytes BuildSfnt(const std::vector<Table>& tables, std::uint32_t version = 0x00010000) {
  ByteWriter out;
  out.U32(version).U16(static_cast<std::uint32_t>(tables.size())).U16(0).U16(0).U16(0);
  // Table data starts right after the directory, e.g. 12 + 16 * 7 = 124 for the seven TestFont
  // tables.
  std::uint32_t offset = static_cast<std::uint32_t>(12 + 16 * tables.size());
  for (const Table& table : tables) {
    for (char c : table.tag) out.U8(static_cast<unsigned char>(c));
    // Each checksum is written as zero.
    out.U32(0).U32(offset).U32(static_cast<std::uint32_t>(table.data.size()));
    // Offsets advance by the length rounded up to 4: a 6-byte table moves the next offset by 8.
    offset += static_cast<std::uint32_t>((table.data.size() + 3) / 4 * 4);
  }
  for (const Table& table : tables) {
    // The padding matches that rounding: a 6-byte table gets 2 zeros, an 8-byte table none.
    out.Append(table.data).Zeros((4 - table.data.size() % 4) % 4);
  }
  return out.Take();
}

// Lays out 54 bytes: version, revision, checksum adjustment, the magic number at byte 12, flags,
// unitsPerEm at byte 18, 16 bytes of dates, the bbox, macStyle and the remaining small fields.
Bytes HeadTable(std::uint32_t unitsPerEm, std::int32_t xMin, std::int32_t yMin, std::int32_t xMax, std::int32_t yMax) {
  ByteWriter w;
  w.U32(0x00010000).U32(0).U32(0).U32(0x5F0F3CF5).U16(0).U16(unitsPerEm).Zeros(16);
  w.S16(xMin).S16(yMin).S16(xMax).S16(yMax).U16(0).U16(8).S16(2).S16(0).S16(0);
  return w.Take();
}

// Ascender, descender and a zero line gap, then zeros up to numberOfHMetrics at byte 34, 36 bytes
// in all.
Bytes HheaTable(std::int32_t ascender, std::int32_t descender, std::uint32_t horizontalMetricCount) {
  ByteWriter w;
  w.U32(0x00010000).S16(ascender).S16(descender).S16(0).Zeros(24).U16(horizontalMetricCount);
  return w.Take();
}

// A version 0.5 maxp: just the version and the glyph count.
Bytes MaxpTable(std::uint32_t glyphCount) {
  ByteWriter w;
  w.U32(0x00005000).U16(glyphCount);
  return w.Take();
}

// Each full metric is an advance with a zero side bearing; the extra entries are side bearings
// alone for glyphs past the metric count, which reuse the last advance.
Bytes HmtxTable(const std::vector<std::uint32_t>& advances, std::uint32_t extraSideBearings) {
  ByteWriter w;
  for (std::uint32_t advance : advances) w.U16(advance).S16(0);
  for (std::uint32_t i = 0; i < extraSideBearings; ++i) w.S16(0);
  return w.Take();
}

struct Format4Segment {
  std::uint32_t start, end;
  std::uint32_t delta;
  std::vector<std::uint32_t> glyphIds;  // used instead of the delta when not empty
};

// Writes format 4 with length, language and the search fields left at zero, followed by the
// parallel end, pad, start, delta and range-offset arrays and then the glyph array.
Bytes CmapFormat4(const std::vector<Format4Segment>& segments) {
  const std::uint32_t segCount = static_cast<std::uint32_t>(segments.size());
  ByteWriter w;
  w.U16(4).U16(0).U16(0).U16(segCount * 2).U16(0).U16(0).U16(0);
  for (const auto& s : segments) w.U16(s.end);
  w.U16(0);
  for (const auto& s : segments) w.U16(s.start);
  for (const auto& s : segments) w.U16(s.delta);
  // idRangeOffset counts from its own entry to the segment's first glyph id.
  std::uint32_t arrayIndex = 0;
  for (std::uint32_t i = 0; i < segCount; ++i) {
    if (segments[i].glyphIds.empty()) {
      w.U16(0);
    } else {
      // The offset is in bytes from segment i's own entry: 2 * (segCount - i) reaches the end of
      // the offset array, then 2 * arrayIndex moves into the glyph array; in TestFont segment 1 of
      // 3 gets 4.
      w.U16(2 * (segCount - i) + 2 * arrayIndex);
      arrayIndex += static_cast<std::uint32_t>(segments[i].glyphIds.size());
    }
  }
  for (const auto& s : segments) {
    for (std::uint32_t id : s.glyphIds) w.U16(id);
  }
  return w.Take();
}

struct Format12Group {
  std::uint32_t start, end, startGlyph;
};

// claimedCount lets a test write a group count that the table's length does not hold.
Bytes CmapFormat12(const std::vector<Format12Group>& groups, std::optional<std::uint32_t> claimedCount = {}) {
  ByteWriter w;
  w.U16(12).U16(0).U32(static_cast<std::uint32_t>(16 + 12 * groups.size())).U32(0);
  w.U32(claimedCount.value_or(static_cast<std::uint32_t>(groups.size())));
  for (const auto& g : groups) w.U32(g.start).U32(g.end).U32(g.startGlyph);
  return w.Take();
}

struct CmapSubtable {
  std::uint32_t platform, encoding;
  Bytes data;
};

// Encoding records are 8 bytes each, and subtable offsets count from the start of the cmap table,
// so the first is 4 + 8 * n.
Bytes CmapTable(const std::vector<CmapSubtable>& subtables) {
  ByteWriter w;
  w.U16(0).U16(static_cast<std::uint32_t>(subtables.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(4 + 8 * subtables.size());
  for (const auto& s : subtables) {
    w.U16(s.platform).U16(s.encoding).U32(offset);
    offset += static_cast<std::uint32_t>(s.data.size());
  }
  for (const auto& s : subtables) w.Append(s.data);
  return w.Take();
}

struct NameRecord {
  std::uint32_t platform, encoding, language, nameId;
  std::string text;  // ASCII; written as UTF-16BE except on the Macintosh platform
};

// Format 0 with string storage after the 6-byte header and 12-byte records; the lengths and
// offsets written are byte counts into that storage.
Bytes NameTable(const std::vector<NameRecord>& records) {
  Bytes storage;
  ByteWriter w;
  w.U16(0).U16(static_cast<std::uint32_t>(records.size())).U16(static_cast<std::uint32_t>(6 + 12 * records.size()));
  for (const auto& r : records) {
    const std::size_t offset = storage.size();
    for (char c : r.text) {
      // A zero high byte turns each ASCII character into UTF-16BE for any platform other than 1.
      if (r.platform != 1) storage.push_back(0);
      storage.push_back(static_cast<std::uint8_t>(c));
    }
    w.U16(r.platform).U16(r.encoding).U16(r.language).U16(r.nameId);
    w.U16(static_cast<std::uint32_t>(storage.size() - offset)).U16(static_cast<std::uint32_t>(offset));
  }
  w.Append(storage);
  return w.Take();
}

// Version 3.0, then the italic angle as 16.16 fixed point; TestFont passes -12 * 65536 - 32768,
// which is -12.5 degrees.
Bytes PostTable(std::int32_t italicAngleFixed) {
  ByteWriter w;
  w.U32(0x00030000).U32(static_cast<std::uint32_t>(italicAngleFixed)).Zeros(24);
  return w.Take();
}

// The standard test font: 2000 units per em, six glyphs, three full metrics
// (the last three glyphs repeat the third advance); values chosen so that
// scaling lands on halves and shows the rounding.
struct TestFont {
  std::vector<Table> tables;

  // The cmap maps A..C by delta (0x41 + 0xFFC0 wraps to 1) and a, b through the glyph array; hmtx
  // holds 3 full metrics plus 3 side bearings, which matches maxp's 6 glyphs.
  TestFont() {
    tables = {
        {"cmap",
         CmapTable(
             {{3, 1,
               CmapFormat4({{0x41, 0x43, 0x10000 - 0x40, {}}, {0x61, 0x62, 0, {4, 9}}, {0xFFFF, 0xFFFF, 1, {}}})}})},
        {"head", HeadTable(2000, -101, -501, 2001, 1000)},
        {"hhea", HheaTable(1601, -401, 3)},
        {"hmtx", HmtxTable({500, 1001, 1500}, 3)},
        {"maxp", MaxpTable(6)},
        {"name",
         NameTable({{1, 0, 0, 1, "Mac Family"}, {3, 1, 0x409, 1, "Test Sans"}, {3, 1, 0x409, 4, "Test Sans Regular"}})},
        {"post", PostTable(-12 * 65536 - 32768)},
    };
  }

  // Replaces every table with this tag and does nothing when none has it; both editors return
  // *this so calls chain.
  TestFont& Replace(std::string_view tag, Bytes data) {
    for (Table& t : tables) {
      if (t.tag == tag) t.data = std::move(data);
    }
    return *this;
  }
  TestFont& Remove(std::string_view tag) {
    std::erase_if(tables, [&](const Table& t) { return t.tag == tag; });
    return *this;
  }

  TrueTypeFont Parse() const {
    TrueTypeFont font;
    font.Program = BuildSfnt(tables);
    ParseTrueTypeTables(font);
    return font;
  }
};

// Lists code-to-glyph pairs in code order, leaving out codes that map to glyph 0.
std::vector<std::pair<int, int>> MappedCodes(const TrueTypeFont& font) {
  std::vector<std::pair<int, int>> mapped;
  for (std::size_t code = 0; code < font.CidToGidMap.size(); ++code) {
    if (font.CidToGidMap[code] != 0) mapped.emplace_back(static_cast<int>(code), font.CidToGidMap[code]);
  }
  return mapped;
}

// ---------------------------------------------------------------------------
// Tables of fonts built in code.

TEST(TrueTypeTables, ReadsMetricsScaledToThousandthsOfTheEm) {
  // With 2000 units per em each value is halved: ascender 1601 gives 800.5, rounded to 801, and
  // the advances 500, 1001, 1500 give 250, 501, 750, with glyphs 3 to 5 repeating 750; with no
  // OS/2 table in the font, CapHeight is expected to equal Ascent.
  const TrueTypeFont font = TestFont().Parse();
  ASSERT_TRUE(font.MetricsRead);
  EXPECT_EQ(font.FaceName, "Test Sans");
  EXPECT_EQ(font.FullName, "Test Sans Regular");
  EXPECT_EQ(font.GlyphCount, 6);
  EXPECT_EQ(font.HorizontalMetricCount, 3);
  EXPECT_EQ(font.UnitsPerEm, 2000);
  // Halves round away from zero: -50.5 -> -51, -250.5 -> -251, 1000.5 -> 1001.
  EXPECT_EQ(font.Bbox[0], -51);
  EXPECT_EQ(font.Bbox[1], -251);
  EXPECT_EQ(font.Bbox[2], 1001);
  EXPECT_EQ(font.Bbox[3], 500);
  EXPECT_EQ(font.Ascent, 801);
  EXPECT_EQ(font.Descent, -201);
  EXPECT_EQ(font.CapHeight, 801);
  EXPECT_DOUBLE_EQ(font.ItalicAngle, -12.5);
  EXPECT_EQ(font.StemV, 70);
  EXPECT_EQ(font.GlyphAdvances, (std::vector<std::uint16_t>{250, 501, 750, 750, 750, 750}));
}

TEST(TrueTypeTables, MapsCharactersThroughFormat4) {
  const TrueTypeFont font = TestFont().Parse();
  ASSERT_TRUE(font.HasCharacterMap);
  ASSERT_EQ(font.CidToGidMap.size(), 65536u);
  // Delta segment A..C -> 1..3; array segment a -> 4, b -> 9 which is past
  // the last glyph and so unmapped; the 0xFFFF terminator maps to 0.
  EXPECT_EQ(MappedCodes(font), (std::vector<std::pair<int, int>>{{0x41, 1}, {0x42, 2}, {0x43, 3}, {0x61, 4}}));
}

// The (3,10) format 12 subtable wins even though it is listed second; group 0xFFFE..0x10001 keeps
// only 0xFFFE and 0xFFFF, the 0x1F600 group is dropped, and no format 4 codes are mixed in.
TEST(TrueTypeTables, PrefersFormat12AndKeepsToTheBasicPlane) {
  const Bytes format4 = CmapFormat4({{0x41, 0x43, 0x10000 - 0x40, {}}, {0xFFFF, 0xFFFF, 1, {}}});
  const Bytes format12 = CmapFormat12({{0x30, 0x31, 4}, {0xFFFE, 0x10001, 1}, {0x1F600, 0x1F601, 2}});
  const TrueTypeFont font = TestFont().Replace("cmap", CmapTable({{3, 1, format4}, {3, 10, format12}})).Parse();
  ASSERT_TRUE(font.HasCharacterMap);
  EXPECT_EQ(MappedCodes(font), (std::vector<std::pair<int, int>>{{0x30, 4}, {0x31, 5}, {0xFFFE, 1}, {0xFFFF, 2}}));
}

// The claimed group count runs far past the table, so that subtable is given up and the format 4
// subtable supplies A -> 1.
TEST(TrueTypeTables, FallsBackWhenTheBetterSubtableIsBroken) {
  const Bytes format4 = CmapFormat4({{0x41, 0x41, 0x10000 - 0x40, {}}, {0xFFFF, 0xFFFF, 1, {}}});
  const Bytes lyingFormat12 = CmapFormat12({{0x30, 0x31, 4}}, 0x10000000);
  const TrueTypeFont font = TestFont().Replace("cmap", CmapTable({{3, 10, lyingFormat12}, {3, 1, format4}})).Parse();
  ASSERT_TRUE(font.HasCharacterMap);
  EXPECT_EQ(MappedCodes(font), (std::vector<std::pair<int, int>>{{0x41, 1}}));
}

// A Macintosh format 0 subtable is not taken, which leaves the map empty while the metrics are
// still read.
TEST(TrueTypeTables, WithoutAUsableSubtableTheMetricsStillCount) {
  ByteWriter macFormat0;
  macFormat0.U16(0).U16(262).U16(0).Zeros(256);
  const TrueTypeFont font = TestFont().Replace("cmap", CmapTable({{1, 0, macFormat0.Take()}})).Parse();
  EXPECT_TRUE(font.MetricsRead);
  EXPECT_FALSE(font.HasCharacterMap);
  EXPECT_TRUE(font.CidToGidMap.empty());
}

// The heavy stem, 120, is expected whenever the full name contains "bold" or "black" in any case,
// even inside a word, while "Blac" keeps 70.
TEST(TrueTypeTables, BoldOrBlackNamesGetTheHeavyStem) {
  const std::pair<std::string, int> cases[] = {
      {"Test Sans", 70}, {"Test Sans Bold", 120},   {"Test Sans BLACK", 120}, {"Test Sans bold", 120},
      {"Boldface", 120}, {"Test Blackletter", 120}, {"Test Sans Light", 70},  {"Test Sans Blac", 70},
  };
  for (const auto& [fullName, stemV] : cases) {
    const TrueTypeFont font =
        TestFont().Replace("name", NameTable({{3, 1, 0x409, 1, "Test Sans"}, {3, 1, 0x409, 4, fullName}})).Parse();
    EXPECT_EQ(font.FullName, fullName);
    EXPECT_EQ(font.StemV, stemV) << fullName;
  }
}

TEST(TrueTypeTables, NamesComeFromTheBestReadableRecord) {
  // Macintosh only, then Windows in another language, then US English.
  EXPECT_EQ(TestFont().Replace("name", NameTable({{1, 0, 0, 1, "Mac Name"}})).Parse().FaceName, "Mac Name");
  EXPECT_EQ(TestFont()
                .Replace("name", NameTable({{1, 0, 0, 1, "Mac Name"}, {3, 1, 0x407, 1, "German Name"}}))
                .Parse()
                .FaceName,
            "German Name");
  // The US English record wins over German, and its surrounding spaces are trimmed.
  EXPECT_EQ(TestFont()
                .Replace("name", NameTable({{3, 1, 0x407, 1, "German Name"}, {3, 1, 0x409, 1, "  US Name "}}))
                .Parse()
                .FaceName,
            "US Name");
  // Without a family the full name stands in; without both the caller's name stays.
  EXPECT_EQ(TestFont().Replace("name", NameTable({{3, 1, 0x409, 4, "Only Full"}})).Parse().FaceName, "Only Full");
  // A record with only nameId 2 yields no family or full name, so the preset FaceName stays.
  TrueTypeFont unnamed;
  unnamed.FaceName = "From Fontconfig";
  unnamed.Program = BuildSfnt(TestFont().Replace("name", NameTable({{3, 1, 0x409, 2, "Regular"}})).tables);
  ParseTrueTypeTables(unnamed);
  EXPECT_TRUE(unnamed.MetricsRead);
  EXPECT_EQ(unnamed.FaceName, "From Fontconfig");
}

TEST(TrueTypeTables, NameStringsOutsideTheTableAreSkipped) {
  Bytes name = NameTable({{3, 1, 0x409, 1, "Good"}, {3, 1, 0x409, 4, "Full"}});
  // The 6-byte header plus the first 12-byte record puts the second record at 18; its offset field
  // is at byte 10 of the record, and setting its high byte gives an offset of at least 0x7F00.
  name[6 + 12 + 10] = 0x7F;  // second record's string offset far past the storage
  const TrueTypeFont font = TestFont().Replace("name", name).Parse();
  EXPECT_TRUE(font.MetricsRead);
  EXPECT_EQ(font.FaceName, "Good");
  EXPECT_EQ(font.FullName, "");
}

TEST(TrueTypeTables, EveryRequiredTableIsNeeded) {
  for (std::string_view tag : {"cmap", "head", "hhea", "hmtx", "maxp", "name"}) {
    // Removing any one of these six tables makes the parse fail.
    EXPECT_FALSE(TestFont().Remove(tag).Parse().MetricsRead) << tag;
  }
  const TrueTypeFont withoutPost = TestFont().Remove("post").Parse();
  EXPECT_TRUE(withoutPost.MetricsRead);
  // post is optional; without it the italic angle falls back to 0.
  EXPECT_EQ(withoutPost.ItalicAngle, 0);
}

TEST(TrueTypeTables, RejectsBrokenHeaders) {
  struct Case {
    const char* what;
    TestFont font;
  };
  // Head is cut below its 54 bytes or loses its magic, hhea is shorter than 36 bytes or counts no
  // metrics, maxp counts no glyphs, hmtx holds 2 metrics where hhea says 3, and cmap and name are
  // too short to hold their headers.
  Case cases[] = {
      {"zero units per em", TestFont().Replace("head", HeadTable(0, 0, 0, 0, 0))},
      {"short head", TestFont().Replace("head", Bytes(40, 0))},
      {"bad head magic", TestFont().Replace("head",
                                            [] {
                                              Bytes head = HeadTable(2000, 0, 0, 0, 0);
                                              head[12] = 0;
                                              return head;
                                            }())},
      {"short hhea", TestFont().Replace("hhea", Bytes(20, 0))},
      {"no horizontal metrics", TestFont().Replace("hhea", HheaTable(800, -200, 0))},
      {"no glyphs", TestFont().Replace("maxp", MaxpTable(0))},
      {"hmtx shorter than its metric count", TestFont().Replace("hmtx", HmtxTable({500, 600}, 0))},
      {"empty cmap", TestFont().Replace("cmap", Bytes(2, 0))},
      {"empty name", TestFont().Replace("name", Bytes(3, 0))},
  };
  for (Case& c : cases) {
    EXPECT_FALSE(c.font.Parse().MetricsRead) << c.what;
  }
}

TEST(TrueTypeTables, RejectsWhatIsNotASingleTrueTypeFont) {
  const Bytes valid = BuildSfnt(TestFont().tables);
  const std::pair<const char*, Bytes> cases[] = {
      {"empty", {}},
      {"CFF outlines", BuildSfnt(TestFont().tables, 0x4F54544F)},  // 'OTTO'
      {"collection", BuildSfnt(TestFont().tables, 0x74746366)},    // 'ttcf'
      {"cut inside the directory", Bytes(valid.begin(), valid.begin() + 40)},
      {"cut inside the last table", Bytes(valid.begin(), valid.end() - 20)},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}},
  };
  for (const auto& [what, bytes] : cases) {
    TrueTypeFont font;
    font.Program = bytes;
    ParseTrueTypeTables(font);
    EXPECT_FALSE(font.MetricsRead) << what;
    // A rejected font must leave both the advances and the map empty, not half filled.
    EXPECT_TRUE(font.GlyphAdvances.empty()) << what;
    EXPECT_TRUE(font.CidToGidMap.empty()) << what;
  }
  // The 'true' signature of older Apple fonts is TrueType too.
  TrueTypeFont apple;
  // The 'true' signature is accepted where 'OTTO' and 'ttcf' above are rejected.
  apple.Program = BuildSfnt(TestFont().tables, 0x74727565);
  ParseTrueTypeTables(apple);
  EXPECT_TRUE(apple.MetricsRead);
}

TEST(TrueTypeTables, HostileCharacterMapsStayBoundedAndSafe) {
  // Thousands of segments each claiming the whole plane, and glyph-array
  // offsets that point far outside the table.
  std::vector<Format4Segment> overlapping(8000, Format4Segment{0, 0xFFFE, 1, {}});
  overlapping.push_back({0xFFFF, 0xFFFF, 1, {}});
  const TrueTypeFont wide = TestFont().Replace("cmap", CmapTable({{3, 1, CmapFormat4(overlapping)}})).Parse();
  ASSERT_TRUE(wide.HasCharacterMap);
  EXPECT_EQ(wide.CidToGidMap[0], 1);
  EXPECT_EQ(wide.CidToGidMap[4], 5);
  EXPECT_EQ(wide.CidToGidMap[5], 0);  // glyph 6 does not exist

  Bytes farOffsets = CmapFormat4({{0x20, 0x7E, 0x10000 - 0x1F, {}}, {0xFFFF, 0xFFFF, 1, {}}});
  // Byte 28 is 14 bytes of header, 4 of end codes, 2 of pad, 4 of start codes and 4 of deltas,
  // which is the high byte of the first range offset.
  farOffsets[16 + 3 * 4] = 0xFF;  // first idRangeOffset = 0xFF00
  const TrueTypeFont far = TestFont().Replace("cmap", CmapTable({{3, 1, farOffsets}})).Parse();
  EXPECT_TRUE(far.MetricsRead);
  EXPECT_TRUE(MappedCodes(far).empty());

  // Each group maps code c to glyph c across the full 32-bit range; keeping to the basic plane and
  // below 6 glyphs leaves codes 1 to 5, with code 0 landing on glyph 0 and so unmapped.
  std::vector<Format12Group> groups(20000, Format12Group{0, 0xFFFFFFFF, 0});
  const TrueTypeFont groupsFont = TestFont().Replace("cmap", CmapTable({{3, 10, CmapFormat12(groups)}})).Parse();
  ASSERT_TRUE(groupsFont.HasCharacterMap);
  EXPECT_EQ(MappedCodes(groupsFont).size(), 5u);  // codes 1..5 -> glyphs 1..5
}

// ---------------------------------------------------------------------------
// A real font: DejaVu Sans, checked against values FreeType reports for it.

const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Scales DejaVu's 2048-unit values the way the parser does, e.g. 1508 -> 736.3 -> 736.
std::int32_t Thousandths(double units) { return static_cast<std::int32_t>(std::lround(units * 1000.0 / 2048.0)); }

class DejaVuSansTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP in SetUp skips the test body, so bytes_ is only used when the file exists.
    if (!std::filesystem::exists(kDejaVuSans)) GTEST_SKIP() << kDejaVuSans << " is missing (fonts-dejavu-core)";
    bytes_ = ReadFile(kDejaVuSans);
  }
  Bytes bytes_;
};

TEST_F(DejaVuSansTest, ReadsTheRealTables) {
  TrueTypeFont font;
  font.Program = bytes_;
  ParseTrueTypeTables(font);
  ASSERT_TRUE(font.MetricsRead);
  EXPECT_EQ(font.FaceName, "DejaVu Sans");
  EXPECT_EQ(font.FullName, "DejaVu Sans");
  EXPECT_EQ(font.UnitsPerEm, 2048);
  EXPECT_EQ(font.GlyphCount, 6253);
  EXPECT_EQ(font.HorizontalMetricCount, 6238);
  EXPECT_EQ(font.Bbox[0], Thousandths(-2090));
  EXPECT_EQ(font.Bbox[1], Thousandths(-948));
  EXPECT_EQ(font.Bbox[2], Thousandths(3673));
  EXPECT_EQ(font.Bbox[3], Thousandths(2524));
  EXPECT_EQ(font.Ascent, Thousandths(1901));
  EXPECT_EQ(font.Descent, Thousandths(-483));
  EXPECT_EQ(font.ItalicAngle, 0);
  EXPECT_EQ(font.StemV, 70);
  ASSERT_EQ(font.GlyphAdvances.size(), 6253u);
  // The last glyph lies past the 6238 full metrics, so its advance repeats the last full one.
  EXPECT_EQ(font.GlyphAdvances.back(), Thousandths(1508));  // past the last full metric

  ASSERT_TRUE(font.HasCharacterMap);
  struct Glyph {
    std::uint32_t code, glyph, advance;
  };
  const Glyph glyphs[] = {
      {0x20, 3, 651},       {0x41, 36, 1401},     {0x57, 58, 2025},     {0x61, 68, 1255},     {0xE9, 171, 1260},
      {0x20AC, 2948, 1303}, {0x2022, 2821, 1208}, {0x263A, 3858, 2135}, {0xFB01, 5042, 1290}, {0xFFFD, 5372, 2100},
  };
  for (const Glyph& g : glyphs) {
    EXPECT_EQ(font.CidToGidMap[g.code], g.glyph) << std::hex << g.code;
    EXPECT_EQ(font.GlyphAdvances[g.glyph], Thousandths(g.advance)) << std::hex << g.code;
  }
  // Counts every code with a nonzero glyph, not only the sample above.
  EXPECT_EQ(MappedCodes(font).size(), 5370u);
}

TEST_F(DejaVuSansTest, TruncatedCopiesAreRejected) {
  // The cuts fall inside the 12-byte header, right after it, inside the directory and tables, and
  // one byte short of the end.
  for (std::size_t length : {std::size_t{0}, std::size_t{3}, std::size_t{11}, std::size_t{12}, std::size_t{100},
                             std::size_t{400}, std::size_t{4096}, bytes_.size() / 2, bytes_.size() - 1}) {
    TrueTypeFont font;
    font.Program.assign(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(length));
    ParseTrueTypeTables(font);
    EXPECT_FALSE(font.MetricsRead) << "cut at " << length;
  }
}

// Random damage must never read out of bounds (the sanitizers watch) and
// must leave a consistent record.
TEST_F(DejaVuSansTest, CorruptedCopiesNeverCrash) {
  // A fixed seed makes each damage pattern reproducible.
  std::mt19937 random(1541);
  // The directory and the small tables sit before glyf; hit them hard.
  const std::size_t hotZone = std::min<std::size_t>(bytes_.size(), 2048);
  for (int round = 0; round < 300; ++round) {
    TrueTypeFont font;
    font.Program = bytes_;
    const int hits = 1 + static_cast<int>(random() % 16);
    for (int i = 0; i < hits; ++i) {
      // Even rounds damage only the first 2048 bytes; odd rounds may hit any byte.
      const std::size_t at = round % 2 == 0 ? random() % hotZone : random() % font.Program.size();
      font.Program[at] = static_cast<std::uint8_t>(random());
    }
    ParseTrueTypeTables(font);
    // An accepted font must still hold one advance per glyph and map only to glyphs below
    // GlyphCount.
    if (font.MetricsRead) {
      EXPECT_EQ(font.GlyphAdvances.size(), static_cast<std::size_t>(font.GlyphCount));
      for (std::uint16_t glyph : font.CidToGidMap) ASSERT_LT(glyph, font.GlyphCount);
    } else {
      EXPECT_TRUE(font.GlyphAdvances.empty());
    }
  }
}

// ---------------------------------------------------------------------------
// Fonts found through fontconfig.

TEST(SystemTrueTypeFont, LoadsTheFacesOfAFamily) {
  struct Case {
    bool bold, italic;
    const char* fullName;
    int stemV;
  };
  const Case cases[] = {
      {false, false, "DejaVu Sans", 70},
      {true, false, "DejaVu Sans Bold", 120},
      {false, true, "DejaVu Sans Oblique", 70},
      {true, true, "DejaVu Sans Bold Oblique", 120},
  };
  for (const Case& c : cases) {
    const std::optional<TrueTypeFont> font = LoadSystemTrueTypeFont("DejaVu Sans", c.bold, c.italic);
    ASSERT_TRUE(font.has_value());
    // A face from another family means DejaVu Sans is absent, so the rest is skipped rather than
    // failed.
    if (font->FaceName != "DejaVu Sans") GTEST_SKIP() << "DejaVu Sans is not installed";
    EXPECT_TRUE(font->MetricsRead) << c.fullName;
    EXPECT_EQ(font->FullName, c.fullName);
    EXPECT_EQ(font->StemV, c.stemV) << c.fullName;
    // Only the oblique faces are expected to report a negative italic angle.
    EXPECT_EQ(font->ItalicAngle < 0, c.italic) << c.fullName;
  }
  const auto regular = LoadSystemTrueTypeFont("DejaVu Sans", false, false);
  // The regular face's Program must be the file's bytes unchanged.
  EXPECT_EQ(regular->Program, ReadFile(kDejaVuSans));
}

TEST(SystemTrueTypeFont, AnOtherwiseUnknownFamilyGetsATrueTypeSubstitute) {
  // Arial is not installed here; fontconfig's best matches are CFF or Type 1
  // faces, which cannot be embedded, so a TrueType face stands in.
  for (const char* family : {"Arial", "No Such Family 4711"}) {
    const std::optional<TrueTypeFont> font = LoadSystemTrueTypeFont(family, true, false);
    ASSERT_TRUE(font.has_value()) << family;
    EXPECT_FALSE(font->FaceName.empty()) << family;
    EXPECT_TRUE(font->MetricsRead) << family << " -> " << font->FaceName;
    ASSERT_GE(font->Program.size(), 4u);
    EXPECT_EQ(font->Program[0], 0) << family;  // TrueType signature 0x00010000
    EXPECT_EQ(font->Program[1], 1) << family;
  }
}

// ---------------------------------------------------------------------------
// ASCII85.

std::string Encode(std::string_view text) {
  // Wraps EncodeAscii85 so expected outputs can be written as strings.
  const Bytes input(text.begin(), text.end());
  const Bytes encoded = EncodeAscii85(input);
  return std::string(encoded.begin(), encoded.end());
}

// Plain decoder to prove the encoding reversible.
std::optional<Bytes> DecodeAscii85(const Bytes& text) {
  Bytes out;
  std::uint64_t group = 0;
  int digits = 0;
  std::size_t i = 0;
  // Stops at the first '~', which must start the "~>" terminator.
  for (; i < text.size() && text[i] != '~'; ++i) {
    const std::uint8_t c = text[i];
    // 'z' stands for four zero bytes, and only where a group starts.
    if (c == 'z' && digits == 0) {
      out.insert(out.end(), 4, 0);
      continue;
    }
    if (c < '!' || c > 'u') return std::nullopt;
    group = group * 85 + (c - '!');
    if (++digits == 5) {
      // Five digits can exceed 32 bits, since 85^5 - 1 > 0xFFFFFFFF; such a group is rejected.
      if (group > 0xFFFFFFFF) return std::nullopt;
      for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(group >> shift));
      group = 0;
      digits = 0;
    }
  }
  // The text must end exactly in "~>", and a final group of one digit cannot encode a byte.
  if (i + 2 != text.size() || text[i + 1] != '>' || digits == 1) return std::nullopt;
  if (digits > 0) {
    // A tail of n digits is padded with the highest digit and yields n - 1 bytes; "!!" pads to a
    // group whose top byte is 0, giving one zero byte.
    for (int d = digits; d < 5; ++d) group = group * 85 + 84;
    for (int b = 0; b < digits - 1; ++b) out.push_back(static_cast<std::uint8_t>(group >> (24 - 8 * b)));
  }
  return out;
}

TEST(Ascii85, EncodesKnownVectors) {
  // The cases cover the empty input, the 'z' shortcut, tails of one and three bytes, 'z' followed
  // by a tail, and the largest group.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "~>"},
      {std::string_view("\0\0\0\0", 4), "z~>"},
      {std::string_view("\0", 1), "!!~>"},
      {std::string_view("\0\0\0", 3), "!!!!~>"},
      {std::string_view("\0\0\0\0\0", 5), "z!!~>"},
      {"Man ", "9jqo^~>"},
      {"Man is d", "9jqo^BlbD-~>"},
      {"abc", "@:E^~>"},
      {"\xFF\xFF\xFF\xFF", "s8W-!~>"},
      {"Man is distinguished", "9jqo^BlbD-BleB1DJ+*+F(f,q~>"},
      {std::string_view("\0\0\0\0\1\2\3\4\0\0\0\0", 12), "z!<N?+z~>"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(Encode(input), expected);
  }
}

TEST(Ascii85, RoundTripsEveryTailLength) {
  std::mt19937 random(64);
  // Lengths 0 to 39 reach every tail remainder; about a third of the bytes are zero, so 'z' groups
  // occur.
  for (std::size_t length = 0; length < 40; ++length) {
    Bytes input(length);
    for (auto& b : input) b = static_cast<std::uint8_t>(random() % 3 == 0 ? 0 : random());
    const Bytes encoded = EncodeAscii85(input);
    for (std::uint8_t c : encoded) {
      // The encoder may emit only digits, 'z' and the two terminator characters.
      ASSERT_TRUE((c >= '!' && c <= 'u') || c == 'z' || c == '~' || c == '>');
    }
    EXPECT_EQ(DecodeAscii85(encoded), input) << "length " << length;
  }
  // A large real input; when the file is missing this round-trips an empty one.
  const Bytes dejavu = std::filesystem::exists(kDejaVuSans) ? ReadFile(kDejaVuSans) : Bytes{};
  EXPECT_EQ(DecodeAscii85(EncodeAscii85(dejavu)), dejavu);
}

}  // namespace
}  // namespace velmarine
