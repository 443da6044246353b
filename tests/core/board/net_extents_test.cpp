// The recalc of the net extents at the end of a load takes the pins' records
// from the reader's notes where it can; it must give every net the box, sums
// and count the full walk (every pin looked up in the pin tree) gives, on
// generated designs with the awkward cases and on every design file of the
// sources.
#include "core/board/net_extents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "bench/bench_design.h"
#include "core/board/components.h"
#include "core/board/net_table.h"
#include "core/board/shapes.h"
#include "core/board/technology.h"
#include "core/copper/pad_store.h"
#include "tests/core/board/design_file_fixture.h"

namespace {

constexpr long long kMm = 1000000;

// Two pads at one place and a third beside them; ROW10's places with
// other pad codes and layers.
void more_shapes(std::string& s) {
  bench_shape_head(s, "TWIN");
  s += "1,0,3,0,0,1,\n1,0,3,0,0,2,\n1,0,3,1000000,0,3;\n;\n;\n";
  bench_shape_head(s, "ROWB");
  for (int p = 0; p < 10; ++p)
    bench_design_line(s, p < 9 ? "2,0,1,%lld,0,%lld,\n" : "2,0,1,%lld,0,%lld;\n", (p - 5) * 1000000LL, p + 1);
  s += ";\n;\n";
}

void component(std::string& s, const char* refdes, const char* shape, long long x, long long y, int rotation,
               int pins, int first_net) {
  s += "*C ";
  s += refdes;
  s += " /V ";
  s += shape;
  bench_design_line(s, "\n%lld,%lld,%lld,", x, y, rotation);
  s += "0,2000000,0,800000,1000000,100,0,-2000000,0,800000,1000000,100\n";
  s += "-2000000001,-2000000001,0,0,0,-1,0";
  for (int p = 0; p < pins; ++p)
    bench_design_line(s, p % 4 == 0 ? "\n%lld 3" : " %lld 3", first_net < 0 ? 65535 : (first_net + p) % 40);
  s += "\nPART=X\n;\n";
}

struct Generated {
  const char* name;
  bool vias_first;    // a via section before the components, on pins' places
  bool shape_again;   // ROW10 read again after the components, its pads moved
  bool nets_after;    // more nets after the components
  bool bad_end;       // a component of an unknown shape ends the load
  int grid;           // components of a grid, in the order a save writes (a larger board from 100)
};

// Components of a grid in designator order (some turned), then the awkward
// ones: a component on another's place, a designator read twice, pins of one
// component on one place, components off the board, designators out of
// order, pins of no net, a last component whose pads stand where ROW10's do.
std::string generated(const Generated& g) {
  std::string s;
  bench_design_head(s, (g.grid > 100 ? 500 : 100) * kMm);  // some components off the small board
  more_shapes(s);
  for (int n = 0; n < 40; ++n) bench_design_line(s, "*N \"N%lld 0 0 0 0 0 0 0 0;\n", n);
  if (g.vias_first) {
    // On the first pins of U1 and U13 and on U3's eighth (the grid below).
    s += "*V -72000000\n-60000000 1 240 00000003 0 0 0 1\n-48000000 2 240 00000003 0 0 0 1;\n";
    s += "*V -41000000\n-60000000 3 240 00000003 0 0 0 1;\n";
  }
  const int rotations[4] = {0, 5760, 11520, -5760};
  char ref[16];
  for (int c = 0; c < g.grid; ++c) {
    std::snprintf(ref, sizeof ref, "U%d", c + 1);
    const int columns = g.grid > 100 ? 60 : 12;
    const long long x = (c % columns - columns / 2) * 12 * kMm + 5 * kMm, y = (c / columns - 5) * 12 * kMm;
    component(s, ref, "ROW10", x, y, c % 7 == 3 ? rotations[c % 4] : 0, 10, c);
  }
  component(s, "V1", "ROW10", -55 * kMm, -60 * kMm, 0, 10, 3);  // on U2's place: every pin refused
  component(s, "V2", "ROW10", 90 * kMm, 90 * kMm, 0, 10, 5);
  component(s, "V2", "ROW10", 90 * kMm, 80 * kMm, 0, 10, 6);    // the designator again
  component(s, "W1", "TWIN", 70 * kMm, -90 * kMm, 0, 3, 7);     // its second pin refused
  component(s, "W2", "TWIN", 70 * kMm, -80 * kMm, 11520, 3, -1);  // pins of no net
  component(s, "X1", "ROW10", 99 * kMm, 50 * kMm, 0, 10, 8);    // half off the board
  component(s, "X2", "ROW10", 400 * kMm, 0, 0, 10, 9);          // wholly off it
  component(s, "A9", "ROW10", -90 * kMm, 95 * kMm, 0, 10, 10);  // before every U in the list
  component(s, "U15", "ROW10", -90 * kMm, -95 * kMm, 5760, 10, 11);  // a second U15, turned
  component(s, "Y1", "ROWB", -90 * kMm, 85 * kMm, 0, 10, 12);   // last in the list
  if (g.nets_after)
    for (int n = 40; n < 50; ++n) bench_design_line(s, "*N \"N%lld 0 0 0 0 0 0 0 0;\n", n % 45);  // N40..N44, N0..N4 again
  if (g.shape_again) {
    bench_row10_moved(s);
  }
  // Vias between the components.
  bench_via_column(s);
  if (g.bad_end) component(s, "Z1", "NOSUCH", 0, 0, 0, 10, 1);
  s += "*X 0 -90000000 2540000 1905000 100 0 1 GEN BOARD\n";
  return s;
}

using NetState = std::tuple<int, std::string, int32_t, int32_t, int32_t, int32_t, int64_t, int64_t, int>;

// Every net's box, sums and count, and the shapes' current pad the walk
// leaves.
std::vector<NetState> net_states() {
  std::vector<NetState> out;
  net_walk(
      [](NetRec* n, uint16_t number, void* ctx) {
        static_cast<std::vector<NetState>*>(ctx)->emplace_back(number, n->name, n->min_x, n->max_x, n->min_y, n->max_y,
                                                               n->sum_x, n->sum_y, n->pin_count);
        return 0;
      },
      &out);
  const ShapePadPlace& p = shp_pad_current();
  out.emplace_back(-1, "pad", p.x, p.y, p.code, p.rotation, p.layers, net_extent_total(), net_extent_stale());
  return out;
}

int64_t counted_pins(const std::vector<NetState>& nets) {
  int64_t n = 0;
  for (const NetState& s : nets)
    if (std::get<0>(s) >= 0) n += std::get<8>(s);
  return n;
}

class NetExtentsRecalc : public DesignFileTest {
 protected:
  struct Loaded {
    int32_t result;
    std::vector<NetState> nets;
    std::string saved;
  };
  // The design loaded with the recalc's shortcuts on or off, and with the
  // noted memory asked for ahead or not.
  Loaded load_way(const std::string& path, bool shortcuts, bool ahead = true) {
    dsg_delete_contents();
    const bool was = net_extent_shortcuts_enable(shortcuts);
    const bool was_ahead = net_extent_prefetch_enable(ahead);
    dsg_set_path(path.c_str());
    Loaded l;
    l.result = ddf_load();
    net_extent_shortcuts_enable(was);
    net_extent_prefetch_enable(was_ahead);
    l.nets = net_states();
    l.saved = save("saved.ddf");
    return l;
  }
};

}  // namespace

