#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "io/status.h"
#include "render/picture.h"

namespace velmarine::render {

// The size of a line of text as drawn: the advance of all its characters and
// the font's line box (ascent above the baseline, descent below).
struct TextBox {
  int Width = 0;
  int Height = 0;  // Ascent + Descent
  int Ascent = 0;
};

// Where Debian's fonts-wine puts Tahoma and its bold face: not registered
// with fontconfig, so the captions and the window load them from here.
inline constexpr std::string_view kWineTahomaFile = "/usr/share/wine/fonts/tahoma.ttf";
inline constexpr std::string_view kWineTahomaBoldFile = "/usr/share/wine/fonts/tahomabd.ttf";

// A TrueType face at a fixed pixel size for drawing short captions into
// pictures: from the face's own bitmap strike when it has one at the size
// (monochrome), else anti-aliased from the outlines. Loads once and keeps the
// rendered glyphs, so the same characters cost nothing the second time. Not
// copyable; movable.
class CaptionFont {
 public:
  // "Tahoma" 8 points as Windows draws it at 96 dpi: an 11-pixel em. The
  // Tahoma shipped with Wine (metric-compatible) is used when fontconfig
  // knows no Tahoma; DejaVu Sans, then fontconfig's sans-serif, stand in
  // when there is no Tahoma at all.
  static io::Result<CaptionFont> LoadRegular8();
  // A given font file at a pixel em size.
  static io::Result<CaptionFont> LoadFile(const std::string& path, int pixelEm);

  CaptionFont(CaptionFont&&) noexcept;
  CaptionFont& operator=(CaptionFont&&) noexcept;
  ~CaptionFont();

  // The family name the file reports, e.g. "Tahoma" or "DejaVu Sans".
  const std::string& FamilyName() const { return family_; }
  const std::string& FilePath() const { return path_; }

  // The box of the text (UTF-8; bytes that are not UTF-8 count as Latin-1).
  TextBox Measure(std::string_view text);

  // Draws the text with the top of its line box at (x, y): the box is first
  // filled with the background (an opaque caption), then each glyph's
  // coverage blends the ink over it. Clipped to the picture.
  TextBox Draw(Picture& picture, int x, int y, std::string_view text, Rgb ink, Rgb background);

 private:
  struct Glyph {
    int Left = 0;     // bitmap offset from the pen position
    int Top = 0;      // bitmap top, upwards from the baseline
    int Advance = 0;  // whole pixels
    int Width = 0;
    int Rows = 0;
    std::vector<std::uint8_t> Coverage;  // Width * Rows grey levels, 0..255
  };
  struct Face;

  explicit CaptionFont(std::unique_ptr<Face> face);
  const Glyph& GlyphOf(char32_t code);

  std::unique_ptr<Face> face_;
  std::string family_;
  std::string path_;
  int ascent_ = 0;
  int descent_ = 0;
  std::unordered_map<char32_t, Glyph> glyphs_;
};

// The code points of a UTF-8 text; a byte that does not start a valid
// sequence stands for itself (Latin-1), so any file name can be drawn.
std::u32string DecodeUtf8Lenient(std::string_view text);

}  // namespace velmarine::render
