#include <fcntl.h>
#include <sys/stat.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <string>

#include "pdf/detail/image_parsers.h"
#include "pdf/detail/streamed_file.h"
#include "pdf/document.h"

namespace velmarine {

namespace {

// Reads a whole regular file. Returns 0, or 8 when it cannot be opened or
// sized, 9 when fewer bytes arrive than its size promised.
std::int32_t ReadImageFile(const std::string& path, PdfBuffer& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return pdf_error::kOpeningImage;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > std::numeric_limits<std::int32_t>::max() ||
      !bytes.Allocate(info.st_size)) {
    ::close(fd);
    return pdf_error::kOpeningImage;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, bytes.data() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.SetLength(static_cast<std::int32_t>(done));
  return done < size ? pdf_error::kReadingImage : pdf_error::kNone;
}

// Hands freed heap pages back to the system. The image data were freed in
// small pieces between other allocations, where the allocator would keep
// them resident while the file image grows to the same size.
void ReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

constexpr std::int64_t kTrimEvery = 8 << 20;

}  // namespace

bool PdfDocument::LoadImage(PdfImage& image) {
  PdfBuffer bytes;
  if (image.sourceData != nullptr) {
    if (image.sourceSize <= 0) {
      errorCode_ = pdf_error::kOpeningImage;
      return false;
    }
    if (!bytes.Append(image.sourceData, static_cast<std::size_t>(image.sourceSize))) {
      FailOutOfMemory();
      return false;
    }
  } else {
    const std::int32_t code = ReadImageFile(image.fileName, bytes);
    if (code != pdf_error::kNone) {
      errorCode_ = code;
      return false;
    }
  }

  ParsedImage parsed;
  std::int32_t code = ParseImageBytes(bytes.bytes(), parsed);
  if (code == pdf_error::kJpegUnsupported) code = pdf_error::kNotJpeg;
  // A bitmap without pixels cannot be drawn or described.
  if (code == 0 && parsed.filter != "WMF" && (parsed.width <= 0 || parsed.height <= 0)) {
    code = parsed.filter == "FlateDecode" ? pdf_error::kIncorrectPng : pdf_error::kUnknownImageType;
  }
  if (code != 0) {
    errorCode_ = code;
    return false;
  }
  image.filter = std::move(parsed.filter);
  image.colorSpace = std::move(parsed.colorSpace);
  image.decodeParms = std::move(parsed.decodeParms);
  image.bitsPerComponent = parsed.bitsPerComponent;
  image.width = parsed.width;
  image.height = parsed.height;
  image.originX = parsed.originX;
  image.originY = parsed.originY;
  image.palette = std::move(parsed.palette);
  image.streamData = std::move(parsed.streamData);
  image.streamLength = image.streamData.length();
  image.spilledAt = -1;
  image.paletteLength = image.palette.length();
  image.paletteSpilledAt = -1;
  return true;
}

Status PdfDocument::PlaceImage(std::string_view fileName, float x, float y, float w, float h) {
  const std::int32_t codeBefore = errorCode_;
  // Drawing fails only when the page cannot grow.
  const auto drawn = [&]() -> Status {
    if (errorCode_ != codeBefore) return Status::Failure(std::string(ErrorText(errorCode_)));
    return {};
  };
  std::string name(fileName);
  auto found = imageByName_.find(name);
  if (found == imageByName_.end()) {
    PdfImage image;
    image.fileName = name;
    image.index = static_cast<std::int32_t>(images_.size()) + 1;
    if (!LoadImage(image)) return Status::Failure(std::string(ErrorText(errorCode_)));
    // A streamed document keeps the pixel data and the palette on disk until
    // their place in the file comes; a metafile's operators stay, as they may
    // yet be compressed.
    if (stream_ && image.filter != "WMF") {
      if (const std::int64_t at = stream_->Spill(image.streamData.bytes()); at >= 0) {
        image.spilledAt = at;
        image.streamData.Release();
      }
      if (image.palette.length() > 0) {
        if (const std::int64_t at = stream_->Spill(image.palette.bytes()); at >= 0) {
          image.paletteSpilledAt = at;
          image.palette.Release();
        }
      }
    }
    images_.push_back(std::move(image));
    found = imageByName_.emplace(std::move(name), images_.size() - 1).first;
  }
  const PdfImage& image = images_[found->second];
  if (state_ != PdfDocumentState::PageOpen) return {};  // registered, but there is no page to draw on

  const float k = unitScale_;
  if (image.filter != "WMF") {
    const auto width = static_cast<float>(image.width);
    const auto height = static_cast<float>(image.height);
    if (w == 0 && h == 0) {
      w = width / k;
      h = height / k;
    } else if (w == 0) {
      w = h * width / height;
    } else if (h == 0) {
      h = w * height / width;
    }
    EmitLine("q " + FormatNumber(w * k, 2) + " 0 0 " + FormatNumber(h * k, 2) + " " + FormatNumber(x * k, 2) + " " +
             FormatNumber((pageHeight_ - (y + h)) * k, 2) + " cm /I" + std::to_string(image.index) + " Do Q");
    return drawn();
  }

  // A metafile form; its units are twentieths of a point.
  if (image.width == 0 || image.height == 0) return {};
  const auto width = static_cast<float>(image.width);
  const auto height = static_cast<float>(image.height);
  if (w == 0 && h == 0) {
    w = std::fabs(width / (20 * k));
    h = std::fabs(height / (20 * k));
  } else if (w == 0) {
    w = std::fabs(h * width / height);
  } else if (h == 0) {
    h = std::fabs(w * height / width);
  }
  const float sx = w * k / width;
  const float sy = -h * k / height;
  EmitLine("q " + FormatNumber(sx, 6) + " 0 0 " + FormatNumber(sy, 6) + " " +
           FormatNumber(x * k - sx * static_cast<float>(image.originX), 6) + " " +
           FormatNumber((pageHeight_ - y) * k - sy * static_cast<float>(image.originY), 6) + " cm /FO" +
           std::to_string(image.index) + " Do Q");
  return drawn();
}

void PdfDocument::WriteImages() {
  // Every registered image is written, whatever failed earlier: the pages and
  // the resources name them all.
  std::int64_t released = 0;
  for (PdfImage& image : images_) {
    released += image.streamData.capacity() + image.palette.capacity();
    WriteImage(image);
    if (released >= kTrimEvery) {
      ReturnFreedMemory();
      released = 0;
    }
  }
  if (released > 0) ReturnFreedMemory();
}

void PdfDocument::WriteImage(PdfImage& image) {
  image.objectNumber = NewObject();
  EmitLine("<</Type /XObject");
  if (image.filter != "WMF") {
    EmitLine("/Subtype /Image");
    EmitLine("/Width " + std::to_string(image.width));
    EmitLine("/Height " + std::to_string(image.height));
    const bool indexed = image.colorSpace == "Indexed";
    if (indexed) {
      const std::int32_t highest = std::max<std::int32_t>(0, image.paletteLength / 3 - 1);
      EmitLine("/ColorSpace [/Indexed /DeviceRGB " + std::to_string(highest) + " " + std::to_string(objectCount_ + 1) +
               " 0 R]");
    } else {
      EmitLine("/ColorSpace /" + image.colorSpace);
      if (image.colorSpace == "DeviceCMYK") EmitLine("/Decode [1 0 1 0 1 0 1 0]");
    }
    EmitLine("/BitsPerComponent " + std::to_string(image.bitsPerComponent));
    EmitLine("/Filter /" + image.filter);
    if (!image.decodeParms.empty()) EmitLine(image.decodeParms);
    EmitLine("/Length " + std::to_string(image.streamLength) + ">>");
    WriteImageData(image);
    EmitLine("endobj");
    if (indexed) {
      NewObject();
      EmitLine("<</Length " + std::to_string(image.paletteLength) + ">>");
      if (image.paletteSpilledAt < 0)
        WriteStream(image.palette.bytes());
      else
        WriteSpilledStream(image.paletteSpilledAt, image.paletteLength);
      EmitLine("endobj");
    }
  } else {
    EmitLine("/Subtype /Form");
    EmitLine("/BBox [" + std::to_string(image.originX) + " " + std::to_string(image.originY) + " " +
             std::to_string(image.originX + image.width) + " " + std::to_string(image.originY + image.height) + "]");
    PdfBuffer compressed;
    std::span<const std::uint8_t> data = image.streamData.bytes();
    if (streamCompressor_ && streamCompressor_(data, compressed)) {
      data = compressed.bytes();
      EmitLine("/Filter /FlateDecode");
    }
    EmitLine("/Length " + std::to_string(data.size()) + ">>");
    WriteStream(data);
    EmitLine("endobj");
  }
  image.palette.Release();
  image.streamData.Release();
  PassToStream(false);
}

void PdfDocument::WriteImageData(const PdfImage& image) {
  if (image.spilledAt < 0)
    WriteStream(image.streamData.bytes());
  else
    WriteSpilledStream(image.spilledAt, image.streamLength);
}

// Writes bytes put aside in the scratch file as writeStream writes them.
void PdfDocument::WriteSpilledStream(std::int64_t position, std::int64_t length) {
  EmitLine("stream");
  PassToStream(true);
  stream_->WriteSpilled(position, length);
  EmitBytes(std::span<const std::uint8_t>());  // the line feed after the data
  EmitLine("endstream");
}

}  // namespace velmarine
