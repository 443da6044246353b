#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/board/attributes.h"
#include "core/board/component_pads.h"
#include "core/board/components.h"
#include "core/board/layers.h"
#include "core/board/net_extents.h"
#include "core/board/net_table.h"
#include "core/board/technology.h"
#include "core/copper/pad_store.h"
#include "libs/base/name_numbers.h"
#include "libs/base/strings.h"
#include "libs/graph/geo_objects.h"
#include "libs/records/memory.h"
#include "libs/records/node_tree.h"
#include "libs/records/text_stream.h"
#include "tests/core/board/shape_fixture.h"
#include "tests/core/copper/store_fixture.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_home.h"

namespace {

class Components : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    net_pool_create();
    cmp_pool_create();
    att_pool_create();
    pad_default_layers_set(0xFFFFFFFFu);
  }
  void TearDown() override {
    cmp_module_reset();
    cmp_pool_free();
    att_pool_free();
    net_pool_destroy();
    shp_module_reset();
    shp_records_reset();
    cmp_text_defaults_reset();
    StoreTest::TearDown();
  }
  ShapeRec* two_pin(const char* name = "R", int32_t pitch = 1000) {
    return make_shape(name, {{"1", 0, 0}, {"2", pitch, 0}});
  }
  CompRec* place(const char* ref, ShapeRec* s, int32_t x = 0, int32_t y = 0, int16_t rot = 0) {
    return cmp_create_with_shape(x, y, s, ref, "", rot, 0);
  }
  std::vector<std::string> refs() {
    std::vector<std::string> out;
    for (CompRec* c = cmp_first(); c; c = c->next) out.push_back(c->refdes);
    return out;
  }
  uint32_t net_at(int32_t x, int32_t y) {
    PadHandle* h = pad_get_at(x, y);
    uint32_t n = h ? h->rec->net : 0xDEAD;
    if (h) pad_handle_free(h);
    return n;
  }
};

TEST_F(Components, ListKeepsNaturalDesignatorOrder) {
  ShapeRec* s = make_shape("E", {});
  for (const char* r : {"R10", "R2", "R1"}) place(r, s);
  EXPECT_EQ(refs(), (std::vector<std::string>{"R1", "R2", "R10"}));
  place("R3", s);
  place("R11", s);
  EXPECT_EQ(refs(), (std::vector<std::string>{"R1", "R2", "R3", "R10", "R11"}));
  EXPECT_STREQ(cmp_last()->refdes, "R11");
  for (const char* r : {"U10", "U2A", "C9", "12"}) place(r, s);
  EXPECT_EQ(refs(), (std::vector<std::string>{"12", "C9", "R1", "R2", "R3", "R10", "R11", "U2A", "U10"}));
  CompRec* first_r2 = cmp_find_by_ref("R2");
  place("R2", s)->value[0] = 'B';
  EXPECT_EQ(cmp_find_by_ref("R2"), first_r2);
  EXPECT_EQ(first_r2->next->value[0], 'B');  // equal designators in insertion order
  ASSERT_EQ(cmp_delete(cmp_last()), 1);
  EXPECT_STREQ(cmp_last()->refdes, "U2A");
  place("Z1", s);
  EXPECT_STREQ(cmp_last()->refdes, "Z1");
  EXPECT_EQ(cmp_last()->next, nullptr);
}

// The last designator's key is kept between links; a designator changed in
// place must not be sorted by its former key.
TEST_F(Components, ListOrderFollowsADesignatorChangedInPlace) {
  ShapeRec* s = make_shape("E", {});
  place("R5", s);
  std::strcpy(cmp_last()->refdes, "R9");
  place("R7", s);
  EXPECT_EQ(refs(), (std::vector<std::string>{"R7", "R9"}));
  std::strcpy(cmp_last()->refdes, "R3");
  place("R4", s);
  EXPECT_EQ(refs(), (std::vector<std::string>{"R7", "R3", "R4"}));
  place("R10", s);
  place("R10", s);
  place("Q1", s);
  EXPECT_EQ(refs(), (std::vector<std::string>{"Q1", "R7", "R3", "R4", "R10", "R10"}));
}

