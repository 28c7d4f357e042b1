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

namespace velmarine {

using namespace text_encoding;

namespace {

constexpr std::string_view kProducer = "Velmarine PDF writer 1.0";

// A streamed document hands its bytes on in blocks of about this size.
constexpr std::int32_t kStreamBlock = 256 * 1024;
// The cross-reference table has ten digits for an offset.
constexpr std::int64_t kLargestOffset = 9'999'999'999;

// Characters that no file name may contain (kept portable to every desktop file system).
bool IsValidFileNamePart(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) return false;
    if (std::string_view("\"\\/:*?<>|").find(c) != std::string_view::npos) return false;
  }
  return true;
}

std::string PaddedOffset(std::int64_t offset) {
  char text[24];
  std::snprintf(text, sizeof text, "%010lld", static_cast<long long>(offset));
  return text;
}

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

std::string LocalCreationDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return "D:19700101000000";
  char text[32];
  std::strftime(text, sizeof text, "D:%Y%m%d%H%M%S", &local);
  return text;
}

}  // namespace

void PdfDocument::emitLine(std::string_view text) {
  // Without an open document there is no file to write into.
  if (state_ == 0 || state_ == 3) return;
  PdfBuffer& out = emitTarget();
  bool ok;
  if (IsAscii(text)) {
    ok = out.Append(text) && out.Append("\n", 1);
  } else {
    const std::string converted = Utf8ToWindows1252(text);
    ok = out.Append(converted) && out.Append("\n", 1);
  }
  if (!ok) failOutOfMemory();
}

void PdfDocument::emitBytes(std::span<const std::uint8_t> bytes) {
  if (state_ == 0 || state_ == 3) return;
  PdfBuffer& out = emitTarget();
  if (!out.Append(bytes) || !out.Append("\n", 1)) failOutOfMemory();
}

