/*
 * Draws texts with the stroke font through a callback that gathers the strokes, and compares those
 * strokes, or the boxes and origins worked out for a text, with values computed by hand. The
 * font's state outlives a single test, so the fixture resets it before and after each one. A test
 * then installs the callback, with or without a font file, draws, and reads the gathered list.
 * Small font files are compiled here from source text, some with bytes damaged on purpose, and the
 * built font is compared byte for byte with a fresh compile of its source.
 */
#include "libs/graph/stroke_font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/fontc/font_source.h"

namespace {

// One call of the stroke callback: starts is nonzero where a new line begins and 0 where the line
// runs on from the previous point. The stream operator below makes a failed comparison print
// points such as M(0,-20).
struct Stroke {
  int32_t x, y, starts;
  bool operator==(const Stroke& o) const { return x == o.x && y == o.y && starts == o.starts; }
};
std::ostream& operator<<(std::ostream& os, const Stroke& s) {
  return os << (s.starts ? "M" : "L") << "(" << s.x << "," << s.y << ")";
}

// The callback has no context argument, so the strokes gather in a global. It must be cleared
// between draws, or a comparison also sees the strokes of the earlier ones.
std::vector<Stroke> g_strokes;
void record(int32_t x, int32_t y, int32_t starts) { g_strokes.push_back({x, y, starts}); }

// The box glyph of a w = 80, size = 100 cell at x.
std::vector<Stroke> box_at(int32_t x) {
  // The box glyph spans columns 0 to 8 and rows 0 to 13, with the baseline at row 2. Width 80
  // gives 10 units a column and size 100 gives 10 a row, so its rows land at (0 - 2) x 10 = -20
  // and (13 - 2) x 10 = 110.
  return {{x, -20, 1}, {x + 80, -20, 0}, {x + 80, 110, 0}, {x, 110, 0}, {x, -20, 0}};
}

std::vector<Stroke> cat(std::vector<Stroke> a, const std::vector<Stroke>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class StrokeFont : public ::testing::Test {
 protected:
  void SetUp() override {
    font_reset();
    g_strokes.clear();
  }
  void TearDown() override {
    font_reset();
    for (const std::string& f : files_) std::remove(f.c_str());
  }
  // Writes bytes to a scratch file of this test and returns its path.
  std::string write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = ::testing::TempDir() + "stroke_font_" + name;
    // Binary mode keeps a byte 0x0A from becoming two on Windows. The stream closes on return, so
    // the whole file is on disk before a test loads it.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    files_.push_back(path);
    return path;
  }
  // A font compiled from a source that defines only what the compiler
  // needs, the given glyphs replacing the empty ones.
  std::vector<uint8_t> compile(const std::string& extra) {
    std::string src = "glyph box\n  0,0 8,0 8,13 0,13 0,0\n" + extra;
    FontGlyphs glyphs;
    std::string error;
    std::istringstream in(src);
    EXPECT_TRUE(font_source_parse(in, glyphs, error)) << error;
    // Indexing adds an empty entry only where the source gave none, so glyphs from extra are kept.
    // Without these entries the compile fails on the first missing character.
    for (int c = 32; c <= 126; ++c) glyphs[c];
    for (int d = 0; d < 10; ++d) glyphs[FONT_SOURCE_ALT + d];
    std::vector<uint8_t> file;
    EXPECT_TRUE(font_source_compile(glyphs, file, error)) << error;
    return file;
  }
  std::vector<std::string> files_;
};

TEST_F(StrokeFont, WithoutAFontEveryCharacterIsTheBox) {
  font_init(record, nullptr, 1);
  font_draw_text("AB", 0, 0, 80, 100, 0, 0);
  EXPECT_EQ(g_strokes, cat(box_at(0), box_at(80)));
  g_strokes.clear();
  // Angles count 64 to the degree, so 5760 is 90 degrees. A point (x, y) turns to (-y, x): the
  // corner (80, -20) becomes (20, 80).
  font_draw_text("A", 0, 0, 80, 100, 0, 5760);  // a quarter turn: the advance goes up
  std::vector<Stroke> turned = {{20, 0, 1}, {20, 80, 0}, {-110, 80, 0}, {-110, 0, 0}, {20, 0, 0}};
  EXPECT_EQ(g_strokes, turned);
  g_strokes.clear();
  // A zero width or a zero size draws nothing at all, not even the box.
  font_draw_text("A", 0, 0, 0, 100, 0, 0);
  font_draw_text("A", 0, 0, 80, 0, 0, 0);
  EXPECT_TRUE(g_strokes.empty());
}

TEST_F(StrokeFont, OverlineBetweenCarets) {
  font_init(record, nullptr, 1);
  font_draw_text("^AB^C", 0, 0, 80, 100, 0, 0);
  // 15 x 130 / 14 = 139 above the baseline, over the two characters; C
  // follows in the third cell.
  std::vector<Stroke> want = cat(cat(box_at(0), box_at(80)), {{0, 139, 1}, {160, 139, 0}});
  // The order counts here: the overline comes out at the closing caret, before the strokes of C.
  // The carets themselves take up no cell.
  EXPECT_EQ(g_strokes, cat(want, box_at(160)));
  g_strokes.clear();
  font_draw_text("C^AB", 0, 0, 80, 100, 0, 0);  // never closed: drawn at the end
  want = cat(cat(cat(box_at(0), box_at(80)), box_at(160)), {{80, 139, 1}, {240, 139, 0}});
  EXPECT_EQ(g_strokes, want);
  EXPECT_EQ(font_visible_len("^AB^C"), 3);
}

TEST_F(StrokeFont, JustificationMovesTheOrigin) {
  // From 0 to 8, just % 3 moves the origin back by none, half or all of the width, and just / 3
  // does the same with the height. Three cells of 100 are 300 wide and 130 high, so 4 gives (-150,
  // -65); a quarter turn makes that (65, -150). Values outside 0 to 8 leave the origin alone.
  struct Row { int32_t just, angle, dx, dy; } rows[] = {
      {0, 0, 0, 0},    {1, 0, -150, 0},  {2, 0, -300, 0},    {3, 0, 0, -65},   {4, 0, -150, -65},
      {5, 0, -300, -65}, {6, 0, 0, -130}, {7, 0, -150, -130}, {8, 0, -300, -130}, {9, 0, 0, 0},
      {-1, 0, 0, 0},   {4, 5760, 65, -150}};
  for (const Row& r : rows) {
    int32_t x = 1000, y = 2000;
    font_justify(x, y, 3, 100, 100, r.just, r.angle);
    EXPECT_EQ(x, 1000 + r.dx) << r.just;
    EXPECT_EQ(y, 2000 + r.dy) << r.just;
  }
  // A text at the edge of the 32-bit range stays at the edge.
  int32_t x = INT32_MIN + 10, y = INT32_MIN + 10;
  // The width of 20 x 1000000000 does not fit 32 bits, so the shift has to be clamped and must not
  // wrap round.
  font_justify(x, y, 20, 1000000000, 1000000000, 8, 0);
  EXPECT_EQ(x, INT32_MIN);
  EXPECT_EQ(y, INT32_MIN);
  int32_t x1, y1, x2, y2;
  font_text_box_calc2("ABC", INT32_MIN + 5, INT32_MAX - 5, 1000000000, 1000000000, 0, 2, &x1, &y1, &x2, &y2);
  EXPECT_EQ(x1, INT32_MIN);
  EXPECT_EQ(y2, INT32_MAX);
}

TEST_F(StrokeFont, CountBox) {
  // In the last row a 200 x 170 box turns by 45 degrees. Its corners go to (0, 0), (141, 141),
  // (-120, 120) and (21, 262), which span -120 to 141 across and 0 to 262 up.
  struct Row { const char* text; int32_t just, angle; int32_t box[4]; } rows[] = {
      {"ABC", 0, 0, {0, 0, 300, 170}},
      {"ABC", 4, 0, {-150, -85, 150, 85}},
      {"ABC", 8, 0, {-300, -170, 0, 0}},
      {"ABC", 12, 0, {0, 0, 0, 0}},
      {"^AB^C", 0, 0, {0, 0, 300, 182}},   // the overline adds 170 / 14
      {"ABC", 0, 5760, {-170, 0, 0, 300}},
      {"AB", 0, 2880, {-120, 0, 141, 262}}};
  for (const Row& r : rows) {
    int32_t b[4];
    font_text_box_calc2(r.text, 0, 0, 100, 140, r.angle, r.just, &b[0], &b[1], &b[2], &b[3]);
    EXPECT_EQ(std::vector<int32_t>(b, b + 4), std::vector<int32_t>(r.box, r.box + 4)) << r.text << " " << r.just;
  }
}

TEST_F(StrokeFont, StrokeBoxes) {
  int32_t b[4];
  font_text_box("AB", 0, 0, 80, 100, 5, 0, 0, &b[0], &b[1], &b[2], &b[3]);
  // With no font loaded the strokes are two boxes, 0 to 160 by -20 to 110. Each side grows by half
  // the line width rounded up, 3 for a width of 5.
  EXPECT_EQ((std::vector<int32_t>(b, b + 4)), (std::vector<int32_t>{-3, -23, 163, 113}));
  // Without strokes the box shrinks to the anchor point, and the line width is not added.
  font_text_box("", 7, 9, 80, 100, 5, 0, 0, &b[0], &b[1], &b[2], &b[3]);
  EXPECT_EQ((std::vector<int32_t>(b, b + 4)), (std::vector<int32_t>{7, 9, 7, 9}));
  // Both reading directions: the text turned half round about its origin.
  font_text_box_both("AB", 0, 0, 80, 100, 4, 0, 0, &b[0], &b[1], &b[2], &b[3]);
  // A line width of 4 adds 2, so the upright box is (-2, -22) to (162, 112) and the turned one
  // (-162, -112) to (2, 22). The result covers both.
  EXPECT_EQ((std::vector<int32_t>(b, b + 4)), (std::vector<int32_t>{-162, -112, 162, 112}));
  // A text without strokes is found at its anchor.
  font_text_box_both("", 500, 600, 80, 100, 3, 0, 0, &b[0], &b[1], &b[2], &b[3]);
  EXPECT_EQ((std::vector<int32_t>(b, b + 4)), (std::vector<int32_t>{498, 598, 502, 602}));
}

TEST_F(StrokeFont, BoxFunctionsKeepTheInstalledCallback) {
  font_init(record, nullptr, 1);
  int32_t b[4];
  font_text_box("A", 0, 0, 80, 100, 0, 0, 0, &b[0], &b[1], &b[2], &b[3]);
  EXPECT_TRUE(g_strokes.empty());
  font_draw_text("A", 0, 0, 80, 100, 0, 0);
  EXPECT_EQ(g_strokes.size(), 5u);
  // One saved slot, not a stack: a second push loses the first callback.
  font_push_stroke(nullptr);
  // The first push saved record; this one saves the null callback over it. The pop therefore
  // brings back null, and drawing with it is harmless but records nothing.
  font_push_stroke(nullptr);
  font_pop_stroke();
  g_strokes.clear();
  font_draw_text("A", 0, 0, 80, 100, 0, 0);
  EXPECT_TRUE(g_strokes.empty());
}

TEST_F(StrokeFont, LoadedGlyphsAndAlternativeDigits) {
  std::vector<uint8_t> file = compile(
      "glyph 'A'\n  0,2 8,2\n"       // a line along the baseline
      "glyph '1'\n  4,2 4,12\n"
      "glyph alt1\n  0,12 8,12\n");
  std::string path = write_file("small.fnt", file);
  ASSERT_EQ(font_init(record, path.c_str(), 1), 1);
  font_draw_text("A1 ", 0, 0, 80, 100, 0, 0);
  // The digit stands in the second cell, so column 4 is 80 + 4 x 10 = 120, and its rows 2 to 12
  // run from 0 to 100.
  std::vector<Stroke> want = {{0, 0, 1}, {80, 0, 0}, {120, 0, 1}, {120, 100, 0}};  // ' ' draws nothing
  EXPECT_EQ(g_strokes, want);
  ASSERT_EQ(font_init(record, path.c_str(), 0), 1);  // digits from the alternative glyphs
  g_strokes.clear();
  font_draw_text("1", 0, 0, 80, 100, 0, 0);
  want = {{0, 100, 1}, {80, 100, 0}};
  EXPECT_EQ(g_strokes, want);
  g_strokes.clear();
  font_draw_text("\x01\xE9", 0, 0, 80, 100, 0, 0);  // codes without a glyph of their own
  EXPECT_EQ(g_strokes, cat(box_at(0), box_at(80)));
  // Freeing drops the glyphs but not the callback: the next draw is still recorded, now as the
  // box.
  font_free();
  g_strokes.clear();
  font_draw_text("1", 0, 0, 80, 100, 0, 0);
  EXPECT_EQ(g_strokes, box_at(0));
  EXPECT_EQ(font_init(record, (path + ".missing").c_str(), 1), 0);
}

TEST_F(StrokeFont, DamagedEntriesFallBackToTheBoxGlyph) {
  std::vector<uint8_t> file = compile("glyph 'D'\n  0,2 8,2\n");
  // The file begins with a table of two-byte offsets, low byte first, indexed by character code.
  // The entry of 'A', code 65, is at bytes 130 and 131.
  auto set_entry = [&file](int entry, int32_t off) {
    file[2 * entry] = static_cast<uint8_t>(off & 0xFF);
    file[2 * entry + 1] = static_cast<uint8_t>((off >> 8) & 0xFF);
  };
  set_entry('A', static_cast<int32_t>(file.size()) + 100);  // beyond the end of the file
  set_entry('B', -2);                                        // negative
  // This must come before the two bytes are appended, since the present size is the offset at
  // which the first of them will stand.
  set_entry('C', static_cast<int32_t>(file.size()));         // a glyph with no end byte
  file.push_back(0x80);
  file.push_back(0x70);
  std::string path = write_file("damaged.fnt", file);
  ASSERT_EQ(font_init(record, path.c_str(), 1), 1);
  font_draw_text("ABCD", 0, 0, 80, 100, 0, 0);
  // The intact 'D' still draws its own line in the fourth cell, 240 to 320, so damage to one entry
  // does not spread to the others.
  std::vector<Stroke> want = cat(cat(cat(box_at(0), box_at(80)), box_at(160)), {{240, 0, 1}, {320, 0, 0}});
  EXPECT_EQ(g_strokes, want);
  // A file too short for its offset table still loads; every entry it
  // cannot hold is the box.
  std::string stub = write_file("stub.fnt", {0x05, 0x00, 0xFF});
  // Three bytes hold entry 0 and half of entry 1, far short of the entry for 'A'.
  ASSERT_EQ(font_init(record, stub.c_str(), 1), 1);
  g_strokes.clear();
  font_draw_text("A", 0, 0, 80, 100, 0, 0);
  EXPECT_EQ(g_strokes, box_at(0));
}

TEST(FontSource, RejectsBadSources) {
  // Columns run from 0 to 8, so 9 is the first one outside. A repeated glyph is refused at its
  // heading, even when neither copy has strokes.
  struct Row { const char* src; const char* error; } rows[] = {
      {"glyph 'A'\n  9,2 1,1\n", "line 2: point '9,2' lies outside the 9 x 14 grid"},
      {"glyph 'A'\n  1,2\n", "line 2: a stroke needs at least two points"},
      {"glyph 'A'\nglyph 'A'\n", "line 2: glyph 'A' given twice"},
      {"  1,2 3,4\n", "line 1: a stroke before the first glyph"},
      {"glyph alpha\n", "line 1: unknown glyph name 'alpha'"},
      {"glyph 'A'\n  1;2 3,4\n", "line 2: point '1;2' is not col,row"}};
  for (const Row& r : rows) {
    std::istringstream in(r.src);
    FontGlyphs glyphs;
    std::string error;
    EXPECT_FALSE(font_source_parse(in, glyphs, error)) << r.src;
    EXPECT_EQ(error, r.error);
  }
  FontGlyphs glyphs;
  // Indexing adds an empty box glyph, so the error names the space, the first of the characters 32
  // to 126.
  glyphs[FONT_SOURCE_BOX];
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_FALSE(font_source_compile(glyphs, file, error));
  EXPECT_EQ(error, "glyph ' ' is missing");
}

TEST_F(StrokeFont, ShippedFontHasEveryCharacter) {
  std::ifstream src(std::string(SV_SOURCE_DIR) + "/data/font/ibm.txt");
  FontGlyphs glyphs;
  std::string error;
  ASSERT_TRUE(font_source_parse(src, glyphs, error)) << error;
  std::vector<uint8_t> compiled;
  ASSERT_TRUE(font_source_compile(glyphs, compiled, error)) << error;
  std::string path = std::string(SV_BIN_DIR) + "/ibm.fnt";
  std::ifstream built(path, std::ios::binary);
  ASSERT_TRUE(built) << path << " is built with the program";
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(built)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, compiled);
  // Every printable character and every digit of both kinds has strokes of
  // its own, not the box of a missing character.
  ASSERT_EQ(font_init(record, path.c_str(), 1), 1);
  const std::vector<Stroke> box = box_at(0);
  // The list is returned as a copy, so kept results survive the next clear. Drawing at the origin
  // makes them comparable with box_at(0).
  auto strokes_of = [](uint8_t c) {
    g_strokes.clear();
    int32_t x = 0, y = 0;
    font_draw_char(c, x, y, 80, 100, 0);
    return g_strokes;
  };
  for (int c = 33; c <= 126; ++c) {
    std::vector<Stroke> s = strokes_of(static_cast<uint8_t>(c));
    EXPECT_FALSE(s.empty()) << static_cast<char>(c);
    EXPECT_NE(s, box) << static_cast<char>(c);
  }
  EXPECT_TRUE(strokes_of(' ').empty());
  EXPECT_EQ(strokes_of(0x7F), box);
  std::vector<std::vector<Stroke>> plain;
  for (char d = '0'; d <= '9'; ++d) plain.push_back(strokes_of(static_cast<uint8_t>(d)));
  // Loading with 0 switches to the alternative digits, so the plain ones had to be gathered before
  // this call.
  ASSERT_EQ(font_init(record, path.c_str(), 0), 1);
  for (char d = '0'; d <= '9'; ++d) {
    std::vector<Stroke> s = strokes_of(static_cast<uint8_t>(d));
    EXPECT_NE(s, box) << "alternative " << d;
    EXPECT_NE(s, plain[static_cast<size_t>(d - '0')]) << "alternative " << d;
  }
}

}  // namespace
