// The component reader's shortcuts (pads placed from a shape's kept places,
// designator keys and attribute texts made directly, shapes found without
// copies, the pin notes in chunks) must leave everything as the general
// paths do: every record, pin, attribute, net, message, log line and save,
// on generated designs with the awkward cases and on every design file of
// the sources, whole and damaged; and so must the pin rows read many at
// once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_design.h"
#include "core/board/attributes.h"
#include "core/board/component_pads.h"
#include "core/board/components.h"
#include "core/board/net_extents.h"
#include "core/board/net_records.h"
#include "core/board/net_table.h"
#include "core/board/shapes.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "libs/graph/angles.h"
#include "libs/records/memory.h"
#include "libs/records/node_tree.h"
#include "libs/records/point_index.h"
#include "libs/records/record_pool.h"
#include "libs/records/text_stream.h"
#include "tests/core/board/design_file_fixture.h"

namespace {

constexpr long long kMm = 1000000;

// Restores the shortcuts' setting when it goes.
struct Shortcuts {
  explicit Shortcuts(bool on) : was(cmp_read_shortcuts_enable(on)) {}
  ~Shortcuts() { cmp_read_shortcuts_enable(was); }
  bool was;
};

std::string g_out;  // what the pad walk writes

void add(std::string& s, const char* fmt, long long a = 0, long long b = 0, long long c = 0, long long d = 0,
         long long e = 0) {
  char line[256];
  std::snprintf(line, sizeof line, fmt, a, b, c, d, e);
  s += line;
}

// Everything the load leaves: components in list order with every field and
// attribute, every point of the pin and via store, every net, the shapes and
// the shapes' current pad.
std::string design_state() {
  std::string s;
  for (const CompRec* c = cmp_first(); c; c = c->next) {
    s += "C ";
    s += c->refdes;
    s += '|';
    s += c->value;
    s += '|';
    s += c->shape ? c->shape->name : "-";
    add(s, " %lld %lld %lld %lld %lld", c->x, c->y, c->rotation, c->target_x, c->target_y);
    for (const CompText* t : {&c->ref_text, &c->value_text})
      add(s, " (%lld %lld %lld %lld %lld", t->dx, t->dy, t->rotation, t->height, t->width), add(s, " %lld)", t->thickness);
    add(s, " %lld %lld %lld %lld", c->aux_word1, c->aux_word2, c->aux_long, c->flags);
    add(s, " %lld %lld %lld", c->force_sum_x, c->force_sum_y, c->force_count);
    char real[64];
    std::snprintf(real, sizeof real, " %.17g\n", c->aux_real);
    s += real;
    for (const AttrNode* a = c->attributes; a; a = a->next) {
      s += "  A ";
      s += att_name(a);
      s += '=';
      s += att_value(a);
      // The whole text block, lengths included.
      if (a->text) add(s, " %lld %lld", a->text[0], a->text[a->text[0] + 2]);
      s += '\n';
    }
  }
  g_out.clear();
  pad_walk_plain([](PadHandle* h) {
    const PadRec* r = h->rec;
    g_out += r->comp ? r->comp->refdes : "via";
    add(g_out, " %lld %lld %lld %lld %lld", h->x, h->y, r->pin, r->net, r->code);
    add(g_out, " %llx %lld %lld %lld\n", r->layers, r->rotation, r->span, r->shift);
    return 0;
  });
  s += g_out;
  // The store's counts: points per pad code, the index's points and rows
  // (its change count goes on over loads), the nodes' blocks, the memory.
  s += "codes";
  for (int code = 0; code < PAD_CODES; ++code)
    if (pad_code_count(code)) add(s, " %lld:%lld", code, pad_code_count(code));
  const PointIndex* ix = pad_tree_index();
  add(s, "\nindex %lld %lld\n", ix->count, ix->rows);
  add(s, "node blocks %lld memory %lld\n", blk_block_count(cnode_pool()), mem_total());
  net_walk(
      [](NetRec* n, uint16_t number, void* ctx) {
        std::string& o = *static_cast<std::string*>(ctx);
        add(o, "N %lld ", number);
        o += n->name;
        add(o, " %lld %lld %lld %lld", n->min_x, n->max_x, n->min_y, n->max_y);
        add(o, " %lld %lld %lld %lld\n", n->sum_x, n->sum_y, n->pin_count, n->net_class);
        return 0;
      },
      &s);
  for (const ShapeRec* sh = shp_first(); sh; sh = sh->next) {
    s += "S ";
    s += sh->name;
    add(s, " %lld\n", sh->pad_count);
  }
  const ShapePadPlace& p = shp_pad_current();
  add(s, "pad %lld %lld %lld %lld %llx\n", p.x, p.y, p.code, p.rotation, p.layers);
  add(s, "extents %lld %lld\n", net_extent_total(), net_extent_stale());
  return s;
}

// A ROW10-like component; pins < 0: a pin row with a net past the table at
// pin -pins.
void component(std::string& s, const std::string& refdes, const char* shape, long long x, long long y, int rotation,
               int pins, int first_net, const std::string& attrs = "PART=ROW10\nMFR=X\n") {
  s += "*C " + refdes + " /V" + refdes.substr(0, 3) + " " + shape;
  add(s, "\n%lld,%lld,%lld,", x, y, rotation);
  s += "0,2000000,0,800000,1000000,100,0,-2000000,0,800000,1000000,100\n";
  s += "-2000000001,-2000000001,0,0,0,-1,0";
  const int n = pins < 0 ? 10 : pins;
  for (int p = 0; p < n; ++p) {
    const long long net = pins < 0 && p == -pins ? 999 : first_net < 0 ? 65535 : (first_net + p) % 40;
    add(s, p % 4 == 0 ? "\n%lld %lld" : " %lld %lld", net, p % 3 == 0 ? 3 : 1);
  }
  s += "\n" + attrs + ";\n";
}

struct Generated {
  const char* name;
  bool shape_again;  // ROW10 read again after the components, its pads moved
  bool bad_pin;      // a pin's net past the table (an error in the middle)
  bool bad_end;      // a component of an unknown shape ends the load
  bool overlaps = false;  // 40-pin components, and pins refused from the middle of a component on
  int bad_run = 0;  // with overlaps: bad_run - 1 more components, then a 40-pin one with a net past the table
};

// Extra shapes: two pads on one place; drilled and SMD pads in turn (the
// last one SMD) with other layers and turns, under a lower-case name.
void more_shapes(std::string& s) {
  bench_shape_head(s, "TWIN");
  s += "1,0,3,0,0,1,\n1,0,3,0,0,2,\n1,0,3,1000000,0,3;\n;\n;\n";
  bench_shape_head(s, "rowb");
  for (int p = 0; p < 10; ++p)
    add(s, p < 9 ? "%lld,%lld,%lld,%lld,0,%lld,\n" : "%lld,%lld,%lld,%lld,0,%lld;\n", p % 2 + 1, p * 5760 % 23040,
        "\1\2\3\5\7"[p % 5], (p - 5) * 1000000LL, p + 1);
  s += ";\nPART=ROWB\nKIND=drilled\nLOWER=v;\n";
}

std::string generated(const Generated& g) {
  std::string s;
  bench_design_head(s, 100 * kMm);
  more_shapes(s);
  for (int n = 0; n < 40; ++n) add(s, "*N \"N%lld 0 0 0 0 0 0 0 0;\n", n);
  // Designators of every form the key knows, attributes with blanks, long
  // texts, names twice, a value without a name, an empty value.
  const char* refs[] = {"U1",  "U2",    "R10",  "R9",      "IC100",      "1A",   "A/12", "U12B",
                        "X",   "Q0009", "u5",   "C7_3",    "ABCDEFGHIJKLMNOPQRSTUVW1", "Z99999999999999999999",
                        "J/",  "5",     "T1/2", "L12345678901234567", "K-3", "M3",   "M30",  "M3"};
  const char* attrs[] = {"PART=ROW10\nMFR=X\n",
                         "part = lower \nMfr=\t tabbed\t\n",
                         "ABCDEFGHIJKLMNOPQRSTUVWXYZ=ABCDEFGHIJKLMNOPQRS TUVWXYZ\n",
                         "=orphan\nVALUE\nPART=one\nPART=two\n",
                         "EMPTY=\nE2=x\n",
                         "ABCDEFGHIJKLMNOPQRS T=v\nB=1;\n"};
  const int rotations[] = {0, 5760, 11520, -5760, -23040, 17280, 0, 0};
  int c = 0;
  for (const char* ref : refs) {
    const long long x = (c % 6 - 3) * 14 * kMm, y = (c / 6 - 2) * 12 * kMm;
    component(s, ref, c % 5 == 4 ? "RowB" : "ROW10", x, y, rotations[c % 8], 10, c, attrs[c % 6]);
    ++c;
  }
  component(s, "V1", "ROW10", -42 * kMm, -24 * kMm, 0, 10, 3);   // on U1's place: every pin refused
  component(s, "W1", "TWIN", 70 * kMm, -90 * kMm, 0, 3, 7);      // its second pin refused
  component(s, "W2", "twin", 70 * kMm, -80 * kMm, 11520, 3, -1);  // pins of no net
  component(s, "X1", "ROW10", 99 * kMm, 50 * kMm, 0, 10, 8);     // half off the board
  component(s, "X2", "ROW10", 400 * kMm, 0, 0, 10, 9);           // wholly off it
  component(s, "A9", "ROW10", -90 * kMm, 95 * kMm, -5760, 10, 10);  // before every U in the list
  if (g.bad_pin) component(s, "P1", "ROW10", -90 * kMm, 85 * kMm, 0, -6, 1);
  component(s, "Y1", "ROW10", -90 * kMm, -95 * kMm, 0, 10, 12);
  if (g.shape_again) {
    bench_row10_moved(s);
    component(s, "Y2", "ROW10", 50 * kMm, 85 * kMm, 5760, 10, 13);
  }
  bench_via_column(s);
  if (g.overlaps) {
    // 40 pads 0.5 mm apart (ROW40: pads 21 and 22 on one place), codes and
    // layers in turn (SMD pads with more layers than their side among them).
    for (const char* name : {"ROW40", "ROW40U"}) {
      bench_shape_head(s, name);
      const int twin = name[5] ? 40 : 21;
      for (int p = 0; p < 40; ++p)
        add(s, p < 39 ? "%lld,0,%llx,%lld,0,%lld,\n" : "%lld,0,%llx,%lld,0,%lld;\n", p % 3 + 1,
            "\1\2\34\7\377"[p % 5] & 0xFF, (p - (p > twin ? 21 : 20)) * 500000LL, p + 1);
      s += ";\n;\n";
    }
    component(s, "R40A", "ROW40", 0, 60 * kMm, 0, 40, 5);
    component(s, "R40B", "ROW40", -10 * kMm, 60 * kMm, 0, 40, 6);    // pins 20 on refused
    component(s, "R40C", "ROW40", 0, 60 * kMm, 11520, 40, 7);        // every pin refused
    component(s, "R40D", "ROW40", 0, 70 * kMm, -5760, 40, -1);
    component(s, "Q5", "ROW10", -38 * kMm, -24 * kMm, 0, 10, 8);     // pins 0 to 5 on U1's
    component(s, "Q6", "ROW10", -46 * kMm, -24 * kMm, 0, 10, 9);     // pins 4 on on U1's
    for (int k = 0; k < 30; ++k)  // pools' blocks filled at every place of a component
      component(s, "S" + std::to_string(k), k % 3 == 0 ? "ROW10" : k % 3 == 1 ? "ROW40" : "ROW40U",
                (k % 5 - 2) * 30 * kMm, (k / 5 - 8) * 5 * kMm + 1000, k % 4 * 5760, k % 3 ? 40 : 10, k);
    // Its rows end at a net past the table: its later pins keep the layers
    // they went in with. The components before it move where the pools'
    // blocks end.
    for (int k = 1; k < g.bad_run; ++k)
      component(s, "T" + std::to_string(k), "ROW10", 70 * kMm, (k - 9) * 5 * kMm, 0, 10, k);
    if (g.bad_run) component(s, "R40E", "ROW40U", 60 * kMm, 60 * kMm, 0, -6, 1);
  }
  if (g.bad_end) component(s, "Z1", "NOSUCH", 0, 0, 0, 10, 1);
  s += "*X 0 -90000000 2540000 1905000 100 0 1 GEN BOARD\n";
  return s;
}

class ComponentRead : public DesignFileTest {
 protected:
  struct Loaded {
    int32_t result;
    std::string messages;
    std::string log;
    std::string state;
    std::string saved;
    bool operator==(const Loaded&) const = default;
  };
  // The design loaded with the shortcuts on or off, the pin (and trace)
  // rows read many at once or row by row, the heads and nets at once or
  // row by row (rows off: row by row too).
  // tails: the heads' and nets' numbers that repeat the last record's
  // taken from it.
  // pins: a component's pins put in by one call (else one call each).
  Loaded load_way(const std::string& path, bool shortcuts, bool rows = true, bool records = true,
                  bool tails = true, bool pins = true) {
    dsg_delete_contents();
    boxes();
    std::filesystem::remove(home.file("DEBUG.LOG"));
    debug_log_enable();
    Loaded l;
    {
      Shortcuts on(shortcuts);
      const bool was = scan_fast_rows_enable(rows);
      const bool was_records = scan_fast_records_enable(records);
      const bool was_tails = scan_record_tails_enable(tails);
      const bool was_pins = pad_insert_pins_enable(pins);
      dsg_set_path(path.c_str());
      l.result = ddf_load();
      pad_insert_pins_enable(was_pins);
      scan_record_tails_enable(was_tails);
      scan_fast_records_enable(was_records);
      scan_fast_rows_enable(was);
    }
    debug_log_close();
    debug_log_state_reset();
    l.log = home.read("DEBUG.LOG");
    l.messages = boxes();
    l.state = design_state();
    l.saved = save("saved.ddf");
    l.messages += boxes();
    return l;
  }
  // Every way alike (the general paths row by row, the shortcuts with the
  // rows read either way, the heads and nets at once or not, and at once
  // on the general paths); the general way's result.
  Loaded both_ways(const std::string& path) {
    const Loaded general = load_way(path, false, false);
    const struct {
      bool shortcuts, rows, records, tails, pins;
    } ways[] = {{true, true, true, true, true},
                {true, false, false, true, true},
                {true, true, false, true, true},
                {false, true, true, true, true},
                {true, true, true, false, true},
                {true, true, true, true, false}};
    for (const auto& w : ways) {
      const Loaded fast = load_way(path, w.shortcuts, w.rows, w.records, w.tails, w.pins);
      const std::string way = std::to_string(w.shortcuts) + std::to_string(w.rows) + std::to_string(w.records) +
                              std::to_string(w.tails) + std::to_string(w.pins);
      EXPECT_EQ(fast.result, general.result) << way;
      EXPECT_EQ(fast.messages, general.messages) << way;
      EXPECT_EQ(fast.log, general.log) << way;
      EXPECT_EQ(fast.state, general.state) << way;
      EXPECT_EQ(fast.saved, general.saved) << way;
    }
    return general;
  }
};

}  // namespace