TEST_F(NetExtentsRecalc, GeneratedDesignsGiveTheFullWalksExtents) {
  // expect_noted: the notes are taken for the pins (none where the pin
  // index changed otherwise than by inserts). The pins of a shape read
  // again go in anew, without their nets.
  const struct {
    Generated g;
    int32_t result;
    bool expect_noted;
    int64_t pins;  // at least so many counted
  } cases[] = {
      {{"plain", false, false, false, false, 60}, 0, true, 500},
      {{"vias_first", true, false, false, false, 60}, 0, true, 500},
      {{"nets_after", false, false, true, false, 60}, 0, true, 500},
      {{"shape_again", false, true, false, false, 60}, 0, false, 1},
      {{"bad_end", true, false, false, true, 60}, DDF_SYNTAX, true, 500},
      {{"large", true, false, false, false, 2000}, 0, true, 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.g.name);
    home.write("generated.ddf", generated(c.g));
    const Loaded walked = load_way(home.file("generated.ddf"), false);
    const Loaded noted_in_turn = load_way(home.file("generated.ddf"), true, false);
    const int64_t used_in_turn = net_extent_noted_pins_used();
    const Loaded noted = load_way(home.file("generated.ddf"), true);
    EXPECT_EQ(walked.result, c.result) << boxes();
    EXPECT_EQ(noted.result, c.result);
    EXPECT_EQ(noted_in_turn.result, c.result);
    boxes();
    EXPECT_GE(counted_pins(walked.nets), c.pins);
    EXPECT_EQ(noted.nets, walked.nets);
    EXPECT_EQ(noted.saved, walked.saved);
    EXPECT_EQ(noted_in_turn.nets, walked.nets);
    EXPECT_EQ(used_in_turn, net_extent_noted_pins_used());
    if (c.expect_noted) EXPECT_GT(net_extent_noted_pins_used(), counted_pins(walked.nets) / 2);
    else EXPECT_EQ(net_extent_noted_pins_used(), 0);
  }
}

