// Designs loaded with the trace and pin rows read many at once and row by
// row, and the trace rows read at once stored in runs and one by one, give
// the same results, messages, trace elements, pins, debug log and saves: the
// project's design files, generated ones, and both mutated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_design.h"
#include "core/board/components.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_store.h"
#include "libs/records/text_stream.h"
#include "tests/core/board/design_file_fixture.h"

namespace {

// Trace groups longer and shorter than one call's rows, some ended after
// the flags, and a few elements of the other kinds. Off centre: the load
// moves every element (the board's extents not about 0).
std::string generated(unsigned seed, bool off_centre = false) {
  std::mt19937 rng(seed);
  std::string s;
  bench_design_head(s, 500000000);
  if (off_centre) {
    s.replace(s.find(", -500000000, -500000000,"), 24, ", -300000000, -400000000");
  }
  for (int n = 0; n < 40; ++n) bench_design_line(s, "*N \"N%lld 0 0 0 0 0 0 0 0;\n", n);
  for (int c = 0; c < 8; ++c) bench_design_row10(s, c + 1, (c - 4) * 12000000LL, 0, c * 10, 40);
  // Pins of every layer form, of no net, a few rows one to a line or with
  // two blanks before them; two rows more than the shape's pins (the
  // attributes' reader takes them).
  static const char* const kLayers[] = {"3", "ffffffff", "A", "0003", "Ff", "fff00003", "1"};
  for (int c = 0; c < 6; ++c) {
    bench_design_line(s, "*C P%lld /V ROW10\n%lld,30000000,0,", c + 1, (c - 3) * 12000000LL);
    s += "0,2000000,0,800000,1000000,100,0,-2000000,0,800000,1000000,100\n";
    s += "-2000000001,-2000000001,0,0,0,-1,0";
    for (int p = 0; p < (c == 4 ? 12 : 10); ++p) {
      s += p % 4 == 0 || c == 5 ? "\n" : rng() % 5 == 0 ? "  " : " ";
      s += rng() % 8 == 0 ? "65535" : std::to_string((c * 7 + p) % 40);
      s += " ";
      s += kLayers[rng() % std::size(kLayers)];
    }
    s += "\nPART=ROW10\n;\n";
  }
  const int kinds[4] = {1, 2, 4, 8};
  for (int g = 0; g < 30; ++g) {
    const int rows = 1 + static_cast<int>(rng() % 140);
    bench_design_line(s, "*LT %lld %lld\n", 1 + g % 2, (g - 15) * 1000000LL + 500000);
    const int kind = kinds[rng() % 4];
    for (int e = 0; e < rows; ++e) {
      const long long start = (e - rows / 2) * 6LL * 1000000;
      const bool last = e + 1 == rows;
      if (last && rng() % 3 == 0)
        bench_design_line(s, "%lld %lld %lld 3 0;\n", start, start + 4000000, e % 40);
      else
        bench_design_line(s, last ? "%lld %lld %lld 0 128 %lld;\n" : "%lld %lld %lld 0 128 %lld\n", start,
                          start + 4000000, e % 40, kind);
    }
    if (g % 7 == 3) bench_design_line(s, "*LV 1 0 0 1000000 2000000 %lld 0 0\n", g % 40);
  }
  s += ";\n";
  // Vias in columns of up to 70, their last four numbers mostly the same;
  // now and then a span past the table (a message in the log), a shift,
  // a rotation.
  for (int v = 0; v < 160; ++v) {
    if (v % 70 == 0) bench_design_line(s, v ? ";\n*V %lld" : "*V %lld", (v / 70 - 1) * 12000000LL + 6000000);
    const int odd = static_cast<int>(rng() % 16);
    bench_design_line(s, "\n%lld %lld 240 ", (v % 70 - 35) * 3000000LL + 1500000, v % 40);
    s += odd == 0 ? "FFFFFFFF" : odd == 1 ? "3" : "00000003";
    bench_design_line(s, " %lld %lld %lld %lld", odd == 2 ? 5760 : 0, odd == 3 ? 2 : 0, odd == 4 ? 7 : 0,
                      odd == 5 ? 0 : 1);
  }
  s += ";\n*X 0 -480000000 2540000 1905000 100 0 1 GEN BOARD\n";
  return s;
}

// Bytes changed where trace and via rows are: digits, signs, blanks, line ends,
// separators, letters; a group ended early; a net beyond the table; bytes
// put in or taken out.
std::string mutated(const std::string& text, std::mt19937& rng) {
  std::vector<size_t> groups, pins;
  for (size_t at = text.find("*LT"); at != std::string::npos; at = text.find("*LT", at + 1)) groups.push_back(at);
  for (size_t at = text.find("\n*V "); at != std::string::npos; at = text.find("\n*V ", at + 1)) groups.push_back(at);
  // A component's pin rows start on its fourth line.
  for (size_t at = text.find("\n*C "); at != std::string::npos; at = text.find("\n*C ", at + 1)) {
    size_t line = at;
    for (int n = 0; n < 3 && line != std::string::npos; ++n) line = text.find('\n', line + 1);
    if (line != std::string::npos) pins.push_back(line);
  }
  std::string s = text;
  if (groups.empty() && pins.empty()) return s;
  static const char kNoise[] = "0123456789- ;\n\r\tx:aFg";
  const int changes = 1 + static_cast<int>(rng() % 4);
  for (int m = 0; m < changes; ++m) {
    const bool in_pins = groups.empty() || (!pins.empty() && rng() % 2);
    const size_t at = std::min(s.size() - 1, in_pins ? pins[rng() % pins.size()] + rng() % 60
                                                     : groups[rng() % groups.size()] + 12 + rng() % 3000);
    switch (rng() % 6) {
      case 0: s[at] = kNoise[rng() % (sizeof kNoise - 1)]; break;
      case 1: s.insert(at, 1, kNoise[rng() % (sizeof kNoise - 1)]); break;
      case 2: s.erase(at, 1); break;
      case 3: s.insert(at, rng() % 2 ? "\r\n" : "\n"); break;
      case 4: {
        // A group ended early, on its own line or with a row after it on
        // the same line: the rows after it are not the group's.
        const size_t line = s.find('\n', at);
        if (line == std::string::npos) break;
        const size_t cr = line > 0 && s[line - 1] == '\r' ? 1 : 0;
        if (rng() % 2) s.insert(line - cr, ";");
        else s.replace(line - cr, 1 + cr, ";");
        break;
      }
      default: {
        // A row's net field made one the net table does not hold (in pin
        // rows, the second pin's).
        const size_t line = s.find('\n', at);
        if (line == std::string::npos || line + 1 >= s.size() || !std::isdigit(static_cast<unsigned char>(s[line + 1])))
          break;
        size_t field = line + 1;
        for (int blanks = 0; field < s.size() && blanks < 2; ++field) blanks += s[field] == ' ';
        s.insert(field, "9999");
      }
    }
  }
  return s;
}

std::vector<std::string> g_elements;

int note_element(TrcHandle* h) {
  std::string e = std::to_string(h->kind) + " " + std::to_string(h->layer) + " " + std::to_string(h->key) + " " +
                  std::to_string(h->start) + " " + std::to_string(h->rec->net) + " " + std::to_string(h->rec->code) +
                  " " + std::to_string(h->rec->flags);
  if (h->kind == TRC_HORZ || h->kind == TRC_VERT || h->kind == TRC_DIAG_UP || h->kind == TRC_DIAG_DOWN)
    e += " " + std::to_string(static_cast<const TrcLineRec*>(h->rec)->end);
  g_elements.push_back(e);
  return 0;
}

// Every trace element of every layer in the store's order, with its fields.
std::vector<std::string> elements() {
  g_elements.clear();
  for (int32_t layer = 1; layer <= TRC_LAYERS; ++layer) trc_walk_layer_plain(layer, TRC_ALL, note_element);
  return g_elements;
}

// Every pin and via of the store in its order, with the fields the pin
// rows set.
std::vector<std::string> pads() {
  g_elements.clear();
  pad_walk_plain([](PadHandle* h) {
    const PadRec* r = h->rec;
    g_elements.push_back(std::string(r->comp ? r->comp->refdes : "via") + " " + std::to_string(h->x) + " " +
                         std::to_string(h->y) + " " + std::to_string(r->pin) + " " + std::to_string(r->net) + " " +
                         std::to_string(r->layers) + " " + std::to_string(r->code));
    return 0;
  });
  return g_elements;
}

class DesignLoadRows : public DesignFileTest {
 protected:
  void TearDown() override {
    debug_log_state_reset();
    DesignFileTest::TearDown();
  }
  // Everything a load leaves, with the rows read at once or row by row;
  // with the log on, or off and then the log's column seen in progress
  // characters written after the load.
  // runs: the elements of the rows read at once stored in runs (else one
  // by one as they are checked). quick: the trace rows' digits read eight
  // at once, their tails and the component heads' and nets' numbers taken
  // from the row or record before where they can be.
  std::string load_way(const std::string& path, bool at_once, bool log, bool runs = true, bool quick = true) {
    dsg_delete_contents();
    debug_log_state_reset();
    std::remove("DEBUG.LOG");
    if (log) debug_log_enable();
    ddf_section_progress(0);  // the last section's name is not left from the load before
    const bool was = scan_fast_rows_enable(at_once);
    const bool was_runs = trc_lines_batch_enable(runs);
    const bool was_wide = scan_rows_wide_enable(quick);
    const bool was_tails = scan_rows_tails_enable(quick);
    const bool was_records = scan_record_tails_enable(quick);
    dsg_set_path(path.c_str());
    const int32_t r = ddf_load();
    scan_fast_rows_enable(was);
    trc_lines_batch_enable(was_runs);
    scan_rows_wide_enable(was_wide);
    scan_rows_tails_enable(was_tails);
    scan_record_tails_enable(was_records);
    if (!log) {
      debug_log_enable();
      for (int i = 0; i < 100; ++i) debug_log_char('.');
    }
    debug_log_close();
    std::string all = "result " + std::to_string(r) + "\nboxes " + boxes() + "\nlog " + home.read("DEBUG.LOG") + "\n";
    for (const std::string& e : elements()) all += e + "\n";
    for (const std::string& e : pads()) all += e + "\n";
    debug_log_state_reset();
    if (r == 0) all += "save\n" + save("saved.ddf");
    return all;
  }
  // Everything a routed result's import leaves on the board, both ways.
  std::string import_way(const std::string& board, const std::string& result, bool at_once, bool runs = true) {
    dsg_delete_contents();
    dsg_set_path(board.c_str());
    EXPECT_EQ(ddf_load(), 0) << board;
    boxes();
    const bool was = scan_fast_rows_enable(at_once);
    const bool was_runs = trc_lines_batch_enable(runs);
    const int32_t r = ddf_import_route_result(result.c_str());
    scan_fast_rows_enable(was);
    trc_lines_batch_enable(was_runs);
    std::string all = "result " + std::to_string(r) + "\nboxes " + boxes() + "\n";
    for (const std::string& e : elements()) all += e + "\n";
    return all + "save\n" + save("saved.ddf");
  }
  void expect_alike(const std::string& path, int* loaded) {
    for (bool log : {true, false}) {
      const std::string one = load_way(path, false, log);
      const std::string many = load_way(path, true, log);
      EXPECT_EQ(one, many) << path << " log " << log;
      // With a log every element is stored as it is checked anyway.
      if (!log) {
        EXPECT_EQ(many, load_way(path, true, log, false)) << path << " stored one by one";
        EXPECT_EQ(many, load_way(path, true, log, true, false)) << path << " digits one at a time, tails read";
      }
      if (log && one.rfind("result 0\n", 0) == 0) ++*loaded;
    }
  }
};

}  // namespace