TEST_F(ComponentRead, GeneratedDesignsReadAsTheGeneralPaths) {
  const struct {
    Generated g;
    int32_t result;
  } cases[] = {
      {{"plain", false, false, false}, 0},
      {{"shape_again", true, false, false}, 0},
      {{"bad_pin", false, true, false}, DDF_SYNTAX},
      {{"bad_end", false, false, true}, DDF_SYNTAX},
      {{"overlaps", false, false, false, true}, 0},
      {{"overlaps_bad_run_1", false, false, false, true, 1}, DDF_SYNTAX},
      {{"overlaps_bad_run_3", false, false, false, true, 3}, DDF_SYNTAX},
      {{"overlaps_bad_run_5", false, false, false, true, 5}, DDF_SYNTAX},
      {{"overlaps_bad_run_8", false, false, false, true, 8}, DDF_SYNTAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.g.name);
    home.write("generated.ddf", generated(c.g));
    const Loaded l = both_ways(home.file("generated.ddf"));
    EXPECT_EQ(l.result, c.result) << l.messages;
    // The awkward cases are there: refused pins, lower-case attribute
    // names made upper, a cut value, drilled pins of the second shape.
    EXPECT_NE(l.state.find("  A PART=lower"), std::string::npos);
    EXPECT_NE(l.state.find("  A ABCDEFGHIJKLMNOPQRST=ABCDEFGHIJKLMNOPQRS 20 19"), std::string::npos);
    EXPECT_NE(l.state.find("C IC100|VIC1|ROWB"), std::string::npos);
    EXPECT_NE(l.log.find("Reading Component  'V1'"), std::string::npos);
    if (c.result != 0) {
      EXPECT_NE(l.messages.find("line"), std::string::npos) << l.messages;
    }
  }
}

