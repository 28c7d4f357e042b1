/*
 * Turns the document's pages, fonts, images and metadata into the bytes of a PDF file and saves
 * them. In this file every write goes through EmitLine or EmitBytes into the buffer that
 * EmitTarget returns. NewObject records each object's offset from FileOffset, which counts both
 * bytes already handed to a stream and bytes still buffered. Save first closes the document
 * through CloseDocument and WriteDocument. WriteDocument writes the pages, fonts, images,
 * resources, info, catalog and cross-reference table in that order. Save then either commits the
 * streamed file or writes the whole buffer with SaveFile, and SaveStatus turns errorCode_ and
 * saveFailure_ into the returned Status.
 */
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "io/safe_file_writer.h"
#include "pdf/detail/streamed_file.h"
#include "pdf/document.h"
#include "text/text_encoding.h"

namespace velmarine::pdf {

using io::SaveFile;
using io::Status;
namespace text_encoding = text::text_encoding;

using text_encoding::IsAscii;
using text_encoding::TrimBlanks;
using text_encoding::Utf8ToUtf16;
using text_encoding::Utf8ToWindows1252;

namespace {

// Written as the /Producer entry of the info object, as a UTF-16 text string.
constexpr std::string_view kProducer = "Velmarine PDF writer 1.0";

// A streamed document hands its bytes on in blocks of about this size.
constexpr std::int32_t kStreamBlock = 256 * 1024;
// The cross-reference table has ten digits for an offset.
constexpr std::int64_t kLargestOffset = 9'999'999'999;

// Characters that no file name may contain (kept portable to every desktop file system).
bool IsValidFileNamePart(std::string_view name) {
  // An empty part fails, which also rejects a name that ends in '/'.
  if (name.empty()) return false;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes 0x00 to 0x1F fail, while bytes from 0x80 up pass, so UTF-8 names are accepted.
    if (byte < 0x20) return false;
    if (std::string_view("\"\\/:*?<>|").find(c) != std::string_view::npos) return false;
  }
  return true;
}

// Cross-reference entries need exactly ten digits: offset 1234 becomes "0000001234", so each entry
// line is 20 bytes long.
std::string PaddedOffset(std::int64_t offset) {
  char text[24];
  std::snprintf(text, sizeof text, "%010lld", static_cast<long long>(offset));
  return text;
}

// Escapes one byte for a PDF literal string. Parentheses and backslash get a backslash so the
// string stays balanced, and the five control bytes get their named escapes; every other byte is
// copied as it is.
void AppendEscaped(std::string& out, std::uint8_t byte) {
  switch (byte) {
    case 0x08: out += "\\b"; break;
    case 0x09: out += "\\t"; break;
    case 0x0A: out += "\\n"; break;
    case 0x0C: out += "\\f"; break;
    case 0x0D: out += "\\r"; break;
    case '\\': out += "\\\\"; break;
    case '(': out += "\\("; break;
    case ')': out += "\\)"; break;
    default: out.push_back(static_cast<char>(byte)); break;
  }
}

// Builds a PDF date string of the form "D:YYYYMMDDHHmmSS" from local time; if localtime_r fails,
// the epoch date is used so the entry is still well formed.
std::string LocalCreationDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return "D:19700101000000";
  char text[32];
  std::strftime(text, sizeof text, "D:%Y%m%d%H%M%S", &local);
  return text;
}

}  // namespace

// Writes one line followed by "\n". ASCII text goes in unchanged, and other UTF-8 is converted to
// Windows-1252 first. A failed append is reported through FailOutOfMemory rather than returned.
void PdfDocument::EmitLine(std::string_view text) {
  // Without an open document there is no file to write into.
  if (!Writable()) return;
  PdfBuffer& out = EmitTarget();
  bool ok;
  if (IsAscii(text)) {
    ok = out.Append(text) && out.Append("\n", 1);
  } else {
    const std::string converted = Utf8ToWindows1252(text);
    ok = out.Append(converted) && out.Append("\n", 1);
  }
  if (!ok) FailOutOfMemory();
}

