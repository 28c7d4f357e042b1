// The document model: creation defaults, units and orientations, the life of
// pages and the settings the application uses.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "pdf/document.h"
#include "pdf_file_checks.h"

namespace velmarine {
namespace {

using namespace pdftest;

std::string PageContent(const PdfDocument& pdf, std::size_t page) {
  const PdfBuffer& buffer = pdf.pages().at(page).buffer;
  return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(buffer.length()));
}

std::string DocumentBytes(const PdfDocument& pdf) {
  const PdfBuffer& buffer = pdf.documentBuffer();
  return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(buffer.length()));
}

TEST(PdfDocument, DefaultsArePortraitA4InMillimetres) {
  PdfDocument pdf;
  EXPECT_EQ(pdf.state(), 0);
  ASSERT_EQ(pdf.createDocument("", "", ""), 1);
  EXPECT_EQ(pdf.state(), 1);
  EXPECT_EQ(pdf.errorCode(), 0);
  EXPECT_NEAR(pdf.unitScale(), 2.834646f, 1e-6f);
  EXPECT_EQ(pdf.defaultOrientation(), "P");
  EXPECT_EQ(pdf.currentOrientation(), "P");
  EXPECT_NEAR(pdf.pageWidth(), 210.0f, 0.01f);
  EXPECT_NEAR(pdf.pageHeight(), 297.0f, 0.01f);
  EXPECT_FLOAT_EQ(pdf.pageWidthPt(), 595.28f);
  EXPECT_FLOAT_EQ(pdf.pageHeightPt(), 841.89f);
  EXPECT_NEAR(pdf.leftMargin(), 10.0f, 0.01f);
  EXPECT_NEAR(pdf.topMargin(), 10.0f, 0.01f);
  EXPECT_EQ(pdf.rightMargin(), pdf.leftMargin());
  EXPECT_NEAR(pdf.cellMargin(), 1.0f, 0.001f);
  EXPECT_NEAR(pdf.bottomMargin(), 20.0f, 0.01f);
  EXPECT_EQ(pdf.autoPageBreak(), 1);
  EXPECT_NEAR(pdf.pageBreakTrigger(), 277.0f, 0.01f);
  EXPECT_NEAR(pdf.lineWidth(), 0.2f, 0.001f);
  EXPECT_EQ(pdf.fontSizePt(), 12);
  EXPECT_EQ(pdf.fontFamily(), "");
  EXPECT_EQ(pdf.zoomMode(), -2);
  EXPECT_EQ(pdf.layoutMode(), "/OneColumn");
  EXPECT_EQ(pdf.pageCount(), 0);
  EXPECT_EQ(pdf.objectCount(), 2);
  EXPECT_EQ(pdf.objectOffsets().size(), 2u);
  EXPECT_EQ(pdf.documentBuffer().capacity(), 65536);
  EXPECT_EQ(DocumentBytes(pdf), "%PDF-1.3\n");
  EXPECT_TRUE(pdf.timeZoneSuffix() == "Z" || pdf.timeZoneSuffix().size() == 7) << pdf.timeZoneSuffix();
}

