// The document model: creation defaults, units and orientations, the life of
// pages and the settings the application uses.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "pdf/detail/document_inspection.h"
#include "pdf/document.h"
#include "pdf_file_checks.h"

using namespace velmarine::pdf;

namespace velmarine {
namespace {

using namespace pdftest;

// Copies only the used length of the page's content buffer, not its capacity, into a string. at()
// throws std::out_of_range for a page that does not exist, so a bad index fails the test rather
// than reading past the vector.
std::string PageContent(const PdfDocument& pdf, std::size_t page) {
  const PdfBuffer& buffer = PdfInspection::Pages(pdf).at(page).Buffer;
  return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(buffer.length()));
}

// Makes the same copy of the whole-document buffer. Before any save it holds only what
// CreateDocument wrote: the header line checked below.
std::string DocumentBytes(const PdfDocument& pdf) {
  const PdfBuffer& buffer = PdfInspection::DocumentBuffer(pdf);
  return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(buffer.length()));
}

// Empty orientation, unit and format must give portrait A4 in millimetres. The scale 2.834646 is
// 72 / 25.4 points per millimetre, so 595.28 x 841.89 pt reads as 210 x 297 mm. The break trigger
// is the height less the 20 mm bottom margin: 297 - 20 = 277.
TEST(PdfDocument, DefaultsArePortraitA4InMillimetres) {
  PdfDocument pdf;
  EXPECT_EQ(PdfInspection::State(pdf), PdfDocumentState::NotBegun);
  ASSERT_TRUE(pdf.CreateDocument("", "", "").Ok());
  EXPECT_EQ(PdfInspection::State(pdf), PdfDocumentState::Begun);
  EXPECT_EQ(PdfInspection::ErrorCode(pdf), 0);
  EXPECT_NEAR(PdfInspection::UnitScale(pdf), 2.834646f, 1e-6f);
  EXPECT_EQ(PdfInspection::DefaultOrientation(pdf), "P");
  EXPECT_EQ(PdfInspection::CurrentOrientation(pdf), "P");
  EXPECT_NEAR(PdfInspection::PageWidth(pdf), 210.0f, 0.01f);
  EXPECT_NEAR(PdfInspection::PageHeight(pdf), 297.0f, 0.01f);
  EXPECT_FLOAT_EQ(PdfInspection::PageWidthPt(pdf), 595.28f);
  EXPECT_FLOAT_EQ(PdfInspection::PageHeightPt(pdf), 841.89f);
  EXPECT_NEAR(PdfInspection::LeftMargin(pdf), 10.0f, 0.01f);
  EXPECT_NEAR(PdfInspection::TopMargin(pdf), 10.0f, 0.01f);
  EXPECT_EQ(PdfInspection::RightMargin(pdf), PdfInspection::LeftMargin(pdf));
  EXPECT_NEAR(PdfInspection::CellMargin(pdf), 1.0f, 0.001f);
  EXPECT_NEAR(PdfInspection::BottomMargin(pdf), 20.0f, 0.01f);
  EXPECT_TRUE(PdfInspection::AutoPageBreak(pdf));
  EXPECT_NEAR(PdfInspection::PageBreakTrigger(pdf), 277.0f, 0.01f);
  EXPECT_NEAR(PdfInspection::LineWidth(pdf), 0.2f, 0.001f);
  EXPECT_EQ(PdfInspection::FontSizePt(pdf), 12);
  EXPECT_EQ(PdfInspection::FontFamily(pdf), "");
  EXPECT_EQ(PdfInspection::ZoomMode(pdf), -2);
  EXPECT_EQ(PdfInspection::LayoutMode(pdf), "/OneColumn");
  EXPECT_EQ(pdf.PageCount(), 0);
  // Two object slots exist before any page is added, and the object count must agree with the size
  // of the offset table.
  EXPECT_EQ(PdfInspection::ObjectCount(pdf), 2);
  EXPECT_EQ(PdfInspection::ObjectOffsets(pdf).size(), 2u);
  EXPECT_EQ(PdfInspection::DocumentBuffer(pdf).capacity(), 65536);
  EXPECT_EQ(DocumentBytes(pdf), "%PDF-1.3\n");
  // The suffix is either Z for UTC or seven characters such as +01'00', whichever zone the machine
  // runs in.
  EXPECT_TRUE(PdfInspection::TimeZoneSuffix(pdf) == "Z" || PdfInspection::TimeZoneSuffix(pdf).size() == 7)
      << PdfInspection::TimeZoneSuffix(pdf);
}

