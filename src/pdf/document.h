#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "io/status.h"
#include "pdf/pdf_buffer.h"
#include "pdf/pdf_error.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_page.h"

namespace velmarine::pdf {

class PdfStreamedFile;
class PdfInspection;

// The page's orientation, the document's unit and the page's size in
// points: the typed forms of CreateDocument's texts ("P", "mm", "595.28,841.89").
enum class PdfOrientation { Portrait, Landscape };
enum class PdfUnit { Point, Millimetre, Centimetre, Inch };
struct PdfPageSize {
  float WidthPt = 0;
  float HeightPt = 0;
};
inline constexpr PdfPageSize kA4PageSize{595.28f, 841.89f};

// How a viewer first shows the document: the typed forms of SetDisplayMode's
// zoom numbers and layout names ("/SinglePage").
enum class PdfZoom : std::int32_t { WholePage = -1, PageWidth = -2, ActualSize = -3, FullScreen = -4 };
enum class PdfLayout { SinglePage, OneColumn, TwoColumnLeft };

// Where a document stands: nothing begun, begun with no page open, a page
// open for drawing, or closed (written and saved, or dropped).
enum class PdfDocumentState { NotBegun, Begun, PageOpen, Closed };

// A PDF 1.3 document, built in memory and written to its file in one piece by
// Save(), or streamed into its file while it is built (StreamTo). Coordinates are in the unit chosen at creation, measured
// from the page's top-left corner with y growing downwards. Text arguments are
// UTF-8; the file's single-byte text is Windows-1252.
//
// Failures do not throw: the operations that can fail return a Status that
// says what failed ("Error opening image file."), and the writer keeps the
// reason as a pdf_error code (pdf/pdf_error.h) for its tests.
class PdfDocument {
 public:
  // Called after each page begins (header) or before it ends (footer), with
  // the argument given when it was installed.
  using PageProc = std::function<void(PdfDocument&, std::int32_t)>;
  // Decides whether a cell that passes the page-break trigger starts a new page.
  using AcceptPageBreakProc = std::function<bool(PdfDocument&)>;
  // Compresses a content stream or font program into out; false leaves it uncompressed.
  using StreamCompressor = std::function<bool(std::span<const std::uint8_t> in, PdfBuffer& out)>;

  PdfDocument();
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // ---- Document life ----
  // Starts a new document; empty texts take "P", "mm" and "595.28,841.89" (A4 in points).
  // Fails when the file buffer cannot be allocated (out of memory).
  io::Status CreateDocument(std::string_view orientation = "", std::string_view unit = "",
                            std::string_view format = "");
  // The same, typed: the texts above name these values.
  io::Status CreateDocument(PdfOrientation orientation, PdfUnit unit, PdfPageSize size);
  // Ends the open page and begins a new one (creating a default document when
  // none is open). Fails when the page cannot be allocated.
  io::Status AddPage(std::string_view orientation = "", std::string_view format = "");
  void SetMargins(float left, float top, float right = -1);
  void SetAutoPageBreak(bool on, float margin);
  // zoom: -1 whole page, -2 page width, -3 actual size, -4 full screen, else a percentage.
  void SetDisplayMode(std::int32_t zoom, std::string_view layout);
  void SetDisplayMode(PdfZoom zoom, PdfLayout layout);
  // The information dictionary's other texts (title, subject, author,
  // keywords) stay empty in the program's documents; the writer's tests set
  // them through PdfInspection.
  void SetCreator(std::string_view text) { creator_ = text; }
  void SetHeaderProc(PageProc proc, std::int32_t arg = 0);
  void SetFooterProc(PageProc proc, std::int32_t arg = 0);
  void SetAcceptPageBreakProc(AcceptPageBreakProc proc) { acceptPageBreakProc_ = std::move(proc); }
  void SetStreamCompressor(StreamCompressor compressor) { streamCompressor_ = std::move(compressor); }
  // A text that is replaced by the number of pages in every page's content when the file is written.
  void SetTotalPagesAlias(std::string_view alias) { totalPagesAlias_ = alias; }
  // Closes the document, builds the file and saves it safely (a failed save
  // keeps an earlier file and leaves no partial one). Fails with "cannot
  // write FILE: " and the reason: a bad file name, the system's words for a
  // file not created or not completely written ("cannot write /x/out.pdf: No
  // space left on device", with its error number), or an out-of-memory that
  // stands (then nothing is written).
  io::Status Save(std::string_view fileName);
  // Whether Save accepts the name: the part after the last separator is not
  // empty and holds no control character nor any of " \ / : * ? < > |.
  static bool IsValidFileName(std::string_view fileName);
  // The same as a Status: the writer's words for a name it refuses ("Filename is not correct.").
  static io::Status CheckFileName(std::string_view fileName);
  // Writes the document into fileName while it is built, so that memory does
  // not grow with it: each page goes to the file when it ends, and image data
  // wait in a nameless scratch file beside it until the images are written.
  // The file's bytes are those Save() would write. Call it after
  // CreateDocument and before the first page; Save(fileName) then completes
  // the file (any other name is refused and nothing is written). The
  // file is saved safely as with Save(): until then an earlier file stays,
  // and a document abandoned or re-created leaves nothing behind. Pages keep
  // their content for the total-pages alias only while one is set.
  // Fails for a bad file name ("Filename is not correct.") or when no document
  // is begun without pages.
  io::Status StreamTo(std::string_view fileName);
  bool Streaming() const { return stream_ != nullptr; }
  // While streaming: the first failure of storage the file or its scratch
  // file met (a full device, a file too large), after which the file cannot
  // be completed; Ok while there is none, and when not streaming.
  io::Status StreamStorageProblem() const;
  // Drops the document being built without writing it; a streamed file's
  // parts are removed, an earlier file is kept.
  void Abandon();
  std::int32_t PageCount() const { return pageCount_; }

