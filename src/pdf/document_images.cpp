/*
 * Loads pictures from files or from caller-given bytes, registers each in images_ and draws them
 * on the open page, then writes them as XObjects when the file is built. PlaceImage reads and
 * parses through RegisterImage and LoadImage and caches file pictures by name in imageByName_.
 * DrawImage then emits a placement naming the picture by its Index, as /I n for bitmaps or /FO n
 * for metafile forms. While streaming, RegisterImage moves pixel data and palettes into the
 * scratch file, and WriteImage copies them back at their place through WriteSpilledStream.
 * Failures are stored in errorCode_ and returned as the matching error text.
 */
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

namespace velmarine::pdf {

using io::Status;

namespace {

// Reads a whole regular file. Returns 0, or 8 when it cannot be opened or
// sized, 9 when fewer bytes arrive than its size promised.
std::int32_t ReadImageFile(const std::string& path, PdfBuffer& bytes) {
  // O_CLOEXEC keeps the descriptor from being inherited by child processes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return pdf_error::kOpeningImage;
  struct stat info {};
  // Anything other than a regular file is refused before any allocation, as are sizes above the
  // int32 maximum and sizes the buffer cannot allocate.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > std::numeric_limits<std::int32_t>::max() ||
      !bytes.Allocate(info.st_size)) {
    ::close(fd);
    return pdf_error::kOpeningImage;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, bytes.data() + done, size - done);
    // A read interrupted by a signal is retried; an error or an early end of file stops the loop
    // with whatever has arrived.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // The length is set to the bytes actually read, even after a short read.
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

// 8 << 20 bytes is 8 MiB of released image buffers between trims.
constexpr std::int64_t kTrimEvery = 8 << 20;

}  // namespace

bool PdfDocument::LoadImage(PdfImage& image) {
  PdfBuffer bytes;
  if (image.SourceData != nullptr) {
    // A SourceSize of 0 or −1 marks bytes that were null or too long for an int32 count, and both
    // are reported as a failure to open.
    if (image.SourceSize <= 0) {
      errorCode_ = pdf_error::kOpeningImage;
      return false;
    }
    // The caller's bytes are copied, so they are needed only during this call.
    if (!bytes.Append(image.SourceData, static_cast<std::size_t>(image.SourceSize))) {
      FailOutOfMemory();
      return false;
    }
  } else {
    const std::int32_t code = ReadImageFile(image.FileName, bytes);
    if (code != pdf_error::kNone) {
      errorCode_ = code;
      return false;
    }
  }

  ParsedImage parsed;
  std::int32_t code = ParseImageBytes(bytes.bytes(), parsed);
  // A JPEG variant the parser does not support is reported with the same code as data that is not
  // JPEG.
  if (code == pdf_error::kJpegUnsupported) code = pdf_error::kNotJpeg;
  // A bitmap without pixels cannot be drawn or described.
  if (code == 0 && parsed.Filter != "WMF" && (parsed.Width <= 0 || parsed.Height <= 0)) {
    // A PNG announcing a width of 0 pixels, for example, is reported as an incorrect PNG, and
    // other formats as an unknown type. Metafiles are exempt here, and DrawImage skips them when a
    // side is 0.
    code = parsed.Filter == "FlateDecode" ? pdf_error::kIncorrectPng : pdf_error::kUnknownImageType;
  }
  if (code != 0) {
    errorCode_ = code;
    return false;
  }
  image.Filter = std::move(parsed.Filter);
  image.ColorSpace = std::move(parsed.ColorSpace);
  image.DecodeParms = std::move(parsed.DecodeParms);
  image.BitsPerComponent = parsed.BitsPerComponent;
  image.Width = parsed.Width;
  image.Height = parsed.Height;
  image.OriginX = parsed.OriginX;
  image.OriginY = parsed.OriginY;
  image.Palette = std::move(parsed.Palette);
  image.StreamData = std::move(parsed.StreamData);
  image.StreamLength = image.StreamData.length();
  // A value of −1 in SpilledAt and PaletteSpilledAt means the data are held in memory, not in the
  // scratch file.
  image.SpilledAt = -1;
  image.PaletteLength = image.Palette.length();
  image.PaletteSpilledAt = -1;
  return true;
}

Status PdfDocument::PlaceImage(std::string_view fileName, float x, float y, float w, float h) {
  std::string name(fileName);
  // A name registered before is drawn again without reading the file. A failed registration caches
  // nothing, so a later placement of the same name tries again.
  auto found = imageByName_.find(name);
  if (found == imageByName_.end()) {
    PdfImage image;
    image.FileName = name;
    if (Status registered = RegisterImage(std::move(image)); !registered) return registered;
    // The new picture is the last one in images_, so its position is size − 1.
    found = imageByName_.emplace(std::move(name), images_.size() - 1).first;
  }
  return DrawImage(images_[found->second], x, y, w, h);
}

Status PdfDocument::PlaceImage(std::span<const std::uint8_t> imageBytes, float x, float y, float w, float h) {
  PdfImage image;
  // Read by RegisterImage alone, while the caller's bytes are there.
  image.SourceData = imageBytes.data();
  // A span longer than the int32 maximum becomes −1 and a null one becomes 0, and either makes
  // LoadImage fail.
  image.SourceSize = imageBytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())
                         ? -1
                         : static_cast<std::int32_t>(imageBytes.size());
  if (image.SourceData == nullptr) image.SourceSize = 0;
  if (Status registered = RegisterImage(std::move(image)); !registered) return registered;
  return DrawImage(images_.back(), x, y, w, h);
}

