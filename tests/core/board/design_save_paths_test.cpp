// The save's direct text path writes what the writers' printing paths
// write, byte for byte, in both number forms; so do the trace writer's
// rows tree by tree, the component records written straight into the
// buffer, and the text written in small chunks. A save that fails in any
// chunk leaves the design and its backup as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_design.h"
#include "core/board/attributes.h"
#include "core/board/components.h"
#include "core/board/copper_records.h"
#include "core/board/net_records.h"
#include "core/board/shapes.h"
#include "tests/core/board/design_file_fixture.h"

namespace {

// Every record kind the writers write: nets (one without a name), components
// (pins with and without nets, attributes, an unset and a set force target),
// straight groups of all four directions (negative keys and starts, the
// largest net and code, both flags), vectors, arcs, areas with and without
// fills, a long outline, an empty fill list, via columns (every layer bit,
// negative rotation, every shift and span bit), texts; coordinates far out.
// Seven nets and rows of 100 straight elements on layer 1, a row a key
// from first_key on; with_component, one component before the rows.
std::string rows_design(int keys, long long first_key, bool with_component) {
  std::string big;
  bench_design_head(big, 500000000);
  for (int n = 0; n < 7; ++n) bench_design_line(big, "*N \"N%lld 0 0 0 0 0 0 0 0;\n", n);
  if (with_component) bench_design_row10(big, 1, 0, 0, 0, 7);
  for (int key = 0; key < keys; ++key) {
    bench_design_line(big, "*LT 1 %lld\n", key * 1000000LL + first_key);
    for (int i = 0; i < 100; ++i)
      bench_design_line(big, i + 1 < 100 ? "%lld %lld %lld 0 0 1\n" : "%lld %lld %lld 0 0 1;\n", i * 3000000LL - 300000000,
          i * 3000000LL - 299000000, i % 7);
  }
  big += ";\n";
  return big;
}

std::string generated() {
  std::string s;
  bench_design_head(s, 1000000000);
  s += "*N \" 0 0 0 0 0 0 0 0;\n";
  for (int n = 1; n < 12; ++n) bench_design_line(s, "*N \"NET%lld %lld 0 0 0 0 0 0 0;\n", n, n % 3);
  const long long far = 990000000;
  const long long at[][2] = {{-far + 6000000, -far + 6000000}, {far - 6000000, far - 6000000}, {0, 0}, {-12345678, 7654321}};
  for (int c = 0; c < 4; ++c) {
    bench_design_line(s, "*C U%lld /V%lld ROW10\n%lld,", c + 1, c * 1000, at[c][0]);
    bench_design_line(s, "%lld,%lld,", at[c][1], c * 5760 - 5760);
    s += "0,2000000,0,800000,1000000,100,-7,-2000000,-45,800000,1000000,100\n";
    if (c % 2) s += "-2000000001,-2000000001,0,0,0,-1,0";
    else bench_design_line(s, "%lld,%lld,4294967295,0,-2147483648,0.125,64", at[c][0] + 1000, -at[c][1]);
    for (int p = 0; p < 10; ++p) bench_design_line(s, p % 4 == 0 ? "\n%lld %lld" : " %lld %lld", p % 3 ? p % 12 : 65535, p ? 3 : 0);
    s += c == 3 ? "\n;\n" : "\nPART=ROW10\nMFR=X\n;\n";
  }
  const int kinds[4] = {1, 2, 4, 8};
  for (int layer = 1; layer <= 2; ++layer) {
    for (int k = 0; k < 4; ++k)
      for (long long key : {-far, -1LL, 0LL, 7LL, far}) {
        bench_design_line(s, "*LT %lld %lld\n", layer, key);
        for (int i = 0; i < 5; ++i) {
          const long long start = (i - 2) * 300000000LL - 1;
          bench_design_line(s, "%lld %lld %lld %lld ", start, start + (i ? 299999999 : 1), i == 4 ? 65535 : i, i == 3 ? 63 : i);
          bench_design_line(s, i + 1 < 5 ? "%lld %lld\n" : "%lld %lld;\n", i % 2 ? 128 : 0, kinds[k]);
        }
      }
    bench_design_line(s, "*LV %lld -900000000 900000000 -899999999 -900000000 65535 63 128\n", layer);
    bench_design_line(s, "*LV %lld 0 0 1 1 0 0 0\n", layer);
    bench_design_line(s, "*LA %lld 0 -800000000 90000000 -5120 11520 2 1 0\n", layer);
    bench_design_line(s, "*LA %lld -1 1 1 23039 1 65535 63 128\n", layer);
    bench_design_line(s, "*LP %lld 0 1 508000 0 254000 1 0\n", layer);
    s += " -22860000 -16510000 22860000 -16510000 22860000 16510000 2540000 16510000 2540000 15240000\n";
    s += "-2540000 15240000 -2540000 16510000 -22860000 16510000:\n";
    s += " -20320000 -13970000 -2540000 -13970000 -2540000 -1270000 -20320000 -1270000:\n";
    s += " 2540000 -13970000 20320000 -13970000 20320000 -1270000 12700000 -1270000 12700000 -5080000\n";
    s += "2540000 -5080000 2540000 -1270000;\n";
    bench_design_line(s, "*LP %lld 2 0 0 0 203200 1 128\n", layer);
    for (int i = 0; i < 40; ++i) bench_design_line(s, i % 6 == 5 ? "\n%lld %lld" : " %lld %lld", -far + i * 40000000LL, (i % 2) * far);
    s += ";\n";
  }
  s += ";\n";
  for (int col = 0; col < 4; ++col) {
    bench_design_line(s, col ? ";\n*V %lld" : "*V %lld", (col - 2) * 300000000LL + 1);
    for (int i = 0; i < 6; ++i)
      bench_design_line(s, "\n%lld %lld 240 ffffffff -5760 3 31 1", (i - 3) * 300000000LL - 7, i % 2 ? 65535 : i);
    bench_design_line(s, "\n%lld 1 255 00000001 0 0 0 0", 900000000);
  }
  s += ";\n*X 0 -480000000 2540000 1905000 100 0 1 GEN BOARD\n*X -7 7 1 1 100 5760 2 A\n";
  return s;
}

class DesignSavePaths : public DesignFileTest {
 protected:
  // The design saved in both forms, through the direct path or not; whole:
  // the trace rows tree by tree and the components straight into the
  // buffer (else element by element and gathered as a text first).
  std::vector<std::string> saves(bool direct, bool whole, const std::string& tag, size_t chunk = kDdfWriteChunk) {
    ddf_direct_text_enable(direct);
    const size_t was_chunk = ddf_write_chunk(chunk);
    const bool was_rows = trc_write_rows_direct(whole);
    const bool was_cmp = cmp_write_direct(whole);
    std::vector<std::string> out;
    out.push_back(save(tag + "-new.ddf"));
    const std::string old = home.file(tag + "-old.ddf");
    EXPECT_EQ(ddf_write_old(old.c_str()), 1);
    out.push_back(home.read(tag + "-old.ddf"));
    cmp_write_direct(was_cmp);
    trc_write_rows_direct(was_rows);
    ddf_write_chunk(was_chunk);
    ddf_direct_text_enable(true);
    return out;
  }
  void expect_same_saves(const std::string& what) {
    const std::vector<std::string> printed = saves(false, true, "printed");
    // The last in chunks of 4 KB: records end and begin all over the chunks.
    const std::vector<std::string> ways[] = {saves(true, false, "direct"), saves(true, true, "whole"),
                                             saves(true, true, "small", 4096)};
    for (const std::vector<std::string>& direct : ways) {
      ASSERT_EQ(printed.size(), direct.size());
      for (size_t i = 0; i < printed.size(); ++i) {
        EXPECT_FALSE(printed[i].empty()) << what << " form " << i;
        EXPECT_TRUE(printed[i] == direct[i]) << what << " form " << i << ": " << printed[i].size() << " against "
                                              << direct[i].size() << " bytes";
      }
    }
  }
};

}  // namespace

