#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/pdf_buffer.h"
#include "pdf/pdf_error.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_page.h"

namespace velmarine {

class PdfStreamedFile;

// A PDF 1.3 document, built in memory and written to its file in one piece by
// save(), or streamed into its file while it is built (streamTo). Coordinates are in the unit chosen at creation, measured
// from the page's top-left corner with y growing downwards. Text arguments are
// UTF-8; the file's single-byte text is Windows-1252.
//
// Failures do not throw: they leave a pdf_error code in errorCode() (0 =
// none), and the operations that have a result return 0.
class PdfDocument {
 public:
  // Called after each page begins (header) or before it ends (footer), with
  // the argument given when it was installed.
  using PageProc = std::function<void(PdfDocument&, std::int32_t)>;
  // Decides whether a cell that passes the page-break trigger starts a new page.
  using AcceptPageBreakProc = std::function<bool(PdfDocument&)>;
  // Compresses a content stream or font program into out; false leaves it uncompressed.
  using StreamCompressor = std::function<bool(std::span<const std::uint8_t> in, PdfBuffer& out)>;

  PdfDocument();  // runs initWriter
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // ---- Document life ----
  // Empties every list; the constructor does this.
  void initWriter();
  // Starts a new document; empty texts take "P", "mm" and "595.28,841.89" (A4 in points).
  // Returns 1, or 0 when the file buffer cannot be allocated (error 18).
  std::int32_t createDocument(std::string_view orientation = "", std::string_view unit = "",
                              std::string_view format = "");
  // Ends the open page and begins a new one (creating a default document when
  // none is open). Returns 1, or 0 when the page cannot be allocated.
  std::int32_t addPage(std::string_view orientation = "", std::string_view format = "");
  void setMargins(float left, float top, float right = -1);
  void setAutoPageBreak(std::int32_t flag, float margin);
  // zoom: -1 whole page, -2 page width, -3 actual size, -4 full screen, else a percentage.
  void setDisplayMode(std::int32_t zoom, std::string_view layout);
  void setTitle(std::string_view text) { title_ = text; }
  void setSubject(std::string_view text) { subject_ = text; }
  void setAuthor(std::string_view text) { author_ = text; }
  void setKeywords(std::string_view text) { keywords_ = text; }
  void setCreator(std::string_view text) { creator_ = text; }
  void setHeaderProc(PageProc proc, std::int32_t arg = 0);
  void setFooterProc(PageProc proc, std::int32_t arg = 0);
  void setAcceptPageBreakProc(AcceptPageBreakProc proc) { acceptPageBreakProc_ = std::move(proc); }
  void setStreamCompressor(StreamCompressor compressor) { streamCompressor_ = std::move(compressor); }
  // A text that is replaced by the number of pages in every page's content when the file is written.
  void setTotalPagesAlias(std::string_view alias) { totalPagesAlias_ = alias; }
  // Closes the document, builds the file and saves it safely (a failed save
  // keeps an earlier file and leaves no partial one). Failures:
  // 15 (bad file name), 16 (file not created or not completely written), and
  // no file while error 18 stands.
  void save(std::string_view fileName);
  // Whether save accepts the name: the part after the last separator is not
  // empty and holds no control character nor any of " \ / : * ? < > |.
  static bool isValidFileName(std::string_view fileName);
  // Writes the document into fileName while it is built, so that memory does
  // not grow with it: each page goes to the file when it ends, and image data
  // wait in a nameless scratch file beside it until the images are written.
  // The file's bytes are those save() would write. Call it after
  // createDocument and before the first page; save(fileName) then completes
  // the file (any other name is refused with 15 and nothing is written). The
  // file is saved safely as with save(): until then an earlier file stays,
  // and a document abandoned or re-created leaves nothing behind. Pages keep
  // their content for the total-pages alias only while one is set.
  // Returns 1, or 0 for a bad file name (15) or no open document.
  std::int32_t streamTo(std::string_view fileName);
  bool streaming() const { return stream_ != nullptr; }
  // Drops the document being built without writing it; a streamed file's
  // parts are removed, an earlier file is kept.
  void abandon();

