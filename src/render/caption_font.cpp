/*
 * Loads a TrueType face through FreeType, found through fontconfig or fixed paths, and draws short
 * UTF-8 captions with it into RGB pictures. LoadRegular8 walks a chain of candidate files and
 * hands the first one that loads to LoadFile, which sizes the face and takes the line box from the
 * OS/2 table or from FreeType's metrics. Measure and Draw decode text with DecodeUtf8Lenient and
 * fetch each glyph through GlyphOf. GlyphOf renders a code point once into an 8-bit coverage map
 * and caches it for the font's life, and Draw blends that coverage over a filled background.
 */
#include "render/caption_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <utility>

#include "text/text_encoding.h"

namespace velmarine::render {

using io::Result;
using io::Status;
namespace text_encoding = text::text_encoding;

namespace {

// Windows asks for an 8-point font at 96 dpi as -MulDiv(8, 96, 72) = -11: an
// em of 11 whole pixels.
constexpr int kRegular8PixelEm = 11;

// Where Debian's fonts-dejavu-core puts the stand-in face (and fonts-wine
// Tahoma, kWineTahomaFile), for a fontconfig that does not list them.
constexpr const char* kDejaVuSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Compares family names without regard to ASCII case; strings of different length never match,
// since std::equal is given both ends.
bool SameFamily(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// The file fontconfig offers for a family: only a face that really carries
// that family name (fontconfig always answers with something), or any face
// at all when acceptAny is set.
std::string FontconfigFile(const char* family, bool acceptAny) {
  // Each call loads its own configuration and destroys it before returning, so nothing from
  // fontconfig is kept between lookups. A failed load yields the empty string, which callers treat
  // as no file.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return {};
  std::string file;
  FcPattern* pattern = FcPatternCreate();
  if (pattern != nullptr) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Configuration and default substitution complete the pattern before FcFontMatch picks the
    // nearest face.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    if (match != nullptr) {
      bool familyFound = acceptAny;
      FcChar8* name = nullptr;
      // A matched face can list several family names at index 0, 1 and so on, and any one equal to
      // the request counts. With acceptAny set, the loop does not run.
      for (int i = 0; !familyFound && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        familyFound = name != nullptr && SameFamily(reinterpret_cast<const char*>(name), family);
      FcChar8* path = nullptr;
      // The result stays empty when the family did not match or the face names no file.
      if (familyFound && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr)
        file = reinterpret_cast<const char*>(path);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return file;
}

bool IsFile(const char* path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// Rounds a 26.6 fixed-point value to whole pixels by adding half a pixel (32) before shifting out
// the six fraction bits: 736, which is 11.5 pixels, gives 12, and 735 gives 11.
int RoundedPixels(FT_Pos value26Dot6) { return static_cast<int>((value26Dot6 + 32) >> 6); }

}  // namespace

// Owns the FreeType library and the face. The destructor frees the face before the library it was
// made from.
struct CaptionFont::Face {
  FT_Library Library = nullptr;
  FT_Face Handle = nullptr;
  ~Face() {
    if (Handle != nullptr) FT_Done_Face(Handle);
    if (Library != nullptr) FT_Done_FreeType(Library);
  }
};

CaptionFont::CaptionFont(std::unique_ptr<Face> face) : face_(std::move(face)) {}
// Moving hands over the face and the glyph cache. A moved-from font has no face and must not be
// measured or drawn with.
CaptionFont::CaptionFont(CaptionFont&&) noexcept = default;
CaptionFont& CaptionFont::operator=(CaptionFont&&) noexcept = default;
CaptionFont::~CaptionFont() = default;

Result<CaptionFont> CaptionFont::LoadRegular8() {
  // In order of preference; each is looked up only when the ones before it failed.
  const std::function<std::string()> candidates[] = {
      [] { return FontconfigFile("Tahoma", false); },
      [] { return IsFile(kWineTahomaFile.data()) ? std::string(kWineTahomaFile) : std::string(); },
      [] { return FontconfigFile("DejaVu Sans", false); },
      [] { return IsFile(kDejaVuSansPath) ? std::string(kDejaVuSansPath) : std::string(); },
      [] { return FontconfigFile("sans-serif", true); },
  };
  std::string lastError = "no font for captions found (install fonts-wine or fonts-dejavu-core)";
  std::vector<std::string> tried;
  for (const auto& candidate : candidates) {
    const std::string path = candidate();
    // Two candidates may name the same file, and tried keeps such a file from being loaded twice.
    if (path.empty() || std::find(tried.begin(), tried.end(), path) != tried.end()) continue;
    tried.push_back(path);
    Result<CaptionFont> font = LoadFile(path, kRegular8PixelEm);
    if (font) return font;
    // Only the last failure is reported; when no candidate gave a path, the opening message
    // stands.
    lastError = font.Error;
  }
  return Status::Failure(lastError);
}

Result<CaptionFont> CaptionFont::LoadFile(const std::string& path, int pixelEm) {
  const auto fail = [&](const std::string& why) { return Status::Failure("cannot use the font " + path + ": " + why); };
  auto face = std::make_unique<Face>();
  // Each font gets its own FreeType library, so fonts share no FreeType state. On any failure, the
  // Face destructor frees whatever was made so far.
  if (FT_Init_FreeType(&face->Library) != 0) return fail("FreeType did not start");
  if (FT_New_Face(face->Library, path.c_str(), 0, &face->Handle) != 0) return fail("not a font file FreeType reads");
  if (!FT_IS_SCALABLE(face->Handle)) return fail("not a scalable font");
  // A pixelEm below 1 is raised to 1 for FreeType.
  if (FT_Set_Pixel_Sizes(face->Handle, 0, static_cast<FT_UInt>(std::max(1, pixelEm))) != 0)
    return fail("the size cannot be set");

  // The face is moved into the font before its metrics are read, and handle stays valid through
  // face_.
  CaptionFont font(std::move(face));
  const FT_Face handle = font.face_->Handle;
  font.path_ = path;
  font.family_ = handle->family_name != nullptr ? handle->family_name : "";

  // The line box as Windows measures it: the OS/2 table's Windows ascent and
  // descent, scaled to the em and rounded; else FreeType's own metrics.
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(handle, FT_SFNT_OS2));
  if (os2 != nullptr && os2->version != 0xFFFF && handle->units_per_EM > 0 && os2->usWinAscent > 0) {
    const double scale = static_cast<double>(pixelEm) / handle->units_per_EM;
    font.ascent_ = static_cast<int>(std::lround(os2->usWinAscent * scale));
    font.descent_ = static_cast<int>(std::lround(os2->usWinDescent * scale));
  } else {
    font.ascent_ = RoundedPixels(handle->size->metrics.ascender);
    // FreeType's descender is negative below the baseline, so it is negated to give a positive
    // descent.
    font.descent_ = -RoundedPixels(handle->size->metrics.descender);
  }
  return font;
}

const CaptionFont::Glyph& CaptionFont::GlyphOf(char32_t code) {
  // Each code point is rendered once. The returned reference points into glyphs_ and stays valid,
  // since unordered_map does not move its elements when later inserts rehash.
  if (const auto found = glyphs_.find(code); found != glyphs_.end()) return found->second;
  Glyph glyph;
  const FT_Face handle = face_->Handle;
  FT_UInt index = FT_Get_Char_Index(handle, code);
  // If '?' is missing as well, index 0 draws the face's missing-glyph shape.
  if (index == 0 && code != U'?') index = FT_Get_Char_Index(handle, U'?');  // a character the face lacks
  // A face with a bitmap strike at this size (Wine's Tahoma has one at 11
  // pixels) draws it as it is: crisp, as Windows shows Tahoma 8. Outline
  // faces are drawn anti-aliased.
  if (FT_Load_Glyph(handle, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) == 0 &&
      FT_Render_Glyph(handle->glyph, FT_RENDER_MODE_NORMAL) == 0) {
    const FT_GlyphSlot slot = handle->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.Left = slot->bitmap_left;
    glyph.Top = slot->bitmap_top;
    glyph.Advance = RoundedPixels(slot->advance.x);
    // Only 8-bit grey and 1-bit mono bitmaps are copied. Another pixel mode keeps the advance and
    // offsets but has no pixels, and a failed load or render leaves an empty glyph with no
    // advance.
    const bool grey = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays == 256;
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if ((grey || mono) && bitmap.buffer != nullptr) {
      glyph.Width = static_cast<int>(bitmap.width);
      glyph.Rows = static_cast<int>(bitmap.rows);
      glyph.Coverage.resize(static_cast<std::size_t>(glyph.Width) * static_cast<std::size_t>(glyph.Rows));
      for (int row = 0; row < glyph.Rows; ++row) {
        // Rows are stepped by pitch, not by width, because FreeType may pad each row.
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        std::uint8_t* target = glyph.Coverage.data() + static_cast<std::ptrdiff_t>(row) * glyph.Width;
        for (int column = 0; column < glyph.Width; ++column) {
          // Mono rows hold eight pixels to a byte, most significant bit first: column 10 is bit 7
          // - 2 = 5 of byte 1. A set bit becomes full coverage, 255.
          target[column] = grey ? source[column] : ((source[column / 8] >> (7 - column % 8)) & 1) != 0 ? 255 : 0;
        }
      }
    }
  }
  return glyphs_.emplace(code, std::move(glyph)).first->second;
}

TextBox CaptionFont::Measure(std::string_view text) {
  // Height is the font's fixed line box whatever the characters, so every caption in this font is
  // equally tall. Width sums the whole-pixel advances.
  TextBox box{0, ascent_ + descent_, ascent_};
  for (const char32_t code : DecodeUtf8Lenient(text)) box.Width += GlyphOf(code).Advance;
  return box;
}

TextBox CaptionFont::Draw(Picture& picture, int x, int y, std::string_view text, Rgb ink, Rgb background) {
  const std::u32string codes = DecodeUtf8Lenient(text);
  // The text is decoded a second time inside Measure, and its width sizes the background fill.
  const TextBox box = Measure(text);
  picture.FillRect(x, y, box.Width, box.Height, background);

  // y is the top of the line box, so the baseline lies ascent_ pixels down, and a glyph's row 0
  // sits Top pixels above the baseline.
  const int baseline = y + ascent_;
  int pen = x;
  for (const char32_t code : codes) {
    const Glyph& glyph = GlyphOf(code);
    for (int row = 0; row < glyph.Rows; ++row) {
      const int py = baseline - glyph.Top + row;
      if (py < 0 || py >= picture.Height()) continue;
      std::uint8_t* target = picture.Row(py);
      const std::size_t rowStart = static_cast<std::size_t>(row) * static_cast<std::size_t>(glyph.Width);
      for (int column = 0; column < glyph.Width; ++column) {
        const int px = pen + glyph.Left + column;
        if (px < 0 || px >= picture.Width()) continue;
        const int c = glyph.Coverage[rowStart + static_cast<std::size_t>(column)];
        if (c == 0) continue;
        // Each pixel is three bytes, written here as R, G, B in that order.
        std::uint8_t* pixel = target + 3 * px;
        const auto blend = [c](std::uint8_t under, std::uint8_t over) {
          // A rounded linear mix: coverage 128 of white ink over black gives (0 * 127 + 255 * 128
          // + 127) / 255 = 128.
          return static_cast<std::uint8_t>((under * (255 - c) + over * c + 127) / 255);
        };
        pixel[0] = blend(pixel[0], ink.R);
        pixel[1] = blend(pixel[1], ink.G);
        pixel[2] = blend(pixel[2], ink.B);
      }
    }
    // The pen moves by whole-pixel advances, matching the width Measure summed.
    pen += glyph.Advance;
  }
  return box;
}

std::u32string DecodeUtf8Lenient(std::string_view text) {
  std::u32string codes;
  // Each byte yields at most one code point, so the byte count is enough room.
  codes.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    // The loop relies on DecodeUtf8 to move pos on by at least one byte.
    const char32_t code = text_encoding::DecodeUtf8(text, pos);
    // A one-byte replacement marks a byte that starts no valid sequence; a
    // real U+FFFD in the text takes three.
    const bool malformed = code == text_encoding::kReplacementCharacter && pos - start == 1;
    // A stray byte such as 0xE9 becomes U+00E9, its Latin-1 meaning.
    codes.push_back(malformed ? static_cast<unsigned char>(text[start]) : code);
  }
  return codes;
}

}  // namespace velmarine::render
