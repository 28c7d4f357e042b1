// Checks the screen code -> Unicode tables against the C64 character ROM by
// drawing each character with GNU Unifont (FreeType) and comparing pixels.
//
// Unifont draws on an 8 x 16 grid and the ROM on 8 x 8, so each ROM row is
// doubled. Block and line graphics are compared pixel for pixel and must find
// their own ROM glyph the nearest; Unifont's strokes are one pixel thin where
// the C64's are two, which the comparison allows for. Letters, digits and
// signs are drawn differently by the two fonts, so for them the test only asks
// for a drawing that overlaps the ROM glyph; their identity is checked against
// the listing's text table instead.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/chargen_rom.h"
#include "text/screen_code_text.h"
#include "text/screen_code_unicode.h"

using namespace velmarine::text;

namespace velmarine {
namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 16;
using Cell = std::array<std::uint8_t, kWidth * kHeight>;

// The Unifont faces (the basic plane and the one holding Symbols for Legacy
// Computing), found through fontconfig.
class UnifontFaces {
 public:
  UnifontFaces() {
    if (FT_Init_FreeType(&library_) != 0) return;
    for (const char* family : {"Unifont", "Unifont Upper"}) {
      const std::string file = FontFile(family);
      FT_Face face = nullptr;
      if (file.empty() || FT_New_Face(library_, file.c_str(), 0, &face) != 0) continue;
      FT_Set_Pixel_Sizes(face, 0, kHeight);
      faces_.push_back(face);
    }
  }
  ~UnifontFaces() {
    for (FT_Face face : faces_) FT_Done_Face(face);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  UnifontFaces(const UnifontFaces&) = delete;
  UnifontFaces& operator=(const UnifontFaces&) = delete;

  bool Complete() const { return faces_.size() == 2; }

  // The character drawn into the 8 x 16 cell; false when no face has it.
  bool Draw(char32_t codePoint, Cell& cell) const {
    cell.fill(0);
    for (FT_Face face : faces_) {
      const FT_UInt glyph = FT_Get_Char_Index(face, codePoint);
      if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) continue;
      const FT_GlyphSlot slot = face->glyph;
      const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
      for (unsigned row = 0; row < slot->bitmap.rows; ++row) {
        for (unsigned column = 0; column < slot->bitmap.width; ++column) {
          if ((slot->bitmap.buffer[row * static_cast<unsigned>(slot->bitmap.pitch) + column / 8] &
               (0x80 >> (column % 8))) == 0)
            continue;
          const int y = ascender - slot->bitmap_top + static_cast<int>(row);
          const int x = slot->bitmap_left + static_cast<int>(column);
          if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) cell[static_cast<std::size_t>(y * kWidth + x)] = 1;
        }
      }
      return true;
    }
    return false;
  }

 private:
  static std::string FontFile(const char* family) {
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return file;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    for (int i = 0; fonts != nullptr && i < fonts->nfont && file.empty(); ++i) {
      FcChar8* path = nullptr;
      if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
    }
    if (fonts != nullptr) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
  }

  FT_Library library_ = nullptr;
  std::vector<FT_Face> faces_;
};

bool At(const Cell& c, int x, int y) { return c[static_cast<std::size_t>(y * kWidth + x)] != 0; }
void Set(Cell& c, int x, int y) {
  if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) c[static_cast<std::size_t>(y * kWidth + x)] = 1;
}

// ROM glyph `code` of a set, each row doubled to the 8 x 16 grid.
Cell RomCell(const std::vector<std::uint8_t>& rom, int set, int code) {
  Cell cell{};
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (test::RomPixel(rom, set, code, x, y / 2)) Set(cell, x, y);
  return cell;
}

bool SameRomGlyph(const std::vector<std::uint8_t>& rom, int set, int a, int b) {
  return std::memcmp(&rom[static_cast<std::size_t>(2048 * set + 8 * a)],
                     &rom[static_cast<std::size_t>(2048 * set + 8 * b)], 8) == 0;
}

// How a character is compared with the ROM.
enum class Kind {
  Text,     // letters, digits, signs and symbols: overlap only
  Line,     // straight box drawing through the middle of the cell
  Texture,  // shades, checker boards and fills: by the share of ink
  Block     // every other graphic: block elements, edges, corners, diagonals, triangles
};

