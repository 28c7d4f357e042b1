// Placeable Windows metafile embedding: the drawing records are translated
// into PDF path operators in metafile units; the placement matrix maps the
// window onto the page.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <optional>
#include <queue>
#include <span>
#include <string>
#include <vector>

#include "pdf/detail/image_bytes.h"
#include "pdf/detail/image_parsers.h"

namespace velmarine {

namespace {

// Placeable header (22 bytes) and metafile header (18 bytes) come first.
constexpr std::size_t kRecordsAt = 40;
constexpr std::size_t kRecordHeaderBytes = 6;  // size in words (32 bits), function (16 bits)
constexpr std::uint32_t kRecordHeaderWords = 3;
// Object indices are 16-bit, so the table never needs more slots.
constexpr std::size_t kMaxObjects = 0xFFFF;

enum Function : std::uint16_t {
  kEndOfFile = 0x0000,
  kSetPolyFillMode = 0x0106,
  kSetWindowOrg = 0x020B,
  kSetWindowExt = 0x020C,
  kLineTo = 0x0213,
  kMoveTo = 0x0214,
  kPolygon = 0x0324,
  kPolyline = 0x0325,
  kEllipse = 0x0418,
  kRectangle = 0x041B,
  kPolyPolygon = 0x0538,
  kArc = 0x0817,
  kPie = 0x081A,
  kChord = 0x0830,
  kSelectObject = 0x012D,
  kDeleteObject = 0x01F0,
  kCreatePenIndirect = 0x02FA,
  kCreateBrushIndirect = 0x02FC,
  // Object records this converter does not draw with; they still take a
  // slot, or the indices of later pens and brushes would be wrong.
  kCreatePalette = 0x00F7,
  kDibCreatePatternBrush = 0x0142,
  kCreatePatternBrush = 0x01F9,
  kCreateFontIndirect = 0x02FB,
  kCreateRegion = 0x06FF,
};

constexpr std::uint16_t kPenStyleMask = 0x000F;
constexpr std::uint16_t kPenNull = 5;
constexpr std::uint16_t kPenEndCapMask = 0x0F00;
constexpr std::uint16_t kPenEndCapSquare = 0x0100;
constexpr std::uint16_t kPenEndCapFlat = 0x0200;
constexpr std::uint16_t kPenJoinMask = 0xF000;
constexpr std::uint16_t kPenJoinBevel = 0x1000;
constexpr std::uint16_t kPenJoinMiter = 0x2000;
constexpr std::uint16_t kBrushSolid = 0;
constexpr std::uint16_t kBrushHatched = 2;
constexpr std::uint16_t kFillWinding = 2;

struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

struct Pen {
  bool visible = true;
  std::uint16_t style = 0;
  int width = 0;  // 0: the thinnest line the device draws
  Colour colour;
};

struct Brush {
  bool visible = true;
  Colour colour{255, 255, 255};  // the device context starts with a white brush
};

struct GraphicsObject {
  enum class Kind { kFree, kPen, kBrush, kOther } kind = Kind::kFree;
  Pen pen;
  Brush brush;
};

// A record's parameters: 16-bit little-endian words.
class Parameters {
 public:
  explicit Parameters(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t count() const { return bytes_.size() / 2; }
  std::uint16_t word(std::size_t i) const { return *ReadLittleEndian16(bytes_, 2 * i); }
  int value(std::size_t i) const { return static_cast<std::int16_t>(word(i)); }
  std::uint8_t byte(std::size_t i) const { return bytes_[i]; }

 private:
  std::span<const std::uint8_t> bytes_;
};

// Writes a number without exponent, locale-independent, with at most the
// given decimals and no trailing zeros.
std::string FormatNumber(double value, int decimals) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  std::string out(text, result.ptr);
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  if (out == "-0") out = "0";
  return out;
}

struct Point {
  double x = 0;
  double y = 0;
};

class MetafileConverter {
 public:
  void Convert(std::span<const std::uint8_t> bytes) {
    WriteState();
    std::size_t at = kRecordsAt;
    while (bytes.size() - at >= kRecordHeaderBytes) {
      const std::uint32_t words = *ReadLittleEndian32(bytes, at);
      const std::uint16_t function = *ReadLittleEndian16(bytes, at + 4);
      // A size that cannot hold the record header or runs past the data ends
      // the walk: nothing after it can be trusted.
      if (function == kEndOfFile || words < kRecordHeaderWords || words > (bytes.size() - at) / 2) break;
      const std::size_t recordBytes = static_cast<std::size_t>(words) * 2;
      Translate(function, Parameters(bytes.subspan(at + kRecordHeaderBytes, recordBytes - kRecordHeaderBytes)));
      at += recordBytes;
    }
    FinishLine();
  }

