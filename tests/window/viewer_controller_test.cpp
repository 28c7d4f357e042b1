/*
 * Drives a ViewerController through a view that only records calls. The tests check which view a
 * file opens in, the facts shown, the picture size and copied text for each view and character
 * set, and how Save As writes the raw bytes or a container with a 26-byte header. Each test builds
 * its entry with Program() and then changes fields such as Kind, Type, Record or ReadError. Every
 * test calls Open before ChooseView, Copy, LookChanged or SaveAs, since those act on the opened
 * file.
 */
#include "window/viewer_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/d64_builder.h"

using namespace velmarine::render;
using namespace velmarine::text;
using namespace velmarine::window;

namespace velmarine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A viewer without a toolkit: records what the controller shows.
struct FakeViewerView : ViewerView {
  bool open = false;
  std::string title;
  ViewerFacts facts;
  // Every press is appended, so a test can count presses as well as read the last one.
  std::vector<FileView> pressed;
  // The last picture size: width in pixels, row count and row height, each overwritten by every
  // ShowViewPicture call.
  int width = 0;
  int rows = 0;
  int rowHeight = 0;
  std::string clipboard;
  // Every save request is kept, and each one is answered with saveAnswer, so an empty saveAnswer
  // plays a cancelled dialog.
  std::vector<FileRequest> requests;
  std::string saveAnswer;
  std::vector<WindowMessage> messages;

  void OpenViewer(const std::string& t) override {
    open = true;
    title = t;
  }
  void CloseViewer() override { open = false; }
  void ShowFacts(const ViewerFacts& f) override { facts = f; }
  void PressViewButton(FileView view) override { pressed.push_back(view); }
  void ShowViewPicture(int w, int r, int h) override {
    width = w;
    rows = r;
    rowHeight = h;
  }
  void CopyText(const std::string& text) override { clipboard = text; }
  // The request is recorded before the answer is returned, so the default name and patterns can be
  // checked even when the answer is empty.
  std::string AskSaveFile(const FileRequest& request) override {
    requests.push_back(request);
    return saveAnswer;
  }
  void ShowViewerMessage(const WindowMessage& message) override { messages.push_back(message); }
};

// 10 PRINT"{clr}HI" at $0801.
const Bytes kProgram = {0x01, 0x08, 0x0C, 0x08, 0x0A, 0x00, 0x99, '"', 0x93, 'H', 'I', '"', 0x00, 0x00, 0x00};