Kind KindOf(char32_t c) {
  if (c >= 0x2500 && c <= 0x254B) return Kind::Line;
  if ((c >= 0x1FB8C && c <= 0x1FB99) || (c >= 0x2591 && c <= 0x2593)) return Kind::Texture;
  if ((c >= 0x256D && c <= 0x2573) || (c >= 0x2580 && c <= 0x259F) || c == 0x25E4 || c == 0x25E5 ||
      (c >= 0x1FB00 && c <= 0x1FBFF))
    return Kind::Block;
  return Kind::Text;
}

// Unifont's middle lines are one pixel wide at column 4 and row 7; the C64's
// are two wide, at columns 3-4 and rows 3-4 (6-9 on the doubled grid).
Cell AsC64Lines(const Cell& u) {
  Cell out{};
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (At(u, x, y))
        for (int dy = -1; dy <= 2; ++dy)
          for (int dx = -1; dx <= 0; ++dx) Set(out, x + dx, y + dy);
  return out;
}

// Where a two-pixel C64 stroke may lie beside a one-pixel Unifont stroke: one
// ROM pixel toward the middle of the cell, and a row either side.
Cell StrokeAllowance(const Cell& u) {
  Cell out = u;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (!At(u, x, y)) continue;
      Set(out, x < kWidth / 2 ? x + 1 : x - 1, y);
      Set(out, x, y < kHeight / 2 ? y + 2 : y - 2);
      Set(out, x, y - 1);
      Set(out, x, y + 1);
    }
  }
  return out;
}

// Distance of a prepared Unifont drawing from a ROM glyph; 0 is a perfect fit.
double Distance(const Cell& u, const Cell& rom, Kind kind) {
  if (kind == Kind::Texture) {
    // Compare the ink of each 4 x 4 square: a one-pixel checker and the C64's
    // two-pixel one are the same grey.
    double d = 0;
    for (int by = 0; by < kHeight; by += 4) {
      for (int bx = 0; bx < kWidth; bx += 4) {
        int nu = 0, nr = 0;
        for (int y = by; y < by + 4; ++y)
          for (int x = bx; x < bx + 4; ++x) nu += At(u, x, y), nr += At(rom, x, y);
        d += std::abs(nu - nr);
      }
    }
    return d;
  }
  // Ink the ROM lacks counts most (four times when not even a pixel beside the
  // ROM's ink); ROM ink Unifont does not reach counts twice; ROM ink beside
  // Unifont's strokes counts a tenth, to prefer the thinner of two fits.
  const Cell allowance = StrokeAllowance(u);
  double d = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (At(u, x, y) && !At(rom, x, y)) {
        const bool beside = (x > 0 && At(rom, x - 1, y)) || (x + 1 < kWidth && At(rom, x + 1, y));
        d += beside ? 1 : 5;
      }
      if (At(rom, x, y) && !At(allowance, x, y)) d += 2;
      if (At(rom, x, y) && !At(u, x, y)) d += 0.1;
    }
  }
  return d;
}

// Share of a's ink that lies within one pixel across and two down or up of b's ink.
double NearShare(const Cell& a, const Cell& b) {
  int ink = 0, near = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (!At(a, x, y)) continue;
      ++ink;
      bool found = false;
      for (int v = std::max(0, y - 2); v <= std::min(kHeight - 1, y + 2) && !found; ++v)
        for (int w = std::max(0, x - 1); w <= std::min(kWidth - 1, x + 1) && !found; ++w) found = At(b, w, v);
      near += found;
    }
  }
  return ink == 0 ? 1.0 : static_cast<double>(near) / ink;
}

// Unifont's letters stand on row 14 with capitals from row 4; the C64's fill
// rows 0-6 of 8. Scales the Unifont drawing to the C64's letter height.
Cell AsC64LetterHeight(const Cell& u) {
  Cell out{};
  for (int t = 0; t < kHeight; ++t) {
    const int source = std::min(kHeight - 1, 4 + t * 10 / 14);
    for (int x = 0; x < kWidth; ++x)
      if (At(u, x, source)) Set(out, x, t);
  }
  return out;
}

std::string Hex(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

class ScreenCodeUnicodeTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    VELMARINE_REQUIRE_ROM(rom_);
    if (!faces_.Complete()) GTEST_SKIP() << "GNU Unifont (Debian fonts-unifont) not found through fontconfig";
  }
  int Set() const { return GetParam(); }
  const std::array<char32_t, 128>& Table() const {
    return Set() == 0 ? kUpperCaseSetCodePoints : kLowerCaseSetCodePoints;
  }

  std::vector<std::uint8_t> rom_ = test::ReadChargenRom();
  UnifontFaces faces_;
};