Status PdfDocument::RegisterImage(PdfImage image) {
  // Index is one-based and is the number in the /I and /FO resource names. A failed image is never
  // pushed, so the next image receives the same number.
  image.Index = static_cast<std::int32_t>(images_.size()) + 1;
  const bool loaded = LoadImage(image);
  image.SourceData = nullptr;  // the caller's bytes are not kept
  image.SourceSize = 0;
  if (!loaded) return Status::Failure(std::string(ErrorText(errorCode_)));
  // A streamed document keeps the pixel data and the palette on disk until
  // their place in the file comes; a metafile's operators stay, as they may
  // yet be compressed.
  if (stream_ && image.Filter != "WMF") {
    // Spill returns a negative position on failure, and the data then stay in memory.
    if (const std::int64_t at = stream_->Spill(image.StreamData.bytes()); at >= 0) {
      image.SpilledAt = at;
      image.StreamData.Release();
    }
    if (image.Palette.length() > 0) {
      if (const std::int64_t at = stream_->Spill(image.Palette.bytes()); at >= 0) {
        image.PaletteSpilledAt = at;
        image.Palette.Release();
      }
    }
  }
  images_.push_back(std::move(image));
  return {};
}

Status PdfDocument::DrawImage(const PdfImage& image, float x, float y, float w, float h) {
  // Emission records failures only in errorCode_, so a change of the code across the EmitLine call
  // is how a failed draw is detected.
  const std::int32_t codeBefore = errorCode_;
  // Drawing fails only when the page cannot grow.
  const auto drawn = [&]() -> Status {
    if (errorCode_ != codeBefore) return Status::Failure(std::string(ErrorText(errorCode_)));
    return {};
  };
  // Without an open page the picture stays registered and success is returned.
  if (state_ != PdfDocumentState::PageOpen) return {};  // registered, but there is no page to draw on

  const float k = unitScale_;
  if (image.Filter != "WMF") {
    const auto width = static_cast<float>(image.Width);
    const auto height = static_cast<float>(image.Height);
    // For a 200 × 100 pixel picture in millimetres, w = 50 with h = 0 gives h = 50 · 100 / 200 =
    // 25. Both 0 give w = 200 / 2.8346 ≈ 70.56 mm, which is 200 points.
    if (w == 0 && h == 0) {
      w = width / k;
      h = height / k;
    } else if (w == 0) {
      w = h * width / height;
    } else if (h == 0) {
      h = w * height / width;
    }
    // The cm matrix scales to the size in points and moves the picture to its lower-left corner,
    // because PDF's y grows upwards. On A4 with y = 10 and h = 25 mm, the vertical offset is (297
    // − 35) · 2.8346 ≈ 742.68.
    EmitLine("q " + FormatNumber(w * k, 2) + " 0 0 " + FormatNumber(h * k, 2) + " " + FormatNumber(x * k, 2) + " " +
             FormatNumber((pageHeight_ - (y + h)) * k, 2) + " cm /I" + std::to_string(image.Index) + " Do Q");
    return drawn();
  }

  // A metafile form; its units are twentieths of a point.
  if (image.Width == 0 || image.Height == 0) return {};
  const auto width = static_cast<float>(image.Width);
  const auto height = static_cast<float>(image.Height);
  if (w == 0 && h == 0) {
    // fabs keeps the sizes positive when the metafile's extents are negative.
    w = std::fabs(width / (20 * k));
    h = std::fabs(height / (20 * k));
  } else if (w == 0) {
    w = std::fabs(h * width / height);
  } else if (h == 0) {
    h = std::fabs(w * height / width);
  }
  const float sx = w * k / width;
  // The negative y scale flips the form vertically, and the translation subtracts the scaled
  // origin so that the metafile's origin lands at (x, y).
  const float sy = -h * k / height;
  EmitLine("q " + FormatNumber(sx, 6) + " 0 0 " + FormatNumber(sy, 6) + " " +
           FormatNumber(x * k - sx * static_cast<float>(image.OriginX), 6) + " " +
           FormatNumber((pageHeight_ - y) * k - sy * static_cast<float>(image.OriginY), 6) + " cm /FO" +
           std::to_string(image.Index) + " Do Q");
  return drawn();
}

