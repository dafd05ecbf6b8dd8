#include "host/screen/app_icon.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "machine/fonts.h"
#include "machine/graphics.h"
#include "machine/palette.h"

namespace {

// Samples a pixel's side is cut into, for smooth edges.
constexpr int Samples = 4;

struct Point {
  double x;
  double y;
};

struct Segment {
  Point a;
  Point b;
};

// How much of each pixel a shape covers, from 0 to 1.
using Coverage = std::vector<float>;

double DistanceToSegment(Point p, const Segment& s) {
  const double dx = s.b.x - s.a.x;
  const double dy = s.b.y - s.a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (s.a.x + t * dx), p.y - (s.a.y + t * dy));
}

// The strokes of the text in font units, each glyph after the one before.
std::vector<Segment> TextStrokes(std::string_view text) {
  std::vector<Segment> strokes;
  double originX = 0;
  for (const char c : text) {
    const StrokeGlyph glyph = StrokedGlyph(GothicFont, static_cast<uint8_t>(c));
    Point pen{};
    for (const StrokePoint& point : glyph.points) {
      const Point next{originX + point.x, static_cast<double>(point.y)};
      if (point.penDown) strokes.push_back({pen, next});
      pen = next;
    }
    originX += glyph.advance;
  }
  return strokes;
}

// The pixels within halfWidth of a stroke, the strokes scaled and moved into the icon.
Coverage StrokeCoverage(const std::vector<Segment>& strokes, int size, double halfWidth) {
  const int side = size * Samples;
  std::vector<uint8_t> inside(static_cast<size_t>(side) * side, 0);
  for (const Segment& s : strokes) {
    const int x0 = std::max(0, static_cast<int>((std::min(s.a.x, s.b.x) - halfWidth) * Samples));
    const int x1 =
        std::min(side - 1, static_cast<int>((std::max(s.a.x, s.b.x) + halfWidth) * Samples) + 1);
    const int y0 = std::max(0, static_cast<int>((std::min(s.a.y, s.b.y) - halfWidth) * Samples));
    const int y1 =
        std::min(side - 1, static_cast<int>((std::max(s.a.y, s.b.y) + halfWidth) * Samples) + 1);
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const Point p{(x + 0.5) / Samples, (y + 0.5) / Samples};
        if (DistanceToSegment(p, s) <= halfWidth) inside[static_cast<size_t>(y) * side + x] = 1;
      }
    }
  }
  Coverage coverage(static_cast<size_t>(size) * size, 0);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      coverage[static_cast<size_t>(y / Samples) * size + x / Samples] +=
          inside[static_cast<size_t>(y) * side + x];
    }
  }
  for (float& c : coverage) c /= Samples * Samples;
  return coverage;
}

// A rectangle from (left, top) to (right, bottom) with corners of the radius.
Coverage TileCoverage(int size, double left, double top, double right, double bottom,
                      double radius) {
  Coverage coverage(static_cast<size_t>(size) * size, 0);
  for (int y = 0; y < size * Samples; ++y) {
    for (int x = 0; x < size * Samples; ++x) {
      const double px = (x + 0.5) / Samples;
      const double py = (y + 0.5) / Samples;
      const double dx = std::max({left + radius - px, 0.0, px - (right - radius)});
      const double dy = std::max({top + radius - py, 0.0, py - (bottom - radius)});
      if (px >= left && px <= right && py >= top && py <= bottom &&
          dx * dx + dy * dy <= radius * radius) {
        coverage[static_cast<size_t>(y / Samples) * size + x / Samples] +=
            1.0f / (Samples * Samples);
      }
    }
  }
  return coverage;
}

struct Colour {
  double r;
  double g;
  double b;
  double a;
};

Colour FromVga(int index) {
  const Rgb& c = VgaPalette[index];
  return {c.r / 255.0, c.g / 255.0, c.b / 255.0, 1};
}

// Paints the colour over the picture where the coverage says, with straight alpha.
void Paint(std::vector<Colour>& picture, const Coverage& coverage, Colour colour) {
  for (size_t i = 0; i < picture.size(); ++i) {
    const double a = coverage[i] * colour.a;
    if (a <= 0) continue;
    Colour& d = picture[i];
    const double out = a + d.a * (1 - a);
    d.r = (colour.r * a + d.r * d.a * (1 - a)) / out;
    d.g = (colour.g * a + d.g * d.a * (1 - a)) / out;
    d.b = (colour.b * a + d.b * d.a * (1 - a)) / out;
    d.a = out;
  }
}

uint32_t ToArgb(const Colour& c) {
  const auto channel = [](double v) {
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  return channel(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

}  // namespace

std::vector<uint32_t> DrawAppIcon(int size) {
  const bool small = size < 24;
  const double low = size / 16.0;
  const double high = size - low;
  const double radius = size / 6.0;
  const double outline = std::max(1.0, size / 64.0);
  const double bevel = std::max(1.0, size / 32.0);
  std::vector<Colour> picture(static_cast<size_t>(size) * size, Colour{0, 0, 0, 0});
  // A raised panel, as the splash's: a dark outline, white light above and to the left,
  // dark grey below and to the right, the grey face. Too small for the bevel, the face alone.
  Paint(picture, TileCoverage(size, low, low, high, high, radius), FromVga(0));
  const double face = outline + (small ? 0 : bevel);
  if (!small) {
    Paint(picture,
          TileCoverage(size, low + outline, low + outline, high - face, high - face,
                       radius - outline),
          FromVga(15));
    Paint(picture,
          TileCoverage(size, low + face, low + face, high - outline, high - outline,
                       radius - outline),
          FromVga(8));
  }
  Paint(picture,
        TileCoverage(size, low + face, low + face, high - face, high - face, radius - face),
        FromVga(7));

  // The title's first letters; at the smallest sizes only the first, to stay legible.
  std::vector<Segment> strokes = TextStrokes(small ? "q" : "qU");
  double left = 1e9;
  double right = -1e9;
  double top = 1e9;
  double bottom = -1e9;
  for (const Segment& s : strokes) {
    for (const Point& p : {s.a, s.b}) {
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
  }
  const double room = high - low - 2 * face - (small ? 1 : size / 10.0);
  const double scale = room / std::max(right - left, bottom - top);
  // The splash draws the title in black and again in light blue two units down and right;
  // the strokes are as wide as the font's parallel strokes lie apart, so that they merge.
  const double shadow = std::max(1.0, 2 * scale);
  const double halfWidth = std::max(0.5, 0.75 * scale);
  const double offsetX = (size - (right - left) * scale - shadow) / 2 - left * scale;
  const double offsetY = (size - (bottom - top) * scale - shadow) / 2 - top * scale;
  for (const auto& [shift, colour] : {std::pair{0.0, 0}, std::pair{shadow, 9}}) {
    std::vector<Segment> placed = strokes;
    for (Segment& s : placed) {
      for (Point* p : {&s.a, &s.b}) {
        p->x = p->x * scale + offsetX + shift;
        p->y = p->y * scale + offsetY + shift;
      }
    }
    Paint(picture, StrokeCoverage(placed, size, halfWidth), FromVga(colour));
  }

  std::vector<uint32_t> argb(picture.size());
  std::transform(picture.begin(), picture.end(), argb.begin(), ToArgb);
  return argb;
}