// Builds a one-block PRG entry named LOADER whose content defaults to kProgram. Blocks stays 1
// whatever bytes are given, so a test that checks the block count sets it itself.
EntryFile Program(Bytes bytes = kProgram) {
  EntryFile file;
  file.Name = "LOADER";
  // Fill the whole array first so every byte after the six letters is 0xA0 rather than zero.
  file.Record.NameBytes.fill(0xA0);
  // Copies the six letters of LOADER but not the string's terminating zero.
  for (std::size_t i = 0; i < 6; ++i) file.Record.NameBytes[i] = static_cast<std::uint8_t>("LOADER"[i]);
  file.Record.TypeByte = 0x82;
  file.HostName = "LOADER";
  file.Type = "PRG";
  file.Kind = ViewedFile::Program;
  file.Blocks = 1;
  file.Bytes = std::move(bytes);
  return file;
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, because
// the iterator range is then empty.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each case uses a fresh controller so that pressed holds exactly one entry, the view the
// controller chose when the file opened.
TEST(ViewerControllerTest, OpensInTheViewAutoChoosesWithTheFileFacts) {
  struct Case {
    EntryFile File;
    FileView First;
  };
  EntryFile text = Program(Bytes{'H', 'I', 0x0D});
  text.Type = "SEQ";
  text.Record.TypeByte = 0x81;
  text.Kind = ViewedFile::Text;
  // Kind stays Program and only the bytes differ from the first case, so the Hex choice comes from
  // the content alone.
  EntryFile code = Program(Bytes{0x00, 0xC0, 0xA9, 0x00});
  for (const Case& c : {Case{Program(), FileView::Basic}, Case{text, FileView::Text}, Case{code, FileView::Hex}}) {
    FakeViewerView view;
    ViewerController viewer(view);
    viewer.Open(c.File, ViewSettings{});
    EXPECT_TRUE(view.open);
    ASSERT_EQ(view.pressed.size(), 1U);
    EXPECT_EQ(view.pressed.back(), c.First);
    // Both the window title and the facts name put the entry name in double quotes.
    EXPECT_EQ(view.title, "\"LOADER\" - File Viewer");
    EXPECT_EQ(view.facts.Name, "\"LOADER\"");
    EXPECT_EQ(view.facts.Type, c.File.Type);
  }
}

// Size joins the content length and Blocks independently: kProgram's 15 bytes with Blocks set to 3
// gives "15 bytes, 3 blocks".
TEST(ViewerControllerTest, FactsNameSizeLoadAddressAndReadError) {
  FakeViewerView view;
  ViewerController viewer(view);
  EntryFile file = Program();
  file.Blocks = 3;
  file.ReadError = "17/3: a link leads back to a block already read";
  viewer.Open(file, ViewSettings{});
  EXPECT_EQ(view.facts.Size, "15 bytes, 3 blocks");
  // The load address is the first two content bytes read low byte first: 0x01 then 0x08 gives
  // $0801.
  EXPECT_EQ(view.facts.LoadAddress, "$0801");
  EXPECT_EQ(view.facts.ReadError, file.ReadError);
  file.Kind = ViewedFile::Text;
  // The same controller is opened again with only Kind changed, which shows that the load address
  // depends on Kind.
  viewer.Open(file, ViewSettings{});
  EXPECT_EQ(view.facts.LoadAddress, "none") << "a sequential file has no load address";
}

// The Basic listing of kProgram is one row, 40 cells of 8 pixels plus 8, which is 328 pixels. Hex
// is 72 cells, 72 * 8 + 8 = 584 pixels, over two rows.
TEST(ViewerControllerTest, ButtonsSwitchTheViewAndCopyCopiesItsText) {
  FakeViewerView view;
  ViewerController viewer(view);
  viewer.Open(Program(), ViewSettings{});
  viewer.Copy();
  EXPECT_EQ(view.clipboard, "10 PRINT\"{clr}HI\"\n");
  EXPECT_EQ(view.rows, 1);
  EXPECT_EQ(view.width, 40 * 8 + 8);
  viewer.ChooseView(FileView::Hex);
  EXPECT_EQ(view.pressed.back(), FileView::Hex);
  EXPECT_EQ(view.rows, 2) << "the load address and one line of bytes";
  EXPECT_EQ(view.width, 72 * 8 + 8);
  viewer.Copy();
  EXPECT_TRUE(view.clipboard.starts_with("LOAD ADDRESS $0801\n0000  01 08 0C 08")) << view.clipboard;
  // The picture follows the main window's options; the copied text its set.
  ViewSettings lower;
  // At the lower-case set and 2x, a cell is 16 pixels, so the Basic picture is 40 * 16 + 16 = 656
  // pixels wide and each row is 16 high.
  lower.UseLowerCaseSet();
  lower.UseScale2x();
  viewer.ChooseView(FileView::Basic);
  // LookChanged comes after ChooseView, so the redraw applies to the Basic view.
  viewer.LookChanged(lower);
  EXPECT_EQ(view.rowHeight, 16);
  EXPECT_EQ(view.width, 40 * 16 + 16);
  // Rows(0, 1) renders a single row, so its height equals one row at the current scale.
  EXPECT_EQ(viewer.Rows(0, 1).Height(), 16);
  viewer.Copy();
  // Letters come out in lower case while the {clr} token is unchanged.
  EXPECT_EQ(view.clipboard, "10 print\"{clr}hi\"\n");
}

TEST(ViewerControllerTest, EscapeClosesTheViewerOnly) {
  FakeViewerView view;
  ViewerController viewer(view);
  viewer.Open(Program(), ViewSettings{});
  // Escape hides the viewer window, but the opened entry is still held.
  viewer.Escape();
  EXPECT_FALSE(view.open);
  EXPECT_TRUE(viewer.HasFile());
}

TEST(ViewerControllerTest, SaveAsWritesTheFileOrItsPc64Container) {
  test::TempDir dir("viewer-save");
  FakeViewerView view;
  ViewerController viewer(view);
  EntryFile file = Program();
  viewer.Open(file, ViewSettings{});

  view.saveAnswer = dir.File("loader.prg");
  viewer.SaveAs();
  ASSERT_EQ(view.requests.size(), 1U);
  // The default name joins HostName and the type in lower case: LOADER and PRG give LOADER.prg.
  EXPECT_EQ(view.requests[0].DefaultFile, "LOADER.prg");
  EXPECT_EQ(view.requests[0].Patterns, "PRG file (*.prg)|*.prg|PC64 file (*.p00)|*.p00");
  // A .prg answer writes the content bytes unchanged, with no header.
  EXPECT_EQ(Contents(dir.File("loader.prg")), std::string(kProgram.begin(), kProgram.end()));

  view.saveAnswer = dir.File("loader.p00");
  viewer.SaveAs();
  const std::string container = Contents(dir.File("loader.p00"));
  // The container is a 26-byte header followed by the content: 26 + 15 = 41 bytes.
  ASSERT_EQ(container.size(), 26 + kProgram.size());
  EXPECT_EQ(container.substr(0, 8), std::string("C64File\0", 8));
  // The sixteen name bytes are the six letters followed by zeros where the record had 0xA0
  // padding.
  EXPECT_EQ(container.substr(8, 16), std::string("LOADER\0\0\0\0\0\0\0\0\0\0", 16));
  EXPECT_EQ(container.substr(24, 2), std::string("\0\0", 2));  // the name's end, no record length
  EXPECT_EQ(container.substr(26), std::string(kProgram.begin(), kProgram.end()));
  EXPECT_TRUE(view.messages.empty());

  // The user cancels: nothing is written. A folder that is not there: said.
  view.saveAnswer.clear();
  // An empty answer writes nothing and shows no message; the single message counted below comes
  // from the next call.
  viewer.SaveAs();
  view.saveAnswer = dir.File("no/such/folder/x.prg");
  viewer.SaveAs();
  ASSERT_EQ(view.messages.size(), 1U);
  EXPECT_EQ(view.messages[0].Type, WindowMessage::Kind::Error);
  // The error text names the file that could not be written.
  EXPECT_NE(view.messages[0].Text.find("x.prg"), std::string::npos) << view.messages[0].Text;
}

TEST(ViewerControllerTest, ARelFileContainerKeepsItsRecordLengthAndADelFileHasNone) {
  test::TempDir dir("viewer-save-rel");
  EntryFile file = Program(Bytes{1, 2, 3});
  file.Type = "REL";
  file.Record.TypeByte = 0x84;
  file.Record.NameBytes[3] = 0xA0;  // a shifted blank inside the name stays as it is
  file.Kind = ViewedFile::Other;
  file.RecordLength = 64;
  // SaveEntryFile is called directly, without a controller, and the .r00 name selects the
  // container.
  ASSERT_TRUE(SaveEntryFile(file, dir.File("rel.r00")).Ok());
  const std::string container = Contents(dir.File("rel.r00"));
  // 26 header bytes plus 3 content bytes gives 29.
  ASSERT_EQ(container.size(), 29U);
  EXPECT_EQ(container.substr(8, 16), std::string("LOA\xA0"
                                                 "ER\0\0\0\0\0\0\0\0\0\0",
                                                 16));
  EXPECT_EQ(container[24], '\0');
  // Byte 25 carries RecordLength, 64 here; the PRG container above has zero there.
  EXPECT_EQ(container[25], 64);

  FakeViewerView view;
  ViewerController viewer(view);
  file.Type = "DEL";
  file.Record.TypeByte = 0x80;
  viewer.Open(file, ViewSettings{});
  view.saveAnswer = dir.File("del.d00");
  // DEL is offered only its own pattern, so a .d00 answer is written as the bare three content
  // bytes.
  viewer.SaveAs();
  EXPECT_EQ(view.requests.back().Patterns, "DEL file (*.del)|*.del") << "PC64 has no container for DEL";
  EXPECT_EQ(Contents(dir.File("del.d00")), std::string("\1\2\3", 3));
}

TEST(ViewerControllerTest, AFileReadInPartIsSavedAsFarAsItWasReadAndSaysSo) {
  test::TempDir dir("viewer-save-part");
  FakeViewerView view;
  ViewerController viewer(view);
  EntryFile file = Program();
  file.ReadError = "17/3: a link leads back to a block already read";
  viewer.Open(file, ViewSettings{});
  view.saveAnswer = dir.File("part.prg");
  viewer.SaveAs();
  // All bytes that were read are saved, and the warning gives their count and the read error,
  // ending with a full stop.
  EXPECT_EQ(Contents(dir.File("part.prg")), std::string(kProgram.begin(), kProgram.end()));
  ASSERT_EQ(view.messages.size(), 1U);
  EXPECT_EQ(view.messages[0].Type, WindowMessage::Kind::Warning);
  EXPECT_EQ(view.messages[0].Text,
            "Only the 15 bytes read were saved: 17/3: a link leads back to a block already read.");
}

// A container name ends in a dot, one of p, s, u or r in either case, and two digits, and only the
// last path part is tested. So "dir.d/f.p00" passes, while "a.p0", "a.px0", "a.d00", the dotless
// "p00" and "a.p00/x" fail.
TEST(ViewerControllerTest, Pc64ContainerNames) {
  for (const char* name : {"a.p00", "A.P00", "x.s01", "y.u99", "z.r00", "dir.d/f.p00"})
    EXPECT_TRUE(NamesPc64Container(name)) << name;
  for (const char* name : {"a.prg", "a.p0", "a.px0", "p00", "a.p00/x", "a.seq", "a.d00"})
    EXPECT_FALSE(NamesPc64Container(name)) << name;
}

}  // namespace
}  // namespace velmarine