TEST_F(DesignLoadRows, RowsReadAtOnceLoadAsRowByRow) {
  std::vector<std::string> designs;
  for (const char* dir : {"/tests/data", "/examples", "/tests/fuzz/seeds/ddf_load", "/tests/fuzz/regress/ddf_check",
                          "/tests/fuzz/regress/ddf_roundtrip"}) {
    const std::filesystem::path root = std::string(SV_SOURCE_DIR) + dir;
    if (!std::filesystem::exists(root)) continue;
    for (const auto& f : std::filesystem::recursive_directory_iterator(root)) {
      const std::string name = f.path().string();
      if (f.is_regular_file() && (std::string(dir).find("regress") != std::string::npos ||
                                  f.path().extension() == ".ddf"))
        designs.push_back(name);
    }
  }
  std::sort(designs.begin(), designs.end());
  ASSERT_GT(designs.size(), 30u);
  // Generated designs, LF as written and CR LF as saved; the third off centre.
  for (unsigned seed : {1u, 2u, 3u}) {
    const std::string name = "gen" + std::to_string(seed) + ".ddf";
    home.write(name, generated(seed, seed == 3));
    designs.push_back(home.file(name));
    dsg_delete_contents();
    dsg_set_path(home.file(name).c_str());
    ASSERT_EQ(ddf_load(), 0) << boxes();
    home.write("crlf" + name, save("crlf" + name));
    designs.push_back(home.file("crlf" + name));
  }
  int loaded = 0;
  for (const std::string& design : designs) expect_alike(design, &loaded);
  EXPECT_GT(loaded, 30);
  // Mutants of the designs with the most trace groups and pins, in both.
  std::mt19937 rng(41);
  const std::string sources[] = {SV_SOURCE_DIR "/examples/demo_board.ddf",
                                 SV_SOURCE_DIR "/tests/data/route/routegen2_50_routed.ddf",
                                 SV_SOURCE_DIR "/tests/data/ddf/v401.ddf", SV_SOURCE_DIR "/tests/data/ddf/v480.ddf",
                                 home.file("gen1.ddf"), home.file("crlfgen2.ddf"), home.file("gen3.ddf")};
  int mutants = 0;
  for (const std::string& source : sources) {
    const std::string text = read_file(source);
    if (text.find("*LT") == std::string::npos && text.find("\n*C ") == std::string::npos) continue;
    for (int m = 0; m < 12; ++m, ++mutants) {
      home.write("mutant.ddf", mutated(text, rng));
      expect_alike(home.file("mutant.ddf"), &loaded);
    }
  }
  EXPECT_GE(mutants, 48);
  // Vias that fail their checks (a code past 255, a shift past 3) in the
  // middle of a column read at once: the message's line is the via's.
  for (const std::string& source : {home.file("gen1.ddf"), home.file("crlfgen2.ddf")}) {
    const std::string text = read_file(source);
    std::vector<size_t> rows;
    for (size_t at = text.find("\n*V "); at != std::string::npos; at = text.find('\n', at + 1))
      if (at + 1 < text.size() && (text[at + 1] == '-' || std::isdigit(static_cast<unsigned char>(text[at + 1]))))
        rows.push_back(at + 1);
    ASSERT_GT(rows.size(), 100u) << source;
    for (int m = 0; m < 6; ++m) {
      std::string s = text;
      size_t field = rows[rng() % rows.size()];
      for (int blanks = 0; blanks < (m % 2 ? 5 : 2); ++field) blanks += s[field] == ' ';
      s.insert(field, m % 2 ? "7" : "9999");
      home.write("via_mutant.ddf", s);
      const std::string one = load_way(home.file("via_mutant.ddf"), false, false);
      EXPECT_NE(one.find("line"), std::string::npos) << one.substr(0, 200);
      expect_alike(home.file("via_mutant.ddf"), &loaded);
    }
  }
}

TEST_F(DesignLoadRows, RoutedResultsImportAsRowByRow) {
  const std::string route = SV_SOURCE_DIR "/tests/data/route/";
  std::vector<std::pair<std::string, std::string>> pairs = {
      {route + "route4.ddf", route + "route4_routed.ddf"},
      {route + "routegen2_50.ddf", route + "routegen2_50_routed.ddf"}};
  std::mt19937 rng(43);
  for (int m = 0; m < 8; ++m) {
    const std::string name = "routed" + std::to_string(m) + ".ddf";
    home.write(name, mutated(read_file(pairs[m % 2].second), rng));
    pairs.push_back({pairs[m % 2].first, home.file(name)});
  }
  for (const auto& [board, result] : pairs) {
    const std::string one = import_way(board, result, false);
    EXPECT_EQ(one, import_way(board, result, true)) << result;
    EXPECT_EQ(one, import_way(board, result, true, false)) << result << " stored one by one";
    EXPECT_NE(one.find("save\n"), std::string::npos);
  }
}