  // ---- Emission primitives ----
  // Appends text (converted to Windows-1252) and a line feed to the open page, else to the file.
  void emitLine(std::string_view text);
  // Appends bytes unchanged, then a line feed.
  void emitBytes(std::span<const std::uint8_t> bytes);
  void emitBytes(std::string_view bytes);
  // Starts the next numbered object in the file and returns its number.
  std::int32_t newObject();
  // The value with exactly `decimals` digits after a "." whatever the locale.
  static std::string formatNumber(float value, std::int32_t decimals);
  // prefix + escaped string bytes + suffix. unicode 1: a UTF-16BE text string
  // with byte-order mark; with a Unicode font selected: UTF-16BE glyph codes;
  // otherwise Windows-1252 bytes.
  std::string buildTextString(std::string_view prefix, std::string_view suffix, std::string_view text,
                              std::int32_t unicode) const;

  // ---- Fonts and text ----
  // Selects a font (registering it on first use); size 0 keeps the size.
  // "Arial" means Helvetica; families that are not standard fonts are looked
  // up as system TrueType fonts.
  void setFont(std::string_view family, std::string_view style, std::int32_t size);
  // Width of the text in the current font: user units when scaled, else thousandths.
  float getStringWidth(std::string_view text, std::int32_t scaled) const;
  // Writes one text cell at the current position and moves the position.
  // border: 1 frame, negative: -(1 left | 2 top | 4 right | 8 bottom);
  // ln: 0 right, 1 next line at the left margin, 2 below; align: "", "L", "C", "R", "FJ".
  void cell(float w, float h, std::string_view text, std::int32_t border = 0, float ln = 0, std::string_view align = "",
            std::int32_t fill = 0, std::int32_t link = 0);
  void writeFonts();

  // ---- Images ----
  // Places an image file with its top-left corner at (x, y); a zero w or h
  // keeps the picture's proportions, both zero give one pixel per point. The
  // file is read at the first placement of its name, so the caller may delete
  // it right afterwards. A failure draws nothing and leaves its code.
  void placeImage(std::string_view fileName, float x, float y, float w, float h, std::int32_t link = 0);
  void writeImages();
  // Reads the image's bytes (from its file or sourceData) and parses them; false with errorCode set.
  bool loadImage(PdfImage& image);

  // ---- Errors ----
  std::int32_t errorCode() const { return errorCode_; }
  // The text of a code; empty for unknown codes.
  static std::string_view errorText(std::int32_t code);
  std::string_view lastErrorText() const { return errorText(errorCode_); }
  // Why the last save could not write its file, in the system's words
  // ("cannot write /x/out.pdf: No space left on device"); empty otherwise.
  const std::string& saveFailure() const { return saveFailure_; }