TEST_P(ScreenCodeUnicodeTest, EveryCharacterIsInTheFont) {
  for (int code = 0; code < 128; ++code) {
    Cell cell;
    EXPECT_TRUE(faces_.Draw(Table()[static_cast<std::size_t>(code)], cell))
        << "screen code " << code << ": " << Hex(Table()[static_cast<std::size_t>(code)]);
  }
}

// A graphic's own ROM glyph is the nearest of all the graphics' ROM glyphs
// (glyphs that look alike may tie), so a graphic mapped to the wrong code
// finds another glyph nearer and fails.
TEST_P(ScreenCodeUnicodeTest, GraphicsFindTheirOwnRomGlyphNearest) {
  // Unifont draws the rounded corner one pixel right of the C64's, which
  // brings the square corner (110) as near; the two still differ from every
  // other glyph.
  const auto allowedNeighbour = [](int code, int other) { return code == 73 && other == 110; };
  for (int code = 0; code < 128; ++code) {
    const char32_t cp = Table()[static_cast<std::size_t>(code)];
    const Kind kind = KindOf(cp);
    if (kind == Kind::Text) continue;
    Cell u;
    faces_.Draw(cp, u);
    if (kind == Kind::Line) u = AsC64Lines(u);
    const double own = Distance(u, RomCell(rom_, Set(), code), kind);
    for (int other = 0; other < 128; ++other) {
      if (KindOf(Table()[static_cast<std::size_t>(other)]) == Kind::Text || SameRomGlyph(rom_, Set(), code, other) ||
          allowedNeighbour(code, other))
        continue;
      const double d = Distance(u, RomCell(rom_, Set(), other), kind);
      EXPECT_GE(d, own) << "screen code " << code << " (" << Hex(cp) << ") looks more like the ROM glyph of " << other
                        << ": " << d << " < " << own;
    }
  }
}

TEST_P(ScreenCodeUnicodeTest, LettersDigitsAndSignsOverlapTheirRomGlyph) {
  for (int code = 0; code < 128; ++code) {
    const char32_t cp = Table()[static_cast<std::size_t>(code)];
    if (KindOf(cp) != Kind::Text) continue;
    Cell u;
    faces_.Draw(cp, u);
    u = AsC64LetterHeight(u);
    const Cell rom = RomCell(rom_, Set(), code);
    EXPECT_GE(std::min(NearShare(u, rom), NearShare(rom, u)), 0.5) << "screen code " << code << " (" << Hex(cp) << ")";
  }
}

// Where the listing's text shows a letter, digit or sign, the terminal shows the same character.
TEST_P(ScreenCodeUnicodeTest, LettersDigitsAndSignsAreTheListingText) {
  for (int code = 0; code < 128; ++code) {
    const std::string_view text = TableIndexText(code + 128 * Set());
    if (text.empty() || (text == " " && code != 32)) continue;  // graphics read as blanks
    EXPECT_EQ(Table()[static_cast<std::size_t>(code)], static_cast<char32_t>(static_cast<unsigned char>(text[0])))
        << "screen code " << code;
  }
}

INSTANTIATE_TEST_SUITE_P(BothSets, ScreenCodeUnicodeTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == 0 ? "UpperCaseSet" : "LowerCaseSet");
                         });

TEST(ScreenCodeCodePoint, WrapsAtTheListingCodesAndKnowsReverseVideo) {
  EXPECT_EQ(ScreenCodeCodePoint(1, CharacterSet::UpperCase), U'A');
  EXPECT_EQ(ScreenCodeCodePoint(1, CharacterSet::LowerCase), U'a');
  EXPECT_EQ(ScreenCodeCodePoint(129, CharacterSet::UpperCase), U'A');
  EXPECT_TRUE(IsReverseVideoCode(129));
  EXPECT_FALSE(IsReverseVideoCode(1));
  // A header byte 0x80 gives 320: the glyph of 64, not reversed.
  EXPECT_EQ(ScreenCodeCodePoint(320, CharacterSet::UpperCase), U'\u2500');
  EXPECT_FALSE(IsReverseVideoCode(320));
}

}  // namespace
}  // namespace velmarine
