#include "support/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

using namespace velmarine::render;

namespace velmarine::test {

namespace {

// Reads the file's header facts and its pixels; plain data only in this
// frame, since libpng leaves it by longjmp on errors.
bool ReadInto(std::FILE* file, PngFile& out, std::vector<png_bytep>& rows, Picture& image) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  out.ColourType = png_get_color_type(png, info);
  out.BitDepth = png_get_bit_depth(png, info);
  out.HasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  const int width = static_cast<int>(png_get_image_width(png, info));
  const int height = static_cast<int>(png_get_image_height(png, info));
  // Pixels without alpha come out as 8-bit RGB whatever the layout; the
  // caller checks the layout in ColourType and BitDepth.
  if ((out.ColourType & PNG_COLOR_MASK_ALPHA) != 0 || out.HasTransparency || out.BitDepth > 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
  }
  if (out.ColourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (out.ColourType == PNG_COLOR_TYPE_GRAY) {
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  png_read_update_info(png, info);
  image = Picture(width, height);
  rows.resize(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) rows[static_cast<std::size_t>(y)] = image.Row(y);
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

PngFile ReadPngFile(const std::string& path) {
  PngFile out;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    out.Error = "cannot open " + path;
    return out;
  }
  std::vector<png_bytep> rows;
  Picture image;
  if (!ReadInto(file, out, rows, image)) out.Error = "libpng cannot read " + path;
  std::fclose(file);
  out.Image = std::move(image);
  return out;
}

}  // namespace velmarine::test
