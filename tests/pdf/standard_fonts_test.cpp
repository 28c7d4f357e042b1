/*
 * Checks that FindStandardFont maps each fixed upper-case key to its base font name and a
 * 256-entry width table indexed by byte code, and that any other spelling returns null. Spot
 * checks compare widths in thousandths of the em against fixed values per face, and fill rules for
 * control and unassigned WinAnsi codes. The last test cross-checks every code from 33 to 255
 * against poppler. It writes a one-page-per-font PDF with PdfShowingEveryCode, runs "pdftotext
 * -bbox" on it, and turns each word's box back into an advance with MeasuredAdvances and
 * Attribute.
 */
#include "pdf/detail/standard_fonts.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "pdf_file_checks.h"

using namespace velmarine::pdf;

namespace velmarine {
namespace {

// Pairs the look-up key with the BaseFontName the found entry must carry.
struct NameCase {
  std::string_view compareName;
  std::string_view baseFontName;
};

// Each key must find an entry whose CompareName echoes the key exactly and whose Widths pointer is
// set, so later tests can dereference it without a check.
TEST(StandardFonts, EveryStandardNameFindsItsFont) {
  const NameCase cases[] = {
      {"COURIER", "Courier"},
      {"COURIERB", "Courier-Bold"},
      {"COURIERI", "Courier-Oblique"},
      {"COURIERBI", "Courier-BoldOblique"},
      {"HELVETICA", "Helvetica"},
      {"HELVETICAB", "Helvetica-Bold"},
      {"HELVETICAI", "Helvetica-Oblique"},
      {"HELVETICABI", "Helvetica-BoldOblique"},
      {"ZAPFDINGBATS", "ZapfDingbats"},
      {"TIMES", "Times-Roman"},
      {"TIMESI", "Times-Italic"},
      {"TIMESBI", "Times-BoldItalic"},
      {"TIMESB", "Times-Bold"},
      {"SYMBOL", "Symbol"},
  };
  for (const NameCase& c : cases) {
    const StandardFont* font = FindStandardFont(c.compareName);
    ASSERT_NE(font, nullptr) << c.compareName;
    EXPECT_EQ(font->CompareName, c.compareName);
    EXPECT_EQ(font->BaseFontName, c.baseFontName);
    ASSERT_NE(font->Widths, nullptr);
  }
}

TEST(StandardFonts, OtherNamesAreNotStandard) {
  // Only upper-cased family + style letters match; "Times-Roman" is a
  // TrueType family name, and the style order is fixed ("IB" is normalised
  // before the look-up).
  for (std::string_view name : {"", "ARIAL", "helvetica", "Helvetica", "TIMES-ROMAN", "TIMESIB", "HELVETICAU",
                                "SYMBOLB", "COURIER ", " COURIER", "HELVETIC", "HELVETICABB"}) {
    EXPECT_EQ(FindStandardFont(name), nullptr) << '"' << name << '"';
  }
}

TEST(StandardFonts, CourierIsMonospaced) {
  for (std::string_view name : {"COURIER", "COURIERB", "COURIERI", "COURIERBI"}) {
    for (int code = 0; code < 256; ++code) {
      // ASSERT ends the test at the first wrong code, so a bad table reports one failure rather
      // than up to 1024.
      ASSERT_EQ((*FindStandardFont(name)->Widths)[code], 600) << name << " code " << code;
    }
  }
}

TEST(StandardFonts, HelveticaHasTheAdobeWidths) {
  struct Row {
    char character;
    int width;
  };
  const Row rows[] = {
      {' ', 278},  {'!', 278}, {'(', 333}, {')', 333}, {',', 278}, {'.', 278}, {'-', 333}, {'/', 278}, {':', 278},
      {'@', 1015}, {'A', 667}, {'C', 722}, {'I', 278}, {'M', 833}, {'W', 944}, {'[', 278}, {']', 278}, {'a', 556},
      {'c', 500},  {'i', 222}, {'l', 222}, {'m', 833}, {'r', 333}, {'t', 278}, {'w', 722},
  };
  const auto& widths = *FindStandardFont("HELVETICA")->Widths;
  for (const Row& row : rows) {
    // The cast keeps codes above 127 from indexing with a negative char; here all rows are ASCII,
    // but the pattern matches how byte codes reach the table.
    EXPECT_EQ(widths[static_cast<unsigned char>(row.character)], row.width) << "'" << row.character << "'";
  }
  // All ten digits share one advance, 556.
  for (char digit = '0'; digit <= '9'; ++digit) {
    EXPECT_EQ(widths[static_cast<unsigned char>(digit)], 556) << "'" << digit << "'";
  }
  // Oblique shares the upright metrics.
  EXPECT_EQ(widths, *FindStandardFont("HELVETICAI")->Widths);
}

// Telling letters of each face, so a table put under the wrong name shows.
TEST(StandardFonts, EachFaceHasItsOwnLetterWidths) {
  struct Row {
    std::string_view font;
    int space, a, i, A, W;
  };
  // Bold and BoldOblique Helvetica must agree, while the Times faces differ from one another in at
  // least one of 'a', 'A' or 'W'.
  const Row rows[] = {
      {"HELVETICAB", 278, 556, 278, 722, 944}, {"HELVETICABI", 278, 556, 278, 722, 944},
      {"TIMES", 250, 444, 278, 722, 944},      {"TIMESB", 250, 500, 278, 722, 1000},
      {"TIMESI", 250, 500, 278, 611, 833},     {"TIMESBI", 250, 500, 278, 667, 889},
  };
  for (const Row& row : rows) {
    const auto& widths = *FindStandardFont(row.font)->Widths;
    EXPECT_EQ(widths[' '], row.space) << row.font;
    EXPECT_EQ(widths['a'], row.a) << row.font;
    EXPECT_EQ(widths['i'], row.i) << row.font;
    EXPECT_EQ(widths['A'], row.A) << row.font;
    EXPECT_EQ(widths['W'], row.W) << row.font;
  }
}

TEST(StandardFonts, WinAnsiTablesFillControlAndEmptyCodes) {
  for (std::string_view name :
       {"HELVETICA", "HELVETICAB", "HELVETICAI", "HELVETICABI", "TIMES", "TIMESB", "TIMESI", "TIMESBI"}) {
    const auto& widths = *FindStandardFont(name)->Widths;
    // Codes 0 to 31 take the space width rather than zero.
    for (int code = 0; code < 32; ++code) {
      EXPECT_EQ(widths[code], widths[' ']) << name << " code " << code;
    }
    // 127 and the codes WinAnsi leaves unassigned are expected to carry 350, the same value as the
    // bullet at 149.
    for (int code : {127, 129, 141, 143, 144, 157}) {
      EXPECT_EQ(widths[code], 350) << name << " code " << code;
    }
    EXPECT_EQ(widths[149], 350) << name << " bullet";
    EXPECT_EQ(widths[160], widths[' ']) << name << " no-break space";
    EXPECT_EQ(widths[173], widths['-']) << name << " soft hyphen";
    // No printable code may be left at zero, so a missing entry in a WinAnsi table shows here.
    for (int code = 32; code < 256; ++code) {
      EXPECT_GT(widths[code], 0) << name << " code " << code;
    }
  }
  // A few WinAnsi-only positions of Helvetica: Euro, ellipsis, em dash, é, ÿ.
  const auto& helvetica = *FindStandardFont("HELVETICA")->Widths;
  EXPECT_EQ(helvetica[128], 556);
  EXPECT_EQ(helvetica[133], 1000);
  EXPECT_EQ(helvetica[151], 1000);
  EXPECT_EQ(helvetica[233], 556);
  EXPECT_EQ(helvetica[255], 500);
}

TEST(StandardFonts, SymbolAndDingbatsUseTheirBuiltInEncodings) {
  const auto& symbol = *FindStandardFont("SYMBOL")->Widths;
  // Symbol gives its control codes its space width, 250; ZapfDingbats below leaves them at 0.
  for (int code = 0; code < 32; ++code) EXPECT_EQ(symbol[code], 250) << "Symbol code " << code;
  EXPECT_EQ(symbol[' '], 250);
  EXPECT_EQ(symbol['a'], 631);  // alpha
  EXPECT_EQ(symbol['"'], 713);  // universal
  // Codes with no glyph in these built-in encodings stay at 0.
  EXPECT_EQ(symbol[127], 0);
  EXPECT_EQ(symbol[128], 0);    // empty in the standard Symbol font
  EXPECT_EQ(symbol[160], 750);  // Euro
  EXPECT_EQ(symbol[240], 0);
  EXPECT_EQ(symbol[255], 0);

  const auto& dingbats = *FindStandardFont("ZAPFDINGBATS")->Widths;
  for (int code = 0; code < 32; ++code) EXPECT_EQ(dingbats[code], 0) << "ZapfDingbats code " << code;
  EXPECT_EQ(dingbats[' '], 278);
  EXPECT_EQ(dingbats['!'], 974);  // a1
  EXPECT_EQ(dingbats[127], 0);
  EXPECT_EQ(dingbats[128], 390);  // a89
  EXPECT_EQ(dingbats[160], 0);
  EXPECT_EQ(dingbats[254], 918);  // a191
  EXPECT_EQ(dingbats[255], 0);
}

// Poppler carries the Adobe metrics of the standard fonts itself. A page per
// font shows every code followed by "!" on its own line; the end of each
// line, as pdftotext measures it, gives the code's advance.
std::string PdfShowingEveryCode(const std::vector<std::string_view>& baseFonts) {
  // Object 1 is reserved for the page tree so each page can name "/Parent 1 0 R" before the kids
  // list is known.
  std::vector<std::string> objects;  // object n is objects[n - 1]
  const int pagesObject = 1;
  objects.emplace_back();  // the page tree, filled in below
  std::string kids;
  for (std::string_view baseFont : baseFonts) {
    // Symbol and ZapfDingbats keep their built-in encodings; the other faces get WinAnsiEncoding
    // so poppler measures the same code positions the tables hold.
    const bool winAnsi = baseFont != "Symbol" && baseFont != "ZapfDingbats";
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /" + std::string(baseFont) +
                      (winAnsi ? " /Encoding /WinAnsiEncoding" : "") + " >>");
    const std::size_t fontObject = objects.size();
    std::string content;
    for (int code = 33; code < 256; ++code) {
      // At x 100 and size 10, the word's right edge lands at 100 + 10 * (advance(code) +
      // advance('!')) / 1000, which MeasuredAdvances inverts.
      content += "BT /F1 10 Tf 100 " + std::to_string(4600 - (code - 32) * 20) + " Td (";
      // Parentheses and backslash must be escaped inside a PDF literal string.
      if (code == '(' || code == ')' || code == '\\') content += '\\';
      content += static_cast<char>(code);
      content += "!) Tj ET\n";
    }
    // /Length is the byte count of the content, taken before it is wrapped in stream/endstream.
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
    const std::size_t contentObject = objects.size();
    objects.push_back("<< /Type /Page /Parent 1 0 R /MediaBox [0 0 300 4700] /Resources << /Font << /F1 " +
                      std::to_string(fontObject) + " 0 R >> >> /Contents " + std::to_string(contentObject) + " 0 R >>");
    // The page was the last object pushed, so its object number is objects.size().
    kids += std::to_string(objects.size()) + " 0 R ";
  }
  // Filled only now, once every page number is known.
  objects[pagesObject - 1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(baseFonts.size()) + " >>";
  // The catalog is pushed last, so the trailer's /Root is objects.size().
  objects.push_back("<< /Type /Catalog /Pages 1 0 R >>");

  std::string pdf = "%PDF-1.3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Each offset is taken before its object is appended, which is where the xref entry must
    // point.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // The xref counts objects.size() + 1 entries because entry 0 is the free-list head.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    // Each xref entry is 20 characters; the 21st byte holds the terminating null that snprintf
    // writes.
    char entry[21];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root " + std::to_string(objects.size()) +
         " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// The number in attribute="..." of the tag at `at`, read whatever the locale
// (poppler writes a point); nothing when the tag has no such attribute.
std::optional<double> Attribute(const std::string& text, std::size_t at, std::string_view name) {
  // The tag's closing '>' bounds the search so an attribute of a later tag is not taken.
  const std::size_t tagEnd = text.find('>', at);
  const std::size_t found = text.find(" " + std::string(name) + "=\"", at);
  if (found == std::string::npos || found > tagEnd) return std::nullopt;
  // Skips the leading space, the name, '=' and the opening quote, e.g. 3 + 4 characters for "
  // xMax=\"".
  const char* first = text.data() + found + name.size() + 3;
  double value = 0;
  // from_chars reads up to the end of the tag, stops at the closing quote, and fails when no
  // number starts there.
  if (std::from_chars(first, text.data() + tagEnd, value).ec != std::errc()) return std::nullopt;
  return value;
}

// Per page, code -> advance in thousandths, from "pdftotext -bbox" output.
std::vector<std::map<int, int>> MeasuredAdvances(const std::string& bbox, int exclamationWidth) {
  std::vector<std::map<int, int>> pages;
  std::size_t at = 0;
  // Visits every '<' in the output, whether it opens a tag or not.
  while ((at = bbox.find("<", at)) != std::string::npos) {
    // Each page tag starts a new map, so words attach to the page they follow.
    if (bbox.compare(at, 6, "<page ") == 0) pages.emplace_back();
    const auto xMax = Attribute(bbox, at, "xMax");
    const auto yMax = Attribute(bbox, at, "yMax");
    if (bbox.compare(at, 6, "<word ") == 0 && !pages.empty() && xMax && yMax) {
      // Inverts the y placement: with yMax counted from the top of the 4700-high page, code c sits
      // near 102 + 20 * (c - 32); a yMax of about 122 rounds to code 33.
      const int code = 32 + static_cast<int>(std::lround((*yMax - 102) / 20));
      // xMax - 100 is the advance of the code plus '!' in points at size 10; times 100 gives
      // thousandths. Example: ',' + '!' in Helvetica is 278 + 278, so xMax 105.56 gives 556, minus
      // 278 leaves 278.
      pages.back()[code] = static_cast<int>(std::lround((*xMax - 100) * 100)) - exclamationWidth;
    }
    // Steps past this '<' so the next find moves on.
    ++at;
  }
  return pages;
}

TEST(StandardFonts, WidthsAgreeWithPopplersBuiltInMetrics) {
  // The check is skipped, not failed, where poppler-utils is not installed.
  if (pdftest::RunCommand("pdftotext -v").status != 0) GTEST_SKIP() << "pdftotext is missing (poppler-utils)";
  const std::vector<std::pair<std::string_view, std::string_view>> fonts = {
      {"HELVETICA", "Helvetica"},
      {"HELVETICAB", "Helvetica-Bold"},
      {"HELVETICAI", "Helvetica-Oblique"},
      {"HELVETICABI", "Helvetica-BoldOblique"},
      {"TIMES", "Times-Roman"},
      {"TIMESB", "Times-Bold"},
      {"TIMESI", "Times-Italic"},
      {"TIMESBI", "Times-BoldItalic"},
      {"SYMBOL", "Symbol"},
      {"ZAPFDINGBATS", "ZapfDingbats"},
  };
  std::vector<std::string_view> baseFonts;
  for (const auto& font : fonts) baseFonts.push_back(font.second);
  const std::string path = pdftest::OutputPath("standard_font_widths.pdf");
  std::ofstream(path, std::ios::binary) << PdfShowingEveryCode(baseFonts);

  const pdftest::CommandResult bbox = pdftest::RunCommand("pdftotext -bbox " + pdftest::Quoted(path) + " -");
  ASSERT_EQ(bbox.status, 0) << bbox.output;
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    const auto& widths = *FindStandardFont(fonts[i].first)->Widths;
    // The output is re-parsed for each font because the subtracted '!' width differs per face.
    const auto pages = MeasuredAdvances(bbox.output, widths['!']);
    // One page per font is expected; fewer pages would make pages[i] point at the wrong face.
    ASSERT_EQ(pages.size(), fonts.size());
    const bool builtIn = fonts[i].first == "SYMBOL" || fonts[i].first == "ZAPFDINGBATS";
    for (int code = 33; code < 256; ++code) {
      // Poppler's Symbol and ZapfDingbats metrics predate the Euro (Symbol 160)
      // and the parenthesis ornaments (ZapfDingbats 128..141).
      if (builtIn && code >= 127 && code <= 160) continue;
      const auto measured = pages[i].find(code);
      ASSERT_NE(measured, pages[i].end()) << fonts[i].second << " code " << code;
      EXPECT_EQ(measured->second, widths[code]) << fonts[i].second << " code " << code;
    }
  }
}

}  // namespace
}  // namespace velmarine