TEST_F(NetExtentsRecalc, EveryDesignFileGivesTheFullWalksExtents) {
  std::vector<std::string> files;
  for (const char* dir : {"/examples", "/tests/data", "/tests/fuzz/seeds"})
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(SV_SOURCE_DIR) + dir))
      if (e.is_regular_file() && e.path().extension() == ".ddf") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 20u);
  int64_t pins = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const Loaded walked = load_way(file, false);
    const Loaded noted = load_way(file, true);
    boxes();
    EXPECT_EQ(noted.result, walked.result);
    EXPECT_EQ(noted.nets, walked.nets);
    EXPECT_EQ(noted.saved, walked.saved);
    pins += counted_pins(walked.nets);
  }
  EXPECT_GT(pins, 1000);
}

TEST_F(NetExtentsRecalc, RecalcAfterEditsGivesTheFullWalksExtents) {
  // Without notes (after the load's recalc took them): the look-ups with
  // the board's box, the nets and the shapes' offsets taken once.
  Generated g{"plain", true, false, false, false, 60};
  home.write("generated.ddf", generated(g));
  dsg_set_path(home.file("generated.ddf").c_str());
  ASSERT_EQ(ddf_load(), 0) << boxes();
  const auto both_ways = [] {
    const bool was = net_extent_shortcuts_enable(false);
    net_extent_recalc();
    const std::vector<NetState> walked = net_states();
    net_extent_shortcuts_enable(true);
    net_extent_recalc();
    EXPECT_EQ(net_extent_noted_pins_used(), 0);
    EXPECT_EQ(net_states(), walked);
    net_extent_shortcuts_enable(was);
  };
  both_ways();
  // A component gone: the refused pins on its place still do not count.
  CompRec* u2 = cmp_find_by_ref("U2");
  ASSERT_NE(u2, nullptr);
  cmp_delete(u2);
  both_ways();
  // A component without its shape (as while the shape is replaced).
  CompRec* u5 = cmp_find_by_ref("U5");
  ASSERT_NE(u5, nullptr);
  ShapeRec* shape = u5->shape;
  u5->shape = nullptr;
  both_ways();
  u5->shape = shape;
  // The board shrunk to a part of the pins.
  brd_extents_set(-30 * kMm, -30 * kMm, 30 * kMm, 40 * kMm);
  both_ways();
}