TEST_F(ComponentRead, EveryDesignFileReadsAsTheGeneralPathsWholeAndDamaged) {
  std::vector<std::string> files;
  for (const char* dir : {"/examples", "/tests/data", "/tests/fuzz/seeds", "/data"})
    if (std::filesystem::exists(std::string(SV_SOURCE_DIR) + dir))
      for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(SV_SOURCE_DIR) + dir))
        if (e.is_regular_file() && e.path().extension() == ".ddf") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 20u);
  int loaded = 0, failed = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    if (both_ways(file).result == 0) ++loaded;
    // Damaged in the component section: cut short, a byte changed in a
    // pin row, a component's shape renamed.
    std::string text;
    {
      std::FILE* f = std::fopen(file.c_str(), "rb");
      ASSERT_NE(f, nullptr);
      char buf[4096];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
      std::fclose(f);
    }
    const size_t first = text.find("\n*C ");
    if (first == std::string::npos) continue;
    std::vector<std::string> damaged;
    for (size_t cut : {first + 5, first + 40, first + 90, first + 200})
      if (cut < text.size()) damaged.push_back(text.substr(0, cut));
    for (size_t at : {first + 60, first + 110, first + 150}) {
      if (at >= text.size()) continue;
      for (char ch : {'x', '\n', ';', '9'}) {
        std::string d = text;
        d[at] = ch;
        damaged.push_back(d);
      }
    }
    std::string renamed = text;
    const size_t line_end = renamed.find('\n', first + 4);
    if (line_end != std::string::npos) {
      renamed.insert(line_end, "Q");
      damaged.push_back(renamed);
    }
    for (size_t i = 0; i < damaged.size(); ++i) {
      SCOPED_TRACE(i);
      home.write("damaged.ddf", damaged[i]);
      if (both_ways(home.file("damaged.ddf")).result != 0) ++failed;
    }
  }
  EXPECT_GT(loaded, 20);
  EXPECT_GT(failed, 20);
}

