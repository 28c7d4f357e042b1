/*
 * Sets up a PdfDocument and opens its pages. CreateDocument resets every setting to defaults
 * derived from the chosen unit, page format and orientation, then writes the PDF header line into
 * the document buffer. AddPage closes the open page by running the footer callback and EndPage,
 * opens the next one through BeginPage, and writes the line width, font and colours in force
 * again, so each page starts from the same graphic state even after the header callback changes
 * it. Sizes are held both in points and in user units, linked by unitScale_. StreamTo must come
 * between CreateDocument and the first AddPage, and Abandon returns everything to NotBegun.
 */
#include "pdf/document.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "pdf/detail/streamed_file.h"
#include "text/text_encoding.h"

namespace velmarine::pdf {

using io::Status;
namespace text_encoding = text::text_encoding;

using text_encoding::ToUpperAscii;
using text_encoding::TrimBlanks;

namespace {

constexpr std::string_view kDefaultOrientation = "P";
constexpr std::string_view kDefaultUnit = "mm";
// Width and height in points, in the "width,height" form that ParseFormat reads.
constexpr std::string_view kA4InPoints = "595.28,841.89";
constexpr float kMarginPt = 28.35f;     // 1 cm
constexpr float kLineWidthPt = 0.567f;  // 0.2 mm
// Initial capacities in bytes of the file buffer and of each page's buffer; if either cannot be
// allocated, the failure is reported as out of memory.
constexpr std::int32_t kDocumentBufferSize = 65536;
constexpr std::int32_t kPageBufferSize = 2048;

// Only the exact lower-case names are recognised, so "PT" or "inches" fall back to millimetres.
PdfUnit UnitNamed(std::string_view unit) {
  if (unit == "pt") return PdfUnit::Point;
  if (unit == "cm") return PdfUnit::Centimetre;
  if (unit == "in") return PdfUnit::Inch;
  return PdfUnit::Millimetre;  // "mm" and anything unknown
}

// Points per user unit. For millimetres this is 72 / 25.4 ≈ 2.8346, so A4's 841.89 pt height is
// 297 mm. The switch breaks out for millimetres, so the final return also covers any value outside
// the enum.
float UnitScale(PdfUnit unit) {
  switch (unit) {
    case PdfUnit::Point: return 1.0f;
    case PdfUnit::Centimetre: return 72.0f / 2.54f;
    case PdfUnit::Inch: return 72.0f;
    case PdfUnit::Millimetre: break;
  }
  return 72.0f / 25.4f;
}

// One field of a "width,height" format; a missing or unreadable field is 0.
float FormatField(std::string_view field) {
  field = TrimBlanks(field);
  // std::from_chars rejects a leading plus sign, so it is dropped here; it also always reads "."
  // as the decimal point, whatever the locale.
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  float value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  (void)end;
  // Digits followed by other text still parse ("12pt" gives 12), because only the error code is
  // checked and not where parsing stopped.
  return error == std::errc() ? value : 0.0f;
}

std::pair<float, float> ParseFormat(std::string_view format) {
  const std::size_t comma = format.find(',');
  // Without a comma the whole text is the width and the height is 0, so "100" gives {100, 0}.
  if (comma == std::string_view::npos) return {FormatField(format), 0.0f};
  return {FormatField(format.substr(0, comma)), FormatField(format.substr(comma + 1))};
}

// The match ignores case: "l", "L" and "landscape" select landscape, and anything else, including
// an empty text, means portrait.
bool IsLandscape(std::string_view orientation) {
  const std::string upper = ToUpperAscii(orientation);
  return upper == "L" || upper == "LANDSCAPE";
}

// The decimal separator of the user's locale (from the environment, not the
// process's current locale); empty when the locale cannot be read.
std::string UserDecimalSeparator() {
  locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr)) return {};
  // The separator is copied into a std::string before freelocale, because the pointer that
  // nl_langinfo_l returns belongs to that locale object.
  std::string separator = nl_langinfo_l(RADIXCHAR, user);
  freelocale(user);
  return separator;
}

// "Z", or the local offset from universal time as "+hh'mm'" / "-hh'mm'".
std::string LocalTimeZoneSuffix() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // If the conversion fails, the time is treated as universal time.
  if (localtime_r(&now, &local) == nullptr) return "Z";
  long offset = local.tm_gmtoff;  // seconds east of universal time
  if (offset == 0) return "Z";
  const char sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  char text[48];
  // Prints whole hours and leftover minutes of the absolute offset: 19800 s east gives "+05'30'",
  // and −3600 s gives "-01'00'".
  std::snprintf(text, sizeof text, "%c%02ld'%02ld'", sign, offset / 3600, (offset % 3600) / 60);
  return text;
}

}  // namespace

