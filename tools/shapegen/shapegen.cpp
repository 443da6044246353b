// shapegen: writes the footprint families of the standard shape library as
// design-file shape records ("*S" records, lengths in nm) on standard
// output, or into the file named by the only argument:
//
//   shapegen > data/shapes/generated.shp
//
// Families: axial resistors, ceramic disc, box and radial capacitors, DIP
// packages, SOIC packages, SOT-23, TO-220 and pin headers 1xN and 2xN.
// Pads use code 1 (drilled, every layer) and code 2 (surface, top side);
// outline coordinates are even, as bit 0 of an outline x marks a polyline
// start.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int32_t kMil = 25400;
constexpr int32_t kMm = 1000000;
constexpr int32_t kPitch = 100 * kMil;        // 2.54 mm
constexpr int32_t kLabelGap = 1905000;        // label centre beyond the body
constexpr int32_t kTurn = 23040;

struct Pad {
  int32_t code;
  uint32_t layers;
  int32_t x, y;
  std::string name;
};

struct Arc {
  int32_t cx, cy, r, start, sweep;
};

struct Shape {
  std::string name;
  int32_t label_y = 2540000;                   // name label above, alias label below
  std::vector<std::vector<std::pair<int32_t, int32_t>>> lines;  // polylines
  std::vector<Pad> pads;
  std::vector<Arc> arcs;

  void rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    lines.push_back({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}});
  }
  void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { lines.push_back({{x1, y1}, {x2, y2}}); }
  void drilled(int32_t x, int32_t y, int32_t n) { pads.push_back({1, 0xFFFFFFFFu, x, y, std::to_string(n)}); }
  void smd(int32_t x, int32_t y, int32_t n) { pads.push_back({2, 1, x, y, std::to_string(n)}); }
};

void write_label(FILE* f, int32_t y) { std::fprintf(f, "0 %d 1270000 0 1058333 100\n", y); }

void write(FILE* f, const Shape& s) {
  std::fprintf(f, "*S%s\n", s.name.c_str());
  write_label(f, s.label_y);
  write_label(f, -s.label_y);
  std::fputs("0.000000\n", f);
  int32_t i = 0;
  for (const auto& poly : s.lines)
    for (size_t k = 0; k < poly.size(); ++k, ++i) {
      if (i > 0) std::fputs(i % 6 == 0 ? ",\n" : ",", f);
      std::fprintf(f, "%d,%d", poly[k].first | (k == 0 ? 1 : 0), poly[k].second);
    }
  std::fputs(";\n", f);
  for (size_t k = 0; k < s.pads.size(); ++k) {
    const Pad& p = s.pads[k];
    std::fprintf(f, "%s%d,0,%x,%d,%d,%s", k ? ",\n" : "", p.code, p.layers, p.x, p.y, p.name.c_str());
  }
  std::fputs(";\n", f);
  for (size_t k = 0; k < s.arcs.size(); ++k) {
    const Arc& a = s.arcs[k];
    std::fprintf(f, "%s%d,%d,%d,%d,%d", k ? ",\n" : "", a.cx, a.cy, a.r, a.start, a.sweep);
  }
  std::fputs(";\n;\n", f);
}

// Two drilled pads at +-pitch/2 on the x axis.
Shape two_lead(const std::string& name, int32_t pitch) {
  Shape s;
  s.name = name;
  s.drilled(-pitch / 2, 0, 1);
  s.drilled(pitch / 2, 0, 2);
  return s;
}

Shape axial_resistor(int32_t pitch_mil) {
  int32_t pitch = pitch_mil * kMil;
  Shape s = two_lead("R_AX_" + std::to_string(pitch_mil), pitch);
  int32_t half = pitch / 2 - 75 * kMil, h = pitch_mil >= 500 ? 1524000 : 1270000;
  s.rect(-half, -h, half, h);
  s.line(-pitch / 2 + 40 * kMil, 0, -half, 0);
  s.line(half, 0, pitch / 2 - 40 * kMil, 0);
  s.label_y = h + kLabelGap;
  return s;
}

Shape disc_capacitor(int32_t pitch_mil) {
  int32_t pitch = pitch_mil * kMil;
  Shape s = two_lead("C_DISC_" + std::to_string(pitch_mil), pitch);
  int32_t half = pitch / 2 + 1270000, h = 1270000;
  s.rect(-half, -h, half, h);
  s.label_y = h + kLabelGap;
  return s;
}

Shape box_capacitor(int32_t pitch_mil) {
  int32_t pitch = pitch_mil * kMil;
  Shape s = two_lead("C_BOX_" + std::to_string(pitch_mil), pitch);
  int32_t half = pitch / 2 + 1524000, h = pitch_mil >= 400 ? 3048000 : 2032000;
  s.rect(-half, -h, half, h);
  s.label_y = h + kLabelGap;
  return s;
}

// Polarised radial capacitor: a round body and a "+" beside pin 1.
Shape radial_capacitor(int32_t pitch_mil, int32_t diameter) {
  int32_t pitch = pitch_mil * kMil;
  Shape s = two_lead("C_RAD_" + std::to_string(pitch_mil), pitch);
  int32_t r = diameter / 2;
  s.arcs.push_back({0, 0, r, 0, kTurn});
  int32_t px = -r - 1016000, arm = 508000;
  s.line(px - arm, 0, px + arm, 0);
  s.line(px, -arm, px, arm);
  s.label_y = r + kLabelGap;
  return s;
}

