#include "render/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "io/safe_file_writer.h"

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

}  // namespace

Status SavePng(const Picture& picture, const std::string& path) {
  if (picture.Empty()) return Status::Failure("cannot save " + path + ": the picture is empty");
  if (path.empty()) return Status::Failure("cannot save a picture without a file name");

  SafeFileWriter file;
  if (Status opened = file.Open(path); !opened) return opened;
  EncoderState state;
  if (!Encode(picture, file.Stream(), state)) {
    // A write error inside libpng shows as its message; the system's reason is better.
    const bool flushed = std::fflush(file.Stream()) == 0 && std::ferror(file.Stream()) == 0;
    const int flushError = errno;
    if (!flushed) return Status::Failure("cannot write " + path + ": " + std::strerror(flushError), flushError);
    return Status::Failure("cannot encode " + path + ": " + state.Message);
  }
  return file.Commit();
}

}  // namespace velmarine