PdfDocument::PdfDocument() { InitWriter(); }

PdfDocument::~PdfDocument() = default;

void PdfDocument::InitWriter() { ClearDocumentLists(); }

// Empties the per-document lists and deselects the font; scalar settings are left for
// CreateDocument to reset.
void PdfDocument::ClearDocumentLists() {
  pages_.clear();
  objectOffsets_.clear();
  fonts_.clear();
  fontFiles_.clear();
  images_.clear();
  imageByName_.clear();
  currentFont_ = -1;
}

// Fills empty arguments with the defaults and converts the texts for the typed overload;
// unreadable format fields become sizes of 0 rather than a failure.
Status PdfDocument::CreateDocument(std::string_view orientation, std::string_view unit, std::string_view format) {
  if (orientation.empty()) orientation = kDefaultOrientation;
  if (unit.empty()) unit = kDefaultUnit;
  if (format.empty()) format = kA4InPoints;
  const auto [width, height] = ParseFormat(format);
  return CreateDocument(IsLandscape(orientation) ? PdfOrientation::Landscape : PdfOrientation::Portrait,
                        UnitNamed(unit), {width, height});
}

Status PdfDocument::CreateDocument(PdfOrientation orientation, PdfUnit unit, PdfPageSize size) {
  // The user's locale separator and the time-zone suffix are captured once per document, at
  // creation.
  decimalSeparator_ = UserDecimalSeparator();
  timeZoneSuffix_ = LocalTimeZoneSuffix();
  headerProc_ = nullptr;
  headerProcArg_ = 0;
  footerProc_ = nullptr;
  footerProcArg_ = 0;
  acceptPageBreakProc_ = nullptr;
  streamCompressor_ = nullptr;

  // A document abandoned without saving must not leak its pages, fonts or
  // object offsets into this one, nor leave its streamed file behind.
  ClearDocumentLists();
  stream_.reset();
  // Two zero placeholders hold the offsets of the first two objects until they are known, while
  // objectCount_ below starts counting after them.
  objectOffsets_.assign(2, 0);  // objects 1 (page tree) and 2 (resources)

  // On failure the state stays NotBegun, so Writable() is false and a later AddPage tries to
  // create the document again.
  if (!documentBuffer_.Allocate(kDocumentBufferSize)) {
    FailOutOfMemory();
    state_ = PdfDocumentState::NotBegun;
    return Status::Failure(std::string(ErrorText(errorCode_)));
  }

  pageCount_ = 0;
  objectCount_ = 2;
  state_ = PdfDocumentState::NotBegun;
  inFooter_ = false;
  lastCellHeight_ = 0;
  fontFamily_.clear();
  fontStyle_.clear();
  fontSizePt_ = 12;
  underline_ = false;
  wordSpacing_ = 0;
  drawColor_ = "0 G";
  fillColor_ = "0 g";
  textColor_ = "0 g";
  colorFlag_ = false;
  errorCode_ = pdf_error::kNone;
  totalPagesAlias_.clear();

  // The order below matters. unitScale_ must be set before SetFormat converts points to units,
  // SetFormat must run before SetOrientation swaps the format's sides, and the orientation must be
  // set before SetAutoPageBreak derives the trigger from pageHeight_.
  unitScale_ = UnitScale(unit);
  fontSize_ = static_cast<float>(fontSizePt_) / unitScale_;
  SetFormat(size);
  SetOrientation(orientation);
  currentOrientation_ = defaultOrientation_;

  // In millimetres: 28.35 / 2.8346 = 10 mm margins, a 1 mm cell margin, a 0.2 mm line width and a
  // 20 mm bottom margin, so on A4 portrait the trigger is 297 − 20 = 277 mm.
  const float margin = kMarginPt / unitScale_;
  SetMargins(margin, margin, -1);
  cellMargin_ = margin / 10.0f;
  lineWidth_ = kLineWidthPt / unitScale_;
  SetAutoPageBreak(true, 2 * margin);
  SetDisplayMode(-2, "/OneColumn");

  // The header line goes into the document buffer because no page is open yet.
  state_ = PdfDocumentState::Begun;
  EmitLine("%PDF-1.3");
  return {};
}

void PdfDocument::SetFormat(std::string_view format) {
  const auto [width, height] = ParseFormat(format);
  SetFormat(PdfPageSize{width, height});
}

void PdfDocument::SetFormat(PdfPageSize size) {
  formatWidthPt_ = size.WidthPt;
  formatHeightPt_ = size.HeightPt;
  formatWidth_ = formatWidthPt_ / unitScale_;
  formatHeight_ = formatHeightPt_ / unitScale_;
}

