/*
 * Drives net creation, choice of the current net and the two pick modes through a simulated shell,
 * then checks the net table, message boxes, status text and back-annotation entries. Clicks, keys
 * and box answers are queued first, because the pick call that follows consumes them in order
 * before it returns. The current net is shared state that one call sets and later calls act on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/board/net_edit.h"
#include "tests/core/board/cmp_session_fixture.h"

namespace {

class NetEdit : public CmpSession {
 protected:
  // The current net is kept outside the fixture object, so it is reset here or it would carry over
  // into the next test.
  void TearDown() override {
    net_edit_reset();
    CmpSession::TearDown();
  }
};

TEST_F(NetEdit, CreatedNamesAreNormalisedAndBecomeCurrent) {
  // Outer blanks are dropped, letters upper-cased, the inner blank becomes an underscore and the
  // comma a period.
  ASSERT_EQ(net_create_named("  clk in,2 ", 3), 1);
  EXPECT_STREQ(net_edit_name(), "CLK_IN.2");
  NetRec* n = Fndnnet(static_cast<int32_t>(net_edit_current()));
  ASSERT_NE(n, nullptr);
  EXPECT_STREQ(n->name, "CLK_IN.2");
  EXPECT_EQ(n->net_class, 3);
  EXPECT_TRUE(design_modified());
  EXPECT_TRUE(status_has("Net CLK_IN.2"));
}

TEST_F(NetEdit, RefusalsLeaveTheTableUnchanged) {
  net_create("GND", 1);
  struct Case {
    const char* name;
    const char* error;
    const char* name_after;
  };
  const Case cases[] = {
      {"   ", "Error: No net", ""},
      {"gnd", "Error: A net of this name already exists", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Emptied for each case, so that the comparison sees only this case's box.
    shell.boxes.clear();
    EXPECT_EQ(net_create_named(k.name, 1), 0);
    EXPECT_EQ(box_texts(), std::vector<std::string>{k.error});
    EXPECT_STREQ(net_edit_name(), k.name_after);
    // GND holds number 0, so a next number of 1 shows that nothing was added.
    EXPECT_EQ(net_next_number(), 1u);
  }
}

TEST_F(NetEdit, NoNetBeyondNumber65000) {
  char name[16];
  // Numbers 0 to 65000 are all taken, which makes 65001 nets; net_create itself goes this far, and
  // the named creation then refuses.
  for (int32_t i = 0; i < 65001; ++i) {
    std::snprintf(name, sizeof name, "N%d", i);
    net_create(name, 1);
  }
  ASSERT_EQ(net_next_number(), 65001u);
  EXPECT_EQ(net_create_named("FRESH", 1), 0);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Error: Too many nets (65,000 at most)"});
  EXPECT_EQ(net_next_number(), 65001u);
}

TEST_F(NetEdit, BeginTakesTheStateAndDropsAVanishedName) {
  uint16_t vcc = net_create("VCC", 5);
  net_edit_set_current("vcc");
  EXPECT_EQ(net_edit_current(), vcc);
  // A failed choice keeps the earlier net: the class read after the begin below is still VCC's 5.
  EXPECT_EQ(net_edit_set_current("NONE"), 0);
  ASSERT_EQ(net_edit_begin(), 1);
  EXPECT_EQ(core_interaction_state(), 6);
  EXPECT_EQ(net_edit_class(), 5);
  // Beginning again while state 6 is held succeeds, whereas the foreign state 2 at the end is
  // refused.
  EXPECT_EQ(net_edit_begin(), 1);
  edit_mode_end();
  EXPECT_EQ(core_interaction_state(), 0);
  // Renamed directly in the table, so the editor learns of it only at its next begin, which falls
  // back to class 1.
  net_set_name(Fndnnet(vcc), "");
  ASSERT_EQ(net_edit_begin(), 1);
  EXPECT_STREQ(net_edit_name(), "");
  EXPECT_EQ(net_edit_class(), 1);
  edit_mode_end();
  core_interaction_state_set(2);
  EXPECT_EQ(net_edit_begin(), 0);
}

// Mode 1 takes only component pins outside the current net, asking for a
// pin of another net; mode 2 frees pins and vias of the current net.
TEST_F(NetEdit, PickModesWriteTheirBackAnnotationEntries) {
  uint16_t a = net_create("A", 1);
  uint16_t b = net_create("B", 1);
  place("R1", two_pin(), 0, 0);
  PadHandle* p1 = pad_get_at(0, 0);
  pad_set_net(p1, a, p1->rec->layers);
  pad_handle_free(p1);
  pad_handle_free(via(5000, 0, NET_NONE));
  pad_handle_free(via(9000, 0, b));
  ASSERT_EQ(net_edit_set_current("B"), 1);
  shell.click(1000, 0);   // pin 2, no net: taken without a question
  shell.click(0, 0);      // pin 1 of A: question, No
  shell.answer_box(7);
  shell.click(0, 0);      // again: Yes
  shell.answer_box(6);
  shell.click(5000, 0);   // a via: ignored
  shell.click(1000, 0);   // already in B: ignored
  shell.key(27);
  EXPECT_EQ(net_edit_add_pins(), 1);
  EXPECT_EQ(net_at(1000, 0), b);
  EXPECT_EQ(net_at(0, 0), b);
  EXPECT_EQ(net_at(5000, 0), NET_NONE);
  // Code 7 records a pin leaving a net and 8 one joining. Pin 2 had no net, so it gives only an 8;
  // pin 1 moves from A to B and gives both, the 7 first.
  EXPECT_EQ(shell.backanno, (std::vector<std::string>{"8 B R1 2", "7 A R1 1", "8 B R1 1"}));
  EXPECT_EQ(shell.boxes.size(), 2u);
  EXPECT_TRUE(status_has("Add pins to net B"));
  EXPECT_EQ(net_edit_highlighted(), NET_NONE);

  shell.backanno.clear();
  ASSERT_EQ(net_edit_begin(), 1);   // key 515 ends the pick loop
  shell.click(9000, 0);             // via of B: freed, no entry
  shell.click(1000, 0);
  shell.key(515);
  shell.click(0, 0);                // after the loop: not taken
  EXPECT_EQ(net_edit_cmd(), 1);
  EXPECT_EQ(net_at(9000, 0), NET_NONE);
  EXPECT_EQ(net_at(1000, 0), NET_NONE);
  EXPECT_EQ(net_at(0, 0), b);
  EXPECT_EQ(shell.backanno, (std::vector<std::string>{"7 B R1 2"}));
}

TEST_F(NetEdit, PickingWithoutACurrentNetIsRefused) {
  place("R1", two_pin(), 0, 0);
  shell.click(0, 0);
  // The call returns 1 even when refused; the box and the pin's unchanged net show the refusal.
  EXPECT_EQ(net_edit_add_pins(), 1);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Error: No net"});
  EXPECT_EQ(net_at(0, 0), NET_NONE);
}

}  // namespace