void PdfDocument::WriteImages() {
  // Every registered image is written, whatever failed earlier: the pages and
  // the resources name them all.
  std::int64_t released = 0;
  for (PdfImage& image : images_) {
    // Capacities are counted before WriteImage releases the buffers. The heap is trimmed after
    // every 8 MiB released and once more at the end if anything was released since.
    released += image.StreamData.capacity() + image.Palette.capacity();
    WriteImage(image);
    if (released >= kTrimEvery) {
      ReturnFreedMemory();
      released = 0;
    }
  }
  if (released > 0) ReturnFreedMemory();
}

void PdfDocument::WriteImage(PdfImage& image) {
  image.ObjectNumber = NewObject();
  EmitLine("<</Type /XObject");
  if (image.Filter != "WMF") {
    EmitLine("/Subtype /Image");
    EmitLine("/Width " + std::to_string(image.Width));
    EmitLine("/Height " + std::to_string(image.Height));
    const bool indexed = image.ColorSpace == "Indexed";
    if (indexed) {
      // A palette has three bytes per colour, so 768 bytes give a highest index of 255; an empty
      // palette still gives 0.
      const std::int32_t highest = std::max<std::int32_t>(0, image.PaletteLength / 3 - 1);
      // objectCount_ + 1 is the number of the palette object, which the NewObject call right after
      // this image object ends will create.
      EmitLine("/ColorSpace [/Indexed /DeviceRGB " + std::to_string(highest) + " " + std::to_string(objectCount_ + 1) +
               " 0 R]");
    } else {
      EmitLine("/ColorSpace /" + image.ColorSpace);
      // The Decode array inverts all four components.
      if (image.ColorSpace == "DeviceCMYK") EmitLine("/Decode [1 0 1 0 1 0 1 0]");
    }
    EmitLine("/BitsPerComponent " + std::to_string(image.BitsPerComponent));
    EmitLine("/Filter /" + image.Filter);
    if (!image.DecodeParms.empty()) EmitLine(image.DecodeParms);
    // StreamLength is the length recorded at load, which stays valid after the data are spilled
    // and released.
    EmitLine("/Length " + std::to_string(image.StreamLength) + ">>");
    WriteImageData(image);
    EmitLine("endobj");
    if (indexed) {
      NewObject();
      EmitLine("<</Length " + std::to_string(image.PaletteLength) + ">>");
      if (image.PaletteSpilledAt < 0)
        WriteStream(image.Palette.bytes());
      else
        WriteSpilledStream(image.PaletteSpilledAt, image.PaletteLength);
      EmitLine("endobj");
    }
  } else {
    EmitLine("/Subtype /Form");
    EmitLine("/BBox [" + std::to_string(image.OriginX) + " " + std::to_string(image.OriginY) + " " +
             std::to_string(image.OriginX + image.Width) + " " + std::to_string(image.OriginY + image.Height) + "]");
    PdfBuffer compressed;
    std::span<const std::uint8_t> data = image.StreamData.bytes();
    // Only a form's operators are compressed, and only when a compressor is set and succeeds; the
    // Length is then that of the compressed bytes.
    if (streamCompressor_ && streamCompressor_(data, compressed)) {
      data = compressed.bytes();
      EmitLine("/Filter /FlateDecode");
    }
    EmitLine("/Length " + std::to_string(data.size()) + ">>");
    WriteStream(data);
    EmitLine("endobj");
  }
  // The buffers are released once written, and PassToStream may then hand the finished object to
  // the file.
  image.Palette.Release();
  image.StreamData.Release();
  PassToStream(false);
}

void PdfDocument::WriteImageData(const PdfImage& image) {
  if (image.SpilledAt < 0)
    WriteStream(image.StreamData.bytes());
  else
    WriteSpilledStream(image.SpilledAt, image.StreamLength);
}

// Writes bytes put aside in the scratch file as writeStream writes them.
void PdfDocument::WriteSpilledStream(std::int64_t position, std::int64_t length) {
  EmitLine("stream");
  // The emitted bytes are forced out first to keep the file's order, since WriteSpilled copies the
  // scratch data straight into the file.
  PassToStream(true);
  stream_->WriteSpilled(position, length);
  EmitBytes(std::span<const std::uint8_t>());  // the line feed after the data
  EmitLine("endstream");
}

}  // namespace velmarine::pdf
