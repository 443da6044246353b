// routegen: writes a benchmark board for the router as a self-contained
// design file: the footprints it uses copied from the standard shape
// library, a class technology, components on the routing grid in a
// regular field of cells, and nets joining pins near each other.
//
//   routegen SHAPES LAYERS NETS SEED OUT
//
// SHAPES is the library file (data/shapes/generated.shp). LAYERS 2 gives
// through-hole parts (DIP14 and axial resistors) on 2.54 mm pins; LAYERS 4
// gives fine-pitch surface parts (SOIC14 on 1.27 mm pins, top side only)
// whose connections need vias and the inner layers. The board grows with
// the nets, so that every size has the same density. One seed gives the
// same bytes on every run.
#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kGrid = 635000;
constexpr int32_t kUnset = -2000000001;

// Deterministic on every platform (the standard distributions are not).
struct Rng {
  uint64_t s;
  uint32_t next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(s >> 33);
  }
  uint32_t below(uint32_t n) { return next() % n; }
};

struct ShapeText {
  std::string record;          // the library's record, copied as it is
  std::string ref_line;        // first label line
  struct Pad {
    int32_t x, y;
    uint32_t layers;
  };
  std::vector<Pad> pads;
};

bool read_shapes(const char* path, const std::vector<std::string>& names, std::map<std::string, ShapeText>* out) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line, current;
  ShapeText* s = nullptr;
  int line_no = 0, section = 0;  // after the labels: 0 outline, 1 pads, 2 arcs
  while (std::getline(in, line)) {
    if (line.rfind("*S", 0) == 0) {
      const std::string name = line.substr(2);
      s = std::find(names.begin(), names.end(), name) != names.end() ? &(*out)[name] : nullptr;
      line_no = 0, section = 0;
    }
    if (!s) continue;
    s->record += line + "\n";
    ++line_no;
    if (line_no == 2) s->ref_line = line;
    // pad lines: code,rotation,layers,x,y,name
    int code, rot, x, y;
    unsigned layers;
    char name[32];
    if (line_no > 4 && section == 1 && std::sscanf(line.c_str(), "%d,%d,%x,%d,%d,%31[^,;]", &code, &rot, &layers, &x, &y, name) == 6)
      s->pads.push_back({x, y, layers});
    if (line_no > 4 && !line.empty() && line.back() == ';') ++section;
  }
  for (const std::string& n : names)
    if (!out->count(n) || out->at(n).pads.empty()) return false;
  return true;
}

struct Part {
  std::string ref, shape;
  int32_t x, y;
  int number;     // of the designator, after its letter
  size_t first;   // first pin
};

struct Pin {
  int part;
  int index;
  int32_t x, y;
  int net = -1;
};

struct Series {
  int layers;
  int32_t cell_w, cell_h;                 // cell pitch
  std::vector<std::pair<std::string, std::pair<int32_t, int32_t>>> cell;  // shape, offset in the cell
  int32_t width, clearance;               // trace class 1
  int32_t pins_per_net_x10;               // pins a net takes on average, x 10
};

Series series_of(int layers) {
  Series s{};
  s.layers = layers;
  if (layers == 2) {
    s.cell_w = 40 * kGrid;  // 25.4 mm
    s.cell_h = 48 * kGrid;  // 30.48 mm
    s.cell = {{"DIP14", {0, 0}}, {"R_AX_400", {0, 16 * kGrid}}, {"R_AX_400", {0, -16 * kGrid}}};
    s.width = 254000, s.clearance = 254000;
  } else {
    s.cell_w = 24 * kGrid;  // 15.24 mm
    s.cell_h = 24 * kGrid;
    s.cell = {{"SOIC14", {0, 0}}};
    s.width = 203200, s.clearance = 203200;
  }
  return s;
}

