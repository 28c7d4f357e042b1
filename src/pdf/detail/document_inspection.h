/*
 * Exposes every private field and primitive of a PdfDocument through static one-line functions
 * that take the document as their first argument; reading private members this way compiles only
 * because PdfDocument grants the class access. Getters of numbers and flags return copies, those
 * of strings and vectors return references into the document, and the primitives call the
 * document's own private members unchanged, so their effects are the ones the writer itself
 * causes.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/document.h"

namespace velmarine::pdf {

// The tests' view into a PdfDocument: its state and the primitives the front
// keeps private. Only the writer's own tests include this header (pdf/detail
// is not on the include path of the libraries that use the writer).
class PdfInspection {
 public:
  using D = PdfDocument;

  // Returns the state by value: a later change to d does not show in the copy.
  static PdfDocumentState State(const D& d) { return d.state_; }
  static std::int32_t ErrorCode(const D& d) { return d.errorCode_; }
  // Maps the stored code to words through PdfDocument's static ErrorText, so the text always
  // belongs to the code ErrorCode returns.
  static std::string_view LastErrorText(const D& d) { return PdfDocument::ErrorText(d.errorCode_); }
  // Why the last save could not write its file, in the system's words; empty otherwise.
  static const std::string& SaveFailure(const D& d) { return d.saveFailure_; }
  static float UnitScale(const D& d) { return d.unitScale_; }
  static float FormatWidthPt(const D& d) { return d.formatWidthPt_; }
  static float FormatHeightPt(const D& d) { return d.formatHeightPt_; }
  static float FormatWidth(const D& d) { return d.formatWidth_; }
  static float FormatHeight(const D& d) { return d.formatHeight_; }
  // From here on, strings and vectors come back as references into d: they follow later changes to
  // it and must not outlive it.
  static const std::string& DefaultOrientation(const D& d) { return d.defaultOrientation_; }
  static const std::string& CurrentOrientation(const D& d) { return d.currentOrientation_; }
  static float PageWidthPt(const D& d) { return d.pageWidthPt_; }
  static float PageHeightPt(const D& d) { return d.pageHeightPt_; }
  static float PageWidth(const D& d) { return d.pageWidth_; }
  static float PageHeight(const D& d) { return d.pageHeight_; }
  static float LeftMargin(const D& d) { return d.leftMargin_; }
  static float TopMargin(const D& d) { return d.topMargin_; }
  static float RightMargin(const D& d) { return d.rightMargin_; }
  static float BottomMargin(const D& d) { return d.bottomMargin_; }
  static float CellMargin(const D& d) { return d.cellMargin_; }
  static bool AutoPageBreak(const D& d) { return d.autoPageBreak_; }
  static float PageBreakTrigger(const D& d) { return d.pageBreakTrigger_; }
  static float X(const D& d) { return d.x_; }
  static float Y(const D& d) { return d.y_; }
  static float LastCellHeight(const D& d) { return d.lastCellHeight_; }
  static float LineWidth(const D& d) { return d.lineWidth_; }
  static const std::string& FontFamily(const D& d) { return d.fontFamily_; }
  static const std::string& FontStyle(const D& d) { return d.fontStyle_; }
  static bool Underline(const D& d) { return d.underline_; }
  static std::int32_t FontSizePt(const D& d) { return d.fontSizePt_; }
  static float FontSize(const D& d) { return d.fontSize_; }
  static float WordSpacing(const D& d) { return d.wordSpacing_; }
  static std::int32_t ZoomMode(const D& d) { return d.zoomMode_; }
  static const std::string& LayoutMode(const D& d) { return d.layoutMode_; }
  // The information dictionary's texts the program leaves empty.
  static void SetTitle(D& d, std::string_view text) { d.title_ = text; }
  // Assigning the view to the string member copies its characters, so text need not outlive the
  // call.
  static void SetSubject(D& d, std::string_view text) { d.subject_ = text; }
  static void SetAuthor(D& d, std::string_view text) { d.author_ = text; }
  static void SetKeywords(D& d, std::string_view text) { d.keywords_ = text; }
  static const std::string& Title(const D& d) { return d.title_; }
  static const std::string& Subject(const D& d) { return d.subject_; }
  static const std::string& Author(const D& d) { return d.author_; }
  static const std::string& Keywords(const D& d) { return d.keywords_; }
  static const std::string& Creator(const D& d) { return d.creator_; }
  static const std::string& TimeZoneSuffix(const D& d) { return d.timeZoneSuffix_; }
  static const std::string& DecimalSeparator(const D& d) { return d.decimalSeparator_; }
  static std::int32_t ObjectCount(const D& d) { return d.objectCount_; }
  static const std::vector<std::int64_t>& ObjectOffsets(const D& d) { return d.objectOffsets_; }
  static const PdfBuffer& DocumentBuffer(const D& d) { return d.documentBuffer_; }
  static const std::vector<PdfPage>& Pages(const D& d) { return d.pages_; }
  static const std::vector<PdfFont>& Fonts(const D& d) { return d.fonts_; }
  static const std::vector<PdfFontFile>& FontFiles(const D& d) { return d.fontFiles_; }
  static const std::vector<PdfImage>& Images(const D& d) { return d.images_; }
  // Forwards to the document's private CurrentFont; the pointer is exactly what that lookup
  // returns.
  static const PdfFont* CurrentFont(const D& d) { return d.CurrentFont(); }

  // The primitives below change d, so they take it by non-const reference and call its private
  // members directly, letting a test exercise each one alone.
  static void EmitLine(D& d, std::string_view text) { d.EmitLine(text); }
  static void EmitBytes(D& d, std::span<const std::uint8_t> bytes) { d.EmitBytes(bytes); }
  static void EmitBytes(D& d, std::string_view bytes) { d.EmitBytes(bytes); }
  static std::int32_t NewObject(D& d) { return d.NewObject(); }
  // Static, as the member it calls is: formatting a number needs no document.
  static std::string FormatNumber(float value, std::int32_t decimals) { return D::FormatNumber(value, decimals); }
  // d is const here, so the text is built without changing the document.
  static std::string BuildTextString(const D& d, std::string_view prefix, std::string_view suffix,
                                     std::string_view text, bool unicode) {
    return d.BuildTextString(prefix, suffix, text, unicode);
  }
  // image is passed by reference, so what LoadImage fills in stays with the caller; the bool is
  // LoadImage's own result.
  static bool LoadImage(D& d, PdfImage& image) { return d.LoadImage(image); }
};

}  // namespace velmarine::pdf
