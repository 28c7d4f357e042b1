#include "render/png_writer.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace velmarine {

namespace {

// libpng reports errors through a callback that must not return; the message
// is kept here and the callback jumps back to the encoder.
struct EncoderState {
  std::jmp_buf Jump;
  char Message[256];
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<EncoderState*>(png_get_error_ptr(png));
  std::snprintf(state->Message, sizeof state->Message, "%s", message != nullptr ? message : "unknown libpng error");
  std::longjmp(state->Jump, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Encodes the picture into an open file. Only plain data lives in this frame,
// as libpng's error handling leaves it by longjmp. Returns false with the
// reason in state.Message.
bool Encode(const Picture& picture, std::FILE* file, EncoderState& state) {
  state.Message[0] = '\0';
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
  if (png == nullptr) {
    std::snprintf(state.Message, sizeof state.Message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(state.Message, sizeof state.Message, "out of memory");
    return false;
  }
  if (setjmp(state.Jump) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.Width()), static_cast<png_uint_32>(picture.Height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Listings are flat areas of a few colours: no filtering and a light
  // compression level keep files small at a fraction of the default cost.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  for (int y = 0; y < picture.Height(); ++y) png_write_row(png, picture.Row(y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::string SystemError(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}

// Writes the PNG into a file that open() has just created; closes it.
PngSaveResult WriteInto(int fd, const Picture& picture, const std::string& path) {
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    return {SystemError("cannot write", path, error)};
  }
  EncoderState state;
  const bool encoded = Encode(picture, file, state);
  const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
  const int flushError = errno;
  const bool closed = std::fclose(file) == 0;
  const int closeError = errno;
  if (!encoded) {
    // A write error inside libpng shows as its message; the system's reason is better.
    if (!flushed) return {SystemError("cannot write", path, flushError)};
    return {"cannot encode " + path + ": " + state.Message};
  }
  if (!flushed) return {SystemError("cannot write", path, flushError)};
  if (!closed) return {SystemError("cannot write", path, closeError)};
  return {};
}

}  // namespace

PngSaveResult SavePng(const Picture& picture, const std::string& path) {
  if (picture.Empty()) return {"cannot save " + path + ": the picture is empty"};
  if (path.empty()) return {"cannot save a picture without a file name"};

  // Write beside the target, then rename over it: the target is either the
  // old file or the complete new one, never half written.
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = path + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int error = errno;
    if (error != ENAMETOOLONG) return {SystemError("cannot create", path, error)};
    // No room for the temporary name: write the target directly.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return {SystemError("cannot create", path, errno)};
    PngSaveResult direct = WriteInto(fd, picture, path);
    if (!direct.Ok()) ::unlink(path.c_str());
    return direct;
  }

  PngSaveResult result = WriteInto(fd, picture, path);
  if (result.Ok() && std::rename(temporary.c_str(), path.c_str()) != 0)
    result = {SystemError("cannot replace", path, errno)};
  if (!result.Ok()) ::unlink(temporary.c_str());
  return result;
}

}  // namespace velmarine