TEST_F(DesignSavePaths, GeneratedDesignsSaveAlikeBothWays) {
  ASSERT_EQ(load_text("generated.ddf", generated()), 0) << boxes();
  const std::string saved = save("check.ddf");
  for (const char* kind : {"*N \" ", "*C U4", "\r\nMFR=X\r\n", "*LT 2 -", "*LV 2", "*LA 1", "*LP 2", ":\r\n",
                           "*V ", " -5760 3 0 1\r\n", "*X "})
    EXPECT_NE(saved.find(kind), std::string::npos) << kind;
  expect_same_saves("generated");
  // An empty design, and one whose text is about 900 KB: many times the
  // 4 KB chunks of the last way, nearly half the default one.
  dsg_delete_contents();
  expect_same_saves("empty");
  const std::string big = rows_design(300, -150000000, false);
  ASSERT_EQ(load_text("big.ddf", big), 0) << boxes();
  expect_same_saves("big");
}

TEST_F(DesignSavePaths, FixturesSaveAlikeBothWays) {
  int32_t loaded = 0;
  for (const char* dir : {"/tests/data/ddf", "/tests/data/areas", "/tests/data/checks", "/examples", "/data"}) {
    const std::filesystem::path d = std::string(SV_SOURCE_DIR) + dir;
    if (!std::filesystem::is_directory(d)) continue;
    for (const auto& e : std::filesystem::directory_iterator(d)) {
      if (e.path().extension() != ".ddf") continue;
      dsg_delete_contents();
      dsg_set_path(e.path().c_str());
      if (ddf_load() != 0) {
        boxes();
        continue;
      }
      ++loaded;
      expect_same_saves(e.path().string());
    }
  }
  EXPECT_GE(loaded, 10);
}

