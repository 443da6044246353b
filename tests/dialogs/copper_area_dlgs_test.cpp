// "Create Copper Area" (239), "Change Copper Area" (240) and "Vertices
// edit" (282).
#include <QCheckBox>

#include "core/board/net_table.h"
#include "core/board/technology.h"
#include "shell/dialogs/copper_area_dlgs.h"
#include "tests/dialogs/component_fixture.h"

namespace {
// Extends the fixture with the copper area dialogs and with helpers for choosing combo entries and
// finding a net to work with.
class CopperAreaDialogs : public BoardDialogs {
 protected:
  void SetUp() override {
    // The base set-up has to come first, because it starts the core and loads the design that
    // these dialogs work on.
    BoardDialogs::SetUp();
    register_copper_area_dialogs();
  }
  // Setting the index from code does not emit activated, so the signal is sent by hand. This also
  // lets a test choose the entry that is already current and still run the dialog's handler.
  static void Choose(QWidget* d, int id, int index) {
    auto* c = Control<QComboBox>(d, id);
    c->setCurrentIndex(index);
    emit c->activated(index);
  }
  static std::string FirstNet() {
    std::string name;
    // The walk passes a plain context pointer, so the lambda captures nothing and reaches the
    // result through ctx. The empty() test keeps the first net that has a name; the result stays
    // empty when there is none.
    net_walk([](NetRec* n, uint16_t, void* ctx) {
      auto* out = static_cast<std::string*>(ctx);
      if (out->empty() && n->name[0]) *out = n->name;
      return 0;
    }, &name);
    return name;
  }
};

// Standard pads count 2, SMD pads 4 and vias 8, and the values add up: SMD with vias gives 12. All
// three together are the exception, written as 1 and not as 14, and none gives 0. The decoder must
// undo each of these.
TEST(CopperAreaRules, ThermalReliefCodesBothWays) {
  struct Case { bool standard, smd, vias; int32_t code; } cases[] = {
      {true, true, true, 1}, {false, false, true, 8}, {true, false, false, 2}, {false, true, false, 4},
      {false, false, false, 0}, {true, true, false, 6}, {false, true, true, 12}};
  for (const Case& c : cases) {
    EXPECT_EQ(dlg::thermal_code(c.standard, c.smd, c.vias), c.code);
    bool s, m, v;
    dlg::thermal_flags(c.code, &s, &m, &v);
    EXPECT_EQ(std::vector<bool>({s, m, v}), std::vector<bool>({c.standard, c.smd, c.vias})) << c.code;
  }
}

// The first run takes code 1 when it is defined, else the first defined
// code, with that code's clearance; no code at all gives code 0 and 0.
TEST_F(CopperAreaDialogs, TheFirstRunTakesADefinedCodeAndItsClearance) {
  // The clearances are saved because the cases below undefine codes by setting them to -1. They
  // are written back after each case, so that the next one starts from the full set.
  int32_t clearances[32];
  for (int code = 0; code < 32; ++code) clearances[code] = tec_trace_clearance(code);
  std::vector<int> all;
  for (int code = 0; code < 32; ++code) all.push_back(code);
  struct Case { std::vector<int> undefined; int32_t code, clearance; bool enabled; } cases[] = {
      {{}, 1, clearances[1], true}, {{1}, 0, clearances[0], true}, {{0, 1}, 2, clearances[2], true},
      {all, 0, 0, false}};
  for (const Case& c : cases) {
    for (int code : c.undefined) tec_set_trace_clearance(code, -1);
    // A new object for each case makes every opening a first run, with nothing kept from the case
    // before.
    CCreateCopperAreaDlg least;
    EXPECT_EQ(Open(239, least.values(), [&](QWidget* d) {
                for (int id : {1710, 1711, 1712, 1713, 1744, 1715, 1714, 1716, 1830, 1, 2}) Control(d, id);
                // The blank entry stands for no net and comes back as 0xFFFF.
                EXPECT_EQ(Control<QComboBox>(d, 1710)->currentText(), " ");
                EXPECT_EQ(Control<QComboBox>(d, 1711)->isEnabled(), c.enabled);
                EXPECT_EQ(Control<QComboBox>(d, 1713)->count(), 7);
                // The fill distance can be edited for a hatched pattern, but the first run starts
                // with the solid pattern 0, which has a spacing of 0.
                EXPECT_FALSE(Control(d, 1744)->isEnabled());
                for (int id : {1715, 1714, 1716}) EXPECT_TRUE(Control<QCheckBox>(d, id)->isChecked());
                if (c.undefined.empty()) Screenshot(d, 239);
                Press(d, 1);
              }),
              1);
    EXPECT_EQ(least.Code(), c.code);
    EXPECT_EQ(least.Clearance(), c.clearance);
    // An undefined code has a clearance of -1, and that marker must not get into the result.
    EXPECT_GE(least.Clearance(), 0);
    EXPECT_EQ(least.Net(), 0xFFFFu);
    EXPECT_EQ(least.Pattern(), 0);
    EXPECT_EQ(least.Spacing(), 0);
    EXPECT_EQ(least.Thermal(), 1);
    for (int code = 0; code < 32; ++code) tec_set_trace_clearance(code, clearances[code]);
  }
}

TEST_F(CopperAreaDialogs, CodeAndPatternSetTheFillDistanceAndAPickKeepsThem) {
  // Both values are read from the technology, so the expected spacing of twice the width of code 2
  // follows whatever the design defines.
  const int32_t width2 = tec_trace_width(2), clr2 = tec_trace_clearance(2);
  const std::string net = FirstNet();
  ASSERT_FALSE(net.empty());
  CCreateCopperAreaDlg least;
  // The code is chosen once while the pattern is solid and again after hatching is on, because the
  // fill distance applies to the hatched pattern. With standard pads and vias switched off only
  // the SMD bit is left, so the thermal code is 4.
  EXPECT_EQ(Open(239, least.values(), [](QWidget* d) {
              Choose(d, 1711, 2);              // code 2, pattern still solid
              EXPECT_FALSE(Control(d, 1744)->isEnabled());
              Choose(d, 1713, 6);              // value 12: hatched
              EXPECT_TRUE(Control(d, 1744)->isEnabled());
              Choose(d, 1711, 2);
              qt_test::click(1716, d);         // vias off
              qt_test::click(1715, d);         // standard pads off: SMD only
              // This button ends the dialog with its own id, and the entries made so far stay in
              // the object. The second opening below continues from them once the picked net has
              // been set.
              Press(d, 1830);
            }),
            1830);
  EXPECT_EQ(least.Code(), 2);
  EXPECT_EQ(least.Clearance(), clr2);
  EXPECT_EQ(least.Spacing(), 2 * width2);
  EXPECT_EQ(least.Pattern(), 12);
  EXPECT_EQ(least.Thermal(), 4);
  least.SetNetName(net.c_str());   // the picked net
  EXPECT_EQ(Open(239, least.values(), [&](QWidget* d) {
              EXPECT_EQ(Control<QComboBox>(d, 1710)->currentText().toStdString(), net);
              EXPECT_EQ(Control<QComboBox>(d, 1713)->currentIndex(), 6);
              EXPECT_TRUE(Control(d, 1744)->isEnabled());
              EXPECT_FALSE(Control<QCheckBox>(d, 1716)->isChecked());
              Choose(d, 1713, 0);              // solid: no fill distance
              EXPECT_FALSE(Control(d, 1744)->isEnabled());
              Press(d, 1);
            }),
            1);
  // The lookup takes a writable char pointer, so it gets a temporary copy of the name, which lives
  // until the whole expression has been evaluated.
  EXPECT_EQ(least.Net(), static_cast<uint32_t>(net_number_by_name(const_cast<char*>(std::string(net).data()))));
  EXPECT_EQ(least.Pattern(), 0);
  EXPECT_EQ(least.Spacing(), 0);
}

TEST_F(CopperAreaDialogs, ChangeReportsTheActionAndWhetherTheAreaNeedsARefill) {
  const int32_t clr1 = tec_trace_clearance(1);
  // The needs field says whether the area must be filled again. Changing the code or the thermal
  // relief sets it, while changing the pattern alone does not.
  struct Case {
    std::function<void(QWidget*)> act;
    int32_t result, action, needs, pattern;
  } cases[] = {
      {[](QWidget* d) { Press(d, 1); }, 1, 0, 0, 2},
      {[](QWidget* d) { Choose(d, 1713, 6); Press(d, 1); }, 1, 0, 0, 12},   // the pattern alone: no refill
      {[](QWidget* d) { Choose(d, 1711, 2); Press(d, 1); }, 1, 0, 1, 2},
      {[](QWidget* d) { qt_test::click(1716, d); Press(d, 1); }, 1, 0, 1, 2},
      {[](QWidget* d) { Press(d, 1717); }, 1, 1, 0, 2},
      {[](QWidget* d) { Press(d, 1075); }, 1, 2, 0, 2},
      {[](QWidget* d) { Press(d, 2); }, 0, 0, 0, 2},
  };
  bool shot = false;
  for (const Case& c : cases) {
    // The integers are the action, net, code, clearance, pattern, spacing, thermal code and refill
    // flag, in that order. The clearance is that of code 1, so the opening values agree with each
    // other and an untouched OK reports no refill.
    DialogValues v{{0, 0xFFFF, 1, clr1, 2, 508000, 1, 0}, {}};
    const int32_t r = Open(240, v, [&](QWidget* d) {
      for (int id : {1710, 1711, 1712, 1713, 1744, 1715, 1714, 1716, 1717, 1075, 1, 2}) Control(d, id);
      // The box position and the pattern value are different things: value 2 is at position 2, but
      // position 6 stands for value 12.
      EXPECT_EQ(Control<QComboBox>(d, 1713)->currentIndex(), 2);
      EXPECT_EQ(Control<QComboBox>(d, 1711)->currentIndex(), 1);
      if (!shot) Screenshot(d, 240);
      shot = true;
      c.act(d);
    });
    EXPECT_EQ(r, c.result);
    // After Cancel the values are not looked at, as the caller has nothing to carry out.
    if (r != 1) continue;
    ASSERT_EQ(v.ints.size(), 8u);
    // Buttons 1717 and 1075 both end the dialog with result 1, just as OK does, so the action in
    // the first integer is what tells them apart.
    EXPECT_EQ(v.ints[0], c.action);
    EXPECT_EQ(v.ints[7], c.needs);
    EXPECT_EQ(v.ints[4], c.pattern);
  }
}

TEST_F(CopperAreaDialogs, VerticesEditRunsAnOperationUntilClose) {
  DialogValues v;
  // An operation button ends the dialog with its own id instead of 1, which tells the caller that
  // an operation was chosen and not Close.
  EXPECT_EQ(Open(282, v, [](QWidget* d) {
              for (int id : {1864, 1075, 1076, 1}) Control(d, id);
              Screenshot(d, 282);
              Press(d, 1076);   // no outline in edit: the operation returns at once
            }),
            1076);
  EXPECT_EQ(Open(282, v, [](QWidget* d) { Press(d, 1); }), 1);
}
}  // namespace