TEST_F(Components, CreationBoundsNamesAndNeedsAShape) {
  EXPECT_EQ(place("R1", nullptr), nullptr);
  EXPECT_EQ(cmp_first(), nullptr);
  CompRec* c = cmp_create_with_shape(0, 0, two_pin(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789012345678901", 0, 0);
  EXPECT_STREQ(c->refdes, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_STREQ(c->value, "01234567890123456789");
  EXPECT_EQ(c->target_x, CMP_UNSET);
  EXPECT_EQ(c->aux_real, -1.0);
  EXPECT_EQ(cmp_copy(nullptr), nullptr);
  char n[] = "A", v[] = "1";
  att_set(&c->attributes, n, v);
  CompRec* copy = cmp_copy(c);
  EXPECT_EQ(copy->attributes, nullptr);
  EXPECT_EQ(copy->next, nullptr);
  EXPECT_EQ(cmp_unlink(copy), nullptr);
  EXPECT_EQ(cmp_delete(copy), 0);
  EXPECT_EQ(cmp_record_free(copy), 0);
  EXPECT_EQ(cmp_record_free(copy), -1);
}

TEST_F(Components, NearestPrefersBoxesThatHoldThePoint) {
  ShapeRec* big = make_shape("BIG", {{"1", -1000, -1000}, {"2", 1000, 1000}});
  CompRec* a = place("A", big, 0, 0);
  CompRec* b = place("B", big, 1500, 0);
  CompRec* c = place("C", big, 10000, 0);
  EXPECT_EQ(cmp_find_nearest(900, 0), b);     // in both boxes, nearer B's origin
  EXPECT_EQ(cmp_find_nearest(600, 0), a);
  EXPECT_EQ(cmp_find_nearest(8000, 5000), c);  // outside all: nearest box edge
  EXPECT_EQ(cmp_find_at(8000, 5000), nullptr);
  EXPECT_EQ(cmp_find_at(11000, 1000), c);      // a corner counts as inside
  EXPECT_EQ(cmp_find_at(11001, 1000), nullptr);
  EXPECT_EQ(cmp_find_by_shape("BIG"), a);
  cmp_delete_all();
  EXPECT_EQ(cmp_find_nearest(0, 0), nullptr);
}

TEST_F(Components, PlaceCheckRefusesAPinOnAVia) {
  ShapeRec* s = two_pin();
  ASSERT_NE(pad_insert(5000, 0, nullptr, NET_NONE, 240, 0, 0, 0, 1, 0), nullptr);
  EXPECT_EQ(cmp_place_check(s, 4000, 0, 0, 0), 0);
  EXPECT_TRUE(shell.status.empty());
  EXPECT_EQ(cmp_place_ok(s, 4000, 0, 0), 0);
  EXPECT_EQ(shell.beeps, 1);  // error 13 on the status line
  EXPECT_EQ(cmp_place_ok(s, 4000, 1, 0), 1);
  EXPECT_EQ(cmp_place_check(make_shape("E", {}), 5000, 0, 0, 0), 1);
  EXPECT_EQ(cmp_place_check(nullptr, 0, 0, 0, 0), 0);
}

TEST_F(Components, MovingKeepsPinRecordsNetsAndExtents) {
  uint16_t n = net_create("GND", 0);
  CompRec* c = place("R1", two_pin(), 0, 0);
  PadHandle* p = pad_of_pin(c, 1);
  p->rec->net = n;
  pad_handle_free(p);
  net_extent_recalc();
  ASSERT_EQ(Fndnnet(n)->pin_count, 1);
  ASSERT_EQ(cmp_update_placement(c, c->shape, 0, 500), 0);
  EXPECT_EQ(net_at(1000, 500), n);
  EXPECT_EQ(net_at(0, 500), NET_NONE);
  EXPECT_FALSE(pad_exists_at(1000, 0));
  NetRec* rec = Fndnnet(n);
  EXPECT_EQ(rec->pin_count, 1);
  EXPECT_EQ(rec->min_y, 500);
  EXPECT_EQ(rec->sum_y, 500);
  // A refused move leaves every pin where it was, still counted.
  ASSERT_NE(pad_insert(1000, 1500, nullptr, NET_NONE, 240, 0, 0, 0, 1, 0), nullptr);
  EXPECT_EQ(cmp_update_placement(c, c->shape, 0, 1000), -1);
  EXPECT_EQ(c->y, 500);
  EXPECT_EQ(net_at(1000, 500), n);
  EXPECT_EQ(rec->pin_count, 1);
}

// The offset is given in the component's own frame, so a shape whose origin
// moved keeps every footprint where it was on the board.
TEST_F(Components, OffsetTurnsWithTheComponent) {
  CompRec* c = place("U1", two_pin(), 0, 0, 5760);
  ASSERT_EQ(cmp_update_placement(c, c->shape, 100, 0), 0);
  EXPECT_EQ(c->x, 0);
  EXPECT_EQ(c->y, 100);
}

TEST_F(Components, NewShapeReusesPinsByIndex) {
  uint16_t n = net_create("N1", 0);
  CompRec* c = place("U1", two_pin("TWO"), 0, 0);
  for (int i = 0; i < 2; ++i) {
    PadHandle* p = pad_of_pin(c, i);
    p->rec->net = n;
    pad_handle_free(p);
  }
  ShapeRec* three = make_shape("THREE", {{"1", 0, 0}, {"2", 1000, 0}, {"3", 2000, 0}});
  ASSERT_EQ(cmp_update_placement(c, three, 0, 0), 0);
  EXPECT_EQ(net_at(2000, 0), NET_NONE);  // the extra pin comes without a net
  EXPECT_EQ(net_at(1000, 0), n);
  EXPECT_EQ(c->shape, three);
  ShapeRec* one = make_shape("ONE", {{"1", 0, 0}});
  ASSERT_EQ(cmp_update_placement(c, one, 0, 0), 0);  // dropped pins go with the array
  EXPECT_FALSE(pad_exists_at(1000, 0));
  EXPECT_EQ(net_at(0, 0), n);
}

TEST_F(Components, DrilledPinLayersFollowTheirCode) {
  tec_set_drill(5, 800000);
  tec_set_drill(6, 800000);
  pad_default_layers_set(0x0Fu);
  ShapeRec* s = make_shape("TH", {{"1", 0, 0, 5, 0xFFu}, {"2", 1000, 0, 5, 0xF0u | 2u}, {"3", 2000, 0, 7, 0x3u}});
  CompRec* c = place("J1", s);
  auto layers = [](int32_t x) {
    PadHandle* h = pad_get_at(x, 0);
    uint32_t l = h->rec->layers;
    pad_handle_free(h);
    return l;
  };
  EXPECT_EQ(layers(0), 0x0Fu);         // within the default layers
  EXPECT_EQ(layers(1000), 0x02u);      // bottom side kept
  EXPECT_EQ(layers(2000), 1u);         // SMD on the top
  PadHandle* h = pad_get_at(0, 0);
  h->rec->layers = 0x05u;
  pad_handle_free(h);
  ShapeRec* s2 = make_shape("TH2", {{"1", 0, 0, 5, 0xFFu}, {"2", 1000, 0, 6, 0xFFu}, {"3", 2000, 0, 7, 0x2u}});
  ASSERT_EQ(cmp_update_placement(c, s2, 0, 0), 0);
  EXPECT_EQ(layers(0), 0x05u);         // same code: shape AND the old pin
  EXPECT_EQ(layers(1000), 0x0Fu);      // new code: shape AND the defaults
  EXPECT_EQ(layers(2000), 2u);
}

// Two pads of one shape at one place give the component one pin there: the
// walks go on past the missing pin, and deleting the component removes all
// of its pins, so no pin is left pointing at a freed record.
TEST_F(Components, TwoPadsAtOnePlaceLeaveNoPinBehind) {
  ShapeRec* twin = make_shape("TWIN", {{"1", 0, 0}, {"2", 0, 0}, {"3", 1000, 0}});
  CompRec* c = place("Q1", twin, 0, 0);
  PadHandle** copy = cmp_pads_copy(c);
  EXPECT_NE(copy[0], nullptr);
  EXPECT_EQ(copy[1], nullptr);
  ASSERT_NE(copy[2], nullptr);
  EXPECT_EQ(copy[2]->rec->pin, 2);
  cmp_pads_free(copy);
  ASSERT_EQ(cmp_update_placement(c, twin, 0, 700), 0);
  EXPECT_TRUE(pad_exists_at(1000, 700));
  EXPECT_FALSE(pad_exists_at(1000, 0));
  ASSERT_EQ(cmp_delete(c), 1);
  EXPECT_FALSE(pad_exists_at(0, 700));
  EXPECT_FALSE(pad_exists_at(1000, 700));
}

// A pin of another component that holds the place is not taken for ours.
TEST_F(Components, DeleteLeavesTheOtherComponentsPin) {
  CompRec* a = place("A1", two_pin(), 0, 0);
  CompRec* b = place("B1", make_shape("ONE", {{"1", 1000, 0}}), 0, 0);
  EXPECT_EQ(pad_of_pin(b, 0), nullptr);
  ASSERT_EQ(cmp_delete(b), 1);
  PadHandle* h = pad_get_at(1000, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->rec->comp, a);
  pad_handle_free(h);
}

TEST_F(Components, OldRotationCodes) {
  const int32_t want[9] = {0, 17280, 11520, 5760, -23040, -5760, -11520, -17280, 0};
  for (int32_t code = 0; code <= 8; ++code) EXPECT_EQ(rot_code_to_angle(code), want[code]) << code;
  EXPECT_EQ(text_rot_code_to_angle(3), 5760);
  EXPECT_EQ(text_rot_code_to_angle(4), 0);
}

TEST_F(Components, MergedAttributesAndTextDefaults) {
  ShapeRec* s = make_shape("S", {}, {}, {}, {{"VALUE", "1"}, {"PKG", "A"}});
  CompRec* c = place("R1", s);
  char n[] = "VALUE", v[] = "2";
  att_set(&c->attributes, n, v);
  struct Case {
    int32_t flags;
    const char* value;
  } cases[] = {{3, "2"}, {2, "1"}, {1, "2"}};
  for (const Case& k : cases) {
    AttrNode* m = cmp_att_merged(c, k.flags);
    EXPECT_STREQ(att_value(att_find(&m, "VALUE")), k.value) << k.flags;
    att_list_free(&m);
  }
  EXPECT_EQ(cmp_att_merged(c, 0), nullptr);
  cmp_att_from_shape(c, s);
  EXPECT_STREQ(att_value(att_find(&c->attributes, "VALUE")), "2");
  EXPECT_STREQ(att_value(att_find(&c->attributes, "PKG")), "A");
  cmp_text_size_set(3000000, 2000000, 15);
  int32_t h, w, t;
  cmp_text_size_get(&h, &w, &t);
  EXPECT_EQ(std::vector<int32_t>({h, w, t}), std::vector<int32_t>({3000000, 2000000, 15}));
  EXPECT_EQ(c->ref_text.thickness, 150);
  EXPECT_EQ(c->value_text.height, 3000000);
}

TEST_F(Components, ShapeReplaceMovesEveryComponentOfTheSource) {
  ShapeRec* old = two_pin("OLD");
  CompRec* a = place("R1", old, 0, 0);
  CompRec* b = place("R2", old, 0, 5000, -23040);
  CompRec* other = place("U1", two_pin("OTHER"), 0, 9000);
  two_pin("NEW", 2000);
  ShapeEditBuffers& ed = shp_edit_buffers();
  std::strcpy(ed.source_name, "OLD");
  std::strcpy(ed.name, "NEW");
  ed.shift_x = 100;
  ed.shift_y = 0;
  // A via where R1's second new pin would land forces a 1 nm nudge in y.
  ASSERT_NE(pad_insert(2100, 0, nullptr, NET_NONE, 240, 0, 0, 0, 1, 0), nullptr);
  cmp_walk(cmp_shape_replace_cb);
  EXPECT_STREQ(a->shape->name, "NEW");
  EXPECT_EQ(a->x, 100);
  EXPECT_EQ(a->y, 1);
  EXPECT_EQ(b->x, -100);  // mirrored: the shift turns with the component
  EXPECT_STREQ(other->shape->name, "OTHER");
  EXPECT_EQ(shp_is_used(old), 0);
  EXPECT_EQ(shp_is_used(shp_find("NEW")), 1);
  ed.shift_x = 0;
  ed.source_name[0] = '\0';
}

// A new shape whose pin lands on a via at each of the 1,000 nudges leaves
// the component on its old shape and place, named in an error box.
TEST_F(Components, ShapeReplaceGivesUpAfterAThousandNudges) {
  ShapeRec* old = two_pin("OLD");
  CompRec* a = place("R1", old, 0, 0);
  ShapeRec* fresh = make_shape("NEW", {{"1", 50000, 0}});
  int32_t i = 0, j = 0;
  for (int32_t t = 0; t < CMP_NUDGE_TRIES; ++t) {
    ASSERT_NE(pad_insert(50000 + i, j, nullptr, NET_NONE, 240, 0, 0, 0, 1, 0), nullptr);
    (t % 2 == 0 ? j : i) += 1;
  }
  EXPECT_EQ(cmp_update_placement_nudged(a, fresh, 0, 0), -1);
  EXPECT_EQ(a->shape, old);
  EXPECT_EQ(std::vector<int32_t>({a->x, a->y}), std::vector<int32_t>({0, 0}));
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_NE(shell.boxes[0].text.find("R1"), std::string::npos);
  // One more free step: the next offset (500, 500) fits.
  EXPECT_EQ(cmp_update_placement(a, fresh, i, j), 0);
}

class ShapeReload : public Components {
 protected:
  int read_record(const std::string& text) {
    home.write("s.ddf", text);
    ScanStream* s = scan_open(home.file("s.ddf").c_str());
    scan_getc(s);
    scan_getc(s);
    int r = shp_record_read(s, 5, 50, 0, 0);
    scan_close(s);
    return r;
  }
  TempHome home;
};

// A shape read after the components that use it takes their pins to its
// new pad positions; a broken record leaves them on the shape they had.
TEST_F(ShapeReload, ComponentsFollowOnlyAShapeReadWithoutError) {
  CompRec* c = place("R1", two_pin("R"), 0, 0);
  const std::string head = "*SR\n0 0 100 0 70 100\n0 0 100 0 70 100\n0.0\n;\n";
  EXPECT_EQ(read_record(head + "1,0,1,0,0,1,\n1,0,1,X,0,2;\n;\n;\n"), -2);
  ASSERT_NE(c->shape, nullptr);
  EXPECT_EQ(c->shape->pad_count, 2);
  EXPECT_TRUE(pad_exists_at(1000, 0));
  ASSERT_EQ(read_record(head + "1,0,1,0,0,1,\n1,0,1,3000,0,2;\n;\n;\n"), 0);
  ASSERT_NE(c->shape, nullptr);
  EXPECT_EQ(c->shape, shp_find("R"));
  EXPECT_TRUE(pad_exists_at(3000, 0));
  EXPECT_FALSE(pad_exists_at(1000, 0));
}

}  // namespace

namespace {
// Every net's box as pad_of_pin finds each component's pins.
struct Extent {
  int32_t min_x, min_y, max_x, max_y;
  int64_t sum_x, sum_y;
  int32_t pins;
  bool operator==(const Extent&) const = default;
};
std::vector<Extent> g_ref;
int ref_pins(CompRec* c) {
  for (int32_t i = 0; i < c->shape->pad_count; ++i) {
    PadHandle* h = pad_of_pin(c, i);
    if (!h) continue;
    if (h->rec->net != NET_NONE) {
      Extent& e = g_ref[h->rec->net];
      if (e.pins == 0) e = Extent{h->x, h->y, h->x, h->y, 0, 0, 0};
      e = Extent{std::min(e.min_x, h->x), std::min(e.min_y, h->y), std::max(e.max_x, h->x), std::max(e.max_y, h->y),
                 e.sum_x + h->x, e.sum_y + h->y, e.pins + 1};
    }
    pad_handle_free(h);
  }
  return 1;
}
}  // namespace

// The recomputation reads the pins without handles; it must count what
// pad_of_pin finds, not a pin of another component or a via at the place.
TEST_F(Components, ExtentRecalcCountsThePinsPadOfPinFinds) {
  std::vector<uint16_t> nets;
  for (const char* name : {"A", "B", "C"}) nets.push_back(net_create(name, 0));
  ShapeRec* row = make_shape("ROW", {{"1", 0, 0}, {"2", 1000, 0}, {"3", 2000, 0}, {"4", 2000, 0}});
  ASSERT_NE(pad_insert(3000, 5000, nullptr, nets[0], 240, 0, 0, 0, 1, 0), nullptr);  // a via at U3's pin 1
  struct Place {
    const char* ref;
    int32_t x, y;
    int16_t rot;
  };
  const Place places[] = {{"U1", 0, 0, 0}, {"U2", 1000, 0, 0}, {"U3", 2000, 5000, 0}, {"U4", 500, 3000, 5760},
                          {"U5", -4000, -2000, 11520}};
  int k = 0;
  for (const Place& p : places) {
    CompRec* c = place(p.ref, row, p.x, p.y, p.rot);
    ASSERT_NE(c, nullptr);
    for (int32_t i = 0; i < 4; ++i)
      if (PadHandle* h = pad_of_pin(c, i)) {
        h->rec->net = k % 4 == 3 ? NET_NONE : nets[static_cast<size_t>(k % 4)];
        ++k;
        pad_handle_free(h);
      }
  }
  net_extent_recalc();
  g_ref.assign(static_cast<size_t>(nets.back()) + 1, Extent{});
  cmp_walk(ref_pins);
  for (uint16_t n : nets) {
    SCOPED_TRACE(n);
    const NetRec* r = Fndnnet(n);
    ASSERT_NE(r, nullptr);
    const Extent& e = g_ref[n];
    EXPECT_GT(e.pins, 0);
    EXPECT_EQ(r->pin_count, e.pins);
    EXPECT_EQ(r->sum_x, e.sum_x);
    EXPECT_EQ(r->sum_y, e.sum_y);
    EXPECT_EQ((Extent{r->min_x, r->min_y, r->max_x, r->max_y, r->sum_x, r->sum_y, r->pin_count}), e);
  }
}

namespace {

// The designator key as it was made with heap strings, for the comparison.
std::string key_with_strings(const char* refdes, int32_t size) {
  size_t room = std::strlen(refdes) + 24;
  std::string a(room, '\0'), b(room, '\0');
  string_split_name_number(refdes, a.data(), b.data());
  char *text, *number;
  string_name_number_part(a.data(), b.data(), &text, &number);
  if (number[0]) string_pad_left(number, 20);
  std::string k = std::string(a.c_str()) + b.c_str();
  std::vector<char> key(static_cast<size_t>(size) + 1, '\x55');
  string_copy(key.data(), k.c_str(), size);
  return key.data();
}

}  // namespace

TEST(ComponentKeys, DesignatorKeysAreTheHeapStringKeys) {
  const std::string long_text(80, 'Q');
  const std::string long_number = "R" + std::string(90, '7');
  const std::string cases[] = {"", "U1", "U10", "u2", "R007", "C1A", "1", "123456789012345678901234", "IC12B3",
                               "TP-4", "J 5", "X1.2", "ABC", "Z99999999999999999999", long_text, long_number,
                               long_text + "12", "A" + std::string(70, '9') + "B"};
  for (const std::string& refdes : cases)
    for (int32_t size : {1, 8, 21, 64}) {
      SCOPED_TRACE(refdes + " " + std::to_string(size));
      std::vector<char> key(static_cast<size_t>(size) + 1, '\x55');
      cmp_refdes_key(refdes.c_str(), key.data(), size);
      EXPECT_EQ(std::string(key.data()), key_with_strings(refdes.c_str(), size));
    }
}
