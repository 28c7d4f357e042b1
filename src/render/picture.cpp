#include "render/picture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace velmarine::render {

namespace {

// The part of [start, start + length) that lies in [0, limit), as a begin and end.
struct Span1D {
  int Begin;
  int End;
  bool Empty() const { return Begin >= End; }
};

Span1D Clip(long long start, long long length, int limit) {
  const long long begin = std::max<long long>(start, 0);
  const long long end = std::min<long long>(start + std::max<long long>(length, 0), limit);
  if (begin >= end) return {0, 0};
  return {static_cast<int>(begin), static_cast<int>(end)};
}

// Source sample positions for one axis of a bilinear resize: the first of the
// two neighbours and the weight of the second, in 1/256.
struct Sample {
  int Index;
  int Weight;
};

std::vector<Sample> BilinearSamples(int source, int target) {
  std::vector<Sample> samples(static_cast<std::size_t>(target));
  for (int i = 0; i < target; ++i) {
    // Pixel centres map onto pixel centres: (i + 0.5) * source / target - 0.5.
    const long long numerator = (2LL * i + 1) * source - target;
    const long long position = numerator <= 0 ? 0 : numerator * 256 / (2LL * target);
    int index = static_cast<int>(position >> 8);
    int weight = static_cast<int>(position & 255);
    if (index >= source - 1) {
      index = source - 1;
      weight = 0;
    }
    samples[static_cast<std::size_t>(i)] = {index, weight};
  }
  return samples;
}

}  // namespace

Picture::Picture(int width, int height, Rgb colour) {
  if (width <= 0 || height <= 0) return;
  width_ = width;
  height_ = height;
  pixels_.resize(Stride() * static_cast<std::size_t>(height));
  Fill(colour);
}

Rgb Picture::Pixel(int x, int y) const {
  if (!Contains(x, y)) return {};
  const std::uint8_t* p = Row(y) + 3 * x;
  return {p[0], p[1], p[2]};
}

void Picture::SetPixel(int x, int y, Rgb colour) {
  if (!Contains(x, y)) return;
  std::uint8_t* p = Row(y) + 3 * x;
  p[0] = colour.R;
  p[1] = colour.G;
  p[2] = colour.B;
}

void Picture::Fill(Rgb colour) { FillRect(0, 0, width_, height_, colour); }

void Picture::FillRect(int x, int y, int width, int height, Rgb colour) {
  const Span1D xs = Clip(x, width, width_);
  const Span1D ys = Clip(y, height, height_);
  if (xs.Empty() || ys.Empty()) return;
  const std::size_t rowBytes = static_cast<std::size_t>(xs.End - xs.Begin) * 3;
  // Build the first row, then copy it into the others.
  std::uint8_t* first = Row(ys.Begin) + 3 * xs.Begin;
  if (colour.R == colour.G && colour.G == colour.B) {
    std::memset(first, colour.R, rowBytes);
  } else {
    for (std::size_t i = 0; i < rowBytes; i += 3) {
      first[i] = colour.R;
      first[i + 1] = colour.G;
      first[i + 2] = colour.B;
    }
  }
  for (int row = ys.Begin + 1; row < ys.End; ++row) std::memcpy(Row(row) + 3 * xs.Begin, first, rowBytes);
}

void Picture::DrawBox(int x, int y, int width, int height, Rgb colour) {
  if (width <= 0 || height <= 0) return;
  FillRect(x, y, width, 1, colour);
  FillRect(x, y + height - 1, width, 1, colour);
  FillRect(x, y, 1, height, colour);
  FillRect(x + width - 1, y, 1, height, colour);
}

Picture Picture::Copy(int x, int y, int width, int height, Rgb outside) const {
  Picture copy(width, height, outside);
  if (!copy.Empty()) copy.DrawRegion(*this, x, y, width, height, 0, 0);
  return copy;
}

void Picture::Draw(const Picture& source, int x, int y) {
  DrawRegion(source, 0, 0, source.width_, source.height_, x, y);
}