TEST(PdfDocument, TimeZoneSuffixFromTheLocalOffset) {
  const char* old = std::getenv("TZ");
  const std::string previous = old != nullptr ? old : "";
  const struct {
    const char* zone;  // POSIX zones without daylight saving, so the date does not matter
    const char* suffix;
  } cases[] = {{"UTC0", "Z"}, {"XXX-1", "+01'00'"}, {"YYY+5:30", "-05'30'"}, {"ZZZ-12:45", "+12'45'"}};
  for (const auto& c : cases) {
    ::setenv("TZ", c.zone, 1);
    ::tzset();
    PdfDocument pdf;
    pdf.createDocument();
    EXPECT_EQ(pdf.timeZoneSuffix(), c.suffix) << c.zone;
  }
  if (old != nullptr) {
    ::setenv("TZ", previous.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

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
    ASSERT_EQ(pdf.createDocument(c.orientation, c.unit, c.format), 1);
    SCOPED_TRACE(std::string(c.orientation) + " / " + c.unit + " / " + c.format);
    EXPECT_FLOAT_EQ(pdf.unitScale(), c.scale);
    EXPECT_EQ(pdf.defaultOrientation(), c.expectedOrientation);
    EXPECT_NEAR(pdf.pageWidth(), c.pageWidth, 0.01f);
    EXPECT_NEAR(pdf.pageHeight(), c.pageHeight, 0.01f);
  }
}

TEST(PdfDocument, AddPageBeforeCreateMakesADefaultDocument) {
  PdfDocument pdf;
  ASSERT_EQ(pdf.addPage(), 1);
  EXPECT_EQ(pdf.state(), 2);
  EXPECT_EQ(pdf.pageCount(), 1);
  EXPECT_NEAR(pdf.pageWidth(), 210.0f, 0.01f);
  EXPECT_EQ(PageContent(pdf, 0), "2 J\n0.57 w\n");
  EXPECT_EQ(pdf.pages()[0].buffer.capacity(), 2048);
  EXPECT_NEAR(pdf.x(), 10.0f, 0.01f);
  EXPECT_NEAR(pdf.y(), 10.0f, 0.01f);
}

TEST(PdfDocument, PagesOfAnotherOrientationOrFormat) {
  PdfDocument pdf;
  pdf.createDocument();
  pdf.addPage();
  pdf.addPage("landscape");
  EXPECT_EQ(pdf.currentOrientation(), "L");
  EXPECT_NEAR(pdf.pageWidth(), 297.0f, 0.01f);
  EXPECT_NEAR(pdf.pageBreakTrigger(), 210.0f - 20.0f, 0.01f);
  EXPECT_EQ(pdf.pages()[1].customSize, 1);
  EXPECT_FLOAT_EQ(pdf.pages()[1].widthPt, 841.89f);
  pdf.addPage();
  EXPECT_EQ(pdf.currentOrientation(), "P");
  EXPECT_EQ(pdf.pages()[2].customSize, 0);
  EXPECT_FLOAT_EQ(pdf.pages()[2].widthPt, 595.28f);

  // A page with its own, shorter format breaks at its own bottom margin.
  pdf.addPage("P", "419.53,595.28");  // A5
  EXPECT_EQ(pdf.pages()[3].customSize, 1);
  EXPECT_NEAR(pdf.pageHeight(), 210.0f, 0.01f);
  EXPECT_NEAR(pdf.pageBreakTrigger(), 190.0f, 0.01f);

  const std::string path = OutputPath("document_orientations.pdf");
  pdf.save(path);
  EXPECT_EQ(pdf.errorCode(), 0);
  const std::string bytes = ReadFile(path);
  EXPECT_NE(ObjectText(bytes, 5).find("/MediaBox [0 0 841.89 595.28]"), std::string::npos);
  EXPECT_NE(ObjectText(bytes, 9).find("/MediaBox [0 0 419.53 595.28]"), std::string::npos);
  EXPECT_TRUE(PassesQpdfCheck(path));
}

TEST(PdfDocument, DisplayModeAcceptsOnlyKnownLayouts) {
  PdfDocument pdf;
  pdf.createDocument();
  pdf.setDisplayMode(-1, "/SinglePage");
  EXPECT_EQ(pdf.zoomMode(), -1);
  EXPECT_EQ(pdf.layoutMode(), "/SinglePage");
  pdf.setDisplayMode(-1, "/TwoPageLeft");
  EXPECT_EQ(pdf.layoutMode(), "/OneColumn");
  pdf.setDisplayMode(75, "/TwoColumnLeft");
  EXPECT_EQ(pdf.zoomMode(), 75);
  EXPECT_EQ(pdf.layoutMode(), "/TwoColumnLeft");
}

TEST(PdfDocument, MarginsAndPageBreakSettings) {
  PdfDocument pdf;
  pdf.createDocument();
  pdf.setMargins(5, 7);
  EXPECT_FLOAT_EQ(pdf.rightMargin(), 5);
  pdf.setMargins(5, 7, 9);
  EXPECT_FLOAT_EQ(pdf.rightMargin(), 9);
  pdf.setAutoPageBreak(0, 30);
  EXPECT_EQ(pdf.autoPageBreak(), 0);
  EXPECT_FLOAT_EQ(pdf.bottomMargin(), 30);
  EXPECT_NEAR(pdf.pageBreakTrigger(), 267.0f, 0.01f);
}

TEST(PdfDocument, LaterPagesStartWithTheFontInUse) {
  PdfDocument pdf;
  pdf.createDocument();
  pdf.addPage();
  pdf.setFont("Arial", "", 10);
  pdf.addPage();
  EXPECT_EQ(PageContent(pdf, 1), "2 J\n0.57 w\nBT /F1 10.00 Tf ET\n");
}

TEST(PdfDocument, HeaderAndFooterRunAndTheStateIsRestoredAfterTheHeader) {
  PdfDocument pdf;
  pdf.createDocument();
  pdf.setHeaderProc(
      [](PdfDocument& doc, std::int32_t arg) {
        doc.emitLine("% header " + std::to_string(arg));
        doc.setFont("Courier", "B", 8);  // the header's own font
      },
      7);
  pdf.setFooterProc([](PdfDocument& doc, std::int32_t) { doc.emitLine("% footer"); });
  pdf.addPage();
  pdf.setFont("Helvetica", "", 10);
  pdf.addPage();
  // Page 1 ends with the footer; page 2 gets the remembered font twice: once
  // before the header and again after it, because the header changed it.
  EXPECT_EQ(PageContent(pdf, 0), "2 J\n0.57 w\n% header 7\nBT /F1 8.00 Tf ET\nBT /F2 10.00 Tf ET\n% footer\n");
  EXPECT_EQ(PageContent(pdf, 1),
            "2 J\n0.57 w\nBT /F2 10.00 Tf ET\n% header 7\nBT /F1 8.00 Tf ET\nBT /F2 10.00 Tf ET\n");
}

TEST(PdfDocument, ANewDocumentForgetsAnAbandonedOne) {
  PdfDocument pdf;
  pdf.createDocument();
  pdf.addPage();
  pdf.addPage();
  pdf.setFont("Times", "", 12);
  // Started again without saving: nothing of the first may reach the file.
  pdf.createDocument();
  EXPECT_EQ(pdf.pageCount(), 0);
  EXPECT_TRUE(pdf.pages().empty());
  EXPECT_TRUE(pdf.fonts().empty());
  EXPECT_EQ(pdf.objectOffsets().size(), 2u);
  pdf.addPage();
  const std::string path = OutputPath("document_restarted.pdf");
  pdf.save(path);
  const std::string bytes = ReadFile(path);
  EXPECT_NE(bytes.find("/Kids [3 0 R]\n/Count 1\n"), std::string::npos);
  EXPECT_TRUE(HasExactCrossReference(bytes));
  EXPECT_TRUE(PassesQpdfCheck(path));
}

TEST(PdfDocument, AfterSavingANewDocumentCanBeWritten) {
  PdfDocument pdf;
  pdf.createDocument();
  pdf.setFont("Arial", "", 10);
  pdf.addPage();
  pdf.save(OutputPath("document_first.pdf"));
  // A page added after saving begins a fresh document rather than writing into a released one.
  ASSERT_EQ(pdf.addPage(), 1);
  pdf.setFont("Arial", "B", 10);
  pdf.cell(0, 10, "second");
  const std::string path = OutputPath("document_second.pdf");
  pdf.save(path);
  EXPECT_EQ(pdf.errorCode(), 0);
  const std::string bytes = ReadFile(path);
  EXPECT_NE(bytes.find("/BaseFont /Helvetica-Bold"), std::string::npos);
  EXPECT_NE(bytes.find("BT /F1 10.00 Tf ET"), std::string::npos) << "font numbering starts again at 1";
  EXPECT_TRUE(PassesQpdfCheck(path));
}

}  // namespace
}  // namespace velmarine