  // ---- Fonts and text ----
  // Selects a font (registering it on first use); size 0 keeps the size.
  // "Arial" means Helvetica; families that are not standard fonts are looked
  // up as system TrueType fonts.
  void SetFont(std::string_view family, std::string_view style, std::int32_t size);
  // Width of the text in the current font: user units when scaled, else thousandths.
  float GetStringWidth(std::string_view text, bool scaled) const;
  // Writes one text cell at the current position and moves the position.
  // border: 1 frame, negative: -(1 left | 2 top | 4 right | 8 bottom);
  // ln: 0 right, 1 next line at the left margin, 2 below; align: "", "L", "C", "R", "FJ".
  void Cell(float w, float h, std::string_view text, std::int32_t border = 0, float ln = 0, std::string_view align = "",
            bool fill = false);

  // ---- Images ----
  // Places an image file with its top-left corner at (x, y); a zero w or h
  // keeps the picture's proportions, both zero give one pixel per point. The
  // file is read at the first placement of its name, so the caller may delete
  // it right afterwards; a later placement of the name draws that picture
  // again. A failure draws nothing and says why ("Incorrect PNG file.").
  io::Status PlaceImage(std::string_view fileName, float x, float y, float w, float h);
  // Places a picture given as the bytes of an image file (PNG, JPEG, ...),
  // read and parsed as PlaceImage reads a file, with no file between: the
  // caller may drop the bytes right afterwards. Each call registers a picture
  // of its own. The document's bytes are those of the same picture placed
  // from a file.
  io::Status PlaceImage(std::span<const std::uint8_t> imageBytes, float x, float y, float w, float h);

  // The text of a pdf_error code; empty for unknown codes.
  static std::string_view ErrorText(std::int32_t code);

 private:
  friend class PdfInspection;  // the tests' view of the state (pdf/detail/document_inspection.h)

  // Empties every list; the constructor does this.
  void InitWriter();
  // ---- Emission primitives ----
  // Appends text (converted to Windows-1252) and a line feed to the open page, else to the file.
  void EmitLine(std::string_view text);
  // Appends bytes unchanged, then a line feed.
  void EmitBytes(std::span<const std::uint8_t> bytes);
  void EmitBytes(std::string_view bytes);
  // Starts the next numbered object in the file and returns its number.
  std::int32_t NewObject();
  // The value with exactly `decimals` digits after a "." whatever the locale.
  static std::string FormatNumber(float value, std::int32_t decimals);
  // prefix + escaped string bytes + suffix. unicode: a UTF-16BE text string
  // with byte-order mark; with a Unicode font selected: UTF-16BE glyph codes;
  // otherwise Windows-1252 bytes.
  std::string BuildTextString(std::string_view prefix, std::string_view suffix, std::string_view text,
                              bool unicode) const;
  void WriteFonts();
  void WriteImages();
  // Reads the image's bytes (from its file or sourceData) and parses them; false with errorCode_ set.
  bool LoadImage(PdfImage& image);
  // Loads the image and adds it to the document's images; false with errorCode_ set.
  io::Status RegisterImage(PdfImage image);
  // Draws a registered image on the open page.
  io::Status DrawImage(const PdfImage& image, float x, float y, float w, float h);
  // Why the last save failed, or success.
  io::Status SaveStatus(std::string_view fileName) const;