// Names and attributes with the characters the writers change (blanks and
// tabs in names, ';' and '=' in attributes, line ends anywhere), empty
// names, a long attribute list, and records that reach past the buffer's
// chunk and make it grow.
TEST_F(DesignSavePaths, ComponentTextsOfEveryKindSaveAlike) {
  ASSERT_EQ(load_text("generated.ddf", generated()), 0) << boxes();
  const char* const names[][2] = {{"A B", "V\tX"}, {"", ""}, {"L\nE", "\n"}, {"\t \t", "V=1;2"}};
  int32_t i = 0;
  for (CompRec* c = cmp_first(); c; c = c->next, ++i) {
    std::snprintf(c->refdes, sizeof c->refdes, "%s", names[i % 4][0]);
    std::snprintf(c->value, sizeof c->value, "%s", names[i % 4][1]);
    for (int a = 0; a < 150 * (i % 2); ++a) {
      char name[24], value[24];
      std::snprintf(name, sizeof name, a % 3 ? "N%d=;" : "N%d\nX", a);
      std::snprintf(value, sizeof value, a % 2 ? "V;%d=" : "%d\n", a);
      att_set(&c->attributes, name, value);
    }
  }
  ShapeRec* const shape = cmp_first()->shape;
  char kept[sizeof shape->name];
  std::memcpy(kept, shape->name, sizeof kept);
  std::snprintf(shape->name, sizeof shape->name, "R W\n1");
  expect_same_saves("texts");
  const std::string saved = save("texts.ddf");
  for (const char* text : {"*C A_B /V_X R_W\r\n1\r\n", "*C ? / R_W", "*C L\r\nE /\r\n R_W", "*C ___ /V=1;2 R_W"})
    EXPECT_NE(saved.find(text), std::string::npos) << text;
  shape->name[0] = '\0';
  expect_same_saves("no shape name");
  std::memcpy(shape->name, kept, sizeof kept);
  // Enough components that records begin and end all over the chunk.
  std::string many;
  bench_design_head(many, 500000000);
  for (int n = 0; n < 40; ++n) bench_design_line(many, "*N \"N%lld 0 0 0 0 0 0 0 0;\n", n);
  for (int c = 0; c < 700; ++c)
    bench_design_row10(many, c + 1, (c % 30 - 15) * 12000000LL, (c / 30 - 12) * 12000000LL, c * 10, 40);
  ASSERT_EQ(load_text("many.ddf", many), 0) << boxes();
  i = 0;
  for (CompRec* c = cmp_first(); c; c = c->next, ++i)
    for (int a = 0; a < i % 97; ++a) {
      char name[24], value[24];
      std::snprintf(name, sizeof name, "A%d", a);
      std::snprintf(value, sizeof value, "%d;%d", i, a);
      att_set(&c->attributes, name, value);
    }
  expect_same_saves("many");
}

// The write fails in the first chunk, at a chunk's edge or in the last one:
// the save reports it and the design and its backup stay as they were.
TEST_F(DesignSavePaths, AnInterruptedSaveOfManyChunksLeavesDesignAndBackupIntact) {
  const std::string big = rows_design(40, -20000000, true);
  ASSERT_EQ(load_text("board.ddf", big), 0) << boxes();
  const std::string v1 = save("board.ddf");
  const std::string v2 = save("board.ddf");
  ASSERT_EQ(v1, v2);
  ASSERT_GT(v2.size(), size_t{24} * 4096);
  cmp_first()->flags ^= 1;  // the next save differs
  for (const size_t chunk : {size_t{4096}, kDdfWriteChunk}) {
    const size_t was = ddf_write_chunk(chunk);
    for (const int64_t limit : {int64_t{0}, int64_t{4095}, int64_t{4096}, int64_t{3 * 4096 + 5}, static_cast<int64_t>(v2.size()) - 1}) {
      ddf_test_write_limit(limit);
      EXPECT_EQ(ddf_save(1), 0) << chunk << " " << limit;
      EXPECT_EQ(boxes(), "Error: Error reading or writing the file|") << chunk << " " << limit;
      EXPECT_TRUE(home.read("board.ddf") == v2) << chunk << " " << limit;
      EXPECT_TRUE(home.read("board.bak") == v1) << chunk << " " << limit;
      EXPECT_FALSE(home.exists("board.ddf.tmp")) << chunk << " " << limit;
    }
    ddf_test_write_limit(-1);
    ddf_write_chunk(was);
  }
  dsg_set_path(home.file("board.ddf").c_str());
  EXPECT_EQ(ddf_save(0), 1);
  EXPECT_EQ(home.read("board.bak"), v2);
  EXPECT_NE(home.read("board.ddf"), v2);
}
