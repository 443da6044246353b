/*
 * Tests the rubber-band cursor drawing without a window. One test draws on a small byte canvas and
 * compares the pixels before and after, which proves that each drawing was erased; the registry
 * and visibility tests install recorder functions and compare the exact sequence of calls. The
 * fixture resets the crosshair state around each test, since that state lives outside the fixture,
 * and routes drawing to the canvas. Time passes only through advance_ms, so resting is repeatable.
 */
#include "libs/graph/crosshair.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "shell/ui_port.h"
#include "tests/support/scripted_shell.h"

namespace {

// A small byte canvas, one pixel per board unit: lines are rasterised and
// combined by the raster mode (7 exclusive-or, otherwise or).
class ByteCanvas : public DrawTarget {
 public:
  static constexpr int kSize = 200;
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kSize * kSize, 0);
  void set_attrs(int32_t, int32_t, int32_t, int32_t, int32_t colour, int32_t raster) override {
    colour_ = (uint8_t)colour;
    xor_ = raster == 7;
  }
  int32_t pixel(int32_t x, int32_t y) override {
    put(x, y);
    return 0;
  }
  int32_t line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t) override {
    // Bresenham's line with dy kept negative, so one error term serves both axes in all
    // directions. Both end points are drawn, and a line of zero length sets one pixel.
    int32_t dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1), sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    for (int32_t err = dx + dy;;) {
      put(x1, y1);
      if (x1 == x2 && y1 == y2) return 0;
      int32_t e2 = 2 * err;
      if (e2 >= dy) { err += dy; x1 += sx; }
      if (e2 <= dx) { err += dx; y1 += sy; }
    }
  }
  int32_t rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    for (int32_t y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
      for (int32_t x = std::min(x1, x2); x <= std::max(x1, x2); ++x) put(x, y);
    return 0;
  }
  int32_t arc(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
  int32_t circle(int32_t, int32_t, int32_t) override { return 0; }
  void clear() override { bytes.assign(bytes.size(), 0); }
  bool dirty() const override { return false; }
  void flush() override {}

 private:
  // Points off the canvas are dropped before the index is formed. Exclusive-or restores a byte
  // when the same colour is put twice, while or leaves it changed, so a drawing missed or repeated
  // by the crosshair shows up in the bytes.
  void put(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
    uint8_t& b = bytes[(size_t)y * kSize + x];
    b = xor_ ? (uint8_t)(b ^ colour_) : (uint8_t)(b | colour_);
  }
  uint8_t colour_ = 0;
  bool xor_ = false;
};

std::vector<std::string> g_calls;  // "slot:mode" of every recorded call
int16_t g_state = 0;               // what the recorders return

// Each N makes a separate function with its own address, which lets the registry tell the entries
// apart, while the log shows which one was called.
template <int N>
int16_t recorder(int32_t, int32_t, int32_t mode) {
  g_calls.push_back(std::to_string(N) + ":" + std::to_string(mode));
  return g_state;
}

class Crosshair : public ::testing::Test {
 protected:
  void SetUp() override {
    crsh_reset();
    g_calls.clear();
    g_state = 0;
    shell.set_draw_view(&canvas);
  }
  // Runs before the shell and canvas members are destroyed, so the reset can still use them.
  void TearDown() override { crsh_reset(); }
  ScriptedShell shell;
  ByteCanvas canvas;
};

TEST_F(Crosshair, RubberBandsMovingAndRestingLeaveTheCanvasAsItWas) {
  gr_draw_line(10, 10, 150, 120, 0, 3, 0, 0, 0);  // the board underneath, drawn with or
  gr_draw_box(40, 100, 90, 160, 5, 0, 1, 0);
  // Taken after the board is drawn but before any crosshair, so it is the state that erasing must
  // bring back.
  const std::vector<uint8_t> before = canvas.bytes;
  crsh_set_pos(50, 50);
  crsh_line_start(20, 20, 1);
  // Without this check the final comparison would also pass if nothing had been drawn at all.
  EXPECT_NE(canvas.bytes, before);
  crsh_move(120, 70);
  crsh_move(120, 70);                 // no movement: nothing redrawn
  shell.advance_ms(1000);
  crsh_move(120, 70);                 // rested: erased and drawn once more
  crsh_move(60, 150);
  crsh_box_start(30, 30);             // a rectangle too, from a new anchor
  crsh_move(90, 40);
  crsh_set_line_mode(0);
  crsh_move(10, 180);
  crsh_box_end();
  crsh_move(150, 20);
  crsh_remove_all();
  EXPECT_EQ(canvas.bytes, before);
}