  bool BeginPage(std::string_view orientation, std::string_view format);
  void EndPage();
  void CloseDocument();
  void WriteDocument();
  void WritePages();
  void WritePage(PdfPage& page);
  bool WritesPagesAsTheyEnd() const { return stream_ != nullptr && totalPagesAlias_.empty(); }
  // Offset of the next byte emitted into the file.
  std::int64_t FileOffset() const;
  // Streaming: hands the emitted file bytes to the file once enough have gathered (or always when forced).
  void PassToStream(bool force);
  void WriteImageData(const PdfImage& image);
  void WriteSpilledStream(std::int64_t position, std::int64_t length);
  void ReserveForResources();
  void WriteResources();
  void WriteInfo();
  void WriteCatalog();
  void WriteCrossReference();
  void WriteStream(std::span<const std::uint8_t> bytes);
  void ClearDocumentLists();
  void SetFormat(std::string_view format);
  void SetFormat(PdfPageSize size);
  void SetOrientation(std::string_view orientation);
  void SetOrientation(PdfOrientation orientation);
  void AddFont(std::string_view family, std::string_view style, std::string_view key);
  void WriteStandardFont(PdfFont& font, const std::string& name);
  void WriteTrueTypeFont(PdfFont& font, const std::string& name);
  void WriteUnicodeFont(PdfFont& font, const std::string& name);
  void WriteFontDescriptor(const PdfFont& font, const std::string& name, std::int32_t missingWidth);
  void WriteImage(PdfImage& image);
  std::string UnderlineOps(float x, float y, std::string_view text) const;
  bool AcceptPageBreak();
  void FailOutOfMemory() { errorCode_ = pdf_error::kOutOfMemory; }
  bool Writable() const { return state_ == PdfDocumentState::Begun || state_ == PdfDocumentState::PageOpen; }
  PdfBuffer& EmitTarget() { return state_ == PdfDocumentState::PageOpen ? pages_.back().Buffer : documentBuffer_; }
  // The selected font, or null.
  const PdfFont* CurrentFont() const { return currentFont_ < 0 ? nullptr : &fonts_[currentFont_]; }

  PdfDocumentState state_ = PdfDocumentState::NotBegun;
  std::int32_t errorCode_ = 0;
  std::string saveFailure_;
  int saveSystemError_ = 0;
  float unitScale_ = 72.0f / 25.4f;
  float formatWidthPt_ = 0;
  float formatHeightPt_ = 0;
  float formatWidth_ = 0;
  float formatHeight_ = 0;
  std::string defaultOrientation_ = "P";
  std::string currentOrientation_ = "P";
  float pageWidthPt_ = 0;
  float pageHeightPt_ = 0;
  float pageWidth_ = 0;
  float pageHeight_ = 0;
  float leftMargin_ = 0;
  float topMargin_ = 0;
  float rightMargin_ = 0;
  float cellMargin_ = 0;
  float bottomMargin_ = 0;
  bool autoPageBreak_ = true;
  float pageBreakTrigger_ = 0;
  float x_ = 0;
  float y_ = 0;
  float lastCellHeight_ = 0;
  float lineWidth_ = 0;
  std::string fontFamily_;
  std::string fontStyle_;
  bool underline_ = false;
  std::int32_t fontSizePt_ = 12;
  float fontSize_ = 0;
  std::int32_t currentFont_ = -1;  // position in fonts_
  float wordSpacing_ = 0;
  std::string drawColor_ = "0 G";
  std::string fillColor_ = "0 g";
  std::string textColor_ = "0 g";
  bool colorFlag_ = false;  // the text colour differs from the fill colour
  bool inFooter_ = false;
  PageProc headerProc_;
  std::int32_t headerProcArg_ = 0;
  PageProc footerProc_;
  std::int32_t footerProcArg_ = 0;
  AcceptPageBreakProc acceptPageBreakProc_;
  std::int32_t zoomMode_ = -2;
  std::string layoutMode_ = "/OneColumn";
  std::string title_;
  std::string subject_;
  std::string author_;
  std::string keywords_;
  std::string creator_;
  std::string timeZoneSuffix_;
  std::string decimalSeparator_;
  std::int32_t pageCount_ = 0;
  std::int32_t objectCount_ = 2;
  std::vector<std::int64_t> objectOffsets_;
  PdfBuffer documentBuffer_;
  std::unique_ptr<PdfStreamedFile> stream_;
  std::vector<PdfPage> pages_;
  std::vector<PdfFont> fonts_;
  std::vector<PdfFontFile> fontFiles_;
  std::vector<PdfImage> images_;
  std::unordered_map<std::string, std::size_t> imageByName_;  // position in images_
  StreamCompressor streamCompressor_;
  std::string totalPagesAlias_;
};

}  // namespace velmarine::pdf