// Pins counted anticlockwise from pin 1 at the lower left, seen from the
// top: the lower row left to right, the upper row right to left.
void dual_row(Shape& s, int32_t pins, int32_t pitch, int32_t span, bool surface) {
  int32_t per_row = pins / 2;
  int32_t x0 = -(per_row - 1) * pitch / 2;
  for (int32_t k = 0; k < pins; ++k) {
    bool lower = k < per_row;
    int32_t col = lower ? k : pins - 1 - k;
    int32_t x = x0 + col * pitch, y = lower ? -span / 2 : span / 2;
    if (surface) s.smd(x, y, k + 1);
    else s.drilled(x, y, k + 1);
  }
}

// Body outline with the pin-1 notch at its left end.
void package_body(Shape& s, int32_t half_length, int32_t half_height, int32_t notch) {
  s.rect(-half_length, -half_height, half_length, half_height);
  s.arcs.push_back({-half_length, 0, notch, -kTurn / 4, kTurn / 2});
  s.label_y = half_height + kLabelGap;
}

Shape dip(int32_t pins, int32_t span_mil) {
  Shape s;
  s.name = "DIP" + std::to_string(pins) + (span_mil == 300 ? "" : "_" + std::to_string(span_mil));
  int32_t span = span_mil * kMil;
  dual_row(s, pins, kPitch, span, false);
  package_body(s, pins / 2 * kPitch / 2, span / 2 - 50 * kMil, 1016000);
  s.label_y = span / 2 + kLabelGap;
  return s;
}

Shape soic(int32_t pins, bool wide) {
  Shape s;
  s.name = "SOIC" + std::to_string(pins) + (wide ? "W" : "");
  int32_t pitch = 1270000;
  dual_row(s, pins, pitch, wide ? 9400000 : 5400000, true);
  package_body(s, pins / 2 * pitch / 2, wide ? 3750000 : 1950000, 635000);
  s.label_y = (wide ? 4700000 : 2700000) + kLabelGap;
  return s;
}

Shape sot23(int32_t pins) {
  Shape s;
  s.name = pins == 3 ? "SOT23" : "SOT23_" + std::to_string(pins);
  int32_t x = 950000, y = 1100000;
  if (pins == 3) {
    s.smd(-x, -y, 1);
    s.smd(x, -y, 2);
    s.smd(0, y, 3);
  } else {
    s.smd(-x, -y, 1);
    s.smd(0, -y, 2);
    s.smd(x, -y, 3);
    s.smd(x, y, 4);
    s.smd(-x, y, 5);
  }
  s.rect(-1450000, -650000, 1450000, 650000);
  s.label_y = y + kLabelGap;
  return s;
}

// Standing TO-220: three leads in a row, the metal tab at the back.
Shape to220() {
  Shape s;
  s.name = "TO220";
  for (int32_t k = 0; k < 3; ++k) s.drilled((k - 1) * kPitch, 0, k + 1);
  s.rect(-5080000, -1905000, 5080000, 2667000);
  s.line(-5080000, 1397000, 5080000, 1397000);
  s.label_y = 2667000 + kLabelGap;
  return s;
}

// Headers: one row of n pins, or two rows of n with pin 1 lower left, pin 2
// above it (odd pins below, even pins above).
Shape header(int32_t rows, int32_t n) {
  Shape s;
  s.name = "HDR" + std::to_string(rows) + "X" + std::to_string(n);
  int32_t x0 = -(n - 1) * kPitch / 2;
  for (int32_t k = 0; k < rows * n; ++k) {
    int32_t col = k / rows, row = k % rows;
    int32_t y = rows == 1 ? 0 : (row == 0 ? -kPitch / 2 : kPitch / 2);
    s.drilled(x0 + col * kPitch, y, k + 1);
  }
  int32_t half_x = n * kPitch / 2, half_y = rows * kPitch / 2;
  s.rect(-half_x, -half_y, half_x, half_y);
  s.label_y = half_y + kLabelGap;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  FILE* f = argc > 1 ? std::fopen(argv[1], "wb") : stdout;
  if (!f) {
    std::fprintf(stderr, "shapegen: cannot write %s\n", argv[1]);
    return 1;
  }
  std::fputs("Generated footprints of the standard shape library, written by tools/shapegen.\n"
             "Do not edit by hand: change the generator and run it again.\n",
             f);
  std::vector<Shape> all;
  for (int32_t p : {300, 400, 500, 600, 700, 800, 1000}) all.push_back(axial_resistor(p));
  for (int32_t p : {100, 200}) all.push_back(disc_capacitor(p));
  for (int32_t p : {200, 400}) all.push_back(box_capacitor(p));
  all.push_back(radial_capacitor(100, 5 * kMm));
  all.push_back(radial_capacitor(200, 8 * kMm));
  all.push_back(radial_capacitor(300, 10 * kMm));
  for (int32_t n : {8, 14, 16, 18, 20, 22, 24, 28}) all.push_back(dip(n, 300));
  for (int32_t n : {24, 28, 32, 36, 40}) all.push_back(dip(n, 600));
  for (int32_t n : {8, 14, 16}) all.push_back(soic(n, false));
  for (int32_t n : {16, 18, 20, 24, 28}) all.push_back(soic(n, true));
  all.push_back(sot23(3));
  all.push_back(sot23(5));
  all.push_back(to220());
  for (int32_t n = 1; n <= 40; ++n) all.push_back(header(1, n));
  for (int32_t n = 2; n <= 40; ++n) all.push_back(header(2, n));
  for (const Shape& s : all) write(f, s);
  bool ok = std::fflush(f) == 0 && !std::ferror(f);
  if (f != stdout) ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "shapegen: write failed\n");
  return ok ? 0 : 1;
}
