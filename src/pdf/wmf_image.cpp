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

namespace velmarine::pdf {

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

struct ColourRef {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
};

struct LogPen {
  bool Visible = true;
  std::uint16_t Style = 0;
  int Width = 0;  // 0: the thinnest line the device draws
  ColourRef Colour;
};

struct LogBrush {
  bool Visible = true;
  ColourRef Colour{255, 255, 255};  // the device context starts with a white brush
};

struct GraphicsObject {
  enum class ObjectKind { Free, Pen, Brush, Other };
  ObjectKind Kind = ObjectKind::Free;
  LogPen Pen;
  LogBrush Brush;
};

// A record's parameters: 16-bit little-endian words.
class Parameters {
 public:
  explicit Parameters(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t Count() const { return bytes_.size() / 2; }
  std::uint16_t Word(std::size_t i) const { return *ReadLittleEndian16(bytes_, 2 * i); }
  int Value(std::size_t i) const { return static_cast<std::int16_t>(Word(i)); }
  std::uint8_t Byte(std::size_t i) const { return bytes_[i]; }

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
  double X = 0;
  double Y = 0;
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

  bool HasExtent() const { return hasExtent_; }
  int OriginX() const { return originX_; }
  int OriginY() const { return originY_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::string& Operators() const { return out_; }

 private:
  void Translate(std::uint16_t function, const Parameters& p) {
    if (function != kLineTo) FinishLine();
    switch (function) {
      case kSetWindowOrg:
        if (p.Count() >= 2) {
          originY_ = p.Value(0);
          originX_ = p.Value(1);
        }
        break;
      case kSetWindowExt:
        if (p.Count() >= 2) {
          height_ = p.Value(0);
          width_ = p.Value(1);
          hasExtent_ = true;
        }
        break;
      case kSetPolyFillMode:
        if (p.Count() >= 1) evenOdd_ = p.Word(0) != kFillWinding;
        break;
      case kCreatePenIndirect:
        if (p.Count() >= 5) CreatePen(p);
        break;
      case kCreateBrushIndirect:
        if (p.Count() >= 4) CreateBrush(p);
        break;
      case kCreatePalette:
      case kDibCreatePatternBrush:
      case kCreatePatternBrush:
      case kCreateFontIndirect:
      case kCreateRegion: AddObject(GraphicsObject{GraphicsObject::ObjectKind::Other, {}, {}}); break;
      case kSelectObject:
        if (p.Count() >= 1) SelectObject(p.Word(0));
        break;
      case kDeleteObject:
        if (p.Count() >= 1) DeleteObject(p.Word(0));
        break;
      case kMoveTo:
        if (p.Count() >= 2) position_ = {static_cast<double>(p.Value(1)), static_cast<double>(p.Value(0))};
        break;
      case kLineTo:
        if (p.Count() >= 2) LineTo({static_cast<double>(p.Value(1)), static_cast<double>(p.Value(0))});
        break;
      case kPolyline:
      case kPolygon: DrawPolygon(p, function == kPolygon); break;
      case kPolyPolygon: DrawPolyPolygon(p); break;
      case kRectangle:
        if (p.Count() >= 4) {
          const int bottom = p.Value(0), right = p.Value(1), top = p.Value(2), left = p.Value(3);
          out_ += std::to_string(left) + ' ' + std::to_string(top) + ' ' + std::to_string(right - left) + ' ' +
                  std::to_string(bottom - top) + " re\n";
          PaintClosed();
        }
        break;
      case kEllipse:
        if (p.Count() >= 4) DrawEllipse(p);
        break;
      case kArc:
      case kPie:
      case kChord:
        if (p.Count() >= 8) DrawArc(p, function);
        break;
      default: break;  // text, bitmaps, clipping, mapping modes: not drawn
    }
  }

  // --- objects ---

  void CreatePen(const Parameters& p) {
    GraphicsObject object;
    object.Kind = GraphicsObject::ObjectKind::Pen;
    object.Pen.Style = p.Word(0);
    object.Pen.Visible = (object.Pen.Style & kPenStyleMask) != kPenNull;
    object.Pen.Width = std::abs(p.Value(1));
    object.Pen.Colour = {p.Byte(6), p.Byte(7), p.Byte(8)};
    AddObject(object);
  }

  void CreateBrush(const Parameters& p) {
    GraphicsObject object;
    object.Kind = GraphicsObject::ObjectKind::Brush;
    const std::uint16_t style = p.Word(0);
    // A hatched brush is drawn as a solid one in its colour; pattern brushes
    // carry no colour here and are left empty.
    object.Brush.Visible = style == kBrushSolid || style == kBrushHatched;
    object.Brush.Colour = {p.Byte(2), p.Byte(3), p.Byte(4)};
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
    if (index >= objects_.size() || objects_[index].Kind == GraphicsObject::ObjectKind::Free) return;
    objects_[index].Kind = GraphicsObject::ObjectKind::Free;
    freeSlots_.push(index);
  }

  // Deleting a selected object leaves the drawing state as it is.
  void SelectObject(std::uint16_t index) {
    if (index >= objects_.size()) return;
    const GraphicsObject& object = objects_[index];
    if (object.Kind == GraphicsObject::ObjectKind::Pen) {
      pen_ = object.Pen;
      WritePen();
    } else if (object.Kind == GraphicsObject::ObjectKind::Brush) {
      brush_ = object.Brush;
      WriteBrush();
    }
  }

  void WriteState() {
    WritePen();
    WriteBrush();
  }

  static std::string ColourOperands(const ColourRef& c) {
    return FormatNumber(c.Red / 255.0, 3) + ' ' + FormatNumber(c.Green / 255.0, 3) + ' ' +
           FormatNumber(c.Blue / 255.0, 3);
  }

  void WritePen() {
    out_ += ColourOperands(pen_.Colour) + " RG\n";
    out_ += std::to_string(pen_.Width) + " w\n";
    const std::uint16_t cap = pen_.Style & kPenEndCapMask;
    const std::uint16_t join = pen_.Style & kPenJoinMask;
    out_ += std::to_string(cap == kPenEndCapSquare ? 2 : cap == kPenEndCapFlat ? 0 : 1) + " J\n";
    out_ += std::to_string(join == kPenJoinBevel ? 2 : join == kPenJoinMiter ? 0 : 1) + " j\n";
    out_ += DashPattern() + " 0 d\n";
  }

  // Dashes are drawn in device pixels; a pixel is taken as a 500th of the
  // window so the pattern keeps its look whatever the metafile's units.
  std::string DashPattern() const {
    const double unit =
        std::max({1.0, static_cast<double>(pen_.Width), std::abs(width_) / 500.0, std::abs(height_) / 500.0});
    std::vector<int> lengths;
    switch (pen_.Style & kPenStyleMask) {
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

  void WriteBrush() { out_ += ColourOperands(brush_.Colour) + " rg\n"; }

  // --- paths ---

  void MoveTo(Point p) { out_ += FormatNumber(p.X, 2) + ' ' + FormatNumber(p.Y, 2) + " m\n"; }
  void LineSegment(Point p) { out_ += FormatNumber(p.X, 2) + ' ' + FormatNumber(p.Y, 2) + " l\n"; }
  void Curve(Point c1, Point c2, Point end) {
    out_ += FormatNumber(c1.X, 2) + ' ' + FormatNumber(c1.Y, 2) + ' ' + FormatNumber(c2.X, 2) + ' ' +
            FormatNumber(c2.Y, 2) + ' ' + FormatNumber(end.X, 2) + ' ' + FormatNumber(end.Y, 2) + " c\n";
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

  void PaintOpen() { out_ += pen_.Visible ? "S\n" : "n\n"; }

  void PaintClosed() {
    if (brush_.Visible && pen_.Visible) {
      out_ += evenOdd_ ? "B*\n" : "B\n";
    } else if (brush_.Visible) {
      out_ += evenOdd_ ? "f*\n" : "f\n";
    } else if (pen_.Visible) {
      out_ += "S\n";
    } else {
      out_ += "n\n";
    }
  }

  static Point PointAt(const Parameters& p, std::size_t firstWord) {
    return {static_cast<double>(p.Value(firstWord)), static_cast<double>(p.Value(firstWord + 1))};
  }

  // Polyline or polygon: a point count, then x/y pairs.
  void DrawPolygon(const Parameters& p, bool closed) {
    if (p.Count() < 1) return;
    const std::size_t points = p.Word(0);
    if (points < 2 || 1 + 2 * points > p.Count()) return;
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
    if (p.Count() < 1) return;
    const std::size_t polygons = p.Word(0);
    if (1 + polygons > p.Count()) return;
    std::size_t totalPoints = 0;
    for (std::size_t i = 0; i < polygons; ++i) totalPoints += p.Word(1 + i);
    if (1 + polygons + 2 * totalPoints > p.Count()) return;
    std::size_t next = 1 + polygons;
    bool drawn = false;
    for (std::size_t i = 0; i < polygons; ++i) {
      const std::size_t points = p.Word(1 + i);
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
    double CentreX, CentreY, RadiusX, RadiusY;
    // The y axis points down, so growing angles run counter-clockwise on the page.
    Point At(double angle) const { return {CentreX + RadiusX * std::cos(angle), CentreY - RadiusY * std::sin(angle)}; }
    Point Tangent(double angle) const { return {-RadiusX * std::sin(angle), -RadiusY * std::cos(angle)}; }
    // The angle of the ellipse point on the ray from the centre through p.
    double AngleTowards(Point p) const { return std::atan2(-(p.Y - CentreY) * RadiusX, (p.X - CentreX) * RadiusY); }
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
      const Point pa = e.At(a), ta = e.Tangent(a), pb = e.At(b), tb = e.Tangent(b);
      Curve({pa.X + k * ta.X, pa.Y + k * ta.Y}, {pb.X - k * tb.X, pb.Y - k * tb.Y}, pb);
    }
  }

  void DrawEllipse(const Parameters& p) {
    const Ellipse e = BoundingEllipse(p.Value(3), p.Value(2), p.Value(1), p.Value(0));
    MoveTo(e.At(0));
    ArcCurves(e, 0, 2 * std::numbers::pi);
    out_ += "h\n";
    PaintClosed();
  }

  // Arc, pie and chord: the bounding box and two radial points; the curve runs
  // counter-clockwise from the start to the end radial (a full turn when they meet).
  void DrawArc(const Parameters& p, std::uint16_t function) {
    const Point end{static_cast<double>(p.Value(1)), static_cast<double>(p.Value(0))};
    const Point start{static_cast<double>(p.Value(3)), static_cast<double>(p.Value(2))};
    const Ellipse e = BoundingEllipse(p.Value(7), p.Value(6), p.Value(5), p.Value(4));
    const double from = e.AngleTowards(start);
    double sweep = e.AngleTowards(end) - from;
    if (sweep <= 0) sweep += 2 * std::numbers::pi;
    if (function == kPie) {
      MoveTo({e.CentreX, e.CentreY});
      LineSegment(e.At(from));
    } else {
      MoveTo(e.At(from));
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
  LogPen pen_;
  LogBrush brush_;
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
  if (!converter.HasExtent() || converter.Width() == 0 || converter.Height() == 0) return kMetafileNotConverted;
  if (!image.StreamData.Append(converter.Operators())) {
    image = ParsedImage{};
    return kOutOfMemory;
  }
  image.Filter = "WMF";
  image.OriginX = converter.OriginX();
  image.OriginY = converter.OriginY();
  image.Width = converter.Width();
  image.Height = converter.Height();
  return 0;
}

}  // namespace velmarine::pdf
