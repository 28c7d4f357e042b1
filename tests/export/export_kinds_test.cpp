#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "export/export_kinds.h"
#include "export/export_wording.h"
#include "export/text_export.h"
#include "support/d64_builder.h"

using namespace velmarine::exporting;

namespace velmarine {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every kind run through the one request: its row's export runs, into the
// row's kind of output, with the request's own separator and view.
struct RequestCase {
  const char* name;
  ExportKind kind;
  const char* output;     // under the test's folder; a folder ends in '/'
  const char* written;    // the file to look at, under the test's folder
  const char* beginning;  // what it begins with
};

class ExportRequestTest : public ::testing::TestWithParam<RequestCase> {
 protected:
  test::TempDir dir{"export-request"};
};

const RequestCase kRequestCases[] = {
    {"Png", ExportKind::Png, "pictures/", "pictures/demo.d64.png", "\x89PNG"},
    {"Txt", ExportKind::Txt, "all.txt", "all.txt", ""},
    {"Csv", ExportKind::Csv, "all.csv", "all.csv", "SizeID\tNameID\tID\r\n"},
    {"Pdf", ExportKind::Pdf, "sleeves.pdf", "sleeves.pdf", "%PDF-"},
};

TEST_P(ExportRequestTest, RunsTheRowOfItsKindIntoItsOutput) {
  const RequestCase& c = GetParam();
  const std::string disk =
      test::D64Builder().DiskName("DEMO").Entry(1, 0, 0x82, "HELLO", 12).WriteTo(dir.File("demo.d64"));
  if (RowOf(c.kind).Writes == ExportOutput::Folder) std::filesystem::create_directories(dir.File(c.output));
  ExportRequest request{c.kind, dir.File(c.output), '\t', TextFileEncoding::Windows1252, {}};
  request.View.UseLowerCaseSet();
  const ExportReport report = RunExportRequest(request, {disk});
  ASSERT_TRUE(report.Complete()) << report.Error;
  EXPECT_EQ(TallyOf(c.kind, report).Written, 1u);
  const std::string text = ReadAll(dir.File(c.written));
  EXPECT_TRUE(text.starts_with(c.beginning)) << text.substr(0, 40);
  if (c.kind == ExportKind::Txt) {
    // The request's view is the one written: the lower-case set shows the name in lower case.
    EXPECT_NE(text.find("hello"), std::string::npos) << text;
    EXPECT_EQ(text.find("HELLO"), std::string::npos) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ExportRequestTest, ::testing::ValuesIn(kRequestCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExportKinds, EachKindHasItsRowAndEachOptionItsName) {
  for (const ExportKindRow& row : ExportKinds()) {
    EXPECT_EQ(&RowOf(row.Kind), &row);
    EXPECT_NE(row.Run, nullptr) << row.Name;
    EXPECT_EQ(row.Option, "--" + std::string(row.Name));
    // A file export is saved under a name of its own; a folder export names its files.
    EXPECT_EQ(row.Writes == ExportOutput::File, !row.DefaultFileName.empty()) << row.Name;
    EXPECT_EQ(row.Writes == ExportOutput::Folder, row.FilesIn != nullptr) << row.Name;
  }
}

TEST(ExportKinds, StandardOutputIsNamedOnlyWhereTheKindTakesIt) {
  EXPECT_EQ(ShownOutputName(ExportKind::Txt, "-"), "standard output");
  EXPECT_EQ(ShownOutputName(ExportKind::Csv, "-"), "standard output");
  EXPECT_EQ(ShownOutputName(ExportKind::Pdf, "-"), "-");
  EXPECT_EQ(ShownOutputName(ExportKind::Txt, "all.txt"), "all.txt");
}

TEST(ExportKinds, TheWindowsSeparatorListIsTheToolsInItsOrder) {
  for (std::size_t i = 0; i < kCsvSeparators.size(); ++i)
    EXPECT_EQ(SeparatorOfItem(static_cast<int>(i)), kCsvSeparators[i].Separator) << kCsvSeparators[i].Name;
  EXPECT_EQ(SeparatorOfItem(-1), ';');
  EXPECT_EQ(SeparatorOfItem(3), ';');
}

}  // namespace
}  // namespace velmarine