TEST_F(ComponentRead, DesignatorKeysAreTheGeneralSplitsKeys) {
  std::vector<std::string> names = {"",     "U1",    "U12",  "R 7",  "1A",   "A/12",  "A1/2", "/1",   "U12B",
                                    "12",   "X",     "u5",   "7 ",   "U1 ",  "U\t1",  "Q0009", "U-1", "A//1",
                                    "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890", "Z12345678901234567890123",
                                    "AB1234567890123456789", "A123456789012345678"};
  std::mt19937 rng(7);
  const char alphabet[] = "AbZ019/ \t_-";
  for (int i = 0; i < 4000; ++i) {
    std::string n;
    const int len = static_cast<int>(rng() % 30);
    for (int k = 0; k < len; ++k) n += alphabet[rng() % (sizeof alphabet - 1)];
    names.push_back(n);
  }
  for (const std::string& n : names) {
    for (int32_t size : {64, 21, 8, 1}) {
      char general[64], fast[64];
      std::memset(general, '#', sizeof general);
      std::memset(fast, '#', sizeof fast);
      {
        Shortcuts off(false);
        cmp_refdes_key(n.c_str(), general, size);
      }
      {
        Shortcuts on(true);
        cmp_refdes_key(n.c_str(), fast, size);
      }
      ASSERT_EQ(std::string(fast, sizeof fast), std::string(general, sizeof general)) << '"' << n << "\" " << size;
    }
  }
}

