#pragma once

#include "text/character_set.h"

namespace velmarine::render {

// The colours a listing is drawn in.
enum class ColourScheme {
  C64,         // light blue on blue, as the C64 shows it
  BlackWhite,  // black on white, for printing
};

// The listing's size on screen: 1X draws 8 x 8-pixel character cells, 2X 16 x 16.
enum class ViewScale { X1, X2 };

// The view options: character set, colours and scale. Owned by the
// application; read by the renderer, the text conversion and the exports.
struct ViewSettings {
  text::CharacterSet Charset = text::CharacterSet::UpperCase;
  ColourScheme Colours = ColourScheme::C64;
  ViewScale Scale = ViewScale::X1;
  bool PdfScaleLock = false;  // set while the PDF export runs: render at 1X

  void UseUpperCaseSet() { Charset = text::CharacterSet::UpperCase; }
  void UseLowerCaseSet() { Charset = text::CharacterSet::LowerCase; }
  void UseC64Colours() { Colours = ColourScheme::C64; }
  void UseBlackWhite() { Colours = ColourScheme::BlackWhite; }
  void UseScale1x() { Scale = ViewScale::X1; }
  void UseScale2x() { Scale = ViewScale::X2; }

  // The pixels of a character cell at the view's scale (the PDF scale lock aside): 8 or 16.
  int CellSize() const { return Scale == ViewScale::X2 ? 16 : 8; }
};

}  // namespace velmarine::render