void PdfDocument::SetOrientation(std::string_view orientation) {
  SetOrientation(IsLandscape(orientation) ? PdfOrientation::Landscape : PdfOrientation::Portrait);
}

void PdfDocument::SetOrientation(PdfOrientation orientation) {
  if (orientation == PdfOrientation::Landscape) {
    defaultOrientation_.assign(1, 'L');
    pageWidthPt_ = formatHeightPt_;
    pageHeightPt_ = formatWidthPt_;
  } else {
    defaultOrientation_.assign(1, 'P');
    pageWidthPt_ = formatWidthPt_;
    pageHeightPt_ = formatHeightPt_;
  }
  pageWidth_ = pageWidthPt_ / unitScale_;
  pageHeight_ = pageHeightPt_ / unitScale_;
}

// A right margin of −1 mirrors the left one.
void PdfDocument::SetMargins(float left, float top, float right) {
  leftMargin_ = left;
  topMargin_ = top;
  rightMargin_ = right == -1 ? left : right;
}

void PdfDocument::SetAutoPageBreak(bool on, float margin) {
  autoPageBreak_ = on;
  bottomMargin_ = margin;
  // SetOrientation does not update the trigger; BeginPage recomputes it whenever a page changes
  // size.
  pageBreakTrigger_ = pageHeight_ - margin;
}

void PdfDocument::SetDisplayMode(std::int32_t zoom, std::string_view layout) {
  zoomMode_ = zoom;
  // Any other layout name falls back to "/OneColumn", and the zoom is stored without any check.
  if (layout == "/SinglePage" || layout == "/OneColumn" || layout == "/TwoColumnLeft") {
    layoutMode_ = layout;
  } else {
    layoutMode_ = "/OneColumn";
  }
}

void PdfDocument::SetDisplayMode(PdfZoom zoom, PdfLayout layout) {
  switch (layout) {
    case PdfLayout::SinglePage: SetDisplayMode(static_cast<std::int32_t>(zoom), "/SinglePage"); return;
    case PdfLayout::TwoColumnLeft: SetDisplayMode(static_cast<std::int32_t>(zoom), "/TwoColumnLeft"); return;
    case PdfLayout::OneColumn: break;
  }
  SetDisplayMode(static_cast<std::int32_t>(zoom), "/OneColumn");
}

void PdfDocument::SetHeaderProc(PageProc proc, std::int32_t arg) {
  headerProc_ = std::move(proc);
  headerProcArg_ = arg;
}

void PdfDocument::SetFooterProc(PageProc proc, std::int32_t arg) {
  footerProc_ = std::move(proc);
  footerProcArg_ = arg;
}

Status PdfDocument::AddPage(std::string_view orientation, std::string_view format) {
  // A saved document is closed for good: a page after it starts a new one.
  if (!Writable()) {
    // Saving or abandoning leaves the state outside Begun and PageOpen, so the next page builds a
    // fresh default document first; if that fails, its Status is returned unchanged.
    if (Status created = CreateDocument(); !created) return created;
  }

  // The settings are saved before the footer runs, because the footer may change them and
  // BeginPage clears fontFamily_. The style gets a trailing U while underlining is on.
  const std::string family = fontFamily_;
  const std::string style = fontStyle_ + (underline_ ? "U" : "");
  const std::int32_t size = fontSizePt_;
  const float lineWidth = lineWidth_;
  const std::string drawColor = drawColor_;
  const std::string fillColor = fillColor_;
  const std::string textColor = textColor_;
  const bool colorFlag = colorFlag_;

  // Before the first page there is no open page, so neither the footer nor EndPage runs.
  if (pageCount_ > 0) {
    inFooter_ = true;
    if (footerProc_) footerProc_(*this, footerProcArg_);
    inFooter_ = false;
    EndPage();
  }

  if (!BeginPage(orientation, format)) return Status::Failure(std::string(ErrorText(errorCode_)));

  // Each new page's content starts in PDF's default graphic state, so the line cap (2 J), line
  // width, font and any non-black colours are written again. The width is converted to points, so
  // 0.2 mm gives "0.57 w".
  EmitLine("2 J");
  lineWidth_ = lineWidth;
  EmitLine(FormatNumber(lineWidth_ * unitScale_, 2) + " w");
  const bool hasFont = !TrimBlanks(family).empty();
  if (hasFont) SetFont(family, style, size);
  drawColor_ = drawColor;
  // Default black colours are not written, since the page already starts with them.
  if (drawColor_ != "0 G") EmitLine(drawColor_);
  fillColor_ = fillColor;
  if (fillColor_ != "0 g") EmitLine(fillColor_);
  // The text colour is not written here; only the stored value is restored.
  textColor_ = textColor;
  colorFlag_ = colorFlag;

  if (headerProc_) headerProc_(*this, headerProcArg_);

  // Put back whatever the header changed.
  if (lineWidth_ != lineWidth) {
    lineWidth_ = lineWidth;
    EmitLine(FormatNumber(lineWidth_ * unitScale_, 2) + " w");
  }
  // The font is selected again without any comparison, since the header may have changed its
  // family, style or size.
  if (hasFont) SetFont(family, style, size);
  if (drawColor_ != drawColor) {
    drawColor_ = drawColor;
    EmitLine(drawColor_);
  }
  if (fillColor_ != fillColor) {
    fillColor_ = fillColor;
    EmitLine(fillColor_);
  }
  textColor_ = textColor;
  colorFlag_ = colorFlag;

  return {};
}

