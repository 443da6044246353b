#include "core/board/renumber.h"

#include <string>
#include <vector>

#include "core/board/components.h"
#include "tests/core/board/design_file_fixture.h"
#include "tests/core/board/shape_fixture.h"

namespace {

constexpr int32_t kMm = 1000000;

class Renumber : public DesignFileTest {
 protected:
  void SetUp() override {
    DesignFileTest::SetUp();
    grid_set(1270000);
    shape_ = make_shape("S2", {{"1", 0, 0}, {"2", 2 * kMm, 2 * kMm}});  // a 2 mm square
  }
  CompRec* place(const char* ref, int32_t x, int32_t y) {
    return cmp_create_with_shape(x, y, shape_, ref, "", 0, 0);
  }
  // Designators at their places, in list order.
  static std::string refs() {
    std::string out;
    for (CompRec* c = cmp_first(); c; c = c->next)
      out += std::string(c->refdes) + "(" + std::to_string(c->x / kMm) + "," + std::to_string(c->y / kMm) + ") ";
    return out;
  }
  ShapeRec* shape_ = nullptr;
};

TEST_F(Renumber, NumbersRowsOrColumnsFromTheChosenCorner) {
  struct Case {
    int32_t columns, corner;
    const char* result;
  };
  const Case cases[] = {
      {0, 0, "R1(10,10) R2(20,10) R3(10,0) "},  // rows from the top left
      {0, 1, "R1(10,0) R2(10,10) R3(20,10) "},  // rows from the bottom left
      {0, 2, "R1(20,10) R2(10,10) R3(10,0) "},  // rows from the top right
      {1, 0, "R1(10,10) R2(10,0) R3(20,10) "},  // columns from the top left
      {1, 3, "R1(20,10) R2(10,0) R3(10,10) "},  // columns from the bottom right
  };
  for (const Case& c : cases) {
    cmp_delete_all();
    place("R3", 10 * kMm, 10 * kMm);
    place("R1", 20 * kMm, 10 * kMm);
    place("R2", 10 * kMm, 0);
    design_modified_set(0);
    EXPECT_EQ(cmp_renumber("R*", c.columns, c.corner), 3);
    EXPECT_EQ(refs(), c.result) << c.columns << " " << c.corner;
    EXPECT_NE(design_modified(), 0);
  }
}

TEST_F(Renumber, PrefixesAreGroupedIgnoringCaseAndLeadingZerosKeepTheirWidth) {
  place("C7", 0, 0);
  place("c9", 10 * kMm, 0);
  place("R007", 20 * kMm, 0);
  place("R5", 30 * kMm, 0);
  place("U1A", 40 * kMm, 0);   // no trailing number: left alone
  place("X4", 50 * kMm, 0);    // outside the pattern
  EXPECT_EQ(cmp_renumber("[CRU]*", 0, 0), 0) << "no designator matches";
  EXPECT_EQ(cmp_renumber("*", 0, 0), 5);
  EXPECT_EQ(refs(), "C1(0,0) R1(30,0) R001(20,0) U1A(40,0) X1(50,0) c2(10,0) ");
}

TEST_F(Renumber, ACollisionWithAKeptDesignatorChangesNothing) {
  place("R1", 0, 0);
  place("R5", 10 * kMm, 0);
  place("R9", 20 * kMm, 0);
  const std::string before = refs();
  design_modified_set(0);
  EXPECT_EQ(cmp_renumber("*9", 0, 0), -1);  // R9 would become R1, which R1 keeps
  EXPECT_EQ(refs(), before);
  EXPECT_EQ(design_modified(), 0);
  EXPECT_NE(boxes().find("R1"), std::string::npos);
}

TEST_F(Renumber, DesignatorsCutToTwentyCharactersMustStayApart) {
  // Ten components of a 19-character prefix: the tenth would get "...10",
  // cut back to the first one's "...1".
  const std::string name = std::string(19, 'A') + "1";
  for (int i = 1; i <= 10; ++i) place(name.c_str(), i * 10 * kMm, 0);
  const std::string before = refs();
  EXPECT_EQ(cmp_renumber("A*", 0, 0), -1);
  EXPECT_EQ(refs(), before);
}

TEST_F(Renumber, BandStepFollowsTheSnapGridWithinItsLimits) {
  for (auto [grid, step] : std::vector<std::pair<int32_t, int32_t>>{
           {2540000, 1270000}, {635000, 635000}, {1, RENUM_MIN_STEP}, {0, RENUM_MIN_STEP}}) {
    grid_set(grid);
    EXPECT_EQ(renumber_band_step(), step) << grid;
  }
  // A tiny grid on a board as wide as the work area still renumbers.
  place("R2", -990 * kMm, 0);
  place("R1", 990 * kMm, 0);
  EXPECT_EQ(cmp_renumber("R*", 0, 1), 2);
  EXPECT_EQ(refs(), "R1(-990,0) R2(990,0) ");
}

}  // namespace