TEST_F(ComponentRead, AttributesSetAsTheGeneralPath) {
  // name, value (null: none), the texts stored, into lists with and without
  // the name; the callers' buffers as att_set leaves them.
  const struct {
    const char* name;
    const char* value;
  } cases[] = {
      {"PART", "ROW10"},          {"  PART ", " x y "},   {"\tA\t", "\t"},   {"", ""},
      {"B", nullptr},             {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRS TUVWXYZ"},
      {"ABCDEFGHIJKLMNOPQRS TU", "v"}, {" ABCDEFGHIJKLMNOPQRS  ", " 1234567890123456789  "},
      {"PART", ""},               {"  ", "  "},           {"a b", "c\td"},
  };
  const auto run = [&](bool shortcuts, std::string* out) {
    Shortcuts way(shortcuts);
    AttrNode* head = nullptr;
    for (int round = 0; round < 2; ++round) {
      for (const auto& c : cases) {
        char name[64] = {}, value[64] = {};
        std::snprintf(name, sizeof name, "%s", c.name);
        if (c.value) std::snprintf(value, sizeof value, "%s", c.value);
        AttrNode* node = att_set(&head, name, c.value ? value : nullptr);
        *out += std::string(name, sizeof name) + "|" + std::string(value, sizeof value) + "|";
        *out += att_name(node);
        *out += '=';
        *out += att_value(node);
        *out += '\n';
      }
    }
    for (AttrNode* n = head; n; n = n->next) {
      const uint8_t* t = n->text;
      *out += std::string(reinterpret_cast<const char*>(t), t[0] + t[t[0] + 2] + 4) + "\n";
    }
    att_list_free(&head);
  };
  std::string general, fast;
  run(false, &general);
  run(true, &fast);
  EXPECT_EQ(fast, general);
}

TEST_F(ComponentRead, ShapesFoundAsTheGeneralPath) {
  home.write("generated.ddf", generated({"plain", false, false, false}));
  ASSERT_EQ(load("generated.ddf"), 0) << boxes();
  ShapeRec* row = shp_first();
  ASSERT_NE(row, nullptr);
  const char* raws[] = {"ROW10", " row,10 ", "Row 10\t", "ABCDEFGHIJKLMNOPQRST", "\t a b,c \t", "", "  ", "r\tw"};
  const char* queries[] = {"ROW10", "ROW.10", "ROW_10", "ABCDEFGHIJKLMNOPQRST", "A_B.C", "", "R\tW", "row10",
                           "ROW10 ", "ROW_10\t"};
  char saved[SHP_NAME_LEN + 1];
  std::memcpy(saved, row->name, sizeof saved);
  for (const char* raw : raws) {
    std::memset(row->name, 0, sizeof row->name);
    std::memcpy(row->name, raw, std::strlen(raw));
    for (const char* q : queries) {
      ShapeRec* general;
      {
        Shortcuts off(false);
        general = shp_find(q);
      }
      Shortcuts on(true);
      EXPECT_EQ(shp_find(q), general) << '"' << raw << "\" \"" << q << '"';
    }
  }
  std::memcpy(row->name, saved, sizeof saved);
  // The extents at angle 0 as the general turn gives them, ordered or not.
  const int32_t kept[4] = {row->x_min, row->y_min, row->x_max, row->y_max};
  for (int swap = 0; swap < 4; ++swap) {
    if (swap & 1) std::swap(row->x_min, row->x_max);
    if (swap & 2) std::swap(row->y_min, row->y_max);
    int32_t got[4], want[4] = {row->x_min, row->x_max, row->y_min, row->y_max};
    box_rotate(want[0], want[1], want[2], want[3], 0);
    shp_extent_rotated(row, 0, &got[0], &got[2], &got[1], &got[3]);
    EXPECT_EQ(std::vector<int32_t>(got, got + 4), std::vector<int32_t>(want, want + 4)) << swap;
    row->x_min = kept[0], row->y_min = kept[1], row->x_max = kept[2], row->y_max = kept[3];
  }
  // The query normalized in place alike, to the byte.
  for (const char* q : {"row10", " Row10 ", "\tROW,10\t", "ROW 10", "  ", "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "a\tb"}) {
    char general[32], fast[32];
    std::memset(general, '#', sizeof general);
    std::memcpy(general, q, std::strlen(q) + 1);
    std::memcpy(fast, general, sizeof fast);
    ShapeRec* found;
    {
      Shortcuts off(false);
      found = shp_get(general);
    }
    Shortcuts on(true);
    EXPECT_EQ(shp_get(fast), found) << '"' << q << '"';
    EXPECT_EQ(std::string(fast, sizeof fast), std::string(general, sizeof general));
  }
}

TEST_F(ComponentRead, PadPlacesAreTheOneByOneLoads) {
  home.write("generated.ddf", generated({"plain", false, false, false}));
  ASSERT_EQ(load("generated.ddf"), 0) << boxes();
  for (ShapeRec* shape = shp_first(); shape; shape = shape->next) {
    SCOPED_TRACE(shape->name);
    if (shape->pad_count == 0) {
      EXPECT_EQ(shp_pad_places(shape, 0), nullptr);
      continue;
    }
    for (int round = 0; round < 3; ++round) {
      // The second round with a pad changed in place: the kept places must
      // not be taken.
      if (round == 1) shp_pads(shape)[shape->pad_count - 1].x += 1000;
      if (round == 2) shp_pads(shape)[0].layers ^= 3u;
      // Each round starts at the angle the last one ended at.
      for (int32_t angle : {5760, 0, 11520, 17280, 1, 23039, -5760, -23040, -11520, -1, 5760, 5760}) {
        SCOPED_TRACE(angle);
        const ShapePadPlace* at = shp_pad_places(shape, angle);
        ASSERT_NE(at, nullptr);
        const ShapePadPlace left = shp_pad_current();
        for (int32_t i = 0; i < shape->pad_count; ++i) {
          ASSERT_EQ(shp_pad_load(shape, i, angle), 1);
          const ShapePadPlace& p = shp_pad_current();
          EXPECT_EQ(at[i].x, p.x);
          EXPECT_EQ(at[i].y, p.y);
          EXPECT_EQ(at[i].code, p.code);
          EXPECT_EQ(at[i].rotation, p.rotation);
          EXPECT_EQ(at[i].layers, p.layers);
        }
        const ShapePadPlace& last = shp_pad_current();
        EXPECT_EQ(left.x, last.x);
        EXPECT_EQ(left.y, last.y);
        EXPECT_EQ(left.code, last.code);
        EXPECT_EQ(left.rotation, last.rotation);
        EXPECT_EQ(left.layers, last.layers);
      }
    }
  }
}

TEST_F(ComponentRead, EachComponentLeavesTheShapesCurrentPadAsTheGeneralPath) {
  // Read one by one after a load, each component's record as the design
  // file's reader meets it after "*C": the result, the current pad the
  // reader leaves (before any recalc sets it again) and the pins.
  std::vector<std::string> texts;
  const struct {
    const char* shape;
    int rotation;
    int pins;
  } parts[] = {{"RowB", 0, 10},    {"ROW10", 5760, 10}, {"RowB", -5760, 10}, {"TWIN", 11520, 3},
               {"RowB", 5760, -3}, {"RowB", 0, -9},     {"ROW10", 0, -9},    {"RowB", -23040, 10}};
  int n = 0;
  for (const auto& p : parts) {
    std::string t;
    ++n;
    component(t, "N" + std::to_string(n), p.shape, (n - 4) * 15 * kMm, 60 * kMm, p.rotation, p.pins, n);
    texts.push_back(" " + t.substr(3));  // after "*C"; a blank read first fills the buffer
  }
  const auto run = [&](bool shortcuts) {
    home.write("generated.ddf", generated({"plain", false, false, false}));
    EXPECT_EQ(load("generated.ddf"), 0) << boxes();
    std::string out;
    Shortcuts way(shortcuts);
    // Drilled pins of a new component within these layers (the pins after
    // a bad one keep them).
    pad_default_layers_set(0x1u);
    for (size_t i = 0; i < texts.size(); ++i) {
      home.write("one.txt", texts[i]);
      ScanStream* st = scan_open_mode(home.file("one.txt").c_str(), 1);
      EXPECT_NE(st, nullptr);
      if (!st) break;
      scan_getc(st);
      const int32_t r = cmp_record_read(st, 5, 50, 0, 0);
      const ShapePadPlace& p = shp_pad_current();
      add(out, "%lld: %lld pad %lld %lld %lld", static_cast<long long>(i), r, p.x, p.y, p.code);
      add(out, " %lld %llx line %lld\n", p.rotation, p.layers, scan_line_number(st));
      scan_close(st);
    }
    pad_default_layers_set(0xFFFFFFFFu);
    return out + design_state();
  };
  const std::string general = run(false);
  EXPECT_EQ(run(true), general);
  {
    const bool was = scan_fast_rows_enable(false);
    EXPECT_EQ(run(true), general);
    scan_fast_rows_enable(was);
  }
  // RowB's last pad is SMD: its next to last one, drilled, is the current.
  EXPECT_NE(general.find("0: 0 pad 3000000 0 1 0 5 "), std::string::npos) << general;
  EXPECT_NE(general.find("5: -2 pad"), std::string::npos) << general;
}

namespace {
// A small design with one component or net record written out whole.
std::string design_with(const std::string& net, const std::string& record) {
  std::string s;
  bench_design_head(s, 100 * kMm);
  more_shapes(s);
  for (int n = 0; n < 40; ++n) add(s, "*N \"N%lld 0 0 0 0 0 0 0 0;\n", n);
  s += net;
  component(s, "A1", "ROW10", -50 * kMm, 50 * kMm, 0, 10, 1);
  s += record;
  component(s, "Z1", "ROW10", 50 * kMm, -50 * kMm, 0, 10, 2);
  s += "*X 0 -90000000 2540000 1905000 100 0 1 GEN BOARD\n";
  return s;
}

std::string replaced(std::string s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

std::string with_crlf(std::string s) {
  for (size_t at = 0; (at = s.find('\n', at)) != std::string::npos; at += 2) s.insert(at, "\r");
  return s;
}
}  // namespace

// Component heads and net records in the plain form and in every other
// form a reader meets (blanks, tabs, CR LF and lone CRs, long and odd
// texts, numbers at their edges, reals of other forms, an unknown shape,
// targets and places off the range), each read at once or row by row
// alike, whether it loads or fails.
TEST_F(ComponentRead, HeadsAndNetsOfEveryFormReadAsTheGeneralPaths) {
  const std::string head = "*C U1 /V1 ROW10\n1000000,2000000,0,0,2000000,0,800000,1000000,100,0,-2000000,0,800000,"
                           "1000000,100\n-2000000001,-2000000001,0,0,0,-1,0\n1 3 2 3 3 3 4 3\n5 3 6 3 7 3 8 "
                           "3\n9 3 10 3\nPART=ROW10\n;\n";
  const std::string tail = "0,0,0,-1,0\n";
  const struct {
    const char* name;
    std::string from, to;
  } heads[] = {
      {"plain", "", ""},
      {"tab after designator", " U1 /", " U1\t /"},
      {"tab in designator", "U1", "U\t1"},
      {"NUL in designator", "U1", std::string("U\0" "1", 3)},
      {"blanks", "*C U1 /V1 ROW10\n", "*C    U1   /V1   ROW10\n"},
      {"blank after shape", "ROW10\n", "ROW10 \n"},
      {"shape in lower case", "ROW10\n", "row10\n"},
      {"shape too long", "ROW10\n", "ROW10ABCDEFGHIJKLMNOPQRSTUV\n"},
      {"shape unknown", "ROW10\n", "NOSUCH\n"},
      {"shape cut to its length", "V1 ROW10\n", "V1 TWINABCDEFGHIJKLMNOPQRS\n"},
      {"value without slash", "/V1", "V1"},
      {"value long", "/V1", "/V1234567890123456789012345"},
      {"designator long", " U1 ", " U1234567890123456789012345 "},
      {"designator of 300", " U1 ", " U" + std::string(300, 'x') + " "},
      {"lone CR after shape", "ROW10\n", "ROW10\r"},
      {"lone CR after texts", "100\n-2000000001", "100\r-2000000001"},
      {"blank before x", "\n1000000,", "\n 1000000,"},
      {"empty field", "1000000,2000000", "1000000,,2000000"},
      {"x at the edge", "1000000,2000000,0,", "2147483647,2000000,0,"},
      {"x overflow", "1000000,2000000,0,", "21474836470,2000000,0,"},
      {"turned", "1000000,2000000,0,", "1000000,2000000,5760,"},
      {"place ends its line", "1000000,2000000,0,", "1000000,2000000,0\n"},
      {"thickness and comma", "100\n-2000000001", "100,\n-2000000001"},
      {"target set", "-2000000001,-2000000001,", "5000000,-7000000,"},
      {"target at the edges", "-2000000001,-2000000001,", "2147483647,-2147483648,"},
      {"real -0", tail, "0,0,0,-0,0\n"},
      {"real a half", tail, "0,0,0,0.5,0\n"},
      {"real with plus", tail, "0,0,0,+1,0\n"},
      {"real with exponent", tail, "0,0,0,1e3,0\n"},
      {"real of 9 digits", tail, "0,0,0,123456789,0\n"},
      {"real of 10 digits", tail, "0,0,0,1234567890,0\n"},
      {"real and blank", tail, "0,0,0,-1 ,0\n"},
      {"blank and real", tail, "0,0,0, -1,0\n"},
      {"no real", tail, "0,0,0,,0\n"},
      {"words at the edges", tail, "4294967295,65537,-5,-1,-9\n"},
      {"word negative", tail, "-1,0,0,-1,0\n"},
      {"word overflow", tail, "4294967296,0,0,-1,0\n"},
      {"flags big", tail, "0,0,0,-1,300\n"},
      {"no flags", tail, "0,0,0,-1\n"},
  };
  const std::string net = "*N \"NX 1 -5 5 -6 6 100 -200 3;\n";
  const struct {
    const char* name;
    std::string from, to;
  } nets[] = {
      {"net plain", "", ""},
      {"net blanks", "\"NX 1 -5", "  \"NX  1  -5"},
      {"net tab", "\"NX 1", "\"NX\t1"},
      {"net unquoted", "\"NX", "NX"},
      {"net name long", "\"NX", "\"NX" + std::string(50, 'y')},
      {"net name of 300", "\"NX", "\"NX" + std::string(300, 'y')},
      {"net sums of 10 digits", "100 -200", "-9999999999 9999999999"},
      {"net sums of 11 digits", "100 -200", "12345678901 -12345678901"},
      {"net count at 65535", "3;", "65535;"},
      {"net count past 16 bits", "3;", "70000;"},
      {"net count negative", "3;", "-1;"},
      {"net class negative", "\"NX 1", "\"NX -1"},
      {"net box unset", "-5 5 -6 6", "-2000000001 -2000000001 -2000000001 -2000000001"},
      {"net box at the edge", "-5 5", "2147483647 -2147483648"},
      {"net without end", "3;\n", "3\n"},
      {"net blank before end", "3;", "3 ;"},
      {"net end on the next line", "3;", "3\n;"},
  };
  int loaded = 0, failed = 0;
  for (const bool crlf : {false, true}) {
    for (const auto& h : heads) {
      SCOPED_TRACE(std::string(h.name) + (crlf ? " CR LF" : ""));
      const std::string record = h.from.empty() ? head : replaced(head, h.from, h.to);
      const std::string text = design_with(net, record);
      home.write("form.ddf", crlf ? with_crlf(text) : text);
      (both_ways(home.file("form.ddf")).result == 0 ? loaded : failed) += 1;
    }
    for (const auto& n : nets) {
      SCOPED_TRACE(std::string(n.name) + (crlf ? " CR LF" : ""));
      const std::string text = design_with(n.from.empty() ? net : replaced(net, n.from, n.to), head);
      home.write("form.ddf", crlf ? with_crlf(text) : text);
      (both_ways(home.file("form.ddf")).result == 0 ? loaded : failed) += 1;
    }
  }
  EXPECT_GT(loaded, 40);
  EXPECT_GT(failed, 20);
}

// A design of many components and nets whose records lie across the read
// buffer's block ends at many places, LF and CR LF.
TEST_F(ComponentRead, RecordsAcrossBlockEndsReadAsTheGeneralPaths) {
  std::string s;
  bench_design_head(s, 400 * kMm);
  for (int n = 0; n < 3000; ++n) {
    add(s, "*N \"N%lld", n);
    s += std::string(static_cast<size_t>(n % 13), 'n');
    add(s, " 0 0 0 0 0 %lld %lld 0;\n", n * 7, -n);
  }
  for (int c = 0; c < 1500; ++c) {
    const long long x = (c % 40 - 20) * 12 * kMm, y = (c / 40 - 20) * 12 * kMm;
    component(s, "U" + std::to_string(c) + std::string(static_cast<size_t>(c % 11), 'q'), "ROW10", x, y, 0, 10, c);
  }
  s += "*X 0 -90000000 2540000 1905000 100 0 1 GEN BOARD\n";
  ASSERT_GT(s.size(), 4u * SCAN_BLOCK);
  for (const bool crlf : {false, true}) {
    SCOPED_TRACE(crlf);
    home.write("blocks.ddf", crlf ? with_crlf(s) : s);
    EXPECT_EQ(both_ways(home.file("blocks.ddf")).result, 0);
  }
}
