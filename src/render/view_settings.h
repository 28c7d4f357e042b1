#pragma once

namespace velmarine {

// The view options: character set, colours and scale. Owned by the
// application; read by the renderer, the text conversion and the exports.
struct ViewSettings {
  int CharsetOffset = 0;      // 0 upper-case/graphics set, 256 lower/upper-case set
  int ColourScheme = 1;       // 1 C64 colours, 0 black and white
  int SchemeOffset = 0;       // 0 with C64 colours, 513 with black and white
  int CellSize = 8;           // 8 at 1X, 16 at 2X
  int ColumnDivisor = 2;      // 2 at 1X, 1 at 2X
  bool PdfScaleLock = false;  // set while the PDF export runs: render at 1X

  void UseUpperCaseSet() { CharsetOffset = 0; }
  void UseLowerCaseSet() { CharsetOffset = 256; }
  void UseC64Colours() {
    ColourScheme = 1;
    SchemeOffset = 0;
  }
  void UseBlackWhite() {
    ColourScheme = 0;
    SchemeOffset = 513;
  }
  void UseScale1x() {
    CellSize = 8;
    ColumnDivisor = 2;
  }
  void UseScale2x() {
    CellSize = 16;
    ColumnDivisor = 1;
  }
};

}  // namespace velmarine
