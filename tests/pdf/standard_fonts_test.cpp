#include "pdf/standard_fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace velmarine {
namespace {

struct NameCase {
  std::string_view compareName;
  std::string_view baseFontName;
};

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
    EXPECT_EQ(font->compareName, c.compareName);
    EXPECT_EQ(font->baseFontName, c.baseFontName);
    ASSERT_NE(font->widths, nullptr);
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
      ASSERT_EQ((*FindStandardFont(name)->widths)[code], 600) << name << " code " << code;
    }
  }
}

TEST(StandardFonts, HelveticaHasTheAdobeWidths) {
  struct Row {
    char character;
    int width;
  };
  const Row rows[] = {
      {' ', 278}, {'!', 278}, {'(', 333}, {')', 333}, {',', 278}, {'.', 278}, {'-', 333}, {'/', 278},
      {':', 278}, {'@', 1015}, {'A', 667}, {'C', 722}, {'I', 278}, {'M', 833}, {'W', 944}, {'[', 278},
      {']', 278}, {'a', 556}, {'c', 500}, {'i', 222}, {'l', 222}, {'m', 833}, {'r', 333}, {'t', 278},
      {'w', 722},
  };
  const auto& widths = *FindStandardFont("HELVETICA")->widths;
  for (const Row& row : rows) {
    EXPECT_EQ(widths[static_cast<unsigned char>(row.character)], row.width) << "'" << row.character << "'";
  }
  for (char digit = '0'; digit <= '9'; ++digit) {
    EXPECT_EQ(widths[static_cast<unsigned char>(digit)], 556) << "'" << digit << "'";
  }
  // Oblique shares the upright metrics.
  EXPECT_EQ(widths, *FindStandardFont("HELVETICAI")->widths);
}

// Telling letters of each face, so a table put under the wrong name shows.
TEST(StandardFonts, EachFaceHasItsOwnLetterWidths) {
  struct Row {
    std::string_view font;
    int space, a, i, A, W;
  };
  const Row rows[] = {
      {"HELVETICAB", 278, 556, 278, 722, 944},   {"HELVETICABI", 278, 556, 278, 722, 944},
      {"TIMES", 250, 444, 278, 722, 944},        {"TIMESB", 250, 500, 278, 722, 1000},
      {"TIMESI", 250, 500, 278, 611, 833},       {"TIMESBI", 250, 500, 278, 667, 889},
  };
  for (const Row& row : rows) {
    const auto& widths = *FindStandardFont(row.font)->widths;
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
    const auto& widths = *FindStandardFont(name)->widths;
    for (int code = 0; code < 32; ++code) {
      EXPECT_EQ(widths[code], widths[' ']) << name << " code " << code;
    }
    for (int code : {127, 129, 141, 143, 144, 157}) {
      EXPECT_EQ(widths[code], 350) << name << " code " << code;
    }
    EXPECT_EQ(widths[149], 350) << name << " bullet";
    EXPECT_EQ(widths[160], widths[' ']) << name << " no-break space";
    EXPECT_EQ(widths[173], widths['-']) << name << " soft hyphen";
    for (int code = 32; code < 256; ++code) {
      EXPECT_GT(widths[code], 0) << name << " code " << code;
    }
  }
  // A few WinAnsi-only positions of Helvetica: Euro, ellipsis, em dash, é, ÿ.
  const auto& helvetica = *FindStandardFont("HELVETICA")->widths;
  EXPECT_EQ(helvetica[128], 556);
  EXPECT_EQ(helvetica[133], 1000);
  EXPECT_EQ(helvetica[151], 1000);
  EXPECT_EQ(helvetica[233], 556);
  EXPECT_EQ(helvetica[255], 500);
}

TEST(StandardFonts, SymbolAndDingbatsUseTheirBuiltInEncodings) {
  const auto& symbol = *FindStandardFont("SYMBOL")->widths;
  for (int code = 0; code < 32; ++code) EXPECT_EQ(symbol[code], 250) << "Symbol code " << code;
  EXPECT_EQ(symbol[' '], 250);
  EXPECT_EQ(symbol['a'], 631);   // alpha
  EXPECT_EQ(symbol['"'], 713);   // universal
  EXPECT_EQ(symbol[127], 0);
  EXPECT_EQ(symbol[128], 0);     // empty in the standard Symbol font
  EXPECT_EQ(symbol[160], 750);   // Euro
  EXPECT_EQ(symbol[240], 0);
  EXPECT_EQ(symbol[255], 0);

  const auto& dingbats = *FindStandardFont("ZAPFDINGBATS")->widths;
  for (int code = 0; code < 32; ++code) EXPECT_EQ(dingbats[code], 0) << "ZapfDingbats code " << code;
  EXPECT_EQ(dingbats[' '], 278);
  EXPECT_EQ(dingbats['!'], 974);  // a1
  EXPECT_EQ(dingbats[127], 0);
  EXPECT_EQ(dingbats[128], 390);  // a89
  EXPECT_EQ(dingbats[160], 0);
  EXPECT_EQ(dingbats[254], 918);  // a191
  EXPECT_EQ(dingbats[255], 0);
}

}  // namespace
}  // namespace velmarine