  bool hasExtent() const { return hasExtent_; }
  int originX() const { return originX_; }
  int originY() const { return originY_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& operators() const { return out_; }

 private:
  void Translate(std::uint16_t function, const Parameters& p) {
    if (function != kLineTo) FinishLine();
    switch (function) {
      case kSetWindowOrg:
        if (p.count() >= 2) {
          originY_ = p.value(0);
          originX_ = p.value(1);
        }
        break;
      case kSetWindowExt:
        if (p.count() >= 2) {
          height_ = p.value(0);
          width_ = p.value(1);
          hasExtent_ = true;
        }
        break;
      case kSetPolyFillMode:
        if (p.count() >= 1) evenOdd_ = p.word(0) != kFillWinding;
        break;
      case kCreatePenIndirect:
        if (p.count() >= 5) CreatePen(p);
        break;
      case kCreateBrushIndirect:
        if (p.count() >= 4) CreateBrush(p);
        break;
      case kCreatePalette:
      case kDibCreatePatternBrush:
      case kCreatePatternBrush:
      case kCreateFontIndirect:
      case kCreateRegion: AddObject(GraphicsObject{GraphicsObject::Kind::kOther, {}, {}}); break;
      case kSelectObject:
        if (p.count() >= 1) SelectObject(p.word(0));
        break;
      case kDeleteObject:
        if (p.count() >= 1) DeleteObject(p.word(0));
        break;
      case kMoveTo:
        if (p.count() >= 2) position_ = {static_cast<double>(p.value(1)), static_cast<double>(p.value(0))};
        break;
      case kLineTo:
        if (p.count() >= 2) LineTo({static_cast<double>(p.value(1)), static_cast<double>(p.value(0))});
        break;
      case kPolyline:
      case kPolygon: DrawPolygon(p, function == kPolygon); break;
      case kPolyPolygon: DrawPolyPolygon(p); break;
      case kRectangle:
        if (p.count() >= 4) {
          const int bottom = p.value(0), right = p.value(1), top = p.value(2), left = p.value(3);
          out_ += std::to_string(left) + ' ' + std::to_string(top) + ' ' + std::to_string(right - left) + ' ' +
                  std::to_string(bottom - top) + " re\n";
          PaintClosed();
        }
        break;
      case kEllipse:
        if (p.count() >= 4) DrawEllipse(p);
        break;
      case kArc:
      case kPie:
      case kChord:
        if (p.count() >= 8) DrawArc(p, function);
        break;
      default: break;  // text, bitmaps, clipping, mapping modes: not drawn
    }
  }

  // --- objects ---

  void CreatePen(const Parameters& p) {
    GraphicsObject object;
    object.kind = GraphicsObject::Kind::kPen;
    object.pen.style = p.word(0);
    object.pen.visible = (object.pen.style & kPenStyleMask) != kPenNull;
    object.pen.width = std::abs(p.value(1));
    object.pen.colour = {p.byte(6), p.byte(7), p.byte(8)};
    AddObject(object);
  }

  void CreateBrush(const Parameters& p) {
    GraphicsObject object;
    object.kind = GraphicsObject::Kind::kBrush;
    const std::uint16_t style = p.word(0);
    // A hatched brush is drawn as a solid one in its colour; pattern brushes
    // carry no colour here and are left empty.
    object.brush.visible = style == kBrushSolid || style == kBrushHatched;
    object.brush.colour = {p.byte(2), p.byte(3), p.byte(4)};
    AddObject(object);
  }

  // A new object takes the lowest free slot, as playback does.
  void AddObject(const GraphicsObject& object) {
    if (!freeSlots_.empty()) {
      objects_[freeSlots_.top()] = object;
      freeSlots_.pop();
    } else if (objects_.size() < kMaxObjects) {
      objects_.push_back(object);
    }
  }

  void DeleteObject(std::uint16_t index) {
    if (index >= objects_.size() || objects_[index].kind == GraphicsObject::Kind::kFree) return;
    objects_[index].kind = GraphicsObject::Kind::kFree;
    freeSlots_.push(index);
  }

  // Deleting a selected object leaves the drawing state as it is.
  void SelectObject(std::uint16_t index) {
    if (index >= objects_.size()) return;
    const GraphicsObject& object = objects_[index];
    if (object.kind == GraphicsObject::Kind::kPen) {
      pen_ = object.pen;
      WritePen();
    } else if (object.kind == GraphicsObject::Kind::kBrush) {
      brush_ = object.brush;
      WriteBrush();
    }
  }

  void WriteState() {
    WritePen();
    WriteBrush();
  }

  static std::string ColourOperands(const Colour& c) {
    return FormatNumber(c.red / 255.0, 3) + ' ' + FormatNumber(c.green / 255.0, 3) + ' ' +
           FormatNumber(c.blue / 255.0, 3);
  }

  void WritePen() {
    out_ += ColourOperands(pen_.colour) + " RG\n";
    out_ += std::to_string(pen_.width) + " w\n";
    const std::uint16_t cap = pen_.style & kPenEndCapMask;
    const std::uint16_t join = pen_.style & kPenJoinMask;
    out_ += std::to_string(cap == kPenEndCapSquare ? 2 : cap == kPenEndCapFlat ? 0 : 1) + " J\n";
    out_ += std::to_string(join == kPenJoinBevel ? 2 : join == kPenJoinMiter ? 0 : 1) + " j\n";
    out_ += DashPattern() + " 0 d\n";
  }

  // Dashes are drawn in device pixels; a pixel is taken as a 500th of the
  // window so the pattern keeps its look whatever the metafile's units.
  std::string DashPattern() const {
    const double unit =
        std::max({1.0, static_cast<double>(pen_.width), std::abs(width_) / 500.0, std::abs(height_) / 500.0});
    std::vector<int> lengths;
    switch (pen_.style & kPenStyleMask) {
      case 1: lengths = {18, 6}; break;
      case 2: lengths = {3, 3}; break;
      case 3: lengths = {9, 6, 3, 6}; break;
      case 4: lengths = {9, 3, 3, 3, 3, 3}; break;
      default: break;
    }
    std::string text = "[";
    for (std::size_t i = 0; i < lengths.size(); ++i) {
      if (i > 0) text += ' ';
      text += FormatNumber(lengths[i] * unit, 2);
    }
    return text + "]";
  }

  void WriteBrush() { out_ += ColourOperands(brush_.colour) + " rg\n"; }

  // --- paths ---

  void MoveTo(Point p) { out_ += FormatNumber(p.x, 2) + ' ' + FormatNumber(p.y, 2) + " m\n"; }
  void LineSegment(Point p) { out_ += FormatNumber(p.x, 2) + ' ' + FormatNumber(p.y, 2) + " l\n"; }
  void Curve(Point c1, Point c2, Point end) {
    out_ += FormatNumber(c1.x, 2) + ' ' + FormatNumber(c1.y, 2) + ' ' + FormatNumber(c2.x, 2) + ' ' +
            FormatNumber(c2.y, 2) + ' ' + FormatNumber(end.x, 2) + ' ' + FormatNumber(end.y, 2) + " c\n";
  }

  // Consecutive line-to records form one path, so their corners are joined.
  void LineTo(Point to) {
    if (!lineOpen_) MoveTo(position_);
    LineSegment(to);
    lineOpen_ = true;
    position_ = to;
  }

  void FinishLine() {
    if (!lineOpen_) return;
    lineOpen_ = false;
    PaintOpen();
  }

  void PaintOpen() { out_ += pen_.visible ? "S\n" : "n\n"; }

  void PaintClosed() {
    if (brush_.visible && pen_.visible) {
      out_ += evenOdd_ ? "B*\n" : "B\n";
    } else if (brush_.visible) {
      out_ += evenOdd_ ? "f*\n" : "f\n";
    } else if (pen_.visible) {
      out_ += "S\n";
    } else {
      out_ += "n\n";
    }
  }

  static Point PointAt(const Parameters& p, std::size_t firstWord) {
    return {static_cast<double>(p.value(firstWord)), static_cast<double>(p.value(firstWord + 1))};
  }

  // Polyline or polygon: a point count, then x/y pairs.
  void DrawPolygon(const Parameters& p, bool closed) {
    if (p.count() < 1) return;
    const std::size_t points = p.word(0);
    if (points < 2 || 1 + 2 * points > p.count()) return;
    MoveTo(PointAt(p, 1));
    for (std::size_t i = 1; i < points; ++i) LineSegment(PointAt(p, 1 + 2 * i));
    if (closed) {
      out_ += "h\n";
      PaintClosed();
    } else {
      PaintOpen();
    }
  }

  // A polygon count, the point count of each, then all the points.
  void DrawPolyPolygon(const Parameters& p) {
    if (p.count() < 1) return;
    const std::size_t polygons = p.word(0);
    if (1 + polygons > p.count()) return;
    std::size_t totalPoints = 0;
    for (std::size_t i = 0; i < polygons; ++i) totalPoints += p.word(1 + i);
    if (1 + polygons + 2 * totalPoints > p.count()) return;
    std::size_t next = 1 + polygons;
    bool drawn = false;
    for (std::size_t i = 0; i < polygons; ++i) {
      const std::size_t points = p.word(1 + i);
      if (points >= 2) {
        MoveTo(PointAt(p, next));
        for (std::size_t j = 1; j < points; ++j) LineSegment(PointAt(p, next + 2 * j));
        out_ += "h\n";
        drawn = true;
      }
      next += 2 * points;
    }
    if (drawn) PaintClosed();
  }

  struct Ellipse {
    double centreX, centreY, radiusX, radiusY;
    // The y axis points down, so growing angles run counter-clockwise on the page.
    Point at(double angle) const { return {centreX + radiusX * std::cos(angle), centreY - radiusY * std::sin(angle)}; }
    Point tangent(double angle) const { return {-radiusX * std::sin(angle), -radiusY * std::cos(angle)}; }
    // The angle of the ellipse point on the ray from the centre through p.
    double angleTowards(Point p) const { return std::atan2(-(p.y - centreY) * radiusX, (p.x - centreX) * radiusY); }
  };

  static Ellipse BoundingEllipse(int left, int top, int right, int bottom) {
    return {(left + right) / 2.0, (top + bottom) / 2.0, std::abs(right - left) / 2.0, std::abs(bottom - top) / 2.0};
  }

  // Bézier curves of at most a quarter turn each, from the point at start.
  void ArcCurves(const Ellipse& e, double start, double sweep) {
    const int segments = std::max(1, static_cast<int>(std::ceil(sweep / (std::numbers::pi / 2) - 1e-9)));
    const double step = sweep / segments;
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < segments; ++i) {
      const double a = start + step * i;
      const double b = a + step;
      const Point pa = e.at(a), ta = e.tangent(a), pb = e.at(b), tb = e.tangent(b);
      Curve({pa.x + k * ta.x, pa.y + k * ta.y}, {pb.x - k * tb.x, pb.y - k * tb.y}, pb);
    }
  }

