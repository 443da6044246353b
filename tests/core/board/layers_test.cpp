#include "core/board/layers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/services.h"
#include "tests/support/scripted_shell.h"

namespace {

class Layers : public ::testing::Test {
 protected:
  void SetUp() override { lay_reset(); }
  void TearDown() override {
    msg_file_close();
    err_file_close();
    lay_reset();
  }
  // The message and error texts the program ships.
  static void open_message_files() {
    ASSERT_EQ(msg_file_open(SV_BIN_DIR "/sv_msg.msg"), 0);
    ASSERT_EQ(err_file_open(SV_BIN_DIR "/sv_err.msg"), 0);
  }
};

std::vector<std::pair<int, int>> pending_spans() {
  std::vector<std::pair<int, int>> out;
  const ViaSpan* t = via_span_pending();
  for (int k = 0; k < VIA_SPAN_MAX && t[k].first != VIA_SPAN_END; ++k) {
    out.emplace_back(t[k].first, t[k].last);
  }
  return out;
}

std::vector<std::pair<int, int>> active_spans() {
  std::vector<std::pair<int, int>> out;
  const ViaSpan* t = via_span_active();
  for (int k = 0; k < via_span_active_count(); ++k) out.emplace_back(t[k].first, t[k].last);
  return out;
}

// Parses text for count layers and commits it.
void use_spans(int32_t count, const char* text) {
  ASSERT_EQ(lay_count_assign(count), 1);
  int error = 0, column = 0;
  ASSERT_EQ(via_span_parse(text, &error, &column), 1) << text;
  via_span_commit();
}

TEST_F(Layers, ParsesSpanExpressions) {
  using Spans = std::vector<std::pair<int, int>>;
  struct Case {
    int32_t count;
    const char* text;
    Spans spans;
  };
  const Case cases[] = {
      {4, "(|+|)", {{0, 3}}},
      {4, "(|)+(|)", {{0, 1}, {2, 3}, {0, 3}}},
      {4, "((|)|)", {{0, 1}, {0, 3}}},
      {4, "|+|", {{0, 3}}},           // the bare text is a group too
      {4, " ( |\t+ | ) ", {{0, 3}}}, // blanks between tokens
      {2, "(|)", {{0, 1}}},
      {6, "((|)+|+(|))", {{0, 1}, {4, 5}, {0, 5}}},
      {4, nullptr, {{0, 3}}},         // no text: one span over all layers
  };
  for (const Case& c : cases) {
    ASSERT_EQ(lay_count_assign(c.count), 1);
    int error = -7, column = -7;
    EXPECT_EQ(via_span_parse(c.text, &error, &column), 1) << (c.text ? c.text : "null");
    EXPECT_EQ(pending_spans(), c.spans) << (c.text ? c.text : "null");
    EXPECT_EQ(error, -7);  // untouched on success
  }
}

TEST_F(Layers, ReportsParseErrorsWithColumns) {
  struct Case {
    const char* text;
    int error;
    int column;  // offset of the offending character plus 2
  };
  const Case cases[] = {
      {"((|))", 85, 6},     // a group holding only one group
      {"(|+|))", 85, 7},    // unmatched ")"
      {"(|+|)()", 85, 8},   // empty group
      {"(|+|", 86, 6},      // "(" never closed: at the end of the text
      {"(|)", 109, 5},      // too few pairs
      {"", 109, 2},
      {"(|+|+|)", 110, 7},  // too many pairs: at the third "|"
      {"(|,|)", 87, 4},     // a character outside the grammar
  };
  ASSERT_EQ(lay_count_assign(4), 1);
  for (const Case& c : cases) {
    int error = 0, column = 0;
    EXPECT_EQ(via_span_parse(c.text, &error, &column), 0) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(column, c.column) << c.text;
  }
}

TEST_F(Layers, ParseCountsGroupsAndCommitCopiesPending) {
  use_spans(4, "(|)+(|)");
  EXPECT_EQ(via_span_group_count(), 2);
  EXPECT_EQ(active_spans(), (std::vector<std::pair<int, int>>{{0, 1}, {2, 3}, {0, 3}}));
  // Parsing alone leaves the active spans as they are.
  int error = 0, column = 0;
  EXPECT_EQ(via_span_parse("(|+|)", &error, &column), 1);
  EXPECT_EQ(via_span_active_count(), 3);
}

TEST_F(Layers, StartStateHasTwoSpansOverTwoLayers) {
  EXPECT_EQ(lay_count(), 2);
  EXPECT_STREQ(via_span_expr(), "(|)");
  EXPECT_EQ(active_spans(), (std::vector<std::pair<int, int>>{{0, 1}, {0, 1}}));
  EXPECT_EQ(via_span_for_mask(0x3), 0);  // equal spans: the first wins
}

TEST_F(Layers, RebuildCarriesSpansWhenGrowingAndResetsWhenShrinking) {
  use_spans(4, "(|)+(|)");
  // 4 to 6 layers, as the preferences ask for the new count's text.
  char text[VIA_SPAN_EXPR_SIZE];
  via_span_default_text(2, text, sizeof text);
  EXPECT_STREQ(text, "((|)+|+(|))");
  EXPECT_EQ(pending_spans(), (std::vector<std::pair<int, int>>{{0, 1}, {4, 5}, {0, 5}}));
  EXPECT_EQ(lay_count(), 4);  // the count is put back
  EXPECT_EQ(via_span_prev_count(), 0);

  // A span from an inner pair to the bottom keeps its first pair and still
  // reaches the bottom.
  use_spans(6, "(|)+(|+|)");  // {0,1}, {2,5}, {0,5}
  ASSERT_EQ(via_span_rebuild(), 2);  // previous count now 6
  ASSERT_EQ(lay_count_assign(8), 1);
  via_span_rebuild();
  EXPECT_STREQ(via_span_expr(), "((|)+(|+|+|))");
  EXPECT_EQ(pending_spans(), (std::vector<std::pair<int, int>>{{0, 1}, {2, 7}, {0, 7}}));

  // Shrinking always gives the single full span.
  ASSERT_EQ(lay_count_assign(6), 1);
  via_span_rebuild();
  EXPECT_STREQ(via_span_expr(), "(|+|+|)");
  EXPECT_EQ(pending_spans(), (std::vector<std::pair<int, int>>{{0, 5}}));

  ASSERT_EQ(lay_count_assign(2), 1);
  via_span_rebuild();
  EXPECT_STREQ(via_span_expr(), "(|)");
}

TEST_F(Layers, CheckTextParsesForTheChosenCountOnly) {
  ASSERT_EQ(lay_count_assign(4), 1);
  EXPECT_EQ(via_span_check_text("(|+|+|)", 2), 1);   // 6 layers
  EXPECT_EQ(pending_spans(), (std::vector<std::pair<int, int>>{{0, 5}}));
  EXPECT_EQ(via_span_check_text("(|+|)", 2), 0);     // too few pairs for 6
  EXPECT_EQ(lay_count(), 4);
  EXPECT_EQ(via_span_check_text("(|)", 16), 0);      // no such choice
}

TEST_F(Layers, LayerCountChoices) {
  EXPECT_STREQ(lay_count_choice_text(0), "  2 ");
  EXPECT_STREQ(lay_count_choice_text(15), " 32 ");
  EXPECT_EQ(lay_count_choice_text(16), nullptr);
  EXPECT_EQ(lay_count_choice_text(-1), nullptr);
  ASSERT_EQ(lay_count_assign(10), 1);
  EXPECT_EQ(lay_count_choice(), 4);
  EXPECT_EQ(lay_count_assign(5), 0);
  EXPECT_EQ(lay_count_assign(34), 0);
  EXPECT_EQ(lay_count_assign(0), 0);
  EXPECT_EQ(lay_count(), 10);
}

TEST_F(Layers, DeclinedCountChangeKeepsCountAndRebuilds) {
  use_spans(4, "(|)+(|)");
  // The question gets no answer: the count goes back to 4.
  lay_count_set(2);
  EXPECT_EQ(lay_count(), 4);
  EXPECT_STREQ(via_span_expr(), "+|+|");  // rebuilt, no earlier rebuild to carry from
  EXPECT_EQ(active_spans(), (std::vector<std::pair<int, int>>{{0, 1}, {2, 3}, {0, 3}}));
  lay_count_set(16);  // out of range: nothing
  lay_count_set(-1);
  EXPECT_EQ(lay_count(), 4);
}

TEST_F(Layers, ThirtyTwoLayerIndexMap) {
  ASSERT_EQ(lay_count_assign(32), 1);
  // Inner layers come in swapped pairs.
  const int expected[31] = {0, 4, 3, 6, 5, 8, 7, 10, 9, 12, 11, 14, 13, 16, 15, 18,
                            17, 20, 19, 22, 21, 24, 23, 26, 25, 28, 27, 30, 29, 32, 31};
  uint32_t all = 0;
  for (int k = 1; k <= 30; ++k) {
    int index = lay_num_to_index(k);
    EXPECT_EQ(index, expected[k]) << k;
    EXPECT_EQ(lay_index_to_num(index), k);
    EXPECT_EQ(lay_num_to_pos(k), k);
    EXPECT_EQ(lay_pos_to_num(k), k);
    all |= lay_index_bit(index);
  }
  EXPECT_EQ(lay_num_to_index(-1), 1);
  EXPECT_EQ(lay_num_to_index(-2), 2);
  EXPECT_EQ(lay_index_to_num(1), -1);
  EXPECT_EQ(lay_index_to_num(2), -2);
  EXPECT_EQ(lay_num_to_pos(-2), 31);
  EXPECT_EQ(lay_pos_to_num(31), -2);
  EXPECT_EQ(all | lay_index_bit(1) | lay_index_bit(2), 0xFFFFFFFFu);
  EXPECT_EQ(lay_index_bit(31), 1u << 30);  // inner 30
  // Out of range gives no index, no bit.
  EXPECT_EQ(lay_num_to_index(31), 0);
  EXPECT_EQ(lay_num_to_index(-3), 0);
  EXPECT_EQ(lay_index_to_num(33), 0);
  EXPECT_EQ(lay_index_bit(33), 0u);
  EXPECT_EQ(lay_pos_to_num(32), 0);

  use_spans(32, nullptr);
  EXPECT_EQ(via_span_layer_mask(0), -1);  // every bit: the full 32-layer mask
  EXPECT_EQ(via_span_layer_mask(1), -1);  // end entry
  EXPECT_EQ(via_span_for_mask(lay_index_bit(31) | lay_index_bit(2)), 0);
}

TEST_F(Layers, SpanMasksAndNarrowestCoveringSpan) {
  use_spans(4, "(|)+(|)");  // {0,1}, {2,3}, {0,3}
  const uint32_t top = lay_index_bit(1), bottom = lay_index_bit(2);
  const uint32_t inner1 = lay_index_bit(4), inner2 = lay_index_bit(3);
  EXPECT_EQ(via_span_layer_mask(0), static_cast<int32_t>(top | inner1));
  EXPECT_EQ(via_span_layer_mask(1), static_cast<int32_t>(inner2 | bottom));
  EXPECT_EQ(via_span_layer_mask(2), static_cast<int32_t>(top | bottom | inner1 | inner2));
  EXPECT_EQ(via_span_layer_mask(3), -1);
  EXPECT_EQ(via_span_layer_mask(33), -1);

  EXPECT_EQ(via_span_for_mask(top), 0);
  EXPECT_EQ(via_span_for_mask(inner2 | bottom), 1);
  EXPECT_EQ(via_span_for_mask(top | bottom), 2);
  EXPECT_EQ(via_span_for_mask(inner1 | inner2), 2);
  EXPECT_EQ(via_span_for_mask(0), -1);
  EXPECT_EQ(via_span_for_mask(lay_index_bit(5)), -1);  // not a layer of 4
}

// A span's mask kept from the last call is the one worked out anew, through
// every layer count, the spans of each count's expressions, spans changed
// under the same number and counts changed under the same spans.
TEST_F(Layers, KeptSpanMasksAreThoseWorkedOutAnew) {
  // Spans over one core's pair of layers ("|") and over cores joined ("+").
  auto expressions = [](int32_t count) {
    const int32_t pairs = count / 2;
    if (pairs == 1) return std::vector<std::string>{"(|)"};
    std::string whole = "(", each, nested = "((|)", last = "(";
    for (int32_t i = 0; i < pairs; ++i) {
      whole += i ? "+|" : "|";
      each += i ? "+(|)" : "(|)";
      if (i) nested += "+|";
      if (i + 1 < pairs) last += "|+";
    }
    return std::vector<std::string>{whole + ")", each, nested + ")", last + "(|))"};
  };
  auto masks = [](bool keep) {
    const bool old = via_span_mask_keep_enable(keep);
    std::vector<int32_t> out;
    for (int n = -1; n <= VIA_SPAN_MAX + 1; ++n) out.push_back(via_span_layer_mask(n));
    via_span_mask_keep_enable(old);
    return out;
  };
  int compared = 0;
  for (int round = 0; round < 2; ++round)  // the second round meets the masks kept from the first
    for (int32_t count = 2; count <= 32; count += 2) {
      ASSERT_EQ(lay_count_assign(count), 1);
      for (const std::string& e : expressions(count)) {
        int err = 0, col = 0;
        ASSERT_EQ(via_span_parse(e.c_str(), &err, &col), 1) << e;
        via_span_commit();
        const std::vector<int32_t> kept = masks(true);  // before the fresh ones are worked out
        const std::vector<int32_t> fresh = masks(false);
        ASSERT_EQ(kept, fresh) << "count " << count << " spans " << e;
        ASSERT_EQ(masks(true), fresh) << "count " << count << " spans " << e << " (kept)";
        ++compared;
      }
      // The same spans under the next count: the kept masks are of this one.
      const std::vector<int32_t> before = masks(true);
      if (count < 32) {
        ASSERT_EQ(lay_count_assign(count + 2), 1);
        const std::vector<int32_t> kept = masks(true);
        EXPECT_EQ(kept, masks(false)) << "count " << count + 2 << " with the spans of " << count;
        ASSERT_EQ(lay_count_assign(count), 1);
        EXPECT_EQ(masks(true), before);
      }
    }
  EXPECT_EQ(compared, 2 * (1 + 15 * 4));
}

TEST_F(Layers, NamesAndChoiceList) {
  std::string top(msg_get_text(360));
  EXPECT_EQ(layer_name(-1), top.substr(0, 15));
  EXPECT_STREQ(layer_name_of_index(2), layer_name(-2));
  EXPECT_STREQ(layer_name_of_index(-3), layer_name(-3));

  ASSERT_EQ(lay_count_assign(4), 1);
  char buf[64];
  EXPECT_EQ(lay_pos_name(4, buf, sizeof buf), -1);
  EXPECT_EQ(lay_pos_name(-1, buf, sizeof buf), -1);
  EXPECT_EQ(lay_pos_name(3, buf, sizeof buf), 3);
  EXPECT_STREQ(buf, layer_name(-2));
  char small[4];
  EXPECT_EQ(lay_pos_name(0, small, sizeof small), 0);
  EXPECT_EQ(std::strlen(small), 3u);  // bounded, terminated

  // n + 2 entries: layer 0, the stack, layer -3.
  EXPECT_EQ(lay_choice_name(0, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, layer_name(0));
  EXPECT_EQ(lay_choice_name(5, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, layer_name(-3));
  EXPECT_EQ(lay_choice_name(6, buf, sizeof buf), -1);
  EXPECT_EQ(lay_choice_name(-1, buf, sizeof buf), -1);
}

TEST_F(Layers, NamesFromTheMessageFile) {
  open_message_files();
  lay_reset();  // names load on first use
  EXPECT_STREQ(layer_name(-1), "Top");
  EXPECT_STREQ(layer_name(-2), "Bottom");
  EXPECT_STREQ(layer_name(7), "Inner 7");
  EXPECT_STREQ(layer_name(0), "Silk top");
  EXPECT_STREQ(layer_name(-3), "Silk bottom");
  EXPECT_STREQ(layer_name_of_index(4), "Inner 1");
  ASSERT_EQ(lay_count_assign(6), 1);
  char buf[32];
  const char* expected[] = {"Silk top", "Top", "Inner 1", "Inner 2", "Inner 3", "Inner 4",
                            "Bottom", "Silk bottom"};
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(lay_choice_name(i, buf, sizeof buf), i);
    EXPECT_STREQ(buf, expected[i]);
  }
}

TEST_F(Layers, CheckTextShowsTheErrorWithItsColumn) {
  open_message_files();
  ScriptedShell shell;
  EXPECT_EQ(via_span_check_text("(|+|)", 2), 0);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_NE(shell.boxes[0].text.find("too few pairs at column 7"), std::string::npos)
      << shell.boxes[0].text;
  EXPECT_EQ(via_span_check_text("(|+|+|)", 2), 1);
  EXPECT_EQ(shell.boxes.size(), 1u);
}

TEST_F(Layers, ConfirmedCountChangeCommitsTheNewSpans) {
  open_message_files();
  use_spans(4, "(|)+(|)");
  ScriptedShell shell;
  // The preferences check the new text for 6 layers first.
  ASSERT_EQ(via_span_check_text("(|+|+|)", 2), 1);
  shell.answer_box(6);  // Yes
  lay_count_set(2);
  EXPECT_EQ(lay_count(), 6);
  EXPECT_EQ(active_spans(), (std::vector<std::pair<int, int>>{{0, 5}}));
  EXPECT_EQ(design_modified(), 1);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, msg_get_text(358));

  shell.answer_box(7);  // No to fewer layers
  lay_count_set(1);
  EXPECT_EQ(lay_count(), 6);
  ASSERT_EQ(shell.boxes.size(), 2u);
  EXPECT_EQ(shell.boxes[1].text, msg_get_text(359));
  EXPECT_EQ(active_spans(), (std::vector<std::pair<int, int>>{{0, 5}}));

  lay_count_set(2);  // the same count: no question
  EXPECT_EQ(shell.boxes.size(), 2u);
}

}  // namespace
