// The bytes of the written file: object order and numbering, cross-reference
// table, information and catalog dictionaries, number and string formatting,
// and how save reports failures.

#include <sys/mman.h>
#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "pdf/detail/document_inspection.h"
#include "pdf/document.h"
#include "pdf_file_checks.h"
#include "support/d64_builder.h"
#include "support/file_size_limit.h"

using namespace velmarine::io;
using namespace velmarine::pdf;

namespace velmarine {
namespace {

using namespace pdftest;

// Saves the document under the test output folder and returns the file's bytes.
std::string SaveAndRead(PdfDocument& pdf, const std::string& name) {
  // Removes any file left by an earlier run first, so the bytes read back can only come from this
  // save.
  const std::string path = OutputPath(name);
  std::filesystem::remove(path);
  (void)pdf.Save(path);
  // The Status that Save returns is dropped; success is judged by the document's error code, where
  // 0 means no error, and the code's text is printed when it fails.
  EXPECT_EQ(PdfInspection::ErrorCode(pdf), 0) << PdfDocument::ErrorText(PdfInspection::ErrorCode(pdf));
  return ReadFile(path);
}

// With no AddPage call the save still writes one page, and the objects are numbered 1 page tree, 2
// resources, 3 page, 4 its contents, 5 information, 6 catalog.
TEST(PdfSerialisation, EmptyDocumentGetsOnePageAndFixedObjectLayout) {
  PdfDocument pdf;
  ASSERT_TRUE(pdf.CreateDocument().Ok());
  const std::string path = OutputPath("serialisation_empty.pdf");
  const std::string bytes = SaveAndRead(pdf, "serialisation_empty.pdf");

  // rfind with a start of 0 can only match at the beginning, so this checks a prefix: no object
  // comes before the first page.
  ASSERT_EQ(bytes.rfind("%PDF-1.3\n3 0 obj\n", 0), 0u) << "header followed directly by the first page";
  // 595.28 by 841.89 is an A4 page in points.
  EXPECT_EQ(ObjectText(bytes, 3),
            "3 0 obj\n<</Type /Page\n/Parent 1 0 R\n/MediaBox [0 0 595.28 841.89]\n/Resources 2 0 R\n"
            "/Contents 4 0 R>>\nendobj\n");
  // Length 11 counts "2 J\n" (4 bytes) and "0.57 w\n" (7 bytes); the blank line before endstream
  // is not part of the stream.
  EXPECT_EQ(ObjectText(bytes, 4), "4 0 obj\n<</Length 11>>\nstream\n2 J\n0.57 w\n\nendstream\nendobj\n");
  EXPECT_EQ(ObjectText(bytes, 1), "1 0 obj\n<</Type /Pages\n/Kids [3 0 R]\n/Count 1\n>>\nendobj\n");
  EXPECT_EQ(ObjectText(bytes, 2),
            "2 0 obj\n<<\n/ProcSet [/PDF /Text /ImageB /ImageC /ImageI]\n/Font <<\n>>\n>>\nendobj\n");
  EXPECT_EQ(ObjectText(bytes, 6),
            "6 0 obj\n<<\n/Type /Catalog\n/Pages 1 0 R\n/OpenAction [3 0 R /FitH null]\n/PageLayout /OneColumn\n"
            ">>\nendobj\n");
  // Objects in file order 3, 4, 1, 2, 5, 6.
  EXPECT_LT(CrossReferenceOffset(bytes, 3), CrossReferenceOffset(bytes, 4));
  EXPECT_LT(CrossReferenceOffset(bytes, 4), CrossReferenceOffset(bytes, 1));
  EXPECT_LT(CrossReferenceOffset(bytes, 1), CrossReferenceOffset(bytes, 2));
  EXPECT_LT(CrossReferenceOffset(bytes, 2), CrossReferenceOffset(bytes, 5));
  EXPECT_LT(CrossReferenceOffset(bytes, 5), CrossReferenceOffset(bytes, 6));
  // "0 7" gives seven entries: the free object 0, with generation 65535, and then objects 1 to 6.
  EXPECT_NE(bytes.find("\nxref\n0 7\n0000000000 65535 f \n"), std::string::npos);
  EXPECT_NE(bytes.find("trailer\n<<\n/Size 7\n/Root 6 0 R\n/Info 5 0 R\n>>\nstartxref\n"), std::string::npos);
  EXPECT_EQ(bytes.find('\r'), std::string::npos) << "line feeds only";
  EXPECT_TRUE(HasExactCrossReference(bytes));
  EXPECT_TRUE(PassesQpdfCheck(path));
  EXPECT_TRUE(RendersWithPdftoppm(path));
  // Saving closes the document and releases its in-memory file image.
  EXPECT_EQ(PdfInspection::State(pdf), PdfDocumentState::Closed);
  EXPECT_FALSE(PdfInspection::DocumentBuffer(pdf).allocated()) << "the file image is released after writing";
}

TEST(PdfSerialisation, InformationDictionaryHoldsUtf16StringsWithEscapes) {
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  EXPECT_TRUE(pdf.AddPage().Ok());
  pdf.SetCreator("a(b)\\");
  PdfInspection::SetTitle(pdf, "   ");  // blanks only: left out
  PdfInspection::SetAuthor(pdf, "Ž");   // beyond Latin-1, still exact in UTF-16
  // Unlike the blank title, a value with text keeps its leading and trailing spaces, as the
  // Keywords entry below shows.
  PdfInspection::SetKeywords(pdf, " c64 ");
  const std::string bytes = SaveAndRead(pdf, "serialisation_info.pdf");

  const std::string info = ObjectText(bytes, 5);
  using namespace std::string_literals;
  const std::string producer = "/Producer (\xFE\xFF"s;
  // The Producer is the first entry; FE FF is the UTF-16 big-endian byte order mark, and each
  // ASCII character follows a zero high byte.
  EXPECT_EQ(info.find("5 0 obj\n<<\n/Producer (\xFE\xFF\0V\0e\0l\0m\0a\0r\0i\0n\0e"s), 0u) << info;
  // Parentheses and the backslash are escaped inside the string, each escape coming after its zero
  // high byte.
  EXPECT_NE(info.find("\n/Creator (\xFE\xFF\0a\0\\(\0b\0\\)\0\\\\)\n"s), std::string::npos);
  // Ž is U+017D, so it is written as the two bytes 01 7D.
  EXPECT_NE(info.find("\n/Author (\xFE\xFF\x01\x7D)\n"s), std::string::npos);
  EXPECT_EQ(info.find("/Title"), std::string::npos);
  EXPECT_EQ(info.find("/Subject"), std::string::npos);
  EXPECT_NE(info.find("\n/Keywords (\xFE\xFF\0 \0c\0\x36\0\x34\0 )\n"s), std::string::npos) << info;
  // CreationDate is the last entry: "D:" and fourteen digits, year to second, starting with 20.
  EXPECT_TRUE(std::regex_search(info, std::regex("\n/CreationDate \\(D:20[0-9]{12}\\)\n>>\nendobj\n$")));
  EXPECT_TRUE(HasExactCrossReference(bytes));
  const std::string path = OutputPath("serialisation_info.pdf");
  EXPECT_TRUE(PassesQpdfCheck(path));
  // pdfinfo decodes the UTF-16 strings, so an outside reader gets the original text back.
  const CommandResult pdfinfo = RunCommand("pdfinfo " + Quoted(path));
  EXPECT_NE(pdfinfo.output.find("Creator:         a(b)\\"), std::string::npos) << pdfinfo.output;
  EXPECT_NE(pdfinfo.output.find("Author:          Ž"), std::string::npos) << pdfinfo.output;
}

// Each case's zoom and layout must produce this opening view in the catalog; -4 writes full-screen
// mode and no OpenAction, and a positive zoom is a percentage, so 150 becomes a factor of 1.50.
TEST(PdfSerialisation, OpeningViewFollowsZoomAndNamesTheFirstPage) {
  const struct {
    std::int32_t zoom;
    const char* layout;
    const char* expected;
  } cases[] = {
      {-1, "/SinglePage", "/OpenAction [3 0 R /Fit]\n/PageLayout /SinglePage\n"},
      {-2, "/OneColumn", "/OpenAction [3 0 R /FitH null]\n/PageLayout /OneColumn\n"},
      {-3, "/TwoColumnLeft", "/OpenAction [3 0 R /XYZ null null 1]\n/PageLayout /TwoColumnLeft\n"},
      {-4, "/OneColumn", "/PageMode/FullScreen\n/PageLayout /OneColumn\n"},
      {150, "/Continuous", "/OpenAction [3 0 R /XYZ null null 1.50]\n/PageLayout /OneColumn\n"},
  };
  for (const auto& c : cases) {
    PdfDocument pdf;
    EXPECT_TRUE(pdf.CreateDocument().Ok());
    EXPECT_TRUE(pdf.AddPage().Ok());
    EXPECT_TRUE(pdf.AddPage().Ok());
    pdf.SetDisplayMode(c.zoom, c.layout);
    const std::string name = "serialisation_zoom" + std::to_string(c.zoom) + ".pdf";
    const std::string bytes = SaveAndRead(pdf, name);
    // With two pages, objects 3 to 6 are the pages and their contents, so information is 7 and the
    // catalog is 8; with one page the catalog was 6.
    const std::string catalog = ObjectText(bytes, 8);
    EXPECT_NE(catalog.find("/Pages 1 0 R\n" + std::string(c.expected) + ">>\nendobj\n"), std::string::npos)
        << "zoom " << c.zoom << ":\n"
        << catalog;
    EXPECT_TRUE(PassesQpdfCheck(OutputPath(name)));
  }
}

// 0.567 at two decimals rounds to 0.57, and 2.5 at no decimals gives 2, so an exact half is not
// always rounded up.
TEST(PdfSerialisation, FormatNumberRoundsToFixedDecimals) {
  const struct {
    float value;
    std::int32_t decimals;
    const char* text;
  } cases[] = {
      {595.28f, 2, "595.28"}, {841.89f, 2, "841.89"}, {0.567f, 2, "0.57"},           {1.5f, 2, "1.50"},
      {-12.345f, 1, "-12.3"}, {0.0f, 2, "0.00"},      {1234567.0f, 2, "1234567.00"}, {0.1234f, 3, "0.123"},
      {2.5f, 0, "2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PdfInspection::FormatNumber(c.value, c.decimals), c.text) << c.value;
  }
  // Not-a-number and infinities would make the file unreadable.
  EXPECT_EQ(PdfInspection::FormatNumber(std::numeric_limits<float>::quiet_NaN(), 2), "0.00");
  EXPECT_EQ(PdfInspection::FormatNumber(std::numeric_limits<float>::infinity(), 2), "0.00");
}

// Switches the process and the environment to a decimal-comma locale for one test.
class DecimalCommaLocale {
 public:
  // Saves the LC_ALL variable and the C library's current locale before switching, and sets LC_ALL
  // only when the switch worked, so commands the test runs use the same locale.
  DecimalCommaLocale() {
    const char* old = std::getenv("LC_ALL");
    hadLcAll_ = old != nullptr;
    if (hadLcAll_) oldLcAll_ = old;
    // setlocale's result can be overwritten by the next setlocale call, so the name is copied into
    // a string before switching.
    oldLocale_ = std::setlocale(LC_ALL, nullptr);
    available_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    if (available_) ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  }
  // Restores both the locale and the variable, and removes LC_ALL again if it was not set before.
  ~DecimalCommaLocale() {
    std::setlocale(LC_ALL, oldLocale_.c_str());
    if (hadLcAll_) {
      ::setenv("LC_ALL", oldLcAll_.c_str(), 1);
    } else {
      ::unsetenv("LC_ALL");
    }
  }
  bool available() const { return available_; }

 private:
  bool available_ = false;
  bool hadLcAll_ = false;
  std::string oldLcAll_;
  std::string oldLocale_;
};

TEST(PdfSerialisation, NumbersUseAPointUnderADecimalCommaLocale) {
  DecimalCommaLocale locale;
  if (!locale.available()) GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/setup generates it)";
  char printed[32];
  // Confirms the locale is in force: printf writes a comma, so any point in the output comes from
  // the document's own formatting.
  std::snprintf(printed, sizeof printed, "%.2f", 841.89);
  ASSERT_STREQ(printed, "841,89") << "the locale is in force for the C library";

  EXPECT_EQ(PdfInspection::FormatNumber(841.89f, 2), "841.89");
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  // The document reads the locale's comma separator when it is created, yet every number below is
  // still written with a point.
  EXPECT_EQ(PdfInspection::DecimalSeparator(pdf), ",");
  EXPECT_TRUE(pdf.AddPage().Ok());
  pdf.SetFont("Arial", "", 10);
  pdf.Cell(1, 1, "x");
  const std::string bytes = SaveAndRead(pdf, "serialisation_decimal_comma.pdf");
  EXPECT_NE(bytes.find("/MediaBox [0 0 595.28 841.89]"), std::string::npos);
  EXPECT_NE(bytes.find("0.57 w\nBT /F1 10.00 Tf ET\nBT 31.19 809.12 Td (x) Tj ET\n"), std::string::npos);
  EXPECT_TRUE(PassesQpdfCheck(OutputPath("serialisation_decimal_comma.pdf")));
}

// Without unicode each character becomes one byte: ü and ß keep their Latin-1 codes, the euro sign
// becomes 0x80, its Windows-1252 code, and a character with no byte becomes "?".
TEST(PdfSerialisation, BuildTextStringEscapesEachByte) {
  using namespace std::string_literals;
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  const struct {
    std::string text;
    std::int32_t unicode;
    std::string bytes;
  } cases[] = {
      {"plain", 0, "<(plain)>"},
      {"a(b)c\\d", 0, "<(a\\(b\\)c\\\\d)>"},
      {"\b\t\n\f\r", 0, "<(\\b\\t\\n\\f\\r)>"},
      {"Grüße €", 0,
       "<(Gr\xFC\xDF"
       "e \x80)>"},
      {"漢", 0, "<(?)>"},
      {"A(", 1, "<(\xFE\xFF\0A\0\\()>"s},
      {"\xE2\x80\xA8", 1, "<(\xFE\xFF \\()>"s},  // U+2028: its low byte 0x28 is escaped too
      {"😀", 1, "<(\xFE\xFF\xD8=\xDE\0)>"s},      // a surrogate pair
      {"", 1, "<(\xFE\xFF)>"s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PdfInspection::BuildTextString(pdf, "<(", ")>", c.text, c.unicode), c.bytes) << c.text;
  }
}

// The buffer already holds the "%PDF-1.3\n" header from CreateDocument; each emitted line gets a
// line feed.
TEST(PdfSerialisation, EmittedLinesAreSingleByteText) {
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  PdfInspection::EmitLine(pdf, "% Grüße € 漢");
  PdfInspection::EmitBytes(pdf, std::string_view("\xFF\x00", 2));
  const PdfBuffer& buffer = PdfInspection::DocumentBuffer(pdf);
  const std::string bytes(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(buffer.length()));
  // 24 bytes: 9 for the header, 12 for the converted line with its line feed, and 3 for FF, 00 and
  // a line feed; the length is given because of the zero byte.
  EXPECT_EQ(bytes, std::string("%PDF-1.3\n% Gr\xFC\xDF"
                               "e \x80 ?\n\xFF\x00\n",
                               24));
}

// Code 15 covers names with '?' or '<', a trailing slash, an empty name and the folder itself;
// code 16 covers a folder that does not exist.
TEST(PdfSerialisation, RejectsBadFileNamesWithoutWritingAnything) {
  const std::string dir = OutputDir();
  const struct {
    std::string name;
    std::int32_t code;
  } cases[] = {
      {dir + "what?.pdf", 15},
      {dir + "a<b.pdf", 15},
      {dir + "sub/", 15},
      {"", 15},
      {dir + "no-such-folder/out.pdf", 16},
      {dir, 15},
  };
  for (const auto& c : cases) {
    PdfDocument pdf;
    EXPECT_TRUE(pdf.CreateDocument().Ok());
    EXPECT_TRUE(pdf.AddPage().Ok());
    (void)pdf.Save(c.name);
    EXPECT_EQ(PdfInspection::ErrorCode(pdf), c.code) << c.name;
    EXPECT_FALSE(PdfInspection::DocumentBuffer(pdf).allocated()) << "memory is released all the same";
    // Empty names and names ending in '/' are skipped, because the folder they name does exist.
    if (!c.name.empty() && c.name.back() != '/') {
      EXPECT_FALSE(FileExists(c.name)) << c.name;
    }
  }
  EXPECT_EQ(PdfDocument::ErrorText(15), "Filename is not correct.");
  EXPECT_EQ(PdfDocument::ErrorText(16), "Error creating file.");
  // A code with no message gives empty text.
  EXPECT_EQ(PdfDocument::ErrorText(13), "");
}

TEST(PdfSerialisation, AFailingWriteIsReportedAndLeavesNoPartialFile) {
  // A file-size limit makes the write stop part-way, as a full disk would.
  const std::string path = OutputPath("serialisation_failed_write.pdf");
  std::filesystem::remove(path);
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  EXPECT_TRUE(pdf.AddPage().Ok());
  Status saved;
  // Past 100 bytes the write fails with EFBIG.
  test::WithFileSizeLimit(100, [&] { saved = pdf.Save(path); });
  EXPECT_EQ(PdfInspection::ErrorCode(pdf), 16);
  EXPECT_EQ(PdfInspection::SaveFailure(pdf), "cannot write " + path + ": " + std::strerror(EFBIG))
      << "the system's reason is kept";
  EXPECT_EQ(saved.Error, PdfInspection::SaveFailure(pdf)) << "and the save says so";
  EXPECT_TRUE(saved.StorageFailed()) << "with the system's error number";
  // Nothing is left at the path after the failed write.
  EXPECT_FALSE(FileExists(path)) << "a truncated PDF must not be left looking like a document";
}

TEST(PdfSerialisation, AFailingWriteKeepsTheEarlierDocument) {
  // A folder of its own, so no other test's save shows in it.
  const test::TempDir dir("pdf-serialisation-kept");
  const std::string path = dir.File("serialisation_kept.pdf");
  {
    PdfDocument first;
    EXPECT_TRUE(first.CreateDocument().Ok());
    (void)first.Save(path);
    ASSERT_EQ(PdfInspection::ErrorCode(first), 0);
  }
  const std::string before = ReadFile(path);
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  EXPECT_TRUE(pdf.AddPage().Ok());
  EXPECT_TRUE(pdf.AddPage().Ok());
  Status saved;
  test::WithFileSizeLimit(100, [&] { saved = pdf.Save(path); });
  EXPECT_FALSE(saved.Ok());
  EXPECT_EQ(PdfInspection::ErrorCode(pdf), 16);
  EXPECT_EQ(ReadFile(path), before) << "the document saved before is still whole";
  // Only the earlier file may be in the folder, so nothing the failed save wrote is left behind.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename(), "serialisation_kept.pdf") << "no temporary file is left";
}

TEST(PdfSerialisation, WritingToADeviceThatFailsIsReported) {
  // Writes to /dev/full fail with ENOSPC.
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  (void)pdf.Save("/dev/full");
  EXPECT_EQ(PdfInspection::ErrorCode(pdf), 16);
  EXPECT_TRUE(FileExists("/dev/full")) << "a device is never removed";
}

TEST(PdfSerialisation, ASecondSaveWritesNothingAndSaysSo) {
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  // The first save closes the document and releases its buffer.
  SaveAndRead(pdf, "serialisation_saved_once.pdf");
  const std::string second = OutputPath("serialisation_saved_twice.pdf");
  std::filesystem::remove(second);
  // The second save fails with code 16 and the text "Error creating file.", and creates nothing.
  EXPECT_EQ(pdf.Save(second).Error, "cannot write " + second + ": Error creating file.");
  EXPECT_EQ(PdfInspection::ErrorCode(pdf), 16);
  EXPECT_FALSE(FileExists(second));
}

TEST(PdfSerialisation, OutOfMemoryWritesNoFile) {
  PdfDocument pdf;
  EXPECT_TRUE(pdf.CreateDocument().Ok());
  EXPECT_TRUE(pdf.AddPage().Ok());
  // A block longer than a buffer can ever hold stands in for a failed
  // allocation; the length check refuses it before a byte is read. The block
  // is mapped but never touched, so it is a real one and costs no memory.
  const std::size_t length = std::numeric_limits<std::int32_t>::max();
  void* block = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(block, MAP_FAILED);
  PdfInspection::EmitBytes(pdf, std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(block), length));
  ::munmap(block, length);
  // Code 18 is set as soon as EmitBytes refuses the block.
  ASSERT_EQ(PdfInspection::ErrorCode(pdf), 18);
  const std::string path = OutputPath("serialisation_out_of_memory.pdf");
  std::filesystem::remove(path);
  (void)pdf.Save(path);
  // Save keeps the earlier code 18 and writes nothing.
  EXPECT_EQ(PdfInspection::ErrorCode(pdf), 18);
  EXPECT_FALSE(FileExists(path));
}

TEST(PdfSerialisation, ManyPagesKeepEveryOffsetExact) {
  const std::string path = OutputPath("serialisation_many_pages.pdf");
  PdfDocument withAlias;
  EXPECT_TRUE(withAlias.CreateDocument().Ok());
  // The total-pages placeholder is replaced by the count in every page.
  withAlias.SetTotalPagesAlias("{nb}");
  withAlias.SetFont("Times", "B", 14);
  for (int i = 0; i < 60; ++i) {
    // Every third page from the second, i values 1, 4, 7 and so on, is landscape.
    EXPECT_TRUE(withAlias.AddPage(i % 3 == 1 ? "L" : "").Ok());
    withAlias.Cell(0, 10, "Page " + std::to_string(i + 1) + " of {nb}", 1, 1, "C");
  }
  const std::string bytes = SaveAndRead(withAlias, "serialisation_many_pages.pdf");
  EXPECT_TRUE(HasExactCrossReference(bytes));
  EXPECT_NE(bytes.find("(Page 60 of 60) Tj ET"), std::string::npos);
  EXPECT_EQ(bytes.find("{nb}"), std::string::npos);
  // Page n is object 2n+1, with its contents at 2n+2, so page 2 is object 5.
  EXPECT_NE(ObjectText(bytes, 5).find("/MediaBox [0 0 841.89 595.28]"), std::string::npos) << "page 2 is landscape";
  EXPECT_TRUE(PassesQpdfCheck(path));
  EXPECT_TRUE(RendersWithPdftoppm(path, 10));
  // Finding "Page 37 of 60" shows the placeholder is replaced in pages between the first and the
  // last.
  const std::string text = ExtractText(path);
  EXPECT_NE(text.find("Page 37 of 60"), std::string::npos);
}

}  // namespace
}  // namespace velmarine