void Picture::DrawRegion(const Picture& source, int sx, int sy, int width, int height, int x, int y) {
  // Clip the region to the source, then the result to this picture; both
  // clips move the destination by the same amount.
  const Span1D srcX = Clip(sx, width, source.width_);
  const Span1D srcY = Clip(sy, height, source.height_);
  if (srcX.Empty() || srcY.Empty()) return;
  const long long shiftX = static_cast<long long>(x) - sx;
  const long long shiftY = static_cast<long long>(y) - sy;
  const Span1D dstX = Clip(srcX.Begin + shiftX, srcX.End - srcX.Begin, width_);
  const Span1D dstY = Clip(srcY.Begin + shiftY, srcY.End - srcY.Begin, height_);
  if (dstX.Empty() || dstY.Empty()) return;
  const int fromX = static_cast<int>(dstX.Begin - shiftX);
  const int fromY = static_cast<int>(dstY.Begin - shiftY);
  const std::size_t rowBytes = static_cast<std::size_t>(dstX.End - dstX.Begin) * 3;
  if (&source == this) {
    // Overlapping copy within one picture: go in the safe row order.
    if (dstY.Begin <= fromY) {
      for (int row = 0; row < dstY.End - dstY.Begin; ++row)
        std::memmove(Row(dstY.Begin + row) + 3 * dstX.Begin, Row(fromY + row) + 3 * fromX, rowBytes);
    } else {
      for (int row = dstY.End - dstY.Begin - 1; row >= 0; --row)
        std::memmove(Row(dstY.Begin + row) + 3 * dstX.Begin, Row(fromY + row) + 3 * fromX, rowBytes);
    }
    return;
  }
  for (int row = 0; row < dstY.End - dstY.Begin; ++row)
    std::memcpy(Row(dstY.Begin + row) + 3 * dstX.Begin, source.Row(fromY + row) + 3 * fromX, rowBytes);
}

Picture Picture::ResizedNearest(int width, int height) const {
  Picture out(width, height);
  if (out.Empty() || Empty()) return Empty() ? Picture() : out;
  std::vector<int> columns(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x)
    columns[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<long long>(x) * width_ / width);
  int previousSourceRow = -1;
  for (int y = 0; y < height; ++y) {
    const int sourceRow = static_cast<int>(static_cast<long long>(y) * height_ / height);
    std::uint8_t* target = out.Row(y);
    if (sourceRow == previousSourceRow) {
      std::memcpy(target, out.Row(y - 1), out.Stride());
      continue;
    }
    const std::uint8_t* source = Row(sourceRow);
    for (int x = 0; x < width; ++x) std::memcpy(target + 3 * x, source + 3 * columns[static_cast<std::size_t>(x)], 3);
    previousSourceRow = sourceRow;
  }
  return out;
}

Picture Picture::ResizedSmooth(int width, int height) const {
  Picture out(width, height);
  if (out.Empty() || Empty()) return Empty() ? Picture() : out;
  // Each output pixel blends its four source neighbours: with the rows above
  // and below blended first, column by column (v = top * (256 - wy) +
  // bottom * wy, at most 255 * 256), it is (left v * (256 - wx) + right v *
  // wx + 32768) >> 16, the same sum as blending each row's pair first. The
  // rows' blend runs along whole rows, which the compiler does many at a time.
  const std::vector<Sample> xs = BilinearSamples(width_, width);
  const std::vector<Sample> ys = BilinearSamples(height_, height);
  const std::size_t sourceChannels = Stride();
  const std::size_t channels = 3 * static_cast<std::size_t>(width);
  std::vector<std::uint32_t> lefts(channels);
  std::vector<std::uint32_t> rights(channels);
  std::vector<std::uint32_t> weights(channels);
  for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
    const Sample sx = xs[x];
    for (std::size_t c = 0; c < 3; ++c) {
      lefts[3 * x + c] = static_cast<std::uint32_t>(3 * sx.Index + static_cast<int>(c));
      rights[3 * x + c] = static_cast<std::uint32_t>(3 * std::min(sx.Index + 1, width_ - 1) + static_cast<int>(c));
      weights[3 * x + c] = static_cast<std::uint32_t>(sx.Weight);
    }
  }
  std::vector<std::uint16_t> columns(sourceChannels);
  for (int y = 0; y < height; ++y) {
    const Sample sy = ys[static_cast<std::size_t>(y)];
    const std::uint8_t* top = Row(sy.Index);
    const std::uint8_t* bottom = Row(std::min(sy.Index + 1, height_ - 1));
    const auto below = static_cast<std::uint16_t>(sy.Weight);
    const auto above = static_cast<std::uint16_t>(256 - sy.Weight);
    for (std::size_t i = 0; i < sourceChannels; ++i)
      columns[i] = static_cast<std::uint16_t>(top[i] * above + bottom[i] * below);
    std::uint8_t* target = out.Row(y);
    for (std::size_t i = 0; i < channels; ++i)
      target[i] = static_cast<std::uint8_t>(
          (columns[lefts[i]] * (256 - weights[i]) + columns[rights[i]] * weights[i] + 32768) >> 16);
  }
  return out;
}

}  // namespace velmarine::render
