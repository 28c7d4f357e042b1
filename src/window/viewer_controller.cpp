/*
 * Drives the file viewer: Open picks a view for an entry file and keeps the file, Show turns the
 * chosen view into laid-out lines and tells the view the picture's size, and Rows later draws
 * strips of that picture on request. The look (character set, colours, scale) comes from the main
 * window, and a new look redraws the same file. ChooseView, Rows, Copy and SaveAs do nothing
 * without a file. Saving goes through SaveEntryFile, which adds a PC64 header only for a container
 * name on a type that has one.
 */
#include "window/viewer_controller.h"

#include <cctype>
#include <cstring>

#include "export/file_extract.h"
#include "io/safe_file_writer.h"
#include "render/listing_colours.h"
#include "window/viewer_texts.h"

namespace velmarine::window {

using exporting::ExtractForm;
using exporting::HostExtension;
using exporting::Pc64Header;
using io::SafeFileWriter;
using io::Status;
using render::ColourScheme;
using render::kBlackWhiteBackground;
using render::kC64Background;
using render::LayOutView;
using render::Picture;
using render::RenderViewRows;
using render::Rgb;
using render::ViewPictureWidth;
using render::ViewSettings;
using text::AutoView;
using text::FileView;
using text::FileViewText;
using text::ViewOf;

namespace {

// Writes the four lowest nibbles, last digit first into index 4: 0x0801 gives "$0801", 0x1C gives
// "$001C".
std::string Hex4(unsigned value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "$0000";
  for (int i = 4; i >= 1; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  return text;
}

ViewerFacts FactsOf(const EntryFile& file) {
  ViewerFacts facts;
  facts.Name = "\"" + file.Name + "\"";
  facts.Type = file.Type;
  facts.Size = viewer_texts::SizeText(file.Bytes.size(), file.Blocks);
  const std::optional<std::uint16_t> load = file.LoadAddress();
  facts.LoadAddress = load ? Hex4(*load) : std::string(viewer_texts::kNoLoadAddress);
  facts.ReadError = file.ReadError;
  return facts;
}

// The name the requester offers: the one extract gives the file, with its type's extension.
std::string DefaultFileName(const EntryFile& file) {
  return file.HostName + std::string(HostExtension(file.Record.TypeByte, ExtractForm::Raw));
}

}  // namespace

ViewerController::ViewerController(ViewerView& view) : view_(view) {}

void ViewerController::Open(EntryFile file, const ViewSettings& look) {
  look_ = look;
  // Chosen before the move below, while file still holds the bytes.
  shown_ = AutoView(file.Bytes, file.Kind);
  file_ = std::move(file);
  view_.OpenViewer(viewer_texts::TitleOf(file_->Name));
  view_.ShowFacts(FactsOf(*file_));
  Show();
}

void ViewerController::ChooseView(FileView view) {
  if (!file_) return;
  shown_ = view;
  Show();
}

void ViewerController::LookChanged(const ViewSettings& look) {
  look_ = look;
  if (!file_) return;
  Show();  // the text of a view does not change with the set, its glyphs do
}

void ViewerController::Show() {
  // Needs file_: every caller has checked it or has just set it.
  lines_ = ViewOf(shown_, file_->Bytes, file_->Kind);
  screen_ = LayOutView(lines_);
  view_.PressViewButton(shown_);
  const int g = look_.CellSize();
  // Width and row height both follow the cell size of the current look.
  view_.ShowViewPicture(ViewPictureWidth(screen_, g), static_cast<int>(screen_.Rows.size()), g);
}

Picture ViewerController::Rows(int first, int count) {
  // Without a file there is nothing to draw, so the picture is empty.
  if (!file_) return {};
  return RenderViewRows(screen_, look_, glyphs_, first, count);
}

Rgb ViewerController::Background() const {
  return look_.Colours == ColourScheme::BlackWhite ? kBlackWhiteBackground : kC64Background;
}

std::string ViewerController::Text() const { return FileViewText(lines_, look_.Charset); }

void ViewerController::Copy() {
  if (file_) view_.CopyText(Text());
}

void ViewerController::SaveAs() {
  if (!file_) return;
  // The patterns offer the raw extension first, and the PC64 one after it when the type has one.
  const FileRequest request{std::string(viewer_texts::kSaveTitle), DefaultFileName(*file_),
                            viewer_texts::SavePatterns(HostExtension(file_->Record.TypeByte, ExtractForm::Raw),
                                                       HostExtension(file_->Record.TypeByte, ExtractForm::Pc64))};
  const std::string path = view_.AskSaveFile(request);
  if (path.empty()) return;
  // A failed save shows the writer's error and no partial-read warning.
  if (const Status saved = SaveEntryFile(*file_, path); !saved.Ok()) {
    view_.ShowViewerMessage({WindowMessage::Kind::Error, std::string(viewer_texts::kSaveFailedTitle), saved.Error, {}});
    return;
  }
  // A file whose chain broke is saved as far as it was read, and the user told so.
  if (!file_->ReadError.empty())
    view_.ShowViewerMessage({WindowMessage::Kind::Warning,
                             std::string(viewer_texts::kSavedPartTitle),
                             viewer_texts::SavedPartText(file_->Bytes.size(), file_->ReadError),
                             {}});
}

// Unlike Close, this keeps the file, so HasFile stays true.
void ViewerController::Escape() { view_.CloseViewer(); }

void ViewerController::Close() {
  file_.reset();
  // Lines and screen are cleared too, so Lines() shows nothing once the file is gone.
  lines_ = {};
  screen_ = {};
  view_.CloseViewer();
}

// "game.p00" and "A.S01" match; "game.prg" and "game.p0" do not, and a dot inside a folder name
// does not count.
bool NamesPc64Container(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.size() - dot != 4 || path.find('/', dot) != std::string::npos) return false;
  const auto c = [&path, dot](std::size_t i) { return static_cast<unsigned char>(path[dot + i]); };
  return std::strchr("PpSsUuRr", c(1)) != nullptr && std::isdigit(c(2)) && std::isdigit(c(3));
}

Status SaveEntryFile(const EntryFile& file, const std::string& path) {
  SafeFileWriter writer;
  // When the file cannot be opened, that status returns and nothing is written.
  if (Status opened = writer.Open(path); !opened.Ok()) return opened;
  // A type has a container only when its PC64 extension differs from its raw one; for the other
  // types even a ".P00" name gets the bare bytes.
  const bool hasContainer =
      HostExtension(file.Record.TypeByte, ExtractForm::Pc64) != HostExtension(file.Record.TypeByte, ExtractForm::Raw);
  if (hasContainer && NamesPc64Container(path)) writer.Write(Pc64Header(file.Record, file.RecordLength));
  writer.Write(std::span<const std::uint8_t>(file.Bytes));
  return writer.Commit();
}

}  // namespace velmarine::window
