/*
 * Places vias, traces and texts on a board with one layer count, changes the count and compares
 * text dumps of what is left. Layers are stored as indexes: 1 is the top, 2 the bottom, and inner
 * layers come in swapped pairs, so inner 1 to 4 are 4, 3, 6, 5. Spans instead count positions from
 * the top down, starting at 0. Renumbering has to translate between both while the bottom moves to
 * a new position.
 */
#include "core/board/layer_renumber.h"

#include <string>

#include "core/board/board_texts.h"
#include "core/board/components.h"
#include "core/board/technology.h"
#include "core/copper/clearance.h"
#include "tests/core/board/design_file_fixture.h"
#include "tests/core/board/shape_fixture.h"
#include "tests/core/copper/store_check.h"

namespace {

constexpr uint8_t kDrilled = 1;  // a pad code given a drill below

class LayerRenumber : public DesignFileTest {
 protected:
  void SetUp() override {
    DesignFileTest::SetUp();
    tec_set_drill(kDrilled, 800000);
  }
  void TearDown() override {
    // Checks the store after every test, before the base class takes the design down.
    EXPECT_EQ(store_check::faults(), "");
    DesignFileTest::TearDown();
  }
  static void use_spans(int32_t count, const char* text) {
    // The count comes first because the parser checks the text against it: four layers need
    // exactly two "|" pairs.
    ASSERT_EQ(lay_count_assign(count), 1);
    int error = 0, column = 0;
    ASSERT_EQ(via_span_parse(text, &error, &column), 1) << text;
    via_span_commit();
  }
  // Sets the new count and its spans as the layer dialog leaves them, then
  // renumbers.
  static void renumber(int32_t old_count, int32_t new_count, const char* text) {
    ASSERT_EQ(lay_count_assign(new_count), 1);
    int error = 0, column = 0;
    ASSERT_EQ(via_span_parse(text, &error, &column), 1) << text;
    // The new spans are only pending at this point. The active ones still describe the old layers,
    // which the span numbers of the placed vias refer to.
    layers_renumber(old_count, new_count);
  }
  static void via(int32_t x, uint8_t span) {
    ASSERT_NE(pad_insert(x, 0, nullptr, 1, static_cast<uint8_t>(via_code_of_span(span)), 0, 0, span, 0xFFFFFFFFu,
                         PAD_PIN_VIA),
              nullptr);
  }
  static void trace(int32_t layer, int32_t y) {
    ASSERT_NE(trc_insert(0, y, 1000000, y, layer, 2, 1, TRC_FLAG_VARIABLE), nullptr);
  }
  static void text(int32_t layer, const char* s) {
    TextRec* t = txt_new();
    t->layer = static_cast<uint8_t>(layer);
    t->height = t->width = 1000000;
    string_copy(t->text, s, sizeof t->text);
    txt_insert(t);
  }
  static std::string texts() {
    // Static so that the lambda can reach it without a capture. It keeps its text between calls
    // and is therefore cleared first.
    static std::string out;
    out.clear();
    txt_walk([](TextRec* t) { out += std::string(t->text) + "@" + std::to_string(t->layer) + " "; });
    return out;
  }
};

TEST_F(LayerRenumber, GrowingWithTheFullSpanOnlyInsertsAboveTheLastLayer) {
  use_spans(4, "(|+|)");
  via(0, 0);
  trace(4, 0);  // inner layer 1
  trace(3, 0);  // inner layer 2
  LayerPlan plan;
  renumber(4, 6, "(|+|+|)");
  layers_plan(4, 6, &plan);
  EXPECT_EQ(plan.insert_pos, 2);
  // The mask grows from f to 3f: bits 4 and 5 are indexes 5 and 6, the new inner layers 4 and 3.
  EXPECT_EQ(store_check::pads(), "via (0,0) n1 c240 L3f span0 shift0\n");
  EXPECT_EQ(store_check::traces(),
            "L3 (0,0)-(1000000,0) n2 c1 f80\n"
            "L4 (0,0)-(1000000,0) n2 c1 f80\n");
}

TEST_F(LayerRenumber, GrowingBelowAnInnerSpanMovesTheLayersAboveIt) {
  use_spans(4, "(|)+(|)");  // {0,1} {2,3} {0,3}
  via(0, 0);
  via(1000, 1);
  via(2000, 2);
  trace(4, 0);       // inner layer 1 stays
  trace(3, 100);     // inner layer 2 becomes inner layer 4
  text(3, "IN2");
  text(1, "TOP");
  // A drilled pin of a four-layer pad and a pad on the top only.
  CompRec* c = cmp_create_with_shape(
      5000000, 0, make_shape("P", {{"1", 0, 0, kDrilled, 0xF}, {"2", 2000000, 0, 10, 0x1}}), "U1", "", 0, 0);
  ASSERT_NE(c, nullptr);
  LayerPlan plan;
  layers_plan(4, 6, &plan);
  // The new layers go in after position 1, inner layer 1. Old inner layer 2 moves from position 2
  // to 4, so its index changes from 3 to 5.
  EXPECT_EQ(plan.insert_pos, 1);
  renumber(4, 6, "((|)+|+(|))");  // {0,1} {4,5} {0,5}
  EXPECT_EQ(store_check::traces(),
            "L4 (0,0)-(1000000,0) n2 c1 f80\n"
            "L5 (0,100)-(1000000,100) n2 c1 f80\n");
  EXPECT_EQ(texts(), "TOP@1 IN2@5 ");
  // Masks are hexadecimal with index 1 in the lowest bit: 9 is top and inner 1, 12 is bottom (2)
  // plus index 5 (10).
  EXPECT_EQ(store_check::pads(),
            "pin (5000000,0) n65535 c1 L1f\n"  // the new inner layer 2 (index 3) joins; index 6 is not in the pad's word
            "pin (7000000,0) n65535 c10 L1\n"
            "via (0,0) n1 c251 L9 span0 shift0\n"
            "via (1000,0) n1 c251 L12 span1 shift0\n"  // the new {4,5}: inner layer 4 and the bottom
            "via (2000,0) n1 c240 L3f span2 shift0\n");
}

TEST_F(LayerRenumber, ShrinkingDeletesWhatLiesOnRemovedLayersAndMapsTheSpans) {
  use_spans(6, "((|)+(|+(|)))");  // {0,1} {4,5} {2,5} {0,5}
  via(0, 0);
  via(1000, 1);
  via(2000, 2);
  via(3000, 3);
  trace(4, 0);   // inner 1
  trace(3, 10);  // inner 2
  trace(6, 20);  // inner 3: goes
  trace(5, 30);  // inner 4: goes
  text(6, "IN3");
  text(5, "IN4");
  // Two texts in a row on a removed layer: deleting one must not make the walk miss the next.
  text(5, "IN4B");
  text(3, "IN2");
  disp_set_active_layer1(6);
  disp_set_active_layer2(5);
  renumber(6, 4, "((|)+(|))");  // {0,1} {2,3} {0,3}
  EXPECT_EQ(store_check::traces(),
            "L3 (0,10)-(1000000,10) n2 c1 f80\n"
            "L4 (0,0)-(1000000,0) n2 c1 f80\n");
  EXPECT_EQ(texts(), "IN2@3 ");
  // Span {4,5} keeps only the bottom layer, so its via goes. Span {2,5} becomes {2,3}: mask 6 is
  // index 2, the bottom, and index 3, inner 2.
  EXPECT_EQ(store_check::pads(),
            "via (0,0) n1 c248 L9 span0 shift0\n"
            "via (2000,0) n1 c248 L6 span1 shift0\n"
            "via (3000,0) n1 c240 Lf span2 shift0\n");
  // Both active layers were removed, so they fall back to the top and the bottom.
  EXPECT_EQ(disp_get_active_layer1(), 1);
  EXPECT_EQ(disp_get_active_layer2(), 2);
}

TEST_F(LayerRenumber, ASpanSixteenOrMoreLayersTooNarrowLosesItsVias) {
  use_spans(4, "(|)+(|)");
  via(0, 0);     // {0,1} would need {0,31}
  via(1000, 2);  // {0,3} grows to the full span
  renumber(4, 32, "(|+|+|+|+|+|+|+|+|+|+|+|+|+|+|+|)");
  // Old span 2 becomes span 0, the only one in the new expression, and its mask has all 32 bits
  // set.
  EXPECT_EQ(store_check::pads(), "via (1000,0) n1 c240 Lffffffff span0 shift0\n");
}

}  // namespace