  void DrawEllipse(const Parameters& p) {
    const Ellipse e = BoundingEllipse(p.value(3), p.value(2), p.value(1), p.value(0));
    MoveTo(e.at(0));
    ArcCurves(e, 0, 2 * std::numbers::pi);
    out_ += "h\n";
    PaintClosed();
  }

  // Arc, pie and chord: the bounding box and two radial points; the curve runs
  // counter-clockwise from the start to the end radial (a full turn when they meet).
  void DrawArc(const Parameters& p, std::uint16_t function) {
    const Point end{static_cast<double>(p.value(1)), static_cast<double>(p.value(0))};
    const Point start{static_cast<double>(p.value(3)), static_cast<double>(p.value(2))};
    const Ellipse e = BoundingEllipse(p.value(7), p.value(6), p.value(5), p.value(4));
    const double from = e.angleTowards(start);
    double sweep = e.angleTowards(end) - from;
    if (sweep <= 0) sweep += 2 * std::numbers::pi;
    if (function == kPie) {
      MoveTo({e.centreX, e.centreY});
      LineSegment(e.at(from));
    } else {
      MoveTo(e.at(from));
    }
    ArcCurves(e, from, sweep);
    if (function == kArc) {
      PaintOpen();
    } else {
      out_ += "h\n";
      PaintClosed();
    }
  }

  std::string out_;
  std::vector<GraphicsObject> objects_;
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> freeSlots_;
  Pen pen_;
  Brush brush_;
  bool evenOdd_ = true;  // the device context starts in alternate fill mode
  Point position_;
  bool lineOpen_ = false;
  bool hasExtent_ = false;
  int originX_ = 0;
  int originY_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace

int ParseWmf(std::span<const std::uint8_t> bytes, ParsedImage& image) {
  using namespace pdf_error;
  image = ParsedImage{};
  if (bytes.size() < kRecordsAt) return kMetafileNotConverted;
  MetafileConverter converter;
  converter.Convert(bytes);
  // Without a window extent (or with an empty one) the picture has no size to place.
  if (!converter.hasExtent() || converter.width() == 0 || converter.height() == 0) return kMetafileNotConverted;
  if (!image.streamData.Append(converter.operators())) {
    image = ParsedImage{};
    return kOutOfMemory;
  }
  image.filter = "WMF";
  image.originX = converter.originX();
  image.originY = converter.originY();
  image.width = converter.width();
  image.height = converter.height();
  return 0;
}

}  // namespace velmarine
