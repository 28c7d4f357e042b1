// A document streamed into its file while it is built: the same bytes as one
// built in memory, and the same safe save.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "image_fixtures.h"
#include "pdf/document.h"
#include "pdf_file_checks.h"
#include "render/picture.h"
#include "render/png_writer.h"
#include "support/d64_builder.h"
#include "support/file_size_limit.h"

namespace velmarine {
namespace {

using namespace pdftest;
namespace fs = std::filesystem;

std::set<std::string> FilesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

void WriteBytes(const std::string& path, const fixtures::Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The writing time is the one thing two saves of a document may not share.
std::string WithoutCreationDate(const std::string& pdf) {
  return std::regex_replace(pdf, std::regex("/CreationDate \\(D:[0-9]{14}\\)"), "/CreationDate (D:)");
}

// The images a sample document places: an RGB sheet, a palette picture and a grey one.
struct SampleImages {
  explicit SampleImages(const test::TempDir& dir)
      : Sheet(dir.File("sheet.png")), Palette(dir.File("palette.png")), Grey(dir.File("grey.png")) {
    Picture sheet(456, 765, {255, 255, 255});
    sheet.FillRect(0, 15, 228, 340, {53, 40, 121});
    sheet.DrawBox(230, 15, 226, 340, {200, 0, 0});
    EXPECT_TRUE(SavePng(sheet, Sheet).Ok());
    WriteBytes(
        Palette,
        fixtures::EncodePng(
            {.width = 40, .height = 30, .bitDepth = 4, .colourType = PNG_COLOR_TYPE_PALETTE, .paletteEntries = 16}));
    WriteBytes(Grey, fixtures::EncodePng({.width = 17, .height = 9, .bitDepth = 8, .colourType = PNG_COLOR_TYPE_GRAY}));
  }
  std::string Sheet, Palette, Grey;
};

// A document with what the writer can put in a file: text in two fonts,
// pages of two orientations, images (one placed twice), a footer, and a
// page that ends while a rotation is open.
void BuildSample(PdfDocument& pdf, const SampleImages& images, const std::string& streamTarget) {
  ASSERT_EQ(pdf.createDocument("P", "mm", "595.28,841.89"), 1);
  if (!streamTarget.empty()) {
    ASSERT_EQ(pdf.streamTo(streamTarget), 1);
  }
  pdf.setCreator("Velmarine (test)");
  pdf.setFooterProc([](PdfDocument& d, std::int32_t) { d.cell(0, 5, "footer", 0, 1, "C"); });
  pdf.addPage();
  pdf.setFont("Arial", "", 10);
  pdf.cell(1, 1, " A4 format - Please print this out with NO PAGE SCALING");
  pdf.setDisplayMode(-1, "/SinglePage");
  pdf.placeImage(images.Sheet, 12, 18, 0, 270, 0);
  pdf.addPage("L");
  pdf.setFont("Times", "B", 14);
  pdf.cell(0, 10, "Grüße aus Velmarine", 1, 1, "C");
  pdf.placeImage(images.Palette, 20, 20, 40, 0, 0);
  pdf.placeImage(images.Grey, 70, 20, 0, 0, 0);
  pdf.addPage();
  pdf.placeImage(images.Sheet, 100, 18, 0, 100, 0);                                // drawn again, embedded once
  for (int i = 0; i < 60; ++i) pdf.cell(0, 6, "line " + std::to_string(i), 0, 1);  // page breaks
}

TEST(PdfStreaming, TheStreamedFileHasTheBytesOfTheOneBuiltInMemory) {
  const test::TempDir dir("pdf-streaming-bytes");
  const SampleImages images(dir);

  PdfDocument inMemory;
  BuildSample(inMemory, images, "");
  const std::string memoryPath = dir.File("memory.pdf");
  inMemory.save(memoryPath);
  ASSERT_EQ(inMemory.errorCode(), 0) << inMemory.lastErrorText();

  PdfDocument streamed;
  const std::string streamedPath = dir.File("streamed.pdf");
  BuildSample(streamed, images, streamedPath);
  EXPECT_TRUE(streamed.streaming());
  EXPECT_FALSE(streamed.pages().front().buffer.allocated()) << "an ended page went to the file";
  EXPECT_FALSE(streamed.images().front().streamData.allocated()) << "pixel data wait on disk";
  streamed.save(streamedPath);
  ASSERT_EQ(streamed.errorCode(), 0) << streamed.lastErrorText();
  EXPECT_FALSE(streamed.streaming());

  const std::string memoryBytes = ReadFile(memoryPath);
  const std::string streamedBytes = ReadFile(streamedPath);
  ASSERT_GT(streamed.pageCount(), 3) << "the text ran over onto further pages";
  EXPECT_EQ(WithoutCreationDate(streamedBytes), WithoutCreationDate(memoryBytes));
  EXPECT_TRUE(HasExactCrossReference(streamedBytes));
  EXPECT_TRUE(PassesQpdfCheck(streamedPath));
  EXPECT_EQ(FilesIn(dir.path()),
            (std::set<std::string>{"grey.png", "memory.pdf", "palette.png", "sheet.png", "streamed.pdf"}))
      << "no temporary file is left";
}

TEST(PdfStreaming, ATotalPagesAliasIsStillReplaced) {
  const test::TempDir dir("pdf-streaming-alias");
  const std::string path = dir.File("alias.pdf");
  PdfDocument pdf;
  pdf.createDocument();
  ASSERT_EQ(pdf.streamTo(path), 1);
  pdf.setTotalPagesAlias("{nb}");
  pdf.setFont("Helvetica", "", 12);
  for (int i = 0; i < 3; ++i) {
    pdf.addPage();
    pdf.cell(0, 10, "Page " + std::to_string(i + 1) + " of {nb}");
  }
  pdf.save(path);
  ASSERT_EQ(pdf.errorCode(), 0);
  const std::string bytes = ReadFile(path);
  EXPECT_NE(bytes.find("(Page 1 of 3) Tj"), std::string::npos);
  EXPECT_TRUE(HasExactCrossReference(bytes));
}

TEST(PdfStreaming, NothingIsWrittenBeforeTheSaveAndAnEarlierFileIsKept) {
  const test::TempDir dir("pdf-streaming-kept");
  const std::string path = dir.File("kept.pdf");
  std::ofstream(path) << "earlier";
  const SampleImages images(dir);
  const std::set<std::string> before = FilesIn(dir.path());

  {
    PdfDocument pdf;
    BuildSample(pdf, images, path);
    EXPECT_EQ(ReadFile(path), "earlier") << "the target is only replaced by a complete file";
    pdf.abandon();
    EXPECT_EQ(pdf.state(), 0);
    EXPECT_EQ(FilesIn(dir.path()), before) << "an abandoned document leaves nothing";
  }
  {
    PdfDocument pdf;
    BuildSample(pdf, images, path);
    pdf.createDocument();  // begun anew: the streamed file is dropped
    EXPECT_FALSE(pdf.streaming());
    EXPECT_EQ(FilesIn(dir.path()), before);
  }
  {
    PdfDocument pdf;
    BuildSample(pdf, images, path);
    test::WithFileSizeLimit(4096, [&] { pdf.save(path); });
    EXPECT_EQ(pdf.errorCode(), pdf_error::kCreatingFile);
    EXPECT_EQ(ReadFile(path), "earlier");
    EXPECT_EQ(FilesIn(dir.path()), before) << "no partial file";
  }
  {
    PdfDocument pdf;
    BuildSample(pdf, images, path);
    pdf.save(dir.File("other.pdf"));
    EXPECT_EQ(pdf.errorCode(), pdf_error::kFileNameNotCorrect) << "a streamed document saves to its own file only";
    EXPECT_EQ(FilesIn(dir.path()), before);
  }
}

TEST(PdfStreaming, RefusedWhereASavedDocumentWouldBe) {
  const test::TempDir dir("pdf-streaming-refused");
  PdfDocument pdf;
  EXPECT_EQ(pdf.streamTo(dir.File("none.pdf")), 0) << "no document";
  pdf.createDocument();
  EXPECT_EQ(pdf.streamTo(dir.File("what?.pdf")), 0);
  EXPECT_EQ(pdf.errorCode(), pdf_error::kFileNameNotCorrect);
  pdf.createDocument();
  pdf.addPage();
  EXPECT_EQ(pdf.streamTo(dir.File("late.pdf")), 0) << "a page has begun";
  EXPECT_FALSE(pdf.streaming());

  // A folder that cannot take the file: the failure shows at the save.
  PdfDocument missing;
  missing.createDocument();
  const std::string nowhere = dir.File("no-such-folder/out.pdf");
  ASSERT_EQ(missing.streamTo(nowhere), 1);
  missing.addPage();
  missing.addPage();
  missing.save(nowhere);
  EXPECT_EQ(missing.errorCode(), pdf_error::kCreatingFile);
  EXPECT_FALSE(FileExists(nowhere));
}

}  // namespace
}  // namespace velmarine