bool PdfDocument::BeginPage(std::string_view orientation, std::string_view format) {
  PdfPage page;
  if (!page.Buffer.Allocate(kPageBufferSize)) {
    FailOutOfMemory();
    return false;
  }
  // The buffer is allocated before the page is pushed, so a failure leaves pages_ unchanged;
  // pageCount_ always equals the number of stored pages.
  pages_.push_back(std::move(page));
  pageCount_ = static_cast<std::int32_t>(pages_.size());
  PdfPage& current = pages_.back();
  current.CustomSize = false;
  state_ = PdfDocumentState::PageOpen;
  x_ = leftMargin_;
  y_ = topMargin_;
  fontFamily_.clear();  // so that the next font selection is written on this page

  // A page-specific format also becomes the default for later pages, together with its
  // orientation, because SetFormat and SetOrientation change the document's own fields.
  if (!TrimBlanks(format).empty()) {
    SetFormat(format);
    current.CustomSize = true;
    SetOrientation(orientation);
    currentOrientation_ = defaultOrientation_;
    pageBreakTrigger_ = pageHeight_ - bottomMargin_;  // the page height may have changed
  }

  const std::string_view trimmed = TrimBlanks(orientation);
  // Only the first letter of the orientation counts, upper-cased, so "landscape" becomes "L"; any
  // letter other than "P" swaps the sides below.
  const std::string pageOrientation = trimmed.empty() ? defaultOrientation_ : ToUpperAscii(trimmed.substr(0, 1));
  // A page whose orientation differs from the default is also flagged as custom-sized.
  if (pageOrientation != defaultOrientation_) current.CustomSize = true;
  if (pageOrientation != currentOrientation_) {
    if (pageOrientation == "P") {
      pageWidthPt_ = formatWidthPt_;
      pageHeightPt_ = formatHeightPt_;
      pageWidth_ = formatWidth_;
      pageHeight_ = formatHeight_;
    } else {
      pageWidthPt_ = formatHeightPt_;
      pageHeightPt_ = formatWidthPt_;
      pageWidth_ = formatHeight_;
      pageHeight_ = formatWidth_;
    }
    pageBreakTrigger_ = pageHeight_ - bottomMargin_;
    currentOrientation_ = pageOrientation;
  }

  // The page records its size in points as it stands after these adjustments.
  current.WidthPt = pageWidthPt_;
  current.HeightPt = pageHeightPt_;
  return true;
}

void PdfDocument::EndPage() {
  state_ = PdfDocumentState::Begun;
  // A page goes to the stream as soon as it ends only when no total-pages alias is set, since the
  // alias needs the final page count; otherwise pages wait in memory.
  if (WritesPagesAsTheyEnd()) {
    WritePage(pages_.back());
    PassToStream(false);
  }
}

Status PdfDocument::StreamTo(std::string_view fileName) {
  // Streaming must start right after CreateDocument: the state must be Begun and no page may exist
  // yet.
  if (state_ != PdfDocumentState::Begun || pageCount_ != 0)
    return Status::Failure("cannot stream " + std::string(fileName) + ": no document begun without pages");
  if (!IsValidFileName(fileName)) {
    errorCode_ = pdf_error::kFileNameNotCorrect;
    return Status::Failure(std::string(ErrorText(errorCode_)));
  }
  // Assigning a new object to stream_ destroys any earlier streamed-file object it held.
  stream_ = std::make_unique<PdfStreamedFile>(std::string(fileName));
  return {};
}

// Leaves the state at NotBegun, so a following AddPage creates a new default document.
void PdfDocument::Abandon() {
  ClearDocumentLists();
  stream_.reset();
  documentBuffer_.Release();
  state_ = PdfDocumentState::NotBegun;
}

}  // namespace velmarine::pdf
