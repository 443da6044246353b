/*
 * Checks the path of a key from the event queue to the waiting command. Posted events pass the
 * queue's masks, a poll moves a key into a single pending slot, and the key table then runs a
 * bound handler or applies its class's rule for unbound codes. The table exists only between its
 * init and exit calls, so the fixture pairs them. The last tests run waiting and user breaks from
 * scripted keys.
 */
#include <gtest/gtest.h>

#include "core/services.h"
#include "tests/support/scripted_shell.h"

namespace {
// Answers a value that differs from the codes dispatched here, so a result of 99 shows that the
// handler ran.
int32_t answer_99(int32_t) { return 99; }

class KeyTable : public ::testing::Test {
 protected:
  void SetUp() override { keypre_init(0); }
  void TearDown() override { keypre_exit(); }
};

// Setting a handler returns the previous one, so the first call gives null whether it was accepted
// or refused. The second call tells them apart: it returns the handler only if it was stored, and
// empties the slot again.
TEST_F(KeyTable, BindsEveryClassAndRefusesCodesWithoutSlot) {
  struct Row {
    int32_t code;
    bool bound;
  } rows[] = {
      {27, true},     {31, true},    {32, false},  {40, false},   // class 0: only 0..31
      {256, true},    {276, true},   {277, false},                 // class 1: 256 + 0..20
      {512, true},    {552, true},   {553, false},                 // class 2: 512 + 0..40
      {768, true},    {775, true},   {776, false},                 // class 3: 768 + 0..7
      {1024 + 'Q', true}, {1024 + '=', true},                      // class 4: command letters
      {1280, false},  {-1, false},                                  // class 5 and below 0
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    EXPECT_EQ(keypre_set(r.code, answer_99), nullptr);
    EXPECT_EQ(keypre_set(r.code, nullptr), r.bound ? answer_99 : nullptr);
  }
}

TEST_F(KeyTable, DispatchOfBoundAndUnboundCodes) {
  key_bind(27, answer_99);
  // Bound on purpose: 258 still comes back as 258, not 99.
  key_bind(258, answer_99);       // directions always pass
  key_bind(1024 + 'A', answer_99);
  struct Row {
    int32_t code, result;
  } rows[] = {
      {27, 99},  {'a', 'a'},  {300, 300},     // class 0: handler, else unchanged
      {258, 258}, {257, 257},                 // class 1
      {515, 0},                               // class 2 unbound: 0, ignored by the core
      {772, 772},                             // class 3 unbound: unchanged
      {1024 + 'A', 99}, {1024 + 'B', 0},      // class 4 unbound: 0
  };
  for (const Row& r : rows) EXPECT_EQ(keypre_dispatch(r.code), r.result) << r.code;
}

TEST_F(KeyTable, CharacterSlotsShareSlotZeroForOtherCharacters) {
  // '0' and any character outside digits, letters, '-' and '=' share slot 0.
  key_bind(1024 + '0', answer_99);
  EXPECT_EQ(keypre_dispatch(1024 + '#'), 99);
  // Ten digits, then 26 letters, put 'Z' at 35, with '-' right after.
  EXPECT_EQ(keypre_char_slot('Z'), 35);
  EXPECT_EQ(keypre_char_slot('-'), 36);
}

// Runs without the fixture, so no table exists. Code 515 then passes unchanged, whereas a table
// with that slot empty would turn it into 0.
TEST(KeyTableAbsent, RefusesBindingAndPassesCodes) {
  EXPECT_EQ(keypre_set(27, answer_99), nullptr);
  EXPECT_EQ(keypre_dispatch(27), 27);
  EXPECT_EQ(keypre_dispatch(515), 515);
}

// The queue keeps the oldest events and refuses the newest when full. Reading returns the number
// waiting before the removal, so the first read still reports a full queue; it frees the place
// that 500 then takes.
TEST(EventQueue, FortyFirstEventIsDroppedUntilOneIsRead) {
  ScriptedShell shell;
  for (int i = 0; i < EVQ_NODES + 1; ++i) evq_post_key(100 + i);
  core_event ev;
  EXPECT_EQ(evq_peek(&ev), EVQ_NODES);
  EXPECT_EQ(evq_get(&ev), EVQ_NODES);
  EXPECT_EQ(ev.value1, 100);
  evq_post_key(500);
  int32_t last = 0;
  while (evq_get(&ev) > 0) last = ev.value1;
  EXPECT_EQ(last, 500);
  EXPECT_EQ(evq_peek(&ev), 0);
}

TEST(EventQueue, ReadMaskDropsOtherKindsAheadOfAKey) {
  ScriptedShell shell;
  core_event move{1, 10, 20, 0, 0}, button{2, 1, 0, 0, 0};
  evq_post(&move);
  evq_post(&button);
  evq_post_key(65);
  evq_set_read_mask(1);   // kind 0 only
  core_event ev;
  // Peeking discards the move and the button ahead of the key instead of skipping over them, so
  // the count is 1.
  EXPECT_EQ(evq_peek(&ev), 1);
  EXPECT_EQ(ev.kind, 0);
  EXPECT_EQ(ev.value1, 65);
  evq_set_post_mask(1);
  evq_post(&move);        // not accepted
  evq_drop_head();
  EXPECT_EQ(evq_peek(&ev), 0);
}

// The first poll makes 65 pending; the second takes 66 off the queue while the slot is occupied,
// so 66 is gone. Taking the key empties the slot, and the peek then gives -1.
TEST(EventQueue, KeyPostedWhilePendingIsLost) {
  ScriptedShell shell;
  evq_set_read_mask(1);
  evq_post_key(65);
  evq_post_key(66);
  evq_poll();
  evq_poll();
  EXPECT_EQ(input_take_key(), 65);
  EXPECT_EQ(input_peek_key(), -1);
}

TEST(InputWait, KeysPassTheTableAndClosingEndsTheWait) {
  ScriptedShell shell;
  keypre_init(0);
  // Needed for the first two keys: the defaults turn 516 into 27 and 774 into '+'. An unbound 516
  // would become 0, and an unbound 774 would stay 774.
  key_bind_defaults();
  shell.keys({516, 774, 'x'});
  EXPECT_EQ(input_get_key(), 27);    // right click
  EXPECT_EQ(input_get_key(), '+');   // keypad plus
  EXPECT_EQ(input_get_key(), 'x');
  EXPECT_EQ(input_get_key(), -1);    // script ended: the window closes
  EXPECT_EQ(input_get_key(), -1);
  keypre_exit();
}

// The ordinary key is consumed without a break, so the Escape behind it is found only by the
// second poll. The third finds nothing left.
TEST(UserBreak, EscapeBreaksAndEachPollTakesOneKey) {
  ScriptedShell shell;
  shell.keys({'a', 27});
  EXPECT_EQ(user_break(), 0);
  EXPECT_EQ(user_break(), 1);
  EXPECT_EQ(user_break(), 0);
}
}  // namespace
