// Pin and gate swap sessions on the boards of tests/data/swap: the manual
// picks through the scripted shell, the automatic passes, and the saved
// result.
#include <string>
#include <vector>

#include "core/board/net_extents.h"
#include "core/board/net_table.h"
#include "libs/base/strings.h"
#include "tests/core/route/swap_fixture.h"

namespace {

// Drives whole swap sessions: mouse picks and keys are queued in the shell, then a manual method
// or the automatic run works through them on a loaded board. Results are read from four places:
// the nets on the pins, the back annotation lines, the boxes and status texts, and the bytes of
// the saved design. A gate swap is annotated as "12 part gate part gate" and a pin swap as "13
// part pin part pin". The input queue has to be filled before the method starts and renewed after
// it has run out.
class SwapSession : public SwapTest {
 protected:
  // The package file has to be in place before a method loads the swap data, and the key bindings
  // before one reads function keys.
  void SetUp() override {
    SwapTest::SetUp();
    swap_package_file();
    keypre_init(0);
    key_bind_defaults();
  }
  // The key state is closed before the base class takes down the core it was set up on.
  void TearDown() override {
    keypre_exit();
    SwapTest::TearDown();
  }
  // A fresh input script after one that ran out (which closes the window).
  static void fresh_input() {
    // The queue alone is not enough: the closing and abort flags left by the script that ran out
    // would still be set when the next method starts.
    evq_reset();
    input_set_closing(0);
    input_set_abort(0);
  }
  // Picks pin of ref (left click at its position).
  void pick(const char* ref, int32_t pin) {
    // The position is looked up when the pick is queued, not when it is used. That holds for a
    // chain of swaps because they exchange nets and leave the pads where they are.
    std::vector<int32_t> xy = pin_xy(ref, pin);
    // pin_xy returns an empty vector for an unknown part or pin, so the size is checked before the
    // two values are read.
    ASSERT_EQ(xy.size(), 2u) << ref << "." << pin;
    shell.point(xy[0], xy[1]);
  }
  // Runs a manual method at the level with the picks queued before it.
  int32_t run(int32_t level, int32_t (*method)()) {
    // The level comes first, then the mode, then the method. A return of 1 does not mean that a
    // swap was made; refused picks give 1 too.
    swap_level_set(level);
    EXPECT_EQ(swap_mode_begin(), 1);
    return method();
  }
  // The nets of pins first..last of ref.
  std::vector<uint32_t> nets(const char* ref, std::vector<int32_t> pins) {
    // The result follows the order of the list, and the pins need not be neighbours: {12, 13, 11}
    // lines up with pins 1, 2 and 3 of another gate.
    std::vector<uint32_t> out;
    for (int32_t p : pins) out.push_back(pin_net(ref, p));
    return out;
  }
  static uint32_t net(const char* name) {
    // The lookup gets a buffer of full net name size instead of the literal passed in.
    char n[NET_NAME_LEN + 1];
    string_copy(n, name, sizeof n);
    return net_number_by_name(n);
  }
  // Every net's box as kept, then as recomputed from the pins: they agree.
  static void expect_extents_current() {
    std::vector<std::vector<int64_t>> kept, fresh;
    // Net numbers are taken to run without gaps from 0; the first one without a record ends the
    // loop.
    for (uint16_t n = 0; Fndnnet(n); ++n) {
      NetRec* r = Fndnnet(n);
      kept.push_back({r->min_x, r->max_x, r->min_y, r->max_y, r->sum_x, r->sum_y, r->pin_count});
    }
    // The kept values must be copied before this call, which writes the new ones into the same
    // records.
    net_extent_recalc();
    for (uint16_t n = 0; Fndnnet(n); ++n) {
      NetRec* r = Fndnnet(n);
      fresh.push_back({r->min_x, r->max_x, r->min_y, r->max_y, r->sum_x, r->sum_y, r->pin_count});
    }
    EXPECT_EQ(kept, fresh);
  }
  // Saves, loads the saved file again and returns its bytes.
  std::string save_and_reload(const std::string& name) {
    std::string bytes = save(name);
    // The board in memory is dropped first, so what the tests read afterwards can only come from
    // the saved file.
    dsg_delete_contents();
    EXPECT_EQ(load(name), 0) << boxes();
    return bytes;
  }
};

TEST_F(SwapSession, GateSwapBetweenTwoPartsOfOneKindAtLevelOne) {
  load_board("quad.ddf");
  // Taken before the swap, because the check is that each gate now has exactly the nets the other
  // one had.
  const std::vector<uint32_t> a = nets("U1", {1, 2, 3}), b = nets("U4", {4, 5, 6});
  pick("U1", 1);
  // Pin 5 is the second pin of its gate while pin 1 is the first of the other: any pin stands for
  // its whole gate in gate mode.
  pick("U4", 5);
  EXPECT_EQ(run(1, swap_manual_gate), 1);
  EXPECT_EQ(nets("U1", {1, 2, 3}), b);
  EXPECT_EQ(nets("U4", {4, 5, 6}), a);
  EXPECT_EQ(shell.backanno, std::vector<std::string>{"12 U1 A U4 B"});
  EXPECT_TRUE(design_modified());
  EXPECT_TRUE(std::any_of(shell.status.begin(), shell.status.end(), [](const std::string& s) {
    return s.rfind("Gate swap: U1 pin 1 gate A              ", 0) == 0;
  }));
  EXPECT_TRUE(shell.boxes.empty()) << boxes();
  expect_extents_current();
  save_and_reload("swapped.ddf");
  // Gate B of U4 was unconnected, so U1 now has three pins without a net, and the saved file has
  // to keep that as well.
  EXPECT_EQ(nets("U1", {1, 2, 3}), (std::vector<uint32_t>(3, PAD_NET_NONE)));
  EXPECT_EQ(nets("U4", {4, 5, 6}), (std::vector<uint32_t>{net("A1"), net("A2"), net("AY")}));
}

TEST_F(SwapSession, SecondPicksChainFromTheLastSwappedGate) {
  load_board("quad.ddf");
  pick("U1", 1);
  pick("U4", 4);
  // Only one pick for the second swap: it starts from U4 gate B, where the first swap put the
  // nets, and exchanges that with gate D.
  pick("U4", 12);
  EXPECT_EQ(run(1, swap_manual_gate), 1);
  EXPECT_EQ(shell.backanno, (std::vector<std::string>{"12 U1 A U4 B", "12 U4 B U4 D"}));
  EXPECT_EQ(nets("U4", {12, 13, 11}), (std::vector<uint32_t>{net("A1"), net("A2"), net("AY")}));
  // Gate B of U4 was only a stop on the way: it gave its nets to gate D and got back three
  // unconnected pins.
  EXPECT_EQ(nets("U4", {4, 5, 6}), (std::vector<uint32_t>(3, PAD_NET_NONE)));
}

TEST_F(SwapSession, RefusedPicksTable) {
  struct Case {
    const char* name;
    int32_t level;
    bool pins;                                   // pin mode
    std::vector<std::pair<const char*, int32_t>> picks;
    // The number of the message whose text must be in a box. With 0 no box at all may come, so a
    // refusal shows only as the status alert.
    int32_t error;                               // error box, 0 none
    const char* alert;                           // status alert, or null
  } cases[] = {
      {"internal package at level 1", 1, false, {{"RN1", 1}}, 45, nullptr},
      {"internal gate across parts", 3, false, {{"RN1", 1}, {"RN2", 3}}, 0, "+++ illegal external swap +++"},
      {"pins of different classes", 2, true, {{"U1", 1}, {"U1", 3}}, 40, nullptr},
      {"pins of different gates", 2, true, {{"U1", 1}, {"U1", 4}}, 36, nullptr},
      {"pins of different parts", 2, true, {{"U1", 1}, {"U4", 2}}, 36, nullptr},
      {"part of another kind", 1, false, {{"U1", 1}, {"U3", 1}}, 35, nullptr},
      {"another value of the same data", 1, false, {{"U1", 1}, {"U2", 4}}, 35, nullptr},
      {"no package data", 1, false, {{"X1", 1}}, 34, nullptr},
      {"pin in no gate", 1, false, {{"U1", 7}}, 39, nullptr},
      {"pin without a partner", 2, true, {{"U1", 3}}, 41, nullptr},
      {"pin swap at level 1", 1, true, {{"U1", 1}, {"U1", 2}}, 43, nullptr},
      {"gate swap at level 0", 0, false, {{"U1", 1}, {"U2", 4}}, 44, nullptr},
  };
  load_board("quad.ddf");
  // The rows share one board, which works only because no refused pick may change it; each row is
  // checked against these bytes.
  const std::string before = save("before.ddf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row before used up its input, so the queue and the flags have to be renewed before new
    // picks.
    fresh_input();
    shell.boxes.clear();
    shell.status.clear();
    shell.backanno.clear();
    for (auto [ref, pin] : c.picks) pick(ref, pin);
    EXPECT_EQ(run(c.level, c.pins ? swap_manual_pin : swap_manual_gate), 1);
    if (c.error) {
      EXPECT_TRUE(box_has(err_get_text(c.error))) << boxes();
    } else {
      EXPECT_TRUE(shell.boxes.empty()) << boxes();
    }
    if (c.alert) {
      EXPECT_TRUE(std::any_of(shell.status.begin(), shell.status.end(),
                              [&](const std::string& s) { return s.find(c.alert) != std::string::npos; }));
    }
    EXPECT_TRUE(shell.backanno.empty());
    // The rows work at levels 0 to 3. The level is put back before saving, so that it cannot be
    // the cause of a difference in the bytes.
    swap_level_set(1);
    EXPECT_EQ(save("after.ddf"), before);
  }
}

TEST_F(SwapSession, NoPinAtThePoint) {
  load_board("quad.ddf");
  // A point away from every pin, to reach the message for a pick that hits nothing.
  shell.point(40000000, 0);
  EXPECT_EQ(run(1, swap_manual_gate), 1);
  EXPECT_TRUE(box_has(err_get_text(33))) << boxes();
}

TEST_F(SwapSession, PinSwapRedrawsBothPadsOnlyWhenOneIsUnconnected) {
  load_board("quad.ddf");
  RecordingCanvas canvas;
  shell.set_draw_view(&canvas);
  const std::vector<int32_t> p4 = pin_xy("U1", 4), p5 = pin_xy("U1", 5);
  auto pad_drawn = [&](const std::vector<int32_t>& xy) {
    // The whole call is compared, size included, so another circle at the same place does not
    // count as the pad.
    const std::string pad = "circle " + std::to_string(xy[0]) + " " + std::to_string(xy[1]) + " 762000";
    return std::find(canvas.calls.begin(), canvas.calls.end(), pad) != canvas.calls.end();
  };
  pick("U1", 4);  // net P4
  pick("U1", 5);  // unconnected
  EXPECT_EQ(run(2, swap_manual_pin), 1);
  EXPECT_TRUE(shell.boxes.empty()) << boxes();
  // The net moved over and the pin it came from is left without one. This changes which pad is
  // connected, and so both are drawn again.
  EXPECT_EQ(pin_net("U1", 4), PAD_NET_NONE);
  EXPECT_EQ(pin_net("U1", 5), net("P4"));
  EXPECT_EQ(shell.backanno, std::vector<std::string>{"13 U1 4 U1 5"});
  EXPECT_TRUE(pad_drawn(p4) && pad_drawn(p5));
  expect_extents_current();
  // Two connected pins keep their pads as drawn.
  const std::vector<int32_t> p1 = pin_xy("U1", 1), p2 = pin_xy("U1", 2);
  // Forgets the drawing of the first swap, otherwise the check that no pad is drawn would only see
  // old calls.
  canvas.calls.clear();
  shell.backanno.clear();
  fresh_input();
  pick("U1", 1);
  pick("U1", 2);
  EXPECT_EQ(run(2, swap_manual_pin), 1);
  EXPECT_EQ(shell.backanno, std::vector<std::string>{"13 U1 1 U1 2"});
  EXPECT_EQ(nets("U1", {1, 2}), (std::vector<uint32_t>{net("A2"), net("A1")}));
  EXPECT_FALSE(pad_drawn(p1) || pad_drawn(p2));
  save_and_reload("pins.ddf");
  // Covers both swaps at once: A1 and A2 are exchanged, and P4 has moved from pin 4 to pin 5.
  EXPECT_EQ(nets("U1", {1, 2, 4, 5}), (std::vector<uint32_t>{net("A2"), net("A1"), PAD_NET_NONE, net("P4")}));
  // The canvas is local to the test, so the shell must let go of its address before it is
  // destroyed.
  shell.set_draw_view(nullptr);
}

TEST_F(SwapSession, GateSwapWithAMissingPinChangesNothingAndDropsTheCompiledFile) {
  load_board("quad.ddf");
  const std::string before = save("before.ddf");
  // Saving as before.ddf can leave that name as the design path. It is set back because the
  // compiled file is named after the design and the test looks for quad.dvc.
  dsg_set_path(home.file("quad.ddf").c_str());
  pick("Q1", 1);
  pick("Q1", 5);
  EXPECT_EQ(run(1, swap_manual_gate), 1);
  EXPECT_TRUE(box_has(err_get_text(46))) << boxes();
  EXPECT_TRUE(shell.backanno.empty());
  EXPECT_FALSE(home.exists("quad.dvc"));
  // The pins that do exist keep their nets: a gate swap is made completely or not at all.
  EXPECT_EQ(nets("Q1", {1, 2, 5}), (std::vector<uint32_t>{net("M1"), PAD_NET_NONE, net("M2")}));
  EXPECT_EQ(save("after.ddf"), before);
}

TEST_F(SwapSession, EndingTheModeFreesTheList) {
  load_board("quad.ddf");
  // No picks are queued, so the method ends at once. The list stays loaded after it, as it belongs
  // to the mode and not to a single method.
  EXPECT_EQ(run(1, swap_manual_gate), 1);
  EXPECT_NE(swap_mode_data(), nullptr);
  edit_mode_end();
  EXPECT_EQ(swap_mode_data(), nullptr);
}

TEST_F(SwapSession, DecliningAfterLoadProblemsEndsTheMethod) {
  load_board("problems.ddf");
  // Two questions come in this order, and both answers have to be queued before the run starts.
  shell.answer_box(7);  // do not view the log
  shell.answer_box(7);  // do not go on
  swap_level_set(1);
  swap_mode_begin();
  // Here 0 means that the user chose not to go on; the other automatic runs in these tests return
  // 1, even the one refused for its level.
  EXPECT_EQ(swap_auto_run(), 0);
  EXPECT_EQ(shell.boxes.size(), 2u) << boxes();
  EXPECT_TRUE(shell.launches.empty());
}

TEST_F(SwapSession, AutomaticSwapMakesTheExchangeThatShortensTheNets) {
  load_board("auto_gain.ddf");
  const uint32_t x = pin_net("G1", 1), y = pin_net("G2", 1);
  // The total before the run is the base for both the comparison and the percentage.
  const int64_t reference = net_extent_total();
  swap_level_set(1);
  swap_mode_begin();
  EXPECT_EQ(swap_auto_run(), 1);
  EXPECT_EQ(shell.backanno, std::vector<std::string>{"12 G1 A G2 A"});
  EXPECT_EQ(pin_net("G1", 1), y);
  EXPECT_EQ(pin_net("G2", 1), x);
  const int64_t after = net_extent_total();
  EXPECT_LT(after, reference);
  char gain[32];
  // The expected text is built from the measured totals, so the status line has to agree with the
  // real change in net extents and not with a fixed number.
  swap_gain_text(reference - after, reference, gain, sizeof gain);
  EXPECT_TRUE(std::any_of(shell.status.begin(), shell.status.end(),
                          [&](const std::string& s) { return s.find(std::string("Gain ") + gain) != std::string::npos; }))
      << gain;
  expect_extents_current();
  EXPECT_TRUE(shell.boxes.empty()) << boxes();
}

TEST_F(SwapSession, AutomaticSwapThatLengthensTheNetsIsMadeTwice) {
  load_board("auto_back.ddf");
  const std::string before = save("before.ddf");
  const int64_t reference = net_extent_total();
  swap_level_set(1);
  swap_mode_begin();
  EXPECT_EQ(swap_auto_run(), 1);
  // The exchange is tried on the board itself. As it makes the nets longer, the same exchange is
  // made again, which puts the nets back, and both are annotated.
  EXPECT_EQ(shell.backanno, (std::vector<std::string>{"12 G1 A G2 A", "12 G1 A G2 A"}));
  EXPECT_EQ(net_extent_total(), reference);
  EXPECT_TRUE(std::any_of(shell.status.begin(), shell.status.end(),
                          [](const std::string& s) { return s.find("Gain     0.00% ") != std::string::npos; }));
  // Equal totals could still hide nets on other pins, so the saved bytes are compared as well.
  EXPECT_EQ(save("after.ddf"), before);
}

TEST_F(SwapSession, AutomaticSwapNeedsASwapLevel) {
  load_board("auto_gain.ddf");
  swap_level_set(0);
  swap_mode_begin();
  EXPECT_EQ(swap_auto_run(), 1);
  // Level 0 allows no swaps. The run reports this, still returns 1 and leaves no swap data loaded.
  EXPECT_TRUE(box_has(err_get_text(63))) << boxes();
  EXPECT_TRUE(shell.backanno.empty());
  EXPECT_EQ(swap_mode_data(), nullptr);
}

TEST(SwapGain, TextOfTheGainField) {
  char text[32];
  swap_gain_text(5, 37, text, sizeof text);
  // 5 of 37 is 13.5135 percent, printed with two decimals in a field of eight characters, followed
  // by the percent sign and a blank.
  EXPECT_STREQ(text, "   13.51% ");
  swap_gain_text(5, 0, text, sizeof text);
  // A reference of 0 has no percentage, so the text is empty instead of dividing by it.
  EXPECT_STREQ(text, "");
  swap_gain_text(0, 100, text, sizeof text);
  EXPECT_STREQ(text, "    0.00% ");
}

}  // namespace