// Sets TZ to fixed POSIX zones and expects the suffix to follow the local offset. POSIX counts
// offsets west of UTC as positive, so XXX-1 is one hour east and gives +01'00', while YYY+5:30
// gives -05'30'.
TEST(PdfDocument, TimeZoneSuffixFromTheLocalOffset) {
  const char* old = std::getenv("TZ");
  // Copied at once, because a later setenv may invalidate the pointer that getenv returned.
  const std::string previous = old != nullptr ? old : "";
  const struct {
    const char* zone;  // POSIX zones without daylight saving, so the date does not matter
    const char* suffix;
  } cases[] = {{"UTC0", "Z"}, {"XXX-1", "+01'00'"}, {"YYY+5:30", "-05'30'"}, {"ZZZ-12:45", "+12'45'"}};
  for (const auto& c : cases) {
    ::setenv("TZ", c.zone, 1);
    ::tzset();
    PdfDocument pdf;
    EXPECT_TRUE(pdf.CreateDocument().Ok());
    EXPECT_EQ(PdfInspection::TimeZoneSuffix(pdf), c.suffix) << c.zone;
  }
  // Restores or removes TZ and calls tzset again, so later tests see the machine's own zone.
  if (old != nullptr) {
    ::setenv("TZ", previous.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

// Each case gives the scale for its unit and the page size in that unit; inches in landscape, for
// example, give 841.89 / 72 = 11.69 by 8.27. The cases show that orientation words match in either
// case but units only in lower case. An unknown orientation or unit falls back to portrait and
// millimetres, a custom format is width,height in points, and landscape swaps the two sides.
TEST(PdfDocument, UnitsOrientationsAndFormats) {
  const struct {
    const char* orientation;
    const char* unit;
    const char* format;
    float scale;
    const char* expectedOrientation;
    float pageWidth;
    float pageHeight;
  } cases[] = {
      {"l", "cm", "", 72.0f / 2.54f, "L", 29.7f, 21.0f},
      {"landscape", "in", "", 72.0f, "L", 841.89f / 72, 595.28f / 72},
      {"P", "pt", "", 1.0f, "P", 595.28f, 841.89f},
      {"MM", "MM", "", 72.0f / 25.4f, "P", 210.0f, 297.0f},           // upper-case unit: millimetres anyway
      {"", "CM", "", 72.0f / 25.4f, "P", 210.0f, 297.0f},             // not recognised: millimetres
      {"595.28,841.89", "", "", 72.0f / 25.4f, "P", 210.0f, 297.0f},  // a format in the wrong place
      {"", "pt", "100,200", 1.0f, "P", 100.0f, 200.0f},
      {"L", "pt", "100,200", 1.0f, "L", 200.0f, 100.0f},
      {"", "pt", "300", 1.0f, "P", 300.0f, 0.0f},  // a missing field reads as 0
  };
  for (const auto& c : cases) {
    PdfDocument pdf;
    ASSERT_TRUE(pdf.CreateDocument(c.orientation, c.unit, c.format).Ok());
    // Names the case in every failure message of this iteration.
    SCOPED_TRACE(std::string(c.orientation) + " / " + c.unit + " / " + c.format);
    EXPECT_FLOAT_EQ(PdfInspection::UnitScale(pdf), c.scale);
    EXPECT_EQ(PdfInspection::DefaultOrientation(pdf), c.expectedOrientation);
    EXPECT_NEAR(PdfInspection::PageWidth(pdf), c.pageWidth, 0.01f);
    EXPECT_NEAR(PdfInspection::PageHeight(pdf), c.pageHeight, 0.01f);
  }
}

// Adding a page to a document never created makes the default document first. The page starts with
// 2 J and 0.57 w, the 0.2 mm line width times 2.834646 = 0.567 pt rounded. The cursor sits at the
// 10 mm left and top margins.
TEST(PdfDocument, AddPageBeforeCreateMakesADefaultDocument) {
  PdfDocument pdf;
  ASSERT_TRUE(pdf.AddPage().Ok());
  EXPECT_EQ(PdfInspection::State(pdf), PdfDocumentState::PageOpen);
  EXPECT_EQ(pdf.PageCount(), 1);
  EXPECT_NEAR(PdfInspection::PageWidth(pdf), 210.0f, 0.01f);
  EXPECT_EQ(PageContent(pdf, 0), "2 J\n0.57 w\n");
  EXPECT_EQ(PdfInspection::Pages(pdf)[0].Buffer.capacity(), 2048);
  EXPECT_NEAR(PdfInspection::X(pdf), 10.0f, 0.01f);
  EXPECT_NEAR(PdfInspection::Y(pdf), 10.0f, 0.01f);
}

// A page given another orientation or format is marked CustomSize and carries its own width in
// points. A later page with no arguments returns to the document default and is not marked.
TEST(PdfDocument, PagesOfAnotherOrientationOrFormat) {
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  EXPECT_TRUE(pdf.AddPage().Ok());
  EXPECT_TRUE(pdf.AddPage("landscape").Ok());
  EXPECT_EQ(PdfInspection::CurrentOrientation(pdf), "L");
  EXPECT_NEAR(PdfInspection::PageWidth(pdf), 297.0f, 0.01f);
  // In landscape the height is 210 mm, so the trigger is 210 - 20 = 190.
  EXPECT_NEAR(PdfInspection::PageBreakTrigger(pdf), 210.0f - 20.0f, 0.01f);
  EXPECT_TRUE(PdfInspection::Pages(pdf)[1].CustomSize);
  EXPECT_FLOAT_EQ(PdfInspection::Pages(pdf)[1].WidthPt, 841.89f);
  EXPECT_TRUE(pdf.AddPage().Ok());
  EXPECT_EQ(PdfInspection::CurrentOrientation(pdf), "P");
  EXPECT_FALSE(PdfInspection::Pages(pdf)[2].CustomSize);
  EXPECT_FLOAT_EQ(PdfInspection::Pages(pdf)[2].WidthPt, 595.28f);

  // A page with its own, shorter format breaks at its own bottom margin.
  EXPECT_TRUE(pdf.AddPage("P", "419.53,595.28").Ok());  // A5
  EXPECT_TRUE(PdfInspection::Pages(pdf)[3].CustomSize);
  // 595.28 pt / 2.834646 = 210 mm, so the A5 page also triggers at 210 - 20 = 190.
  EXPECT_NEAR(PdfInspection::PageHeight(pdf), 210.0f, 0.01f);
  EXPECT_NEAR(PdfInspection::PageBreakTrigger(pdf), 190.0f, 0.01f);

  // Page objects are numbered 3, 5, 7 and 9, each followed by its content, so objects 5 and 9 are
  // the landscape and A5 pages. Save's status is ignored here and the error code is checked
  // instead.
  const std::string path = OutputPath("document_orientations.pdf");
  (void)pdf.Save(path);
  EXPECT_EQ(PdfInspection::ErrorCode(pdf), 0);
  const std::string bytes = ReadFile(path);
  EXPECT_NE(ObjectText(bytes, 5).find("/MediaBox [0 0 841.89 595.28]"), std::string::npos);
  EXPECT_NE(ObjectText(bytes, 9).find("/MediaBox [0 0 419.53 595.28]"), std::string::npos);
  EXPECT_TRUE(PassesQpdfCheck(path));
}

// An unknown layout name does not keep the previous layout but falls back to /OneColumn. The zoom
// value is stored as given.
TEST(PdfDocument, DisplayModeAcceptsOnlyKnownLayouts) {
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  pdf.SetDisplayMode(-1, "/SinglePage");
  EXPECT_EQ(PdfInspection::ZoomMode(pdf), -1);
  EXPECT_EQ(PdfInspection::LayoutMode(pdf), "/SinglePage");
  pdf.SetDisplayMode(-1, "/TwoPageLeft");
  EXPECT_EQ(PdfInspection::LayoutMode(pdf), "/OneColumn");
  pdf.SetDisplayMode(75, "/TwoColumnLeft");
  EXPECT_EQ(PdfInspection::ZoomMode(pdf), 75);
  EXPECT_EQ(PdfInspection::LayoutMode(pdf), "/TwoColumnLeft");
}

// With two arguments the right margin copies the left; a third argument sets it apart. Turning
// automatic breaks off still records the bottom margin and recomputes the trigger: 297 - 30 = 267.
TEST(PdfDocument, MarginsAndPageBreakSettings) {
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  pdf.SetMargins(5, 7);
  EXPECT_FLOAT_EQ(PdfInspection::RightMargin(pdf), 5);
  pdf.SetMargins(5, 7, 9);
  EXPECT_FLOAT_EQ(PdfInspection::RightMargin(pdf), 9);
  pdf.SetAutoPageBreak(false, 30);
  EXPECT_FALSE(PdfInspection::AutoPageBreak(pdf));
  EXPECT_FLOAT_EQ(PdfInspection::BottomMargin(pdf), 30);
  EXPECT_NEAR(PdfInspection::PageBreakTrigger(pdf), 267.0f, 0.01f);
}

// The second page's content restates the current font, F1 at 10 pt, right after the line settings,
// so text on it needs no new SetFont.
TEST(PdfDocument, LaterPagesStartWithTheFontInUse) {
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  EXPECT_TRUE(pdf.AddPage().Ok());
  pdf.SetFont("Arial", "", 10);
  EXPECT_TRUE(pdf.AddPage().Ok());
  EXPECT_EQ(PageContent(pdf, 1), "2 J\n0.57 w\nBT /F1 10.00 Tf ET\n");
}

// Fonts are numbered in order of first use, so the header's Courier bold is F1 and Helvetica is
// F2. The footer runs when the next AddPage closes page 1, which is why page 2 has no footer yet.
TEST(PdfDocument, HeaderAndFooterRunAndTheStateIsRestoredAfterTheHeader) {
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  pdf.SetHeaderProc(
      [](PdfDocument& doc, std::int32_t arg) {
        PdfInspection::EmitLine(doc, "% header " + std::to_string(arg));
        doc.SetFont("Courier", "B", 8);  // the header's own font
      },
      7);
  pdf.SetFooterProc([](PdfDocument& doc, std::int32_t) { PdfInspection::EmitLine(doc, "% footer"); });
  EXPECT_TRUE(pdf.AddPage().Ok());
  pdf.SetFont("Helvetica", "", 10);
  EXPECT_TRUE(pdf.AddPage().Ok());
  // Page 1 ends with the footer; page 2 gets the remembered font twice: once
  // before the header and again after it, because the header changed it.
  EXPECT_EQ(PageContent(pdf, 0), "2 J\n0.57 w\n% header 7\nBT /F1 8.00 Tf ET\nBT /F2 10.00 Tf ET\n% footer\n");
  EXPECT_EQ(PageContent(pdf, 1),
            "2 J\n0.57 w\nBT /F2 10.00 Tf ET\n% header 7\nBT /F1 8.00 Tf ET\nBT /F2 10.00 Tf ET\n");
}

// After the restart, the single new page must be object 3 in the page tree. The cross-reference
// table must match the objects written, with no trace of the two earlier pages or the Times font.
TEST(PdfDocument, ANewDocumentForgetsAnAbandonedOne) {
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  EXPECT_TRUE(pdf.AddPage().Ok());
  EXPECT_TRUE(pdf.AddPage().Ok());
  pdf.SetFont("Times", "", 12);
  // Started again without saving: nothing of the first may reach the file.
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  EXPECT_EQ(pdf.PageCount(), 0);
  EXPECT_TRUE(PdfInspection::Pages(pdf).empty());
  EXPECT_TRUE(PdfInspection::Fonts(pdf).empty());
  EXPECT_EQ(PdfInspection::ObjectOffsets(pdf).size(), 2u);
  EXPECT_TRUE(pdf.AddPage().Ok());
  const std::string path = OutputPath("document_restarted.pdf");
  (void)pdf.Save(path);
  const std::string bytes = ReadFile(path);
  EXPECT_NE(bytes.find("/Kids [3 0 R]\n/Count 1\n"), std::string::npos);
  EXPECT_TRUE(HasExactCrossReference(bytes));
  EXPECT_TRUE(PassesQpdfCheck(path));
}

// Saving releases the document's state. Arial bold is written as the Helvetica-Bold base font and,
// as the first font of the new document, is F1 again.
TEST(PdfDocument, AfterSavingANewDocumentCanBeWritten) {
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  pdf.SetFont("Arial", "", 10);
  EXPECT_TRUE(pdf.AddPage().Ok());
  (void)pdf.Save(OutputPath("document_first.pdf"));
  // A page added after saving begins a fresh document rather than writing into a released one.
  ASSERT_TRUE(pdf.AddPage().Ok());
  pdf.SetFont("Arial", "B", 10);
  pdf.Cell(0, 10, "second");
  const std::string path = OutputPath("document_second.pdf");
  (void)pdf.Save(path);
  EXPECT_EQ(PdfInspection::ErrorCode(pdf), 0);
  const std::string bytes = ReadFile(path);
  EXPECT_NE(bytes.find("/BaseFont /Helvetica-Bold"), std::string::npos);
  EXPECT_NE(bytes.find("BT /F1 10.00 Tf ET"), std::string::npos) << "font numbering starts again at 1";
  EXPECT_TRUE(PassesQpdfCheck(path));
}

}  // namespace
}  // namespace velmarine