TEST_F(NetExtentsRecalc, NotedPinsCountOnlyWhereTheComponentsPinsAreWithTheirNetsThen) {
  Generated g{"plain", false, false, false, false, 60};
  home.write("generated.ddf", generated(g));
  dsg_set_path(home.file("generated.ddf").c_str());
  ASSERT_EQ(ddf_load(), 0) << boxes();
  // U4's records noted, then the component moved by 1 mm without its pins
  // (as a write past the pin tree): the walk looks at the new places.
  CompRec* u4 = cmp_find_by_ref("U4");
  ASSERT_NE(u4, nullptr);
  std::vector<PadRec*> recs;
  for (int32_t i = 0; i < u4->shape->pad_count; ++i) {
    int32_t dx, dy;
    ASSERT_EQ(shp_pad_pos(u4->shape, i, u4->rotation, &dx, &dy), 1);
    recs.push_back(pad_rec_at(u4->x + dx, u4->y + dy));
    ASSERT_NE(recs.back(), nullptr);
  }
  for (int32_t moved : {0, 1000000}) {
    SCOPED_TRACE(moved);
    const bool was = net_extent_shortcuts_enable(false);
    u4->x += moved;
    net_extent_recalc();
    const std::vector<NetState> walked = net_states();
    u4->x -= moved;
    net_extent_shortcuts_enable(true);
    net_extent_note_pins(u4, recs.data());
    u4->x += moved;
    net_extent_recalc();
    u4->x -= moved;
    EXPECT_EQ(net_extent_noted_pins_used(), moved ? 0 : 10);
    EXPECT_EQ(net_states(), walked);
    net_extent_shortcuts_enable(was);
  }
  // The pins' nets renumbered after the note: the recalc reads the nets the
  // records have then.
  net_extent_note_pins(u4, recs.data());
  for (PadRec* r : recs) r->net = (r->net + 7) % 40;
  recs[3]->net = NET_NONE;
  net_extent_recalc();
  EXPECT_EQ(net_extent_noted_pins_used(), 10);
  const std::vector<NetState> noted = net_states();
  const bool was = net_extent_shortcuts_enable(false);
  net_extent_recalc();
  EXPECT_EQ(net_states(), noted);
  net_extent_shortcuts_enable(was);
}

TEST_F(NetExtentsRecalc, DrilledPinsTakeTheirShapePadsLayersAtEveryPlacement) {
  // The reader keeps a shape's pad layer words at one angle for the next
  // component: turned, mirrored and plain placements of drilled pads on one
  // side or both, one after the other, each pin ANDed with its own word.
  std::string s;
  bench_design_head(s, 100 * kMm);
  // ROWD and ROWE: the same places, other layers.
  for (const char* shape : {"ROWD", "ROWE"}) {
    bench_shape_head(s, shape);
    s += shape[3] == 'D' ? "1,0,1,-2000000,0,1,\n1,0,2,-1000000,0,2,\n1,5760,1,0,0,3,\n1,0,3,1000000,0,4;\n;\n;\n"
                         : "1,0,2,-2000000,0,1,\n1,0,1,-1000000,0,2,\n1,5760,2,0,0,3,\n1,0,1,1000000,0,4;\n;\n;\n";
  }
  for (int n = 0; n < 4; ++n) bench_design_line(s, "*N \"N%lld 0 0 0 0 0 0 0 0;\n", n);
  const int rotations[] = {0, 0, -23040, -23040, 5760, -5760, -5760, 11520, 0, 0};
  const char* shapes[] = {"ROWD", "ROWE", "ROWD", "ROWE", "ROWD", "ROWD", "ROWE", "ROWE", "ROWE", "ROWD"};
  char ref[8];
  for (int c = 0; c < 10; ++c) {
    std::snprintf(ref, sizeof ref, "D%d", c);
    component(s, ref, shapes[c], (c - 5) * 10 * kMm, 0, rotations[c], 4, 0);
  }
  s += "*X 0 -90000000 2540000 1905000 100 0 1 GEN BOARD\n";
  ASSERT_EQ(load_text("drilled.ddf", s), 0) << boxes();
  int checked = 0, mirrored = 0;
  for (CompRec* c = cmp_first(); c; c = c->next) {
    for (int32_t i = 0; i < c->shape->pad_count; ++i) {
      int32_t dx, dy;
      ASSERT_EQ(shp_pad_pos(c->shape, i, c->rotation, &dx, &dy), 1);
      const PadRec* rec = pad_rec_at(c->x + dx, c->y + dy);
      ASSERT_NE(rec, nullptr);
      ASSERT_NE(tec_drill_table()[rec->code], 0);
      const uint32_t word = shp_pad_layers_oriented(c->shape, i, c->rotation);
      EXPECT_EQ(rec->layers, 3u & word) << c->refdes << " pin " << i;
      mirrored += c->rotation < 0 && (word & 3u) != (shp_pads(c->shape)[i].layers & 3u);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 40);
  EXPECT_GT(mirrored, 4);  // the mirrored placements have their sides swapped
}