// Writes raw bytes plus a newline with no character conversion, unlike EmitLine, so the two-byte
// UTF-16 units from BuildTextString and binary stream data reach the file intact.
void PdfDocument::EmitBytes(std::span<const std::uint8_t> bytes) {
  if (!Writable()) return;
  PdfBuffer& out = EmitTarget();
  if (!out.Append(bytes) || !out.Append("\n", 1)) FailOutOfMemory();
}

void PdfDocument::EmitBytes(std::string_view bytes) {
  EmitBytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The offset of the next byte in the finished file: bytes already passed to the stream plus those
// still in documentBuffer_. For example, 300000 written and 1200 buffered gives 301200.
std::int64_t PdfDocument::FileOffset() const { return (stream_ ? stream_->Written() : 0) + documentBuffer_.length(); }

// Hands the buffer to the stream once it holds kStreamBlock bytes, or at once when forced.
// Clearing it afterwards keeps FileOffset right, because Written now counts those bytes. Without a
// stream the buffer holds the whole file and nothing happens.
void PdfDocument::PassToStream(bool force) {
  if (!stream_ || (!force && documentBuffer_.length() < kStreamBlock)) return;
  stream_->Write(documentBuffer_.bytes());
  documentBuffer_.SetLength(0);
}

// Assigns the next object number and records the offset where its "N 0 obj" header starts, for the
// cross-reference table. The offset must be taken before the header is emitted.
std::int32_t PdfDocument::NewObject() {
  ++objectCount_;
  objectOffsets_.push_back(FileOffset());
  EmitLine(std::to_string(objectCount_) + " 0 obj");
  return objectCount_;
}

// Prints in fixed notation with the decimals clamped to 0..12; for example, 1.5f with 2 decimals
// gives "1.50".
std::string PdfDocument::FormatNumber(float value, std::int32_t decimals) {
  // std::to_chars never looks at the locale, so the point is always ".".
  double widened = value;
  if (!std::isfinite(widened)) widened = 0;  // "inf" or "nan" would break the file
  if (decimals < 0) decimals = 0;
  if (decimals > 12) decimals = 12;
  std::array<char, 80> text{};
  const auto result =
      std::to_chars(text.data(), text.data() + text.size(), widened, std::chars_format::fixed, decimals);
  return std::string(text.data(), result.ptr);
}

// Builds the bytes of a PDF string operand. Prefix and suffix are only converted to Windows-1252,
// while text is escaped byte by byte. Text goes as big-endian UTF-16 when unicode is asked for or
// the current font is a Unicode font, so "A" becomes 0x00 0x41; otherwise it goes as single bytes.
std::string PdfDocument::BuildTextString(std::string_view prefix, std::string_view suffix, std::string_view text,
                                         bool unicode) const {
  const PdfFont* font = CurrentFont();
  std::string out = Utf8ToWindows1252(prefix);
  out.reserve(out.size() + text.size() * 2 + suffix.size() + 2);
  if (unicode || (font != nullptr && font->Unicode)) {
    // The byte-order mark marks a text string; glyph codes for a Unicode font have none.
    if (unicode) out += "\xFE\xFF";
    for (const char16_t unit : Utf8ToUtf16(text)) {
      AppendEscaped(out, static_cast<std::uint8_t>(unit >> 8));
      AppendEscaped(out, static_cast<std::uint8_t>(unit & 0xFF));
    }
  } else if (IsAscii(text)) {
    for (const char c : text) AppendEscaped(out, static_cast<std::uint8_t>(c));
  } else {
    for (const char c : Utf8ToWindows1252(text)) AppendEscaped(out, static_cast<std::uint8_t>(c));
  }
  out += Utf8ToWindows1252(suffix);
  return out;
}

// Unknown codes give an empty view.
std::string_view PdfDocument::ErrorText(std::int32_t code) {
  switch (code) {
    case pdf_error::kPng16Bit: return "16-bit depth PNG not supported.";
    case pdf_error::kPngAlpha: return "Alpha channel PNG not supported.";
    case pdf_error::kPngCompression: return "Unknown compression PNG method.";
    case pdf_error::kPngFilter: return "Unknown filter PNG method.";
    case pdf_error::kPngInterlace: return "Interlacing PNG not supported.";
    case pdf_error::kPngMissingPalette: return "Missing palette in PNG.";
    case pdf_error::kJpegUnsupported: return "JPEG file is not supported.";
    case pdf_error::kOpeningImage: return "Error opening image file.";
    case pdf_error::kReadingImage: return "Problem reading image file in memory.";
    case pdf_error::kJfifMarkerMissing: return "JFIF marker is missing.";
    case pdf_error::kNotJpeg: return "Not a JPEG file.";
    case pdf_error::kIncorrectPng: return "Incorrect PNG file.";
    case pdf_error::kUnknownImageType: return "Not a JPEG or PNG file.";
    case pdf_error::kFileNameNotCorrect: return "Filename is not correct.";
    case pdf_error::kCreatingFile: return "Error creating file.";
    case pdf_error::kOutOfMemory: return "Out of memory.";
    case pdf_error::kIncorrectImageStream: return "Incorrect image stream.";
    default: return {};
  }
}

// Only the part after the last '/' is checked, so directories are not validated: "out/a.pdf"
// passes, while "out/a:b.pdf" and "out/" fail.
bool PdfDocument::IsValidFileName(std::string_view fileName) {
  const std::size_t slash = fileName.rfind('/');
  return IsValidFileNamePart(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
}

Status PdfDocument::StreamStorageProblem() const { return stream_ ? stream_->StorageProblem() : Status{}; }

Status PdfDocument::CheckFileName(std::string_view fileName) {
  if (IsValidFileName(fileName)) return {};
  return Status::Failure(std::string(ErrorText(pdf_error::kFileNameNotCorrect)));
}

// A second call finds documentBuffer_ already released and reports kCreatingFile, unless
// out-of-memory was recorded before.
Status PdfDocument::Save(std::string_view fileName) {
  CloseDocument();
  saveFailure_.clear();
  saveSystemError_ = 0;
  if (stream_) {
    // Moving the stream out clears stream_, so later calls take the in-memory path and FileOffset
    // stops counting its bytes.
    const std::unique_ptr<PdfStreamedFile> stream = std::move(stream_);
    if (errorCode_ == pdf_error::kOutOfMemory || errorCode_ == pdf_error::kCreatingFile) {
      // Nothing is written; dropping the stream removes what it began.
    } else if (fileName != stream->Target()) {
      errorCode_ = pdf_error::kFileNameNotCorrect;
    } else if (const Status saved = stream->Commit(); !saved) {
      errorCode_ = pdf_error::kCreatingFile;
      saveFailure_ = saved.Error;
      saveSystemError_ = saved.SystemError;
    }
    // The buffer is released on this path whether or not the commit succeeded.
    documentBuffer_.Release();
    return SaveStatus(fileName);
  }
  if (!documentBuffer_.allocated()) {
    // Saved already (or never built): there is no file image to write.
    if (errorCode_ != pdf_error::kOutOfMemory) errorCode_ = pdf_error::kCreatingFile;
    return SaveStatus(fileName);
  }
  // After out-of-memory the file image is incomplete, so nothing is written and that error stays.
  if (errorCode_ != pdf_error::kOutOfMemory) {
    if (!IsValidFileName(fileName)) {
      errorCode_ = pdf_error::kFileNameNotCorrect;
    } else if (const Status saved = SaveFile(std::string(fileName), documentBuffer_.bytes()); !saved) {
      errorCode_ = pdf_error::kCreatingFile;
      saveFailure_ = saved.Error;
      saveSystemError_ = saved.SystemError;
    }
  }
  documentBuffer_.Release();
  return SaveStatus(fileName);
}

// A recorded write failure comes first because it carries the system error. Otherwise only these
// three codes make the result a failure, and other error codes still return success.
Status PdfDocument::SaveStatus(std::string_view fileName) const {
  if (!saveFailure_.empty()) return Status::Failure(saveFailure_, saveSystemError_);
  if (errorCode_ == pdf_error::kFileNameNotCorrect || errorCode_ == pdf_error::kCreatingFile ||
      errorCode_ == pdf_error::kOutOfMemory)
    return Status::Failure("cannot write " + std::string(fileName) + ": " + std::string(ErrorText(errorCode_)));
  return {};
}

// Returns at once when already closed, so Save can follow an explicit close.
void PdfDocument::CloseDocument() {
  if (state_ == PdfDocumentState::Closed) return;
  // A document with no pages gets one before closing, so the page tree has a kid.
  if (pageCount_ == 0) (void)AddPage();              // a failure leaves no document, seen below
  if (state_ == PdfDocumentState::NotBegun) return;  // no document could be created
  // inFooter_ stops Cell from breaking the page while the footer callback draws.
  inFooter_ = true;
  if (footerProc_) footerProc_(*this, footerProcArg_);
  inFooter_ = false;
  EndPage();
  WriteDocument();
}

// The order matters. Pages come first so the page tree can list their objects, fonts come before
// resources so their object numbers are known, and info then catalog come last so the trailer can
// name them as objectCount_-1 and objectCount_.
void PdfDocument::WriteDocument() {
  WritePages();
  // Only the in-memory image is reserved in advance; a streamed buffer is emptied block by block
  // anyway.
  if (!stream_) ReserveForResources();
  WriteFonts();
  WriteImages();
  WriteResources();
  WriteInfo();
  WriteCatalog();
  WriteCrossReference();
  // Forcing sends the last part, smaller than kStreamBlock, to the stream too.
  PassToStream(true);
  state_ = PdfDocumentState::Closed;
  ClearDocumentLists();
}

void PdfDocument::ReserveForResources() {
  // Grown once to (about) its final size, the file image is not copied again
  // while the images are appended; pages are only touched as they are written.
  constexpr std::int64_t kObjectOverhead = 512;
  // 4096 bytes for the fixed text, plus 20 per cross-reference entry.
  std::int64_t expected = 4096 + static_cast<std::int64_t>(objectCount_) * 20;
  for (const PdfImage& image : images_) {
    expected += image.StreamData.length() + image.Palette.length() + 2 * kObjectOverhead + 40;
  }
  for (const PdfFontFile& file : fontFiles_) {
    // Uncompressed programs are ASCII85-encoded, five characters for every four bytes, hence the
    // 5/4.
    expected += static_cast<std::int64_t>(file.Program.size()) * 5 / 4 + kObjectOverhead + 20;
  }
  for (const PdfFont& font : fonts_) {
    // A Unicode font also carries a 131072-byte map, two bytes for each of its 65536 codes.
    expected += 4 * kObjectOverhead + 40 + (font.CidToGidMap.empty() ? 1536 : 131072 + 65536 * 7);
  }
  // A failure here is not fatal: appending grows the buffer as it goes.
  (void)documentBuffer_.Reserve(static_cast<std::int64_t>(documentBuffer_.length()) + expected);
}

// The data is followed by the newline that EmitBytes adds; the /Length that callers write counts
// only the data.
void PdfDocument::WriteStream(std::span<const std::uint8_t> bytes) {
  EmitLine("stream");
  EmitBytes(bytes);
  EmitLine("endstream");
}

void PdfDocument::WritePages() {
  // Replaces each occurrence of the total-pages alias in each page's content; for example, with an
  // alias "{nb}" and three pages, "Page 1 of {nb}" becomes "Page 1 of 3".
  if (!totalPagesAlias_.empty()) {
    const std::string total = std::to_string(pages_.size());
    for (PdfPage& page : pages_) {
      const std::string_view content(reinterpret_cast<const char*>(page.Buffer.data()),
                                     static_cast<std::size_t>(page.Buffer.length()));
      if (content.find(totalPagesAlias_) == std::string_view::npos) continue;
      std::string replaced;
      for (std::size_t pos = 0;;) {
        const std::size_t hit = content.find(totalPagesAlias_, pos);
        // On the last pass hit is npos, so substr takes the rest of the content before the loop
        // ends.
        replaced.append(content.substr(pos, hit - pos));
        if (hit == std::string_view::npos) break;
        replaced += total;
        pos = hit + totalPagesAlias_.size();
      }
      page.Buffer.SetLength(0);
      if (!page.Buffer.Append(replaced)) FailOutOfMemory();
    }
  }

  // Orientation "P" keeps the format's size, and any other value swaps width and height.
  if (defaultOrientation_ == "P") {
    pageWidthPt_ = formatWidthPt_;
    pageHeightPt_ = formatHeightPt_;
  } else {
    pageWidthPt_ = formatHeightPt_;
    pageHeightPt_ = formatWidthPt_;
  }

  std::string kids;
  for (PdfPage& page : pages_) {
    if (page.ObjectNumber == 0) WritePage(page);  // a streamed document wrote it when it ended
    kids += std::to_string(page.ObjectNumber) + " 0 R ";
  }

  // Objects 1 and 2 are fixed: the page tree and the shared resources, which each page names as
  // /Parent 1 0 R and /Resources 2 0 R. Their offsets fill the first two slots.
  objectOffsets_[0] = FileOffset();
  EmitLine("1 0 obj");
  EmitLine("<</Type /Pages");
  // The kids are joined with a trailing blank, which TrimBlanks removes.
  EmitLine("/Kids [" + std::string(TrimBlanks(kids)) + "]");
  EmitLine("/Count " + std::to_string(pages_.size()));
  EmitLine(">>");
  EmitLine("endobj");
}

// Writes the page object and then its content stream. /Contents names objectCount_ + 1 because the
// next NewObject call creates that stream.
void PdfDocument::WritePage(PdfPage& page) {
  page.ObjectNumber = NewObject();
  EmitLine("<</Type /Page");
  EmitLine("/Parent 1 0 R");
  EmitLine("/MediaBox [0 0 " + FormatNumber(page.WidthPt, 2) + " " + FormatNumber(page.HeightPt, 2) + "]");
  EmitLine("/Resources 2 0 R");
  EmitLine("/Contents " + std::to_string(objectCount_ + 1) + " 0 R>>");
  EmitLine("endobj");

  PdfBuffer compressed;
  std::string filter;
  std::span<const std::uint8_t> content = page.Buffer.bytes();
  // The compressor is optional: if it is absent or fails, the content goes in uncompressed with no
  // /Filter.
  if (streamCompressor_ && streamCompressor_(content, compressed)) {
    content = compressed.bytes();
    filter = "/Filter /FlateDecode ";
  }
  NewObject();
  EmitLine("<<" + filter + "/Length " + std::to_string(content.size()) + ">>");
  WriteStream(content);
  EmitLine("endobj");
  // The page's content is freed once it is in the file.
  page.Buffer.Release();
}

// Fonts are listed as /F<Index> and images as /I<Index>, or /FO<Index> for a WMF image. SetFont
// selects fonts in the page content by the same /F names.
void PdfDocument::WriteResources() {
  objectOffsets_[1] = FileOffset();
  EmitLine("2 0 obj");
  EmitLine("<<");
  EmitLine("/ProcSet [/PDF /Text /ImageB /ImageC /ImageI]");
  EmitLine("/Font <<");
  for (const PdfFont& font : fonts_) {
    EmitLine("/F" + std::to_string(font.Index) + " " + std::to_string(font.ObjectNumber) + " 0 R");
  }
  EmitLine(">>");
  if (!images_.empty()) {
    EmitLine("/XObject <<");
    for (const PdfImage& image : images_) {
      EmitLine((image.Filter == "WMF" ? "/FO" : "/I") + std::to_string(image.Index) + " " +
               std::to_string(image.ObjectNumber) + " 0 R");
    }
    EmitLine(">>");
  }
  EmitLine(">>");
  EmitLine("endobj");
}

void PdfDocument::WriteInfo() {
  // The producer is always written, while title, subject, author, keywords and creator are written
  // only when not blank. All are UTF-16 text strings with a byte-order mark, sent through
  // EmitBytes so they are not converted again.
  NewObject();
  EmitLine("<<");
  EmitBytes(BuildTextString("/Producer (", ")", kProducer, true));
  const std::pair<std::string_view, const std::string*> entries[] = {{"/Title (", &title_},
                                                                     {"/Subject (", &subject_},
                                                                     {"/Author (", &author_},
                                                                     {"/Keywords (", &keywords_},
                                                                     {"/Creator (", &creator_}};
  for (const auto& [key, text] : entries) {
    if (!TrimBlanks(*text).empty()) EmitBytes(BuildTextString(key, ")", *text, true));
  }
  EmitLine("/CreationDate (" + LocalCreationDate() + ")");
  EmitLine(">>");
  EmitLine("endobj");
}

void PdfDocument::WriteCatalog() {
  NewObject();
  EmitLine("<<");
  EmitLine("/Type /Catalog");
  EmitLine("/Pages 1 0 R");
  // The open action's destination is the first page object (the page tree is no page).
  const std::string firstPage = std::to_string(pages_.empty() ? 3 : pages_.front().ObjectNumber) + " 0 R";
  // zoomMode_ -1 fits the page, -2 fits its width, -3 opens at zoom 1, and -4 opens full screen
  // with no open action. Any other value is a percentage; for example, 150 gives 1.50.
  switch (zoomMode_) {
    case -1: EmitLine("/OpenAction [" + firstPage + " /Fit]"); break;
    case -2: EmitLine("/OpenAction [" + firstPage + " /FitH null]"); break;
    case -3: EmitLine("/OpenAction [" + firstPage + " /XYZ null null 1]"); break;
    case -4: EmitLine("/PageMode/FullScreen"); break;
    default:
      EmitLine("/OpenAction [" + firstPage + " /XYZ null null " +
               FormatNumber(static_cast<float>(zoomMode_) / 100.0f, 2) + "]");
      break;
  }
  EmitLine("/PageLayout " + layoutMode_);
  EmitLine(">>");
  EmitLine("endobj");
}

// After the free entry 0 with generation 65535, there is one 20-byte entry per slot of
// objectOffsets_. /Size is objectCount_ + 1 to include entry 0, and startxref points at the "xref"
// keyword.
void PdfDocument::WriteCrossReference() {
  const std::int64_t crossReferenceOffset = FileOffset();
  // A file this large cannot be described: better none than a broken one.
  if (crossReferenceOffset > kLargestOffset) errorCode_ = pdf_error::kCreatingFile;
  const std::string size = std::to_string(objectCount_ + 1);
  std::string table;
  table.reserve(static_cast<std::size_t>(objectCount_ + 1) * 20 + 64);
  table += "xref\n0 " + size + "\n0000000000 65535 f \n";
  for (const std::int32_t offset : objectOffsets_) table += PaddedOffset(offset) + " 00000 n \n";
  table += "trailer\n<<\n/Size " + size + "\n/Root " + std::to_string(objectCount_) + " 0 R\n/Info " +
           std::to_string(objectCount_ - 1) + " 0 R\n>>\nstartxref\n" + std::to_string(crossReferenceOffset) +
           "\n%%EOF";
  EmitLine(table);
}

}  // namespace velmarine::pdf
