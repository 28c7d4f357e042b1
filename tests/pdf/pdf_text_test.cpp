// Fonts and text: font selection and its operator, widths, the text cell and
// the font objects, including an embedded TrueType font read back by poppler.

#include <gtest/gtest.h>

#include <string>

#include "pdf/detail/document_inspection.h"
#include "pdf/document.h"
#include "pdf_file_checks.h"

using namespace velmarine::pdf;

namespace velmarine {
namespace {

using namespace pdftest;

// Copies the raw content bytes of one page (0-based) into a string. at() throws if the page does
// not exist, which fails the test instead of reading past the end.
std::string PageContent(const PdfDocument& pdf, std::size_t page = 0) {
  const PdfBuffer& buffer = PdfInspection::Pages(pdf).at(page).Buffer;
  return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(buffer.length()));
}

// The content after the page's opening lines ("2 J" and the line width).
std::string PageBody(const PdfDocument& pdf, std::size_t page = 0) {
  const std::string content = PageContent(pdf, page);
  const std::string opening = "2 J\n0.57 w\n";
  // rfind with position 0 is a starts-with test. If the opening lines are absent, the whole
  // content is returned, so a changed page opening shows up as a mismatch rather than being
  // hidden.
  return content.rfind(opening, 0) == 0 ? content.substr(opening.size()) : content;
}

// Each test starts with an A4 document (points given, millimetres as the user unit) and one open
// page, so Y begins at the top margin.
class PdfText : public ::testing::Test {
 protected:
  void SetUp() override {
    EXPECT_TRUE(pdf.CreateDocument("P", "mm", "595.28,841.89").Ok());
    EXPECT_TRUE(pdf.AddPage().Ok());
  }
  PdfDocument pdf;
};

// Family names match regardless of case, and a size of 0 keeps the current size. The three calls
// therefore select one font, register it once under the key "___+HELVETICA" (three style places,
// then the family), and write one Tf. A new page writes the selection again.
TEST_F(PdfText, SelectingTheSameFontAgainWritesNothing) {
  pdf.SetFont("Arial", "", 10);
  pdf.SetFont("arial", "", 10);
  pdf.SetFont("ARIAL", "", 0);
  EXPECT_EQ(PageBody(pdf), "BT /F1 10.00 Tf ET\n");
  EXPECT_EQ(PdfInspection::FontFamily(pdf), "HELVETICA");
  ASSERT_EQ(PdfInspection::Fonts(pdf).size(), 1u);
  EXPECT_EQ(PdfInspection::Fonts(pdf)[0].Key, "___+HELVETICA");
  EXPECT_EQ(PdfInspection::Fonts(pdf)[0].BaseFontName, "Helvetica");
  EXPECT_TRUE(pdf.AddPage().Ok());
  pdf.SetFont("Arial", "", 10);
  EXPECT_EQ(PageBody(pdf, 1), "BT /F1 10.00 Tf ET\n") << "written once per page";
}

// Style letters ignore case and order: "ib" yields the key "_BI". Symbol drops the bold style.
// Courier glyphs are all 600 thousandths wide, so "iiW" is 3 x 600 = 1800. After five distinct
// faces, the last one has Index 5.
TEST_F(PdfText, StyleLettersAndKeys) {
  pdf.SetFont("arial", "b", 12);
  EXPECT_EQ(PdfInspection::Fonts(pdf).back().Key, "__B+HELVETICA");
  EXPECT_EQ(PdfInspection::Fonts(pdf).back().BaseFontName, "Helvetica-Bold");
  EXPECT_EQ(PageBody(pdf), "BT /F1 12.00 Tf ET\n");

  pdf.SetFont("Helvetica", "ib", 12);
  EXPECT_EQ(PdfInspection::Fonts(pdf).back().Key, "_BI+HELVETICA");
  EXPECT_EQ(PdfInspection::Fonts(pdf).back().BaseFontName, "Helvetica-BoldOblique");

  pdf.SetFont("Symbol", "B", 12);
  EXPECT_EQ(PdfInspection::FontStyle(pdf), "");
  EXPECT_EQ(PdfInspection::Fonts(pdf).back().BaseFontName, "Symbol");

  pdf.SetFont("Times", "", 12);
  EXPECT_EQ(PdfInspection::Fonts(pdf).back().BaseFontName, "Times-Roman");
  pdf.SetFont("Courier", "BI", 12);
  EXPECT_EQ(PdfInspection::Fonts(pdf).back().BaseFontName, "Courier-BoldOblique");
  EXPECT_EQ(pdf.GetStringWidth("iiW", false), 1800);
  EXPECT_EQ(PdfInspection::Fonts(pdf).back().Index, 5);
}

// "U" with size 0 keeps 10 pt and adds no font object, because underline only sets a flag that
// Cell reads when it draws the bar.
TEST_F(PdfText, UnderlineIsAStyleFlagNotAFont) {
  pdf.SetFont("Helvetica", "", 10);
  pdf.SetFont("Helvetica", "U", 0);
  EXPECT_TRUE(PdfInspection::Underline(pdf));
  EXPECT_EQ(PdfInspection::FontSizePt(pdf), 10);
  EXPECT_EQ(PdfInspection::Fonts(pdf).size(), 1u);
  pdf.Cell(20, 10, "Hi");
  pdf.SetFont("Helvetica", "", 0);
  EXPECT_FALSE(PdfInspection::Underline(pdf));
  // "Hi" is 722 + 222 thousandths of 10 pt: 9.44 pt; the bar is 0.5 pt thick,
  // 0.1 font size below the baseline.
  EXPECT_EQ(PageBody(pdf), "BT /F1 10.00 Tf ET\nBT 31.19 796.37 Td (Hi) Tj ET 31.19 795.37 9.44 -0.50 re f\n");
}

// With false the width is the sum of glyph widths in thousandths of the font size. With true it is
// in user units: 10 pt / 2.834646 = 3.528 mm, and 1666 x 3.528 / 1000 gives about 5.88 mm for
// "mm".
TEST_F(PdfText, StringWidthsFromTheHelveticaTable) {
  pdf.SetFont("Arial", "", 10);
  EXPECT_EQ(pdf.GetStringWidth("A4 (Wim)", false), 667 + 556 + 278 + 333 + 944 + 222 + 833 + 333);
  EXPECT_NEAR(pdf.GetStringWidth("mm", true), 1666 * (10 / 2.834646f) / 1000, 0.01f);
  // Measured as written: "€" is byte 0x80 in Windows-1252.
  EXPECT_EQ(pdf.GetStringWidth("€", false), 556);
}

// Parentheses and backslashes are special in a PDF literal string, so each gets a backslash before
// it.
TEST_F(PdfText, CellTextIsEscaped) {
  pdf.SetFont("Arial", "", 10);
  pdf.Cell(1, 1, "a(b)c\\d");
  EXPECT_EQ(PageBody(pdf), "BT /F1 10.00 Tf ET\nBT 31.19 809.12 Td (a\\(b\\)c\\\\d) Tj ET\n");
}

// The line argument decides where the cursor goes after a cell. With 0 it stays on the line and
// moves right by the width. With 2 it goes below at the same x: y goes from 10 to 20. With 1 it
// goes below and back to the left margin: y goes from 20 to 25.
TEST_F(PdfText, CellPositionsAndMovement) {
  pdf.SetFont("Arial", "", 10);
  const float left = PdfInspection::LeftMargin(pdf);

  pdf.Cell(30, 10, "one", 0, 0);
  EXPECT_NEAR(PdfInspection::X(pdf), left + 30, 0.01f);
  EXPECT_NEAR(PdfInspection::Y(pdf), PdfInspection::TopMargin(pdf), 1e-4f);
  pdf.Cell(30, 10, "two", 0, 2);
  EXPECT_NEAR(PdfInspection::X(pdf), left + 30, 0.01f) << "ln 2 keeps x";
  EXPECT_NEAR(PdfInspection::Y(pdf), 20, 0.01f);
  pdf.Cell(30, 5, "three", 0, 1);
  EXPECT_NEAR(PdfInspection::X(pdf), left, 0.01f) << "ln 1 returns to the left margin";
  EXPECT_NEAR(PdfInspection::Y(pdf), 25, 0.01f);
  EXPECT_FLOAT_EQ(PdfInspection::LastCellHeight(pdf), 5);

  // w 0 reaches the right margin; "R" ends the text one cell margin before it.
  pdf.Cell(0, 10, "right", 0, 1, "R");
  // The expected text start is the right edge (page width minus right margin), less the cell
  // margin and the string width, converted to points by UnitScale.
  const float width = pdf.GetStringWidth("right", true);
  const float textX = left + (PdfInspection::PageWidth(pdf) - PdfInspection::RightMargin(pdf) - left) -
                      PdfInspection::CellMargin(pdf) - width;
  const std::string expected = "BT " + PdfInspection::FormatNumber(textX * PdfInspection::UnitScale(pdf), 2) + " ";
  EXPECT_NE(PageBody(pdf).find(expected), std::string::npos) << PageBody(pdf);

  // An empty cell writes an empty line and still moves.
  const std::size_t before = PageBody(pdf).size();
  // With no text, no BT block is written, only a newline, yet x still advances by the width.
  pdf.Cell(15, 3, "");
  EXPECT_EQ(PageBody(pdf).substr(before), "\n");
  EXPECT_NEAR(PdfInspection::X(pdf), left + 15, 0.01f);
}

// Border 1 with fill writes one rectangle filled and stroked ("re B"): 10 mm = 28.35 pt from the
// left, 50 mm = 141.73 pt wide. Border -15 writes the four edges as separate strokes. "FJ" sets Tw
// for the word gaps, then resets it to 0 so later text is unaffected.
TEST_F(PdfText, BordersFillAndAlignment) {
  pdf.SetFont("Arial", "", 10);
  pdf.Cell(50, 10, "", 1, 1, "", true);
  pdf.Cell(50, 10, "C", -15, 1, "C");
  pdf.Cell(50, 10, "a b c", 0, 1, "FJ");
  const std::string body = PageBody(pdf);
  EXPECT_NE(body.find("\n28.35 813.54 141.73 -28.35 re B \n"), std::string::npos) << body;
  EXPECT_NE(body.find("\n28.35 785.19 m 28.35 756.85 l S 28.35 785.19 m 170.08 785.19 l S "
                      "170.08 785.19 m 170.08 756.85 l S 28.35 756.85 m 170.08 756.85 l S BT "),
            std::string::npos)
      << body;
  // Justified: the spare width spread over the two blanks, then reset.
  EXPECT_NE(body.find(" Tw\nBT 31.19 "), std::string::npos) << body;
  EXPECT_NE(body.find("(a b c) Tj ET\n0 Tw\n"), std::string::npos) << body;
  EXPECT_EQ(PdfInspection::WordSpacing(pdf), 0);
}

TEST_F(PdfText, CellsBreakToANewPageKeepingXAndFont) {
  pdf.SetFont("Arial", "", 10);
  // A cell of height 0 only moves x: it starts 30 mm right of the 10 mm margin.
  pdf.Cell(30, 0, "", 0, 0);  // move right, stay on the line
  int cells = 0;
  while (pdf.PageCount() == 1 && cells < 100) {
    pdf.Cell(40, 10, "row " + std::to_string(cells), 0, 2);
    ++cells;
  }
  ASSERT_EQ(pdf.PageCount(), 2);
  // Rows are 10 mm high from y = 10. Row 25 ends at 270 mm and fits; row 26 would end at 280 mm,
  // past the 277 mm trigger (297 mm page, 20 mm below), so the 27th call breaks.
  EXPECT_EQ(cells, 27) << "rows from 10 mm down to the 277 mm trigger";
  // The breaking cell is drawn at the top margin of the new page, at the same x.
  EXPECT_EQ(PageContent(pdf, 1), "2 J\n0.57 w\nBT /F1 10.00 Tf ET\nBT 116.22 796.37 Td (row 26) Tj ET\n");
  EXPECT_NEAR(PdfInspection::X(pdf), 10 + 30, 0.01f);
  EXPECT_NEAR(PdfInspection::Y(pdf), 20, 0.01f);
}

TEST_F(PdfText, SingleByteTextIsWindows1252) {
  // UTF-8 input is converted to Windows-1252: ü becomes 0xFC, ß 0xDF, € 0x80, and a character with
  // no such byte becomes "?". Text extraction maps them back.
  pdf.SetFont("Helvetica", "", 16);
  pdf.Cell(0, 10, "Grüße € 漢", 0, 1);
  EXPECT_NE(PageBody(pdf).find(std::string("(Gr\xFC\xDF"
                                           "e \x80 ?) Tj ET\n")),
            std::string::npos);
  const std::string path = OutputPath("text_windows1252.pdf");
  (void)pdf.Save(path);
  EXPECT_TRUE(PassesQpdfCheck(path));
  EXPECT_NE(ExtractText(path).find("Grüße € ?"), std::string::npos) << ExtractText(path);
}

TEST(PdfTextFile, ApplicationFirstPageAndFontObject) {
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument("P", "mm", "595.28,841.89").Ok());
  EXPECT_TRUE(pdf.AddPage().Ok());
  pdf.SetCreator("Velmarine (VLMRN) v1.4 - 19 Jul 2018 by Brindlecomb ");
  pdf.SetFont("Arial", "", 10);
  pdf.Cell(1, 1, " A4 format - Please print this out with NO PAGE SCALING/SHRINK TO FIT PAGE enabled");
  pdf.Cell(1, 8, "[ Created by VLMRN v1.4 - 19 Jul 2018 - Brindlecomb ]");
  pdf.SetDisplayMode(-1, "/SinglePage");
  // The second cell starts 1 mm to the right (x 12 mm = 34.02 pt). Its baseline is 3.5 mm lower
  // (9.92 pt) because the text is centred vertically in a cell 8 mm high instead of 1 mm.
  const std::string content = PageContent(pdf);
  EXPECT_EQ(content, "2 J\n0.57 w\nBT /F1 10.00 Tf ET\n"
                     "BT 31.19 809.12 Td ( A4 format - Please print this out with NO PAGE SCALING/SHRINK TO FIT PAGE "
                     "enabled) Tj ET\n"
                     "BT 34.02 799.20 Td ([ Created by VLMRN v1.4 - 19 Jul 2018 - Brindlecomb ]) Tj ET\n");