namespace {

TEST_F(SwapSession, AutomaticPinPassMovesANetToTheNearerPinOfItsClass) {
  load_board("auto_pins.ddf");
  const uint32_t x = pin_net("P1", 1);
  const int64_t reference = net_extent_total();
  swap_level_set(2);
  swap_mode_begin();
  EXPECT_EQ(swap_auto_run(), 1);
  EXPECT_EQ(shell.backanno, std::vector<std::string>{"13 P1 1 P1 2"});
  // Pin 2 was unconnected, so the exchange amounts to moving the net from pin 1 to pin 2.
  EXPECT_EQ(nets("P1", {1, 2}), (std::vector<uint32_t>{PAD_NET_NONE, x}));
  // The move shortens the total by exactly this much, and the same amount goes into the expected
  // gain text.
  EXPECT_EQ(net_extent_total(), reference - 2540000);
  char gain[32];
  swap_gain_text(2540000, reference, gain, sizeof gain);
  EXPECT_TRUE(std::any_of(shell.status.begin(), shell.status.end(), [&](const std::string& s) {
    // Both parts must be in one status line, so a gain shown by the gate pass does not count.
    return s.rfind("Pin swap", 0) == 0 && s.find(std::string("Gain ") + gain) != std::string::npos;
  })) << gain;
  // Level 1 runs no pin pass.
  dsg_delete_contents();
  load_board("auto_pins.ddf");
  swap_level_set(1);
  shell.backanno.clear();
  swap_mode_begin();
  EXPECT_EQ(swap_auto_run(), 1);
  EXPECT_TRUE(shell.backanno.empty());
}

}  // namespace