  // ---- State, for callers and tests ----
  std::int32_t state() const { return state_; }
  float unitScale() const { return unitScale_; }
  float formatWidthPt() const { return formatWidthPt_; }
  float formatHeightPt() const { return formatHeightPt_; }
  float formatWidth() const { return formatWidth_; }
  float formatHeight() const { return formatHeight_; }
  const std::string& defaultOrientation() const { return defaultOrientation_; }
  const std::string& currentOrientation() const { return currentOrientation_; }
  float pageWidthPt() const { return pageWidthPt_; }
  float pageHeightPt() const { return pageHeightPt_; }
  float pageWidth() const { return pageWidth_; }
  float pageHeight() const { return pageHeight_; }
  float leftMargin() const { return leftMargin_; }
  float topMargin() const { return topMargin_; }
  float rightMargin() const { return rightMargin_; }
  float bottomMargin() const { return bottomMargin_; }
  float cellMargin() const { return cellMargin_; }
  std::int32_t autoPageBreak() const { return autoPageBreak_; }
  float pageBreakTrigger() const { return pageBreakTrigger_; }
  float x() const { return x_; }
  float y() const { return y_; }
  float lastCellHeight() const { return lastCellHeight_; }
  float lineWidth() const { return lineWidth_; }
  const std::string& fontFamily() const { return fontFamily_; }
  const std::string& fontStyle() const { return fontStyle_; }
  std::int32_t underline() const { return underline_; }
  std::int32_t fontSizePt() const { return fontSizePt_; }
  float fontSize() const { return fontSize_; }
  float wordSpacing() const { return wordSpacing_; }
  std::int32_t zoomMode() const { return zoomMode_; }
  const std::string& layoutMode() const { return layoutMode_; }
  const std::string& title() const { return title_; }
  const std::string& subject() const { return subject_; }
  const std::string& author() const { return author_; }
  const std::string& keywords() const { return keywords_; }
  const std::string& creator() const { return creator_; }
  const std::string& timeZoneSuffix() const { return timeZoneSuffix_; }
  const std::string& decimalSeparator() const { return decimalSeparator_; }
  std::int32_t pageCount() const { return pageCount_; }
  std::int32_t objectCount() const { return objectCount_; }
  const std::vector<std::int64_t>& objectOffsets() const { return objectOffsets_; }
  const PdfBuffer& documentBuffer() const { return documentBuffer_; }
  const std::vector<PdfPage>& pages() const { return pages_; }
  const std::vector<PdfFont>& fonts() const { return fonts_; }
  const std::vector<PdfFontFile>& fontFiles() const { return fontFiles_; }
  const std::vector<PdfImage>& images() const { return images_; }
  // The selected font, or null.
  const PdfFont* currentFont() const { return currentFont_ < 0 ? nullptr : &fonts_[currentFont_]; }

 private:
  bool beginPage(std::string_view orientation, std::string_view format);
  void endPage();
  void closeDocument();
  void writeDocument();
  void writePages();
  void writePage(PdfPage& page);
  bool writesPagesAsTheyEnd() const { return stream_ != nullptr && totalPagesAlias_.empty(); }
  // Offset of the next byte emitted into the file.
  std::int64_t fileOffset() const;
  // Streaming: hands the emitted file bytes to the file once enough have gathered (or always when forced).
  void passToStream(bool force);
  void writeImageData(const PdfImage& image);
  void writeSpilledStream(std::int64_t position, std::int64_t length);
  void reserveForResources();
  void writeResources();
  void writeInfo();
  void writeCatalog();
  void writeCrossReference();
  void writeStream(std::span<const std::uint8_t> bytes);
  void clearDocumentLists();
  void setFormat(std::string_view format);
  void setOrientation(std::string_view orientation);
  void addFont(std::string_view family, std::string_view style, std::string_view key);
  void writeStandardFont(PdfFont& font, const std::string& name);
  void writeTrueTypeFont(PdfFont& font, const std::string& name);
  void writeUnicodeFont(PdfFont& font, const std::string& name);
  void writeFontDescriptor(const PdfFont& font, const std::string& name, std::int32_t missingWidth);
  void writeImage(PdfImage& image);
  std::string underlineOps(float x, float y, std::string_view text) const;
  bool acceptPageBreak();
  void failOutOfMemory() { errorCode_ = pdf_error::kOutOfMemory; }
  PdfBuffer& emitTarget() { return state_ == 2 ? pages_.back().buffer : documentBuffer_; }

  std::int32_t state_ = 0;
  std::int32_t errorCode_ = 0;
  std::string saveFailure_;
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
  std::int32_t autoPageBreak_ = 1;
  float pageBreakTrigger_ = 0;
  float x_ = 0;
  float y_ = 0;
  float lastCellHeight_ = 0;
  float lineWidth_ = 0;
  std::string fontFamily_;
  std::string fontStyle_;
  std::int32_t underline_ = 0;
  std::int32_t fontSizePt_ = 12;
  float fontSize_ = 0;
  std::int32_t currentFont_ = -1;  // position in fonts_
  float wordSpacing_ = 0;
  std::string drawColor_ = "0 G";
  std::string fillColor_ = "0 g";
  std::string textColor_ = "0 g";
  std::int32_t colorFlag_ = 0;
  std::int32_t inFooter_ = 0;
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

}  // namespace velmarine
