/*
 * Selects fonts, measures and places text, and writes the font objects into the PDF. SetFont
 * normalises family and style into a registry key, then reuses a matching entry in fonts_ or
 * creates one through AddFont. AddFont uses a standard Type1 font, a system TrueType font whose
 * program may be shared through fontFiles_, or Helvetica's metrics when that font cannot be read.
 * Cell uses GetStringWidth on the current font to align text, and draws borders and underlines
 * while moving the position. At close, WriteFonts first writes the font programs and then one
 * group of objects per font, whose descriptors refer back to those programs.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include "pdf/detail/standard_fonts.h"
#include "pdf/detail/truetype_font.h"
#include "pdf/document.h"
#include "text/text_encoding.h"

namespace velmarine::pdf {

namespace text_encoding = text::text_encoding;

using text_encoding::ToUpperAscii;
using text_encoding::TrimBlanks;
using text_encoding::Utf8ToUtf16;
using text_encoding::Utf8ToWindows1252;

namespace {

// Style bits that, with the face name, tell loaded font programs apart in fontFiles_.
constexpr std::int32_t kBoldFlag = 1;
constexpr std::int32_t kItalicFlag = 2;
constexpr std::int32_t kUnderlineFlag = 4;
// Width in thousandths of an em, used for codes with no glyph and for fonts with no advances.
constexpr std::int32_t kMissingGlyphWidth = 1000;

// The registry key: style right-aligned in three "_", "+", family; upper-cased.
std::string FontKey(std::string_view style, std::string_view family) {
  // Styles are padded on the left: "B" with HELVETICA gives "__B+HELVETICA", and "" with TIMES
  // gives "___+TIMES".
  std::string key(style.size() < 3 ? 3 - style.size() : 0, '_');
  key += style;
  key += '+';
  key += family;
  return ToUpperAscii(key);
}

// A font name as a PDF name object: blanks become "#20", and so does every
// other byte a name cannot hold as it is.
std::string PdfName(std::string_view name) {
  std::string out;
  for (const char c : Utf8ToWindows1252(name)) {
    const auto byte = static_cast<unsigned char>(c);
    // For example, "Times New Roman" becomes "Times#20New#20Roman", and "#" itself becomes "#23".
    if (byte <= 0x20 || byte >= 0x7F || std::string_view("#()<>[]{}/%").find(c) != std::string_view::npos) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "#%02X", byte);
      out += hex;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::size_t CountBlanks(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), ' '));
}

// Glyphs past the end of the table repeat the last advance, as in a TrueType metrics table, and an
// empty table gives kMissingGlyphWidth.
std::int32_t GlyphAdvance(const PdfFont& font, std::uint16_t glyph) {
  if (font.Glyphs.empty()) return kMissingGlyphWidth;
  return glyph < font.Glyphs.size() ? font.Glyphs[glyph] : font.Glyphs.back();
}

// Helvetica stands in for a TrueType family that cannot be found or read, so
// that its text is still shown and measured.
void UseHelveticaInstead(PdfFont& font) {
  const StandardFont* helvetica = FindStandardFont("HELVETICA");
  font.IsTrueType = false;
  font.Unicode = false;
  font.BaseFontName = std::string(helvetica->BaseFontName);
  font.Widths = *helvetica->Widths;
}

}  // namespace

void PdfDocument::SetFont(std::string_view family, std::string_view style, std::int32_t size) {
  std::string name(TrimBlanks(family));
  if (name.empty()) name = fontFamily_;
  if (name.empty()) return;  // no family given and none selected: nothing to select

  std::string styleLetters = ToUpperAscii(TrimBlanks(style));
  const std::string upperFamily = ToUpperAscii(family);
  if (upperFamily == "ARIAL") {
    name = "HELVETICA";
  } else if (upperFamily == "SYMBOL" || upperFamily == "ZAPFDINGBATS") {
    styleLetters.clear();
  }
  // U is not part of the font key; it only sets underline_, so "BU" selects the same font as "B".
  // underline_ changes even when the font turns out unchanged below.
  if (styleLetters.find('U') != std::string::npos) {
    underline_ = true;
    std::erase(styleLetters, 'U');
  } else {
    underline_ = false;
  }
  // Letter order is normalised so that "IB" and "BI" share one registry entry.
  if (styleLetters == "IB") styleLetters = "BI";
  // A size of 0 keeps the current size.
  if (size == 0) size = fontSizePt_;

  // Nothing is emitted when the family (compared case-insensitively), the style and the size all
  // match the current font.
  if (ToUpperAscii(fontFamily_) == ToUpperAscii(name) && fontStyle_ == styleLetters && fontSizePt_ == size) return;

  const std::string key = FontKey(styleLetters, name);
  const auto found = std::find_if(fonts_.begin(), fonts_.end(), [&](const PdfFont& f) { return f.Key == key; });
  if (found == fonts_.end()) {
    AddFont(name, styleLetters, key);
    // AddFont appends, so the new font is the last entry.
    currentFont_ = static_cast<std::int32_t>(fonts_.size()) - 1;
  } else {
    currentFont_ = static_cast<std::int32_t>(found - fonts_.begin());
  }

  fontFamily_ = name;
  fontStyle_ = styleLetters;
  fontSizePt_ = size;
  // fontSize_ is the size in user units: the point size divided by unitScale_, so 12 pt with
  // unitScale_ 2 gives 6.
  fontSize_ = static_cast<float>(size) / unitScale_;
  // The switch is written to the content only once a page exists.
  if (pageCount_ > 0) {
    EmitLine("BT /F" + std::to_string(fonts_[currentFont_].Index) + " " + FormatNumber(static_cast<float>(size), 2) +
             " Tf ET");
  }
}

// Index is 1-based and becomes the /F<Index> name. A standard font is looked up by family plus
// style, such as "HELVETICAB"; otherwise a system TrueType font is loaded.
void PdfDocument::AddFont(std::string_view family, std::string_view style, std::string_view key) {
  PdfFont font;
  font.Index = static_cast<std::int32_t>(fonts_.size()) + 1;
  font.Key = key;
  font.Style = style;

  if (const StandardFont* standard = FindStandardFont(ToUpperAscii(family) + std::string(style))) {
    font.BaseFontName = std::string(standard->BaseFontName);
    font.Widths = *standard->Widths;
    fonts_.push_back(std::move(font));
    return;
  }

  font.IsTrueType = true;
  const bool bold = style.find('B') != std::string_view::npos;
  const bool italic = style.find('I') != std::string_view::npos;
  const std::int32_t flags = (bold ? kBoldFlag : 0) | (italic ? kItalicFlag : 0) | (underline_ ? kUnderlineFlag : 0);
  std::optional<TrueTypeFont> loaded = LoadSystemTrueTypeFont(std::string(family), bold, italic);
  if (!loaded || !loaded->MetricsRead || loaded->Program.empty()) {
    UseHelveticaInstead(font);
    fonts_.push_back(std::move(font));
    return;
  }

  TrueTypeFont& source = *loaded;
  font.BaseFontName = source.FaceName;
  // Fonts with the same face and style flags share one embedded program, so it is written only
  // once.
  const auto file = std::find_if(fontFiles_.begin(), fontFiles_.end(), [&](const PdfFontFile& f) {
    return f.FaceName == source.FaceName && f.StyleFlags == flags;
  });
  if (file == fontFiles_.end()) {
    PdfFontFile record;
    record.Program = std::move(source.Program);
    record.StyleFlags = flags;
    record.FaceName = source.FaceName;
    fontFiles_.push_back(std::move(record));
    font.FontFile = static_cast<std::int32_t>(fontFiles_.size()) - 1;
  } else {
    font.FontFile = static_cast<std::int32_t>(file - fontFiles_.begin());
  }

  font.GlyphCount = source.GlyphCount;
  font.HorizontalMetricCount = source.HorizontalMetricCount;
  font.UnitsPerEm = source.UnitsPerEm;
  std::copy(std::begin(source.Bbox), std::end(source.Bbox), font.FontBox.begin());
  font.Ascent = source.Ascent;
  font.Descent = source.Descent;
  font.CapHeight = source.CapHeight;
  font.ItalicAngle = source.ItalicAngle;
  font.StemWidth = source.StemV;
  font.FontName = source.FullName;
  font.Glyphs = std::move(source.GlyphAdvances);
  // Only a full 65536-entry character map makes the font Unicode, and its text then goes as
  // two-byte codes.
  if (source.HasCharacterMap && source.CidToGidMap.size() == 65536) {
    font.CidToGidMap = std::move(source.CidToGidMap);
    font.Unicode = true;
  } else {
    // Without a Unicode character map the codes cannot be tied to glyphs; every
    // code gets the width of the missing glyph.
    font.Widths.fill(static_cast<std::int16_t>(GlyphAdvance(font, 0)));
  }
  fonts_.push_back(std::move(font));
}

// Sums advance widths in thousandths of an em; scaled multiplies by fontSize_/1000, so a sum of
// 2000 at fontSize_ 5 gives 10 user units. Unicode fonts map each UTF-16 unit through CidToGidMap,
// and glyph 0 counts as missing.
float PdfDocument::GetStringWidth(std::string_view text, bool scaled) const {
  const PdfFont* font = CurrentFont();
  if (font == nullptr) return 0;
  std::int64_t sum = 0;
  if (!font->CidToGidMap.empty()) {
    for (const char16_t code : Utf8ToUtf16(text)) {
      const std::uint16_t glyph = font->CidToGidMap[code];
      sum += glyph != 0 ? GlyphAdvance(*font, glyph) : kMissingGlyphWidth;
    }
  } else {
    // Measured as written: one Windows-1252 byte per character.
    for (const char c : Utf8ToWindows1252(text)) sum += font->Widths[static_cast<unsigned char>(c)];
  }
  if (!scaled) return static_cast<float>(sum);
  return static_cast<float>(sum) * fontSize_ / 1000.0f;
}

bool PdfDocument::AcceptPageBreak() {
  // A registered callback decides in place of autoPageBreak_.
  if (acceptPageBreakProc_) return acceptPageBreakProc_(*this);
  return autoPageBreak_;
}

// Border 1 draws the full frame, while a negative border picks sides by bit: 1 left, 2 top, 4
// right and 8 bottom, so -5 draws left and right. ln 0 moves right by w, 1 moves down and back to
// the left margin, and other positive values move down and keep x.
void PdfDocument::Cell(float w, float h, std::string_view text, std::int32_t border, float ln, std::string_view align,
                       bool fill) {
  // One trailing "\n" and then one "\r" are dropped, so "text\r\n" prints as "text".
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);

  const float k = unitScale_;
  // Word spacing is set to 0 before the new page and reapplied after it, and x_ is restored, so
  // the cell continues at the same column.
  if (y_ + h > pageBreakTrigger_ && !inFooter_ && AcceptPageBreak()) {
    const float x = x_;
    const float spacing = wordSpacing_;
    if (spacing > 0) {
      wordSpacing_ = 0;
      EmitLine("0 Tw");
    }
    (void)AddPage(currentOrientation_, "");  // a page that cannot begin leaves its error code
    x_ = x;
    if (spacing > 0) {
      wordSpacing_ = spacing;
      EmitLine(FormatNumber(wordSpacing_ * k, 3) + " Tw");
    }
  }
  // A width of 0 stretches the cell to the right margin.
  if (w == 0) w = pageWidth_ - rightMargin_ - x_;

  const float pageHeight = pageHeight_;
  const auto pageX = [&](float v) { return FormatNumber(v * k, 2); };
  // PDF y grows upward, so positions are flipped: y 10 on a page 297 high with k 2 gives 574.00.
  const auto pageY = [&](float v) { return FormatNumber((pageHeight - v) * k, 2); };
  const auto point = [&](float px, float py) { return pageX(px) + " " + pageY(py); };

  std::string prefix;
  if (fill || border == 1) {
    // "B" fills and strokes the rectangle, "f" only fills it and "S" only strokes it.
    const char* op = fill ? (border == 1 ? "B " : "f ") : "S ";
    prefix = point(x_, y_) + " " + FormatNumber(w * k, 2) + " " + FormatNumber(-h * k, 2) + " re " + op;
  }
  if (border < 0) {
    const std::int32_t sides = -border;
    const float left = x_, top = y_, right = x_ + w, bottom = y_ + h;
    if (sides & 1) prefix += point(left, top) + " m " + point(left, bottom) + " l S ";
    if (sides & 2) prefix += point(left, top) + " m " + point(right, top) + " l S ";
    if (sides & 4) prefix += point(right, top) + " m " + point(right, bottom) + " l S ";
    if (sides & 8) prefix += point(left, bottom) + " m " + point(right, bottom) + " l S ";
  }

  std::string suffix;
  if (!text.empty()) {
    const float width = GetStringWidth(text, true);
    float dx = cellMargin_;
    if (align == "R") {
      dx = w - cellMargin_ - width;
    } else if (align == "C") {
      dx = (w - width) / 2;
    } else if (align == "FJ") {
      const float usable = w - 2 * cellMargin_;
      // Justified text spreads the leftover width over the blanks: w 100, cellMargin_ 1, text
      // width 80 and 3 blanks give a word spacing of 6.
      wordSpacing_ = usable - width;
      const std::size_t blanks = CountBlanks(text);
      if (blanks > 0) wordSpacing_ /= static_cast<float>(blanks);
      if (state_ == PdfDocumentState::PageOpen) EmitLine(FormatNumber(wordSpacing_ * k, 3) + " Tw");
    }
    if (colorFlag_) prefix += "q " + textColor_ + " ";
    // The baseline sits 0.3 of the font size below the cell's vertical middle.
    const float baseline = y_ + 0.5f * h + 0.3f * fontSize_;
    prefix += "BT " + point(x_ + dx, baseline) + " Td (";
    suffix = ") Tj ET";
    if (underline_) suffix += " " + UnderlineOps(x_ + dx, baseline, text);
    if (colorFlag_) suffix += " Q";
  }

  // Drawing needs an open page; without one the position still moves.
  if (state_ == PdfDocumentState::PageOpen) EmitBytes(BuildTextString(prefix, suffix, text, false));

  // Spacing is reset after each justified cell so that later text is not spread.
  if (align == "FJ") {
    if (state_ == PdfDocumentState::PageOpen) EmitLine("0 Tw");
    wordSpacing_ = 0;
  }
  lastCellHeight_ = h;
  if (ln > 0) {
    y_ += h;
    if (ln == 1) x_ = leftMargin_;
  } else {
    x_ += w;
  }
}

// Draws the underline as a filled rectangle 0.1 of the font size below the baseline. Its height is
// -0.05 of the point size, doubled for bold, so it extends downward; being in points already, it
// is not scaled by k. The width adds the word spacing for each blank to match justified text.
std::string PdfDocument::UnderlineOps(float x, float y, std::string_view text) const {
  const float k = unitScale_;
  float thickness = -0.05f * static_cast<float>(fontSizePt_);
  if (fontStyle_.find('B') != std::string::npos) thickness *= 2;
  const float width = GetStringWidth(text, true) + wordSpacing_ * static_cast<float>(CountBlanks(text));
  return FormatNumber(x * k, 2) + " " + FormatNumber((pageHeight_ - (y + 0.1f * fontSize_)) * k, 2) + " " +
         FormatNumber(width * k, 2) + " " + FormatNumber(thickness, 2) + " re f";
}

// Programs are written first so each descriptor's /FontFile2 can name their object numbers. A
// program goes Flate-compressed when the compressor succeeds and ASCII85-encoded otherwise, and
// /Length1 holds the original size either way.
void PdfDocument::WriteFonts() {
  for (PdfFontFile& file : fontFiles_) {
    file.ObjectNumber = NewObject();
    EmitLine("<<");
    PdfBuffer compressed;
    std::vector<std::uint8_t> encoded;
    std::span<const std::uint8_t> data;
    if (streamCompressor_ && streamCompressor_(file.Program, compressed)) {
      data = compressed.bytes();
      EmitLine("/Filter /FlateDecode");
    } else {
      encoded = EncodeAscii85(file.Program);
      data = encoded;
      EmitLine("/Filter /ASCII85Decode");
    }
    EmitLine("/Length " + std::to_string(data.size()));
    EmitLine("/Length1 " + std::to_string(file.Program.size()));
    EmitLine(">>");
    WriteStream(data);
    EmitLine("endobj");
    // Clearing the program frees its memory once it is in the file.
    file.Program = {};
  }

  for (PdfFont& font : fonts_) {
    const std::string name = PdfName(font.BaseFontName);
    if (!font.IsTrueType) {
      WriteStandardFont(font, name);
    } else if (font.Unicode) {
      WriteUnicodeFont(font, name);
    } else {
      WriteTrueTypeFont(font, name);
    }
    // The map is no longer needed once the font is written, so its memory is freed.
    font.CidToGidMap = {};
  }
}

void PdfDocument::WriteStandardFont(PdfFont& font, const std::string& name) {
  font.ObjectNumber = NewObject();
  EmitLine("<</Type /Font");
  EmitLine("/BaseFont /" + name);
  EmitLine("/Subtype /Type1");
  // Symbol and ZapfDingbats keep their built-in encoding, while the other standard fonts use
  // WinAnsiEncoding.
  if (name != "Symbol" && name != "ZapfDingbats") EmitLine("/Encoding /WinAnsiEncoding");
  EmitLine(">>");
  EmitLine("endobj");
}

// Object order is fixed: font n, its widths array n+1, then the descriptor n+2 that
// WriteFontDescriptor creates.
void PdfDocument::WriteTrueTypeFont(PdfFont& font, const std::string& name) {
  font.ObjectNumber = NewObject();
  const std::int32_t n = font.ObjectNumber;
  EmitLine("<</Type /Font");
  EmitLine("/Subtype /TrueType");
  EmitLine("/Name /F" + std::to_string(font.Index));
  EmitLine("/BaseFont /" + name);
  EmitLine("/Encoding /WinAnsiEncoding");
  EmitLine("/FirstChar 0");
  EmitLine("/LastChar 255");
  EmitLine("/Widths " + std::to_string(n + 1) + " 0 R");
  EmitLine("/FontDescriptor " + std::to_string(n + 2) + " 0 R");
  EmitLine(">>");
  EmitLine("endobj");

  NewObject();
  std::string widths = "[";
  for (std::size_t code = 0; code < font.Widths.size(); ++code) {
    if (code > 0) widths += ' ';
    widths += std::to_string(font.Widths[code]);
  }
  widths += ']';
  EmitLine(widths);
  EmitLine("endobj");
  WriteFontDescriptor(font, name, GlyphAdvance(font, 0));
}

// Objects follow in this order: Type0 font n, CID font n+1, descriptor n+2, then the CIDToGIDMap
// stream n+3, matching the references written here.
void PdfDocument::WriteUnicodeFont(PdfFont& font, const std::string& name) {
  font.ObjectNumber = NewObject();
  const std::int32_t n = font.ObjectNumber;
  EmitLine("<</Type /Font");
  EmitLine("/Subtype /Type0");
  EmitLine("/BaseFont /" + name + "-UCS");
  EmitLine("/Encoding /Identity-H");
  EmitLine("/DescendantFonts [" + std::to_string(n + 1) + " 0 R]");
  EmitLine(">>");
  EmitLine("endobj");

  NewObject();
  EmitLine("<</Type /Font");
  EmitLine("/Subtype /CIDFontType2");
  EmitLine("/BaseFont /" + name);
  EmitLine("/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>>");
  EmitLine("/FontDescriptor " + std::to_string(n + 2) + " 0 R");
  // Runs of consecutive character codes that have glyphs: "first [w w ...]".
  EmitLine("/W [");
  const std::vector<std::uint16_t>& map = font.CidToGidMap;
  for (std::size_t code = 0; code < map.size();) {
    if (map[code] == 0) {
      ++code;
      continue;
    }
    std::string run = std::to_string(code) + " [";
    bool first = true;
    // Codes 65 and 66 with glyphs and 67 without give one run, "65 [a b] ", where a and b are
    // their advances.
    for (; code < map.size() && map[code] != 0; ++code) {
      if (!first) run += ' ';
      run += std::to_string(GlyphAdvance(font, map[code]));
      first = false;
    }
    run += "] ";
    EmitLine(run);
  }
  EmitLine("]");
  EmitLine("/CIDToGIDMap " + std::to_string(n + 3) + " 0 R");
  EmitLine(">>");
  EmitLine("endobj");

  WriteFontDescriptor(font, name, kMissingGlyphWidth);

  // The map stream holds two big-endian bytes per code, which is 131072 bytes for the 65536
  // entries.
  std::vector<std::uint8_t> mapBytes;
  mapBytes.reserve(map.size() * 2);
  for (const std::uint16_t glyph : map) {
    mapBytes.push_back(static_cast<std::uint8_t>(glyph >> 8));
    mapBytes.push_back(static_cast<std::uint8_t>(glyph & 0xFF));
  }
  PdfBuffer compressed;
  std::span<const std::uint8_t> data = mapBytes;
  std::string filter;
  if (streamCompressor_ && streamCompressor_(data, compressed)) {
    data = compressed.bytes();
    filter = "/Filter /FlateDecode ";
  }
  NewObject();
  EmitLine("<<" + filter + "/Length " + std::to_string(data.size()) + ">>");
  WriteStream(data);
  EmitLine("endobj");
}

// /Flags 4 marks the font as symbolic. The missing width is glyph 0's advance for single-byte
// TrueType fonts and kMissingGlyphWidth for Unicode ones.
void PdfDocument::WriteFontDescriptor(const PdfFont& font, const std::string& name, std::int32_t missingWidth) {
  NewObject();
  EmitLine("<</Type /FontDescriptor");
  EmitLine("/FontName /" + name);
  EmitLine("/Ascent " + std::to_string(font.Ascent));
  EmitLine("/Descent " + std::to_string(font.Descent));
  EmitLine("/CapHeight " + std::to_string(font.CapHeight));
  EmitLine("/Flags 4");
  EmitLine("/FontBBox [" + std::to_string(font.FontBox[0]) + " " + std::to_string(font.FontBox[1]) + " " +
           std::to_string(font.FontBox[2]) + " " + std::to_string(font.FontBox[3]) + "]");
  EmitLine("/ItalicAngle " + FormatNumber(static_cast<float>(font.ItalicAngle), 2));
  EmitLine("/StemV " + std::to_string(font.StemWidth));
  EmitLine("/MissingWidth " + std::to_string(missingWidth));
  // FontFile indexes fontFiles_, whose object numbers WriteFonts has already assigned.
  EmitLine("/FontFile2 " + std::to_string(fontFiles_[static_cast<std::size_t>(font.FontFile)].ObjectNumber) + " 0 R");
  EmitLine(">>");
  EmitLine("endobj");
}

}  // namespace velmarine::pdf
