// "Component attributes" (265): the predefined keywords, editing through
// the two focus-loss handlers, storing on OK and Apply, the question before
// another component is taken.
#include <QFocusEvent>

#include "core/board/attributes.h"
#include "shell/dialogs/component_attributes.h"
#include "tests/dialogs/component_fixture.h"

namespace {
using ComponentAttributes = BoardDialogs;

// Walks the component's attribute list in its stored order and gives each entry as "NAME=value",
// so the comparisons below check the order as well. The component must exist, since the lookup
// result is used without a test.
std::vector<std::string> attributes_of(const char* ref) {
  std::vector<std::string> out;
  for (AttrNode* n = cmp_find_by_ref(ref)->attributes; n; n = n->next)
    out.push_back(std::string(att_name(n)) + "=" + att_value(n));
  return out;
}

// Copies the texts into local strings because att_set is handed writable character buffers, which
// string literals do not provide.
void set_own(const char* ref, const char* name, const char* value) {
  std::string n = name, v = value;
  att_set(&cmp_find_by_ref(ref)->attributes, n.data(), v.data());
}

// Leaving a field as the user does by moving on.
void Leave(QWidget* d, int id) {
  QWidget* w = BoardDialogs::Control(d, id);
  // In an editable combo box the keyboard focus lies in the inner line edit, so the event has to
  // go there and not to the box.
  if (auto* c = qobject_cast<QComboBox*>(w)) w = c->lineEdit();
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  // sendEvent delivers synchronously, so the dialog's handler has finished when Leave returns and
  // the next check sees its effect.
  QApplication::sendEvent(w, &out);
}

// Setting the text alone does not make the dialog take it over. The focus-out sent afterwards
// does, so the two steps belong together in this order.
void Enter(QWidget* d, int id, const QString& text) {
  BoardDialogs::Type(d, id, text);
  Leave(d, id);
}

// R1 of the demonstration board has TOLERANCE=5% of its own; the six come beside it.
const QStringList kR1Keys = {"DEVICETYPE", "FIDUCIAL", "PARTNUMBER", "STYLE", "TOLERANCE", "TOLLERANCE", "VOLTAGE"};

// The predefined keywords enter the component when the dialog opens, not when it is stored. Cancel
// therefore leaves them there with empty values, while the "50V" typed for VOLTAGE is dropped.
TEST_F(ComponentAttributes, OpensWithThePredefinedKeywordsWhichStayAfterCancel) {
  CComponentAttributesDlg least;
  least.SetComponent(cmp_find_by_ref("R1"));
  EXPECT_EQ(Open(265, least.values(), [](QWidget* d) {
              for (int id : {1772, 1773, 1775, 1774, 1553, 1, 2}) Control(d, id);
              EXPECT_EQ(Items(d, 1772), (QStringList{"R1", "RN1", "U1"}));
              EXPECT_EQ(Text(d, 1772), "R1");
              EXPECT_EQ(Items(d, 1773), kR1Keys);
              EXPECT_EQ(Text(d, 1773), "");
              Screenshot(d, 265);
              Enter(d, 1773, "VOLTAGE");
              Enter(d, 1775, "50V");
              Press(d, 2);
            }),
            0);
  EXPECT_EQ(attributes_of("R1"),
            (std::vector<std::string>{"DEVICETYPE=", "FIDUCIAL=", "PARTNUMBER=", "STYLE=", "TOLERANCE=5%",
                                      "TOLLERANCE=", "VOLTAGE="}));
}

// A predefined keyword is left out when one of the component's own names contains it: MYSTYLE
// contains STYLE, so no STYLE entry appears. The reverse does not count: PART is contained in
// PARTNUMBER, and PARTNUMBER is still added. KEYWORD2 contains none of the predefined names and
// suppresses nothing.
TEST_F(ComponentAttributes, ASubstringOfAnOwnNameSuppressesAPredefinedKeyword) {
  set_own("U1", "MYSTYLE", "DIL");
  set_own("U1", "KEYWORD2", "X");
  CComponentAttributesDlg least;
  least.SetComponent(cmp_find_by_ref("U1"));
  EXPECT_EQ(Open(265, least.values(), [](QWidget* d) { Press(d, 2); }), 0);
  EXPECT_EQ(attributes_of("U1"),
            (std::vector<std::string>{"DEVICETYPE=", "FAMILY=TIMER", "FIDUCIAL=", "KEYWORD2=X", "MFR=TI",
                                      "MYSTYLE=DIL", "PART=NE555P", "PARTNUMBER=", "TOLLERANCE=", "VOLTAGE="}));
}

TEST_F(ComponentAttributes, KeywordsAreAddedChangedAndRemovedAndOkStoresThem) {
  // Cleared first, so that the check at the end shows the change made through the dialog.
  design_modified_set(0);
  CComponentAttributesDlg least;
  least.SetComponent(cmp_find_by_ref("R1"));
  // The value field belongs to the keyword entered last, so each keyword has to be entered before
  // its value. Emptying the keyword field removes the keyword that was current, which is why
  // FIDUCIAL is entered first and then cleared.
  EXPECT_EQ(Open(265, least.values(), [](QWidget* d) {
              Enter(d, 1773, "COLOR");              // new: added with an empty value
              EXPECT_EQ(Text(d, 1775), "");
              Enter(d, 1775, "RED");
              Enter(d, 1773, "STYLE");              // existing: its value shows
              EXPECT_EQ(Text(d, 1775), "");
              Enter(d, 1775, "0805");
              Enter(d, 1773, "FIDUCIAL");
              Enter(d, 1773, "");                   // cleared: FIDUCIAL goes
              EXPECT_EQ(Control<QComboBox>(d, 1773)->findText("FIDUCIAL"), -1);
              Press(d, 1);
            }),
            1);
  // COLOR was added last but stands first, as the list is kept in alphabetical order. FIDUCIAL is
  // gone, and the untouched TOLERANCE keeps its 5%.
  EXPECT_EQ(attributes_of("R1"), (std::vector<std::string>{"COLOR=RED", "DEVICETYPE=", "PARTNUMBER=",
                                                           "STYLE=0805", "TOLERANCE=5%", "TOLLERANCE=",
                                                           "VOLTAGE="}));
  EXPECT_NE(design_modified(), 0);
}

// Covers three ways for an edit to end: switching components asks, Apply stores without asking,
// and 1774 asks again because VOLTAGE was changed from 5V to 12V after Apply. That makes two
// questions in all, and the queued answers are used in that order.
TEST_F(ComponentAttributes, AnotherComponentAsksFirstAndSelectEndsWith1774) {
  set_own("R1", "STYLE", "A");
  CComponentAttributesDlg least;
  least.SetComponent(cmp_find_by_ref("R1"));
  shell.answer_box(7);   // No: the change of R1 is dropped
  shell.answer_box(6);   // Yes: U1's is stored
  EXPECT_EQ(Open(265, least.values(), [](QWidget* d) {
              Enter(d, 1773, "STYLE");
              EXPECT_EQ(Text(d, 1775), "A");
              Enter(d, 1775, "B");
              auto* comps = Control<QComboBox>(d, 1772);
              comps->setCurrentIndex(comps->findText("U1"));
              // Qt emits activated for a user's choice and not for setCurrentIndex, so the signal
              // is emitted by hand to make the dialog switch components.
              emit comps->activated(comps->currentIndex());
              Enter(d, 1773, "VOLTAGE");
              Enter(d, 1775, "5V");
              Press(d, 1553);                       // Apply: U1 stored, the dialog stays
              EXPECT_TRUE(d->isVisible());
              Enter(d, 1773, "VOLTAGE");
              Enter(d, 1775, "12V");
              Press(d, 1774);
            }),
            1774);
  ASSERT_EQ(shell.boxes.size(), 2u);
  EXPECT_EQ(shell.boxes[0].text, "Update the data to component R1?");
  EXPECT_EQ(shell.boxes[1].text, "Update the data to component U1?");
  // Ending with 1774 gives back an empty reference, so the caller is left with no component
  // chosen.
  EXPECT_EQ(least.values().texts, std::vector<std::string>{""});
  const auto r1 = attributes_of("R1");
  EXPECT_NE(std::find(r1.begin(), r1.end(), "STYLE=A"), r1.end());
  const auto u1 = attributes_of("U1");
  EXPECT_NE(std::find(u1.begin(), u1.end(), "VOLTAGE=12V"), u1.end());
  // Saves and reloads the design to show that the attribute reaches the file. The component is
  // looked up again by its reference afterwards, because loading replaces the records.
  ASSERT_EQ(ddf_save(0), 1);
  ASSERT_EQ(ddf_load(), 0);
  const auto again = attributes_of("U1");
  EXPECT_NE(std::find(again.begin(), again.end(), "VOLTAGE=12V"), again.end());
}
}  // namespace