namespace {

TEST_F(SwapSession, ManualGateKeysShowTheRatsnestAndZoomWithTheSwapDisplay) {
  load_board("quad.ddf");
  RecordingCanvas canvas;
  shell.set_draw_view(&canvas);
  const std::vector<int32_t> u1 = pin_xy("U1", 1), u3 = pin_xy("U3", 1);
  // Joins pin 1 of U1 to pin 1 of U3. Only the start of a recorded call is compared, so whatever
  // follows the coordinates does not matter.
  const std::string rats = "line " + std::to_string(u1[0]) + " " + std::to_string(u1[1]) + " " +
                           std::to_string(u3[0]) + " " + std::to_string(u3[1]);
  auto drawn = [&] {
    return std::count_if(canvas.calls.begin(), canvas.calls.end(),
                         [&](const std::string& s) { return s.rfind(rats, 0) == 0; });
  };
  pick("U1", 1);
  shell.key(515);  // F3: the ratsnest of the gate instances
  // 27 is Esc; it is sent twice so that the method ends by key and not only by the end of the
  // input.
  shell.key(27);
  shell.key(27);
  EXPECT_EQ(run(1, swap_manual_gate), 1);
  EXPECT_EQ(drawn(), 2);  // drawn, then taken away when the method ends
  // F8 zooms in and draws the swap display again.
  fresh_input();
  canvas.calls.clear();
  // The shell may have recorded zooms already, so only an increase over this count shows that the
  // key worked.
  const size_t zooms = shell.zooms.size();
  pick("U1", 1);
  shell.key(520);
  EXPECT_EQ(run(1, swap_manual_gate), 1);
  EXPECT_GT(shell.zooms.size(), zooms);
  shell.set_draw_view(nullptr);
}

}  // namespace
