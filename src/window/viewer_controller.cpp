#include "window/viewer_controller.h"

#include <cctype>
#include <cstring>

#include "io/safe_file_writer.h"
#include "window/viewer_texts.h"

namespace velmarine {

namespace {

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

// The host name the requester offers: the C64 name, '/' kept out, with the type's extension.
std::string DefaultFileName(const EntryFile& file) {
  std::string name;
  for (const char c : file.Name) name += c == '/' ? '_' : c;
  if (name.empty() || name == "." || name == "..") name = "file";
  std::string extension;
  for (const char c : file.Type)
    if (std::isalpha(static_cast<unsigned char>(c)))
      extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name + "." + (extension.size() == 3 ? extension : "prg");
}

}  // namespace

ViewerController::ViewerController(ViewerView& view) : view_(view) {}

void ViewerController::Open(EntryFile file, const ViewSettings& look) {
  look_ = look;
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
  lines_ = ViewOf(shown_, file_->Bytes, file_->Kind);
  screen_ = LayOutView(lines_);
  view_.PressViewButton(shown_);
  const int g = look_.CellSize();
  view_.ShowViewPicture(ViewPictureWidth(screen_, g), static_cast<int>(screen_.Rows.size()), g);
}

Picture ViewerController::Rows(int first, int count) {
  if (!file_) return {};
  return RenderViewRows(screen_, look_, glyphs_, first, count);
}

std::string ViewerController::Text() const { return FileViewText(lines_, look_.Charset); }

void ViewerController::Copy() {
  if (file_) view_.CopyText(Text());
}

void ViewerController::SaveAs() {
  if (!file_) return;
  const FileRequest request{std::string(viewer_texts::kSaveTitle), DefaultFileName(*file_),
                            viewer_texts::SavePatterns(file_->Type)};
  const std::string path = view_.AskSaveFile(request);
  if (path.empty()) return;
  if (const Status saved = SaveEntryFile(*file_, path); !saved.Ok())
    view_.ShowViewerMessage({WindowMessage::Kind::Error, std::string(viewer_texts::kSaveFailedTitle), saved.Error, {}});
}

void ViewerController::Escape() { view_.CloseViewer(); }

std::vector<std::uint8_t> Pc64Container(const EntryFile& file) {
  std::vector<std::uint8_t> bytes = {'C', '6', '4', 'F', 'i', 'l', 'e', 0};
  for (const std::uint8_t b : file.NameBytes) bytes.push_back(b == 0xA0 ? 0 : b);
  bytes.push_back(file.RecordLength);
  bytes.push_back(0);
  bytes.insert(bytes.end(), file.Bytes.begin(), file.Bytes.end());
  return bytes;
}

bool NamesPc64Container(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.size() - dot != 4 || path.find('/', dot) != std::string::npos) return false;
  const auto c = [&path, dot](std::size_t i) { return static_cast<unsigned char>(path[dot + i]); };
  return std::strchr("PpSsUuRrDd", c(1)) != nullptr && std::isdigit(c(2)) && std::isdigit(c(3));
}

Status SaveEntryFile(const EntryFile& file, const std::string& path) {
  SafeFileWriter writer;
  if (Status opened = writer.Open(path); !opened.Ok()) return opened;
  if (NamesPc64Container(path))
    writer.Write(std::span<const std::uint8_t>(Pc64Container(file)));
  else
    writer.Write(std::span<const std::uint8_t>(file.Bytes));
  return writer.Commit();
}

}  // namespace velmarine