TEST_F(Crosshair, RegistryKeepsTwentySlotsInOrder) {
  crshfunc fns[] = {recorder<0>,  recorder<1>,  recorder<2>,  recorder<3>,  recorder<4>,  recorder<5>,
                    recorder<6>,  recorder<7>,  recorder<8>,  recorder<9>,  recorder<10>, recorder<11>,
                    recorder<12>, recorder<13>, recorder<14>, recorder<15>, recorder<16>, recorder<17>,
                    recorder<18>, recorder<19>, recorder<20>};
  for (int i = 0; i < 20; ++i) crsh_install(fns[i], 0, 0);
  EXPECT_EQ(crsh_count(), 20);
  EXPECT_TRUE(shell.status.empty());
  crsh_install(fns[20], 0, 0);
  EXPECT_EQ(crsh_count(), 20);
  ASSERT_FALSE(shell.status.empty());
  EXPECT_NE(shell.status.back().find("Out of 'crshfunc' array:"), std::string::npos);
  // The table is still full here, yet the message is about the double entry, so that test must
  // come before the one for space.
  crsh_install(fns[4], 0, 0);
  EXPECT_NE(shell.status.back().find("Double entry of 'crshfunc':"), std::string::npos);
  crsh_remove_all();
  crsh_remove(fns[4]);
  EXPECT_NE(shell.status.back().find("Attempt to remove a not installed crshfunc:"), std::string::npos);
  // Removing slot 3 of 5 moves 4 and 5 down with their states.
  for (int i = 1; i <= 5; ++i) crsh_install(fns[i], 0, 0);
  g_calls.clear();
  crsh_remove(fns[3]);
  // Removal calls the function once with mode 1 to erase it, and the others are not touched.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"3:1"}));
  g_calls.clear();
  crsh_hide();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"1:1", "2:1", "4:1", "5:1"}));
}

TEST_F(Crosshair, ShowHideAndRestFollowTheFlags) {
  crsh_install(recorder<1>, 0, 0);
  // Show and hide return whether the crosshair was visible before the call, so a caller can
  // restore the earlier state.
  EXPECT_EQ(crsh_show(), 1);  // already shown: nothing drawn
  EXPECT_EQ(crsh_hide(), 1);
  EXPECT_EQ(crsh_hide(), 0);
  EXPECT_EQ(crsh_show(), 0);
  g_calls.clear();
  crsh_set_pos(0, 0);  // unchanged: no redraw
  EXPECT_TRUE(g_calls.empty());
  shell.advance_ms(1000);
  crsh_set_pos(0, 0);
  crsh_set_pos(0, 0);
  shell.advance_ms(1000);
  crsh_set_pos(0, 0);
  // Three calls follow the first rest and a second rest passes, yet there is one pair: erased with
  // 1, drawn with 0. A rest without movement in between redraws only once.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"1:1", "1:0"}));
  // A function with a kept state is redrawn and erased with modes 2 and 3.
  g_state = 1;
  crsh_set_pos(5, 5);
  g_calls.clear();
  shell.advance_ms(1000);
  crsh_set_pos(5, 5);
  crsh_set_pos(6, 6);
  // The rest erases with 1 and redraws with 2; the move to (6, 6) then erases that resting form
  // with 3 and draws normally with 0.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"1:1", "1:2", "1:3", "1:0"}));
}

// Mode 1 joins a straight and a 45 degree leg, the longer one first. For (100, 30) the diagonal
// covers 30 and the straight leg 70, so the bend is at (70, 0); for (100, 60) it is 60 against 40,
// so the diagonal leads to (60, 60).
TEST_F(Crosshair, LineBendsFollowTheMode) {
  struct Row { int32_t mode, x, y, cx, cy; } rows[] = {
      {2, 100, 30, 100, 30},  // straight: the end point
      {1, 100, 30, 70, 0},    // horizontal leg first, then the diagonal
      {1, 100, 60, 60, 60},   // the diagonal first
      {1, 30, 100, 0, 70},
      {1, 60, 100, 60, 60},
  };
  for (const Row& r : rows) {
    crsh_set_pos(r.x, r.y);
    crsh_line_start(0, 0, r.mode);
    int32_t cx, cy;
    crsh_line_corner(&cx, &cy);
    EXPECT_EQ(cx, r.cx) << r.mode << " " << r.x << "," << r.y;
    EXPECT_EQ(cy, r.cy) << r.mode << " " << r.x << "," << r.y;
    crsh_line_end();
  }
  // Following mode: crossing the anchor's vertical bends vertical first,
  // crossing its horizontal bends horizontal first.
  crsh_set_pos(100, 30);
  crsh_line_start(0, 0, 0);
  // x passes the anchor's 0 on the way from 100 to -20 while y stays at 30, which puts the bend at
  // (0, 30).
  crsh_move(-20, 30);
  int32_t cx, cy;
  crsh_line_corner(&cx, &cy);
  EXPECT_EQ(std::make_pair(cx, cy), std::make_pair(0, 30));
  // Now y passes 0 on the way from 30 to -10, and the bend switches to (-20, 0).
  crsh_move(-20, -10);
  crsh_line_corner(&cx, &cy);
  EXPECT_EQ(std::make_pair(cx, cy), std::make_pair(-20, 0));
  crsh_line_end();
}

}  // namespace