  const std::string path = OutputPath("text_application_first_page.pdf");
  (void)pdf.Save(path);
  ASSERT_EQ(PdfInspection::ErrorCode(pdf), 0);
  const std::string bytes = ReadFile(path);
  // Objects: 3 page, 4 content, 1 tree, 5 the font, 2 resources, 6 info, 7 catalog.
  EXPECT_EQ(ObjectText(bytes, 5),
            "5 0 obj\n<</Type /Font\n/BaseFont /Helvetica\n/Subtype /Type1\n/Encoding /WinAnsiEncoding\n>>\n"
            "endobj\n");
  EXPECT_NE(ObjectText(bytes, 2).find("/Font <<\n/F1 5 0 R\n>>\n>>\nendobj\n"), std::string::npos);
  EXPECT_NE(ObjectText(bytes, 7).find("/OpenAction [3 0 R /Fit]\n/PageLayout /SinglePage\n"), std::string::npos);
  // The stream's Length must equal the page buffer size exactly, and the buffer is written
  // unchanged between stream and endstream.
  EXPECT_NE(ObjectText(bytes, 4).find("<</Length " + std::to_string(content.size()) + ">>\nstream\n" + content +
                                      "\nendstream\n"),
            std::string::npos);
  EXPECT_TRUE(HasExactCrossReference(bytes));
  EXPECT_TRUE(PassesQpdfCheck(path));
  EXPECT_TRUE(RendersWithPdftoppm(path, 72));
  const std::string text = ExtractText(path);
  EXPECT_NE(text.find("A4 format - Please print this out with NO PAGE SCALING/SHRINK TO FIT PAGE enabled"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Created by VLMRN"), std::string::npos) << text;
}

TEST(PdfTextFile, EveryStandardFontIsWrittenAndReadable) {
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  EXPECT_TRUE(pdf.AddPage().Ok());
  // All fourteen standard faces; each one registers its own font object.
  const char* faces[][2] = {{"Courier", ""},   {"Courier", "B"},    {"Courier", "I"},   {"Courier", "BI"},
                            {"Helvetica", ""}, {"Helvetica", "B"},  {"Helvetica", "I"}, {"Helvetica", "BI"},
                            {"Times", ""},     {"Times", "B"},      {"Times", "I"},     {"Times", "BI"},
                            {"Symbol", ""},    {"ZapfDingbats", ""}};
  for (const auto& face : faces) {
    pdf.SetFont(face[0], face[1], 12);
    pdf.Cell(0, 7, std::string(face[0]) + " " + face[1] + " abc 123", 0, 1);
  }
  const std::string path = OutputPath("text_standard_fonts.pdf");
  (void)pdf.Save(path);
  const std::string bytes = ReadFile(path);
  // Symbol and ZapfDingbats carry no Encoding entry, unlike the text faces, which get
  // WinAnsiEncoding.
  EXPECT_NE(bytes.find("/BaseFont /Symbol\n/Subtype /Type1\n>>"), std::string::npos) << "no encoding for Symbol";
  EXPECT_NE(bytes.find("/BaseFont /ZapfDingbats\n/Subtype /Type1\n>>"), std::string::npos);
  EXPECT_NE(bytes.find("/BaseFont /Times-BoldItalic\n/Subtype /Type1\n/Encoding /WinAnsiEncoding\n>>"),
            std::string::npos);
  EXPECT_TRUE(HasExactCrossReference(bytes));
  EXPECT_TRUE(PassesQpdfCheck(path));
  EXPECT_TRUE(RendersWithPdftoppm(path, 72));
  EXPECT_NE(ExtractText(path).find("Times BI abc 123"), std::string::npos);
}

TEST(PdfTextFile, TrueTypeFontIsEmbeddedAsAUnicodeCidFont) {
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  EXPECT_TRUE(pdf.AddPage().Ok());
  pdf.SetFont("DejaVu Sans", "", 14);
  ASSERT_EQ(PdfInspection::Fonts(pdf).size(), 1u);
  // Skips the test when the family does not resolve to an installed TrueType file and the writer
  // falls back to something else.
  if (!PdfInspection::Fonts(pdf)[0].IsTrueType) GTEST_SKIP() << "no TrueType font is installed (fonts-dejavu-core)";
  const PdfFont& font = PdfInspection::Fonts(pdf)[0];
  EXPECT_TRUE(font.Unicode);
  EXPECT_EQ(font.BaseFontName, "DejaVu Sans");
  const std::string sample = "Velmarine: Grüße, Ωμέγα ✓ (1541)";
  const float width = pdf.GetStringWidth(sample, true);
  EXPECT_GT(width, 50.0f);
  pdf.Cell(0, 10, sample, 1, 1);
  pdf.SetFont("DejaVu Sans", "B", 14);
  pdf.Cell(0, 10, "Bold line", 0, 1);
  pdf.SetFont("Arial", "", 10);
  pdf.Cell(0, 10, "Helvetica after TrueType", 0, 1);
  // Glyph codes for a CID font are two bytes each, without a byte-order mark.
  EXPECT_NE(PageContent(pdf).find(std::string("Td (\0V\0e", 8)), std::string::npos);

  const std::string path = OutputPath("text_truetype.pdf");
  (void)pdf.Save(path);
  ASSERT_EQ(PdfInspection::ErrorCode(pdf), 0);
  const std::string bytes = ReadFile(path);
  // The space in the font name is written as #20 in PDF name syntax. The Type0 font uses
  // Identity-H, so the two-byte codes pass straight through as CIDs.
  EXPECT_NE(bytes.find("/Subtype /Type0\n/BaseFont /DejaVu#20Sans-UCS\n/Encoding /Identity-H\n"), std::string::npos);
  EXPECT_NE(bytes.find("/Subtype /CIDFontType2\n/BaseFont /DejaVu#20Sans\n"
                       "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>>\n"),
            std::string::npos);
  EXPECT_NE(bytes.find("/Filter /ASCII85Decode\n/Length "), std::string::npos);
  // 65536 possible codes at 2 bytes each give a map of 131072 bytes.
  EXPECT_NE(bytes.find("<</Length 131072>>\nstream\n"), std::string::npos) << "the CID-to-glyph map";
  EXPECT_TRUE(HasExactCrossReference(bytes));
  EXPECT_TRUE(PassesQpdfCheck(path));
  EXPECT_TRUE(RendersWithPdftoppm(path, 72));
  const std::string text = ExtractText(path);
  EXPECT_NE(text.find(sample), std::string::npos) << text;
  EXPECT_NE(text.find("Bold line"), std::string::npos) << text;
  const CommandResult fonts = RunCommand("pdffonts " + Quoted(path));
  EXPECT_NE(fonts.output.find("CID TrueType"), std::string::npos) << fonts.output;
}

}  // namespace
}  // namespace velmarine
