#pragma once

#include <optional>
#include <string>

#include "io/status.h"
#include "render/file_view_picture.h"
#include "render/glyph_images.h"
#include "render/picture.h"
#include "render/view_settings.h"
#include "text/file_view.h"
#include "window/entry_file.h"
#include "window/viewer_view.h"

namespace velmarine::window {

// The rules of the file viewer, without the toolkit: which view shows first
// and what each button does. The file shows in the C64 font in the main
// window's character set, colours and scale; "Copy" copies its Unicode text
// in the same character set; "Save As..." writes the file's bytes, or a PC64
// container (P00) when the name chosen ends so, through the safe save.
class ViewerController {
 public:
  explicit ViewerController(ViewerView& view);

  // Shows a file in the view auto chooses (BASIC, text or hex).
  void Open(EntryFile file, const render::ViewSettings& look);
  // The BASIC, Text and Hex buttons.
  void ChooseView(text::FileView view);
  // The main window's view options changed: the picture follows them.
  void LookChanged(const render::ViewSettings& look);
  void Copy();
  void SaveAs();
  // Escape closes the viewer only.
  void Escape();
  // Closes the viewer and lets its file go: the main window shows another disk.
  void Close();

  // Rows first..first+count-1 of the picture, as a strip of its width.
  render::Picture Rows(int first, int count);
  // The picture's background, which the window shows round it too.
  render::Rgb Background() const;

  bool HasFile() const { return file_.has_value(); }
  const EntryFile& File() const { return *file_; }
  text::FileView Shown() const { return shown_; }
  const text::FileViewLines& Lines() const { return lines_; }
  // The view as Unicode text, what Copy copies.
  std::string Text() const;

 private:
  void Show();

  ViewerView& view_;
  std::optional<EntryFile> file_;
  render::ViewSettings look_;
  text::FileView shown_ = text::FileView::Hex;
  text::FileViewLines lines_;
  render::ViewScreen screen_;
  render::GlyphImages glyphs_ = render::LoadGlyphImages();  // its own: their scale never changes under the main window
};

// Whether a file name ends as a PC64 container does: ".P00", ".S01", ".R00"...
bool NamesPc64Container(const std::string& path);
// Writes the file to path through the safe save: its bytes, after the PC64
// header extract writes (its C64 name, a REL file's record length) when the
// name ends as a container does and the type has one.
io::Status SaveEntryFile(const EntryFile& file, const std::string& path);

}  // namespace velmarine::window