void PdfDocument::emitBytes(std::string_view bytes) {
  emitBytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::int64_t PdfDocument::fileOffset() const { return (stream_ ? stream_->Written() : 0) + documentBuffer_.length(); }

void PdfDocument::passToStream(bool force) {
  if (!stream_ || (!force && documentBuffer_.length() < kStreamBlock)) return;
  stream_->Write(documentBuffer_.bytes());
  documentBuffer_.SetLength(0);
}

std::int32_t PdfDocument::newObject() {
  ++objectCount_;
  objectOffsets_.push_back(fileOffset());
  emitLine(std::to_string(objectCount_) + " 0 obj");
  return objectCount_;
}

std::string PdfDocument::formatNumber(float value, std::int32_t decimals) {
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

std::string PdfDocument::buildTextString(std::string_view prefix, std::string_view suffix, std::string_view text,
                                         std::int32_t unicode) const {
  const PdfFont* font = currentFont();
  std::string out = Utf8ToWindows1252(prefix);
  out.reserve(out.size() + text.size() * 2 + suffix.size() + 2);
  if (unicode != 0 || (font != nullptr && font->unicode != 0)) {
    // The byte-order mark marks a text string; glyph codes for a Unicode font have none.
    if (unicode != 0) out += "\xFE\xFF";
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

std::string_view PdfDocument::errorText(std::int32_t code) {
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
    default: return {};
  }
}

bool PdfDocument::isValidFileName(std::string_view fileName) {
  const std::size_t slash = fileName.rfind('/');
  return IsValidFileNamePart(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
}

void PdfDocument::save(std::string_view fileName) {
  closeDocument();
  saveFailure_.clear();
  if (stream_) {
    const std::unique_ptr<PdfStreamedFile> stream = std::move(stream_);
    if (errorCode_ == pdf_error::kOutOfMemory || errorCode_ == pdf_error::kCreatingFile) {
      // Nothing is written; dropping the stream removes what it began.
    } else if (fileName != stream->Target()) {
      errorCode_ = pdf_error::kFileNameNotCorrect;
    } else if (const Status saved = stream->Commit(); !saved) {
      errorCode_ = pdf_error::kCreatingFile;
      saveFailure_ = saved.Error;
    }
    documentBuffer_.Release();
    return;
  }
  if (!documentBuffer_.allocated()) {
    // Saved already (or never built): there is no file image to write.
    if (errorCode_ != pdf_error::kOutOfMemory) errorCode_ = pdf_error::kCreatingFile;
    return;
  }
  if (errorCode_ != pdf_error::kOutOfMemory) {
    if (!isValidFileName(fileName)) {
      errorCode_ = pdf_error::kFileNameNotCorrect;
    } else if (const Status saved = SaveFile(std::string(fileName), documentBuffer_.bytes()); !saved) {
      errorCode_ = pdf_error::kCreatingFile;
      saveFailure_ = saved.Error;
    }
  }
  documentBuffer_.Release();
}

void PdfDocument::closeDocument() {
  if (state_ == 3) return;
  if (pageCount_ == 0) addPage();
  if (state_ == 0) return;  // no document could be created
  inFooter_ = 1;
  if (footerProc_) footerProc_(*this, footerProcArg_);
  inFooter_ = 0;
  endPage();
  writeDocument();
}

void PdfDocument::writeDocument() {
  writePages();
  if (!stream_) reserveForResources();
  writeFonts();
  writeImages();
  writeResources();
  writeInfo();
  writeCatalog();
  writeCrossReference();
  passToStream(true);
  state_ = 3;
  clearDocumentLists();
}

void PdfDocument::reserveForResources() {
  // Grown once to (about) its final size, the file image is not copied again
  // while the images are appended; pages are only touched as they are written.
  constexpr std::int64_t kObjectOverhead = 512;
  std::int64_t expected = 4096 + static_cast<std::int64_t>(objectCount_) * 20;
  for (const PdfImage& image : images_) {
    expected += image.streamData.length() + image.palette.length() + 2 * kObjectOverhead + 40;
  }
  for (const PdfFontFile& file : fontFiles_) {
    expected += static_cast<std::int64_t>(file.program.size()) * 5 / 4 + kObjectOverhead + 20;
  }
  for (const PdfFont& font : fonts_) {
    expected += 4 * kObjectOverhead + 40 + (font.cidToGidMap.empty() ? 1536 : 131072 + 65536 * 7);
  }
  // A failure here is not fatal: appending grows the buffer as it goes.
  (void)documentBuffer_.Reserve(static_cast<std::int64_t>(documentBuffer_.length()) + expected);
}

void PdfDocument::writeStream(std::span<const std::uint8_t> bytes) {
  emitLine("stream");
  emitBytes(bytes);
  emitLine("endstream");
}

void PdfDocument::writePages() {
  if (!totalPagesAlias_.empty()) {
    const std::string total = std::to_string(pages_.size());
    for (PdfPage& page : pages_) {
      const std::string_view content(reinterpret_cast<const char*>(page.buffer.data()),
                                     static_cast<std::size_t>(page.buffer.length()));
      if (content.find(totalPagesAlias_) == std::string_view::npos) continue;
      std::string replaced;
      for (std::size_t pos = 0;;) {
        const std::size_t hit = content.find(totalPagesAlias_, pos);
        replaced.append(content.substr(pos, hit - pos));
        if (hit == std::string_view::npos) break;
        replaced += total;
        pos = hit + totalPagesAlias_.size();
      }
      page.buffer.SetLength(0);
      if (!page.buffer.Append(replaced)) failOutOfMemory();
    }
  }

  if (defaultOrientation_ == "P") {
    pageWidthPt_ = formatWidthPt_;
    pageHeightPt_ = formatHeightPt_;
  } else {
    pageWidthPt_ = formatHeightPt_;
    pageHeightPt_ = formatWidthPt_;
  }

  std::string kids;
  for (PdfPage& page : pages_) {
    if (page.objectNumber == 0) writePage(page);  // a streamed document wrote it when it ended
    kids += std::to_string(page.objectNumber) + " 0 R ";
  }

  objectOffsets_[0] = fileOffset();
  emitLine("1 0 obj");
  emitLine("<</Type /Pages");
  emitLine("/Kids [" + std::string(TrimBlanks(kids)) + "]");
  emitLine("/Count " + std::to_string(pages_.size()));
  emitLine(">>");
  emitLine("endobj");
}

void PdfDocument::writePage(PdfPage& page) {
  page.objectNumber = newObject();
  emitLine("<</Type /Page");
  emitLine("/Parent 1 0 R");
  emitLine("/MediaBox [0 0 " + formatNumber(page.widthPt, 2) + " " + formatNumber(page.heightPt, 2) + "]");
  emitLine("/Resources 2 0 R");
  emitLine("/Contents " + std::to_string(objectCount_ + 1) + " 0 R>>");
  emitLine("endobj");

  PdfBuffer compressed;
  std::string filter;
  std::span<const std::uint8_t> content = page.buffer.bytes();
  if (streamCompressor_ && streamCompressor_(content, compressed)) {
    content = compressed.bytes();
    filter = "/Filter /FlateDecode ";
  }
  newObject();
  emitLine("<<" + filter + "/Length " + std::to_string(content.size()) + ">>");
  writeStream(content);
  emitLine("endobj");
  page.buffer.Release();
}

void PdfDocument::writeResources() {
  objectOffsets_[1] = fileOffset();
  emitLine("2 0 obj");
  emitLine("<<");
  emitLine("/ProcSet [/PDF /Text /ImageB /ImageC /ImageI]");
  emitLine("/Font <<");
  for (const PdfFont& font : fonts_) {
    emitLine("/F" + std::to_string(font.index) + " " + std::to_string(font.objectNumber) + " 0 R");
  }
  emitLine(">>");
  if (!images_.empty()) {
    emitLine("/XObject <<");
    for (const PdfImage& image : images_) {
      emitLine((image.filter == "WMF" ? "/FO" : "/I") + std::to_string(image.index) + " " +
               std::to_string(image.objectNumber) + " 0 R");
    }
    emitLine(">>");
  }
  emitLine(">>");
  emitLine("endobj");
}

void PdfDocument::writeInfo() {
  newObject();
  emitLine("<<");
  emitBytes(buildTextString("/Producer (", ")", kProducer, 1));
  const std::pair<std::string_view, const std::string*> entries[] = {{"/Title (", &title_},
                                                                     {"/Subject (", &subject_},
                                                                     {"/Author (", &author_},
                                                                     {"/Keywords (", &keywords_},
                                                                     {"/Creator (", &creator_}};
  for (const auto& [key, text] : entries) {
    if (!TrimBlanks(*text).empty()) emitBytes(buildTextString(key, ")", *text, 1));
  }
  emitLine("/CreationDate (" + LocalCreationDate() + ")");
  emitLine(">>");
  emitLine("endobj");
}

void PdfDocument::writeCatalog() {
  newObject();
  emitLine("<<");
  emitLine("/Type /Catalog");
  emitLine("/Pages 1 0 R");
  // The open action's destination is the first page object (the page tree is no page).
  const std::string firstPage = std::to_string(pages_.empty() ? 3 : pages_.front().objectNumber) + " 0 R";
  switch (zoomMode_) {
    case -1: emitLine("/OpenAction [" + firstPage + " /Fit]"); break;
    case -2: emitLine("/OpenAction [" + firstPage + " /FitH null]"); break;
    case -3: emitLine("/OpenAction [" + firstPage + " /XYZ null null 1]"); break;
    case -4: emitLine("/PageMode/FullScreen"); break;
    default:
      emitLine("/OpenAction [" + firstPage + " /XYZ null null " +
               formatNumber(static_cast<float>(zoomMode_) / 100.0f, 2) + "]");
      break;
  }
  emitLine("/PageLayout " + layoutMode_);
  emitLine(">>");
  emitLine("endobj");
}

void PdfDocument::writeCrossReference() {
  const std::int64_t crossReferenceOffset = fileOffset();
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
  emitLine(table);
}

}  // namespace velmarine