int64_t dist(const Pin& a, const Pin& b) { return std::abs(int64_t{a.x} - b.x) + std::abs(int64_t{a.y} - b.y); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: routegen SHAPES LAYERS NETS SEED OUT\n");
    return 2;
  }
  const int layers = std::atoi(argv[2]);
  const int nets = std::atoi(argv[3]);
  if ((layers != 2 && layers != 4) || nets < 1 || nets > 20000) {
    std::fprintf(stderr, "routegen: LAYERS is 2 or 4, NETS 1 to 20000\n");
    return 2;
  }
  Rng rng{std::strtoull(argv[4], nullptr, 10) * 2654435761ULL + 1};
  const Series s = series_of(layers);
  std::vector<std::string> names;
  for (const auto& c : s.cell)
    if (std::find(names.begin(), names.end(), c.first) == names.end()) names.push_back(c.first);
  std::map<std::string, ShapeText> shapes;
  if (!read_shapes(argv[1], names, &shapes)) {
    std::fprintf(stderr, "routegen: the shapes are missing from %s\n", argv[1]);
    return 1;
  }

  // Pins per cell and the cells that give a fixed share of pins in use.
  int cell_pins = 0;
  for (const auto& c : s.cell) cell_pins += static_cast<int>(shapes[c.first].pads.size());
  // A net takes 3.4 pins on average (6 of 10 take two, the others 3 to 8);
  // six of ten pins are used.
  const int64_t pins_needed = (int64_t{nets} * 34 + 9) / 10;
  const int64_t cells = std::max<int64_t>(1, (pins_needed * 10 / 6 + cell_pins - 1) / cell_pins);
  int64_t cols = 1;
  while (cols * cols < cells) ++cols;
  const int64_t rows = (cells + cols - 1) / cols;

  std::vector<Part> parts;
  std::vector<Pin> pins;
  int refs[2] = {0, 0};
  for (int64_t r = 0; r < rows; ++r)
    for (int64_t c = 0; c < cols; ++c) {
      if (r * cols + c >= cells) break;
      const int32_t cx = static_cast<int32_t>((2 * c - cols + 1) * s.cell_w / 2);
      const int32_t cy = static_cast<int32_t>((2 * r - rows + 1) * s.cell_h / 2);
      for (const auto& [shape, off] : s.cell) {
        const bool resistor = shape.rfind("R_", 0) == 0;
        const int number = ++refs[resistor ? 1 : 0];
        Part p{(resistor ? "R" : "U") + std::to_string(number), shape, cx + off.first, cy + off.second, number,
               pins.size()};
        // cell centres on the grid: round to it
        p.x = p.x / kGrid * kGrid, p.y = p.y / kGrid * kGrid;
        const int part = static_cast<int>(parts.size());
        parts.push_back(p);
        const auto& pads = shapes[shape].pads;
        for (int i = 0; i < static_cast<int>(pads.size()); ++i) pins.push_back({part, i, p.x + pads[i].x, p.y + pads[i].y});
      }
    }

  // Nets: a free pin chosen at random, joined to free pins among its nearest.
  std::vector<int> order(pins.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[rng.below(static_cast<uint32_t>(i))]);
  std::vector<std::vector<int>> net_pins;
  size_t at = 0;
  const int64_t reach = 2 * int64_t{std::max(s.cell_w, s.cell_h)};
  while (static_cast<int>(net_pins.size()) < nets && at < order.size()) {
    const int seed = order[at++];
    if (pins[seed].net >= 0) continue;
    const int size = rng.below(10) < 6 ? 2 : 3 + static_cast<int>(rng.below(6));
    std::vector<std::pair<int64_t, int>> near;
    for (int i = 0; i < static_cast<int>(pins.size()); ++i)
      if (i != seed && pins[i].net < 0 && dist(pins[i], pins[seed]) <= reach) near.push_back({dist(pins[i], pins[seed]), i});
    std::sort(near.begin(), near.end());
    if (near.empty()) continue;
    const size_t pool = std::min(near.size(), static_cast<size_t>(3 * size));
    std::vector<int> members{seed};
    std::vector<bool> taken(pool, false);
    for (int k = 1; k < size && k <= static_cast<int>(pool); ++k) {
      size_t pick = rng.below(static_cast<uint32_t>(pool));
      while (taken[pick]) pick = (pick + 1) % pool;
      taken[pick] = true;
      members.push_back(near[pick].second);
    }
    for (int p : members) pins[p].net = static_cast<int>(net_pins.size());
    net_pins.push_back(members);
  }
  if (static_cast<int>(net_pins.size()) < nets) {
    std::fprintf(stderr, "routegen: only %zu nets fit\n", net_pins.size());
    return 1;
  }

  const int32_t margin = 4 * kGrid * 2;
  const int32_t half_w = static_cast<int32_t>(cols * s.cell_w / 2) + margin;
  const int32_t half_h = static_cast<int32_t>(rows * s.cell_h / 2) + margin;
  std::ostringstream o;
  o << "*P ROUTEGEN" << layers << "_" << nets << "\n5 50\n";
  o << half_w << ", " << half_h << ", " << -half_w << ", " << -half_h << ", " << kGrid << ", 0, " << layers << ";\n";
  // Router options 0x15 and the stored option 0x40, on in a new design:
  // every start line of a connection gets its wave nodes.
  o << (layers == 2 ? "(|)" : "(||)") << "\n0, 0\n240 0 0 55 30 1\n";
  for (int i = 0; i < 32; ++i) o << (i % 2 == 0 ? "2 " : "1 ");
  o << "\n";
  for (int i = 0; i < 5; ++i) o << "65535 65535 65535 65535 65535 65535 \n";
  o << "65535 65535 \n";
  o << "*TP ffffffff\n*TT 1, " << s.width << ", " << s.clearance << "\n*TC 0 508000\n";
  // Code 1 drilled for every part of the 2-layer series, code 2 the
  // surface pad of the SOIC, code 240 the via. The drill table holds hole
  // radii: 0.8128 mm holes in 1.524 mm pads, vias of 0.4064 mm (0.381 mm on
  // the fine-pitch boards) in pads of 1.016 mm (0.8128 mm).
  const int32_t via_pad = layers == 2 ? 1016000 : 812800, via_drill = layers == 2 ? 203200 : 190500;
  o << "*TD 1, 406400\n*TD 240, " << via_drill << "\n";
  for (int row = 0; row < 3; ++row) {
    o << "*T" << row << " 1, 762000, 762000, 1524000, 762000, " << s.clearance << ", 0, 0, 0, 0\n";
    o << "*T" << row << " 2, 300000, 300000, 1500000, 0, " << s.clearance << ", 0, 0, 0, 0\n";
    o << "*T" << row << " 240, " << via_pad / 2 << ", " << via_pad / 2 << ", " << via_pad << ", " << via_pad / 2 << ", "
      << s.clearance << ", 0, 0, 0, 0\n";
  }
  o << "*TS H 0 0\n\n";
  for (const std::string& n : names) o << shapes[n].record;
  for (size_t n = 0; n < net_pins.size(); ++n) {
    int32_t x1 = pins[net_pins[n][0]].x, x2 = x1, y1 = pins[net_pins[n][0]].y, y2 = y1;
    int64_t sx = 0, sy = 0;
    for (int p : net_pins[n]) {
      x1 = std::min(x1, pins[p].x), x2 = std::max(x2, pins[p].x);
      y1 = std::min(y1, pins[p].y), y2 = std::max(y2, pins[p].y);
      sx += pins[p].x, sy += pins[p].y;
    }
    o << "*N \"N" << n + 1 << " 1 " << x1 << " " << x2 << " " << y1 << " " << y2 << " " << sx << " " << sy << " "
      << net_pins[n].size() << ";\n";
  }
  // in designator order, as the core keeps its components
  std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
    return a.ref[0] != b.ref[0] ? a.ref[0] < b.ref[0] : a.number < b.number;
  });
  for (const Part& p : parts) {
    size_t pin_at = p.first;
    const ShapeText& sh = shapes[p.shape];
    o << "*C " << p.ref << " /X " << p.shape << "\n" << p.x << "," << p.y << ",0,";
    // label lines: dx dy width rotation height thickness
    int32_t v[2][6];
    std::istringstream labels(sh.record);
    std::string l;
    std::getline(labels, l);
    for (int k = 0; k < 2; ++k) {
      std::getline(labels, l);
      std::sscanf(l.c_str(), "%d %d %d %d %d %d", &v[k][0], &v[k][1], &v[k][2], &v[k][3], &v[k][4], &v[k][5]);
    }
    for (int k = 0; k < 2; ++k)
      o << v[k][0] << "," << v[k][1] << "," << v[k][3] << "," << v[k][4] << "," << v[k][2] << "," << v[k][5]
        << (k == 0 ? "," : "\n");
    o << kUnset << "," << kUnset << ",0,0,0,-1,0";
    for (size_t i = 0; i < sh.pads.size(); ++i, ++pin_at) {
      const int net = pins[pin_at].net;
      char buf[40];
      std::snprintf(buf, sizeof buf, "%s%u %x", i % 4 == 0 ? "\n" : " ", net < 0 ? 65535u : static_cast<unsigned>(net),
                    sh.pads[i].layers);
      o << buf;
    }
    o << "\n;\n";
  }
  o << ";\n";
  // the core writes its design files with CR LF line ends
  std::string text;
  for (char c : o.str()) {
    if (c == '\n') text += '\r';
    text += c;
  }
  std::ofstream out(argv[5], std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "routegen: cannot write %s\n", argv[5]);
    return 1;
  }
  return 0;
}
