// The grid list in a test dialog with two lists, offscreen, signals recorded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "shared/grid_list.h"

namespace {

class GridDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    dlg.resize(640, 420);
    a = new CGridList(&dlg);
    b = new CGridList(&dlg);
    a->setObjectName("1238");
    b->setObjectName("1239");
    a->setGeometry(10, 10, 300, 400);
    b->setGeometry(330, 10, 300, 400);
    for (CGridList* l : {a, b}) {
      // Entries read C or N, the sending list's id, then the code, as in C1238:1 for a command
      // from a. Connecting before the rows go in matters: the first test compares the log without
      // clearing it, so filling a list must send nothing.
      QObject::connect(l, &CGridList::command, [this](int id, int code) { log.push_back("C" + std::to_string(id) + ":" + std::to_string(code)); });
      QObject::connect(l, &CGridList::notify, [this](int id, int code) { log.push_back("N" + std::to_string(id) + ":" + std::to_string(code)); });
      l->InsertColumn(0, "Ref", 0, 60);
      l->InsertColumn(1, "Value", 1, 90);
      l->InsertColumn(2, "Shape", 2, 100, -1, TRUE);
    }
    const char* rows[][3] = {{"R1", "10k", "0805"}, {"C4", "100n", "0603"}, {"U2", "NE555", "SO8"},
                             {"R3", "4k7", "0805"}, {"D1", "LED", "SOD123"}};
    for (auto& r : rows) {
      int i = a->InsertItem(a->GetItemCount(), r[0]);
      a->SetItemText(i, 1, r[1]);
      a->SetItemText(i, 2, r[2]);
    }
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  }

  // The result is in viewport coordinates, so events at this point must be sent to the viewport,
  // not to the list.
  QPoint cell(CGridList* l, int row, int col) {
    CRect r = l->GetRect(row, col);
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void click(CGridList* l, int row, int col, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(l->viewport(), Qt::LeftButton, mods, cell(l, row, col));
  }
  std::vector<UINT> selection(CGridList* l) {
    std::vector<UINT> s;
    l->GetSelectedItems(s);
    return s;
  }
  std::vector<std::string> column(CGridList* l, int col) {
    std::vector<std::string> out;
    for (int r = 0; r < l->GetItemCount(); ++r) out.push_back(l->GetItemText(r, col));
    return out;
  }
  void shot(QWidget* w, const char* name) {
    QDir().mkpath(SV_SHOT_DIR);
    ASSERT_TRUE(w->grab().save(QString(SV_SHOT_DIR) + "/" + name + ".png"));
  }
  void clickHeader(CGridList* l, int col) {
    QHeaderView* h = l->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(h->sectionViewportPosition(col) + 5, h->height() / 2));
  }

  QDialog dlg;
  CGridList* a;
  CGridList* b;
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(GridDialog, ClicksSelectRowsInOrder) {
  click(a, 2, 0);
  EXPECT_EQ(selection(a), (std::vector<UINT>{2}));
  EXPECT_EQ(log, (Log{"C1238:1", "N1238:-2"}));
  log.clear();
  click(a, 4, 1, Qt::ControlModifier);
  click(a, 0, 1, Qt::ControlModifier);
  EXPECT_EQ(selection(a), (std::vector<UINT>{2, 4, 0}));
  EXPECT_EQ(a->GetSelectedSubItemID(), 1);
  click(a, 4, 1, Qt::ControlModifier);  // off again
  // Taking row 4 out of {2, 4, 0} leaves the others in their order.
  EXPECT_EQ(selection(a), (std::vector<UINT>{2, 0}));
  EXPECT_EQ(log.size(), 6u);
  log.clear();
  // Shift selects from the anchor (the last Ctrl click, row 4) and sends no
  // command; rows selected before keep their place.
  click(a, 1, 0, Qt::ShiftModifier);
  // The range is rows 1 to 4. Row 0 lies outside it and is dropped, row 2 was selected already and
  // stays first, and 1, 3 and 4 follow in ascending order.
  EXPECT_EQ(selection(a), (std::vector<UINT>{2, 1, 3, 4}));
  EXPECT_EQ(log, (Log{"N1238:-2"}));
  log.clear();
  // A press on one of several selected rows keeps them until the release.
  QTest::mousePress(a->viewport(), Qt::LeftButton, Qt::NoModifier, cell(a, 3, 0));
  // The press alone must not collapse the selection, or a drag begun on one of several rows could
  // carry only that row.
  EXPECT_EQ(a->GetSelectedItemCount(), 4);
  QTest::mouseRelease(a->viewport(), Qt::LeftButton, Qt::NoModifier, cell(a, 3, 0));
  EXPECT_EQ(selection(a), (std::vector<UINT>{3}));
  // The order is the reverse of a plain click's, where the command comes first.
  EXPECT_EQ(log, (Log{"N1238:-2", "C1238:1"}));
  log.clear();
  // Up and Down move the one selected row.
  QTest::keyClick(a, Qt::Key_Down);
  EXPECT_EQ(selection(a), (std::vector<UINT>{4}));
  QTest::keyClick(a, Qt::Key_Down);  // not past the last row
  // Both key presses are in this log: the first moves from row 3 to 4, the second finds no further
  // row and must add nothing.
  EXPECT_EQ(log, (Log{"C1238:1", "N1238:-2"}));
  QTest::keyClick(a, Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(selection(a), (std::vector<UINT>{4, 3}));
  // Ctrl+click into an empty selection; single-row mode; no selection at all.
  a->SetSelectedItem(-1, FALSE);
  click(a, 1, 0, Qt::ControlModifier);
  EXPECT_EQ(selection(a), (std::vector<UINT>{1}));
  a->SetSelectionMode(1);
  click(a, 3, 0, Qt::ControlModifier);
  EXPECT_EQ(selection(a), (std::vector<UINT>{3}));
  a->SetSelectionMode(0);
  log.clear();
  click(a, 0, 0);
  EXPECT_TRUE(log.empty());
  // Dragging the pointer with the button down selects a range.
  a->SetSelectionMode(2);
  // Row 1 becomes the anchor. The move below is built by hand to report the left button as held,
  // and it goes straight to row 3, so row 2 must be filled in without the pointer having crossed
  // it.
  click(a, 1, 0);
  QMouseEvent move(QEvent::MouseMove, QPointF(cell(a, 3, 0)), a->viewport()->mapToGlobal(QPointF(cell(a, 3, 0))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(a->viewport(), &move);
  EXPECT_EQ(selection(a), (std::vector<UINT>{1, 2, 3}));
  log.clear();
  click(a, 0, 0);  // a double click's first press; QTest sends the second as the double click
  QTest::mouseDClick(a->viewport(), Qt::LeftButton, Qt::NoModifier, cell(a, 0, 0));
  EXPECT_EQ(log, (Log{"C1238:1", "N1238:-2", "N1238:-3"}));  // one click, then the double click
  EXPECT_EQ(selection(a), (std::vector<UINT>{0}));
}

TEST_F(GridDialog, EditingInPlace) {
  a->SetEditMode(2);
  click(a, 1, 1);
  log.clear();
  click(a, 1, 1);  // the selected cell again: the editor opens
  ASSERT_TRUE(a->IsEditing());
  auto* edit = a->findChild<QLineEdit*>("2000");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "100n");
  EXPECT_EQ(edit->selectedText(), "100n");
  EXPECT_EQ(log.front(), "N1238:-105");
  log.clear();
  QTest::keyClicks(edit, "220n");
  shot(&dlg, "grid_editor_open");
  // Set by a handler while the edit is ending. The cell must still hold the old text and the
  // editor must still exist, so that a listener can compare old and new. Later edits set the flag
  // again, so it is checked before another one starts.
  bool cell_old_at_end = false;
  QObject::connect(a, &CGridList::notify, [&](int, int code) {
    if (code == CGridList::kEndLabelEdit) cell_old_at_end = a->GetItemText(1, 1) == "100n" && a->GetEditWnd();
  });
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_FALSE(a->IsEditing());
  EXPECT_TRUE(cell_old_at_end);
  EXPECT_EQ(a->GetItemText(1, 1), "220n");
  EXPECT_EQ(log, (Log{"N1238:-106", "N1238:-101"}));
  log.clear();

  // Escape keeps the cell but still notifies.
  a->StartEditMode();
  edit = qobject_cast<QLineEdit*>(a->GetEditWnd());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->objectName(), "2000");
  QTest::keyClicks(edit, "x");
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(a->GetItemText(1, 1), "220n");
  // After -105 for the opening come the same two codes as for Return, so the codes alone do not
  // tell a cancelled edit from a kept one.
  EXPECT_EQ(log, (Log{"N1238:-105", "N1238:-106", "N1238:-101"}));

  // Ctrl+arrows carry the editor to the neighbouring cells.
  a->StartEditMode();
  // GetEditWnd is asked again before each key, since the editor may be another widget once it has
  // moved. From row 1 the path is column 1 to 2, then row 2 column 0, then row 3 column 0.
  QTest::keyClick(a->GetEditWnd(), Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(a->GetSelectedSubItemID(), 2);
  QTest::keyClick(a->GetEditWnd(), Qt::Key_Right, Qt::ControlModifier);  // wraps to the next row
  EXPECT_EQ(selection(a), (std::vector<UINT>{2}));
  EXPECT_EQ(a->GetSelectedSubItemID(), 0);
  QTest::keyClick(a->GetEditWnd(), Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(selection(a), (std::vector<UINT>{3}));
  ASSERT_TRUE(a->IsEditing());
  EXPECT_EQ(qobject_cast<QLineEdit*>(a->GetEditWnd())->text(), "R3");
  QTest::keyClicks(a->GetEditWnd(), "R30");
  a->horizontalHeader()->resizeSection(0, 80);  // the cell changes: closed, text kept
  EXPECT_FALSE(a->IsEditing());
  EXPECT_EQ(a->GetItemText(3, 0), "R30");

  // A caller's combo box on column 2 is used, then hidden, never deleted.
  auto* combo = new QComboBox(&dlg);
  combo->setObjectName("1240");
  combo->addItems({"0603", "0805", "SO8"});
  combo->hide();
  CControlInfo info(combo, 1);
  a->SetControlInfo(2, &info);
  a->SetSelectedSubItemID(2);
  a->StartEditMode();
  ASSERT_EQ(a->GetEditWnd(), combo);
  // Row 3 is still selected from the Ctrl+Down above, and its cell text 0805 picks the matching
  // combo entry, index 1. Index 2 then writes SO8 back.
  EXPECT_EQ(combo->currentText(), "0805");
  EXPECT_TRUE(combo->isVisible());
  combo->setCurrentIndex(2);
  QTest::keyClick(combo, Qt::Key_Return);
  EXPECT_FALSE(combo->isVisible());
  EXPECT_EQ(a->GetItemText(3, 2), "SO8");
  EXPECT_EQ(dlg.findChild<QComboBox*>("1240"), combo);
  // Mode 1 edits only the first column.
  a->SetEditMode(1);
  a->StartEditMode();
  EXPECT_FALSE(a->IsEditing());
  // The control info is a local of this test and the list outlives it, so the list is made to
  // forget it before the test returns.
  a->RemoveAllControlInfo();
}

TEST_F(GridDialog, HeaderClicksSortAndFinderSearches) {
  a->SetItemText(2, 1, "");
  a->SetSortMode(2);
  clickHeader(a, 0);
  EXPECT_EQ(column(a, 0), (std::vector<std::string>{"C4", "D1", "R1", "R3", "U2"}));
  clickHeader(a, 0);
  EXPECT_EQ(column(a, 0), (std::vector<std::string>{"U2", "R3", "R1", "D1", "C4"}));
  clickHeader(a, 0);
  EXPECT_EQ(column(a, 0), (std::vector<std::string>{"C4", "D1", "R1", "R3", "U2"}));
  clickHeader(a, 1);  // another column: ascending, the empty cell last
  // Text order, not numeric: 100n comes before 10k because 0 sorts before k.
  EXPECT_EQ(column(a, 1), (std::vector<std::string>{"100n", "10k", "4k7", "LED", ""}));
  clickHeader(a, 1);
  // Descending is not the plain reverse: the empty cell stays last in both directions.
  EXPECT_EQ(column(a, 1), (std::vector<std::string>{"LED", "4k7", "10k", "100n", ""}));
  EXPECT_EQ(a->GetLastSortedColumn(), 1);
  a->SetSortMode(1);
  clickHeader(a, 2);  // only column 0 sorts
  EXPECT_EQ(column(a, 1), (std::vector<std::string>{"LED", "4k7", "10k", "100n", ""}));
  a->SetSortMode(0);
  clickHeader(a, 0);
  EXPECT_EQ(a->GetLastSortedColumn(), 1);

  // Column 1 now reads LED, 4k7, 10k, 100n and empty from row 0 down. A negative start counts as
  // 0; starting at 1 misses LED because the search does not wrap. A partial match takes the first
  // row containing the text: 0 is found in 10k at row 2, and K without regard to case in 4k7 at
  // row 1. A column or start beyond the grid gives -1.
  struct Case {
    int column, start;
    const char* text;
    int exact, cased, row;
  } cases[] = {{0, -5, "LED", 1, 1, -1}, {1, -5, "LED", 1, 1, 0}, {1, 1, "LED", 1, 1, -1},
               {1, 0, "led", 1, 0, 0},   {1, 0, "led", 1, 1, -1}, {1, 0, "0", 0, 1, 2},
               {1, 0, "K", 0, 0, 1},     {3, 0, "LED", 1, 1, -1}, {1, 5, "", 0, 1, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(a->Finder(c.column, c.start, c.text, c.exact, c.cased), c.row) << c.text << " " << c.start;
  EXPECT_EQ(a->FindExact(2, 0, "SO8", TRUE), a->Finder(2, 0, "SO8", TRUE, TRUE));
  EXPECT_EQ(b->Finder(0, 0, "x", 0, 0), -1);  // no rows
}

TEST_F(GridDialog, RowsColumnsAndDeletion) {
  EXPECT_EQ(a->InsertItem(99, "X9"), 5);  // beyond the end: appended
  std::vector<std::string> texts = {"keep"};
  EXPECT_TRUE(a->GetItemTexts(0, texts));
  // The texts are appended; the caller's vector is not cleared first.
  EXPECT_EQ(texts, (std::vector<std::string>{"keep", "R1", "10k", "0805"}));
  EXPECT_FALSE(a->GetItemTexts(6, texts));
  EXPECT_EQ(a->GetItemText(17, 0), "");
  EXPECT_EQ(a->GetItemInfo(-1), nullptr);
  a->SetSelectedItem(4, TRUE);
  a->SetSelectedItem(5, TRUE);
  a->DeleteItem(4);  // the entry of 4 goes, the entry of 5 now points past the end
  EXPECT_EQ(selection(a), (std::vector<UINT>{}));
  a->SetSelectedItem(1, TRUE);
  std::vector<UINT> rows = {1, 3, 2};
  EXPECT_TRUE(a->DeleteItems(rows));
  // The caller's vector is left sorted downwards. Deleting from the highest index first keeps the
  // smaller ones valid: from R1, C4, U2, R3, X9, rows 3, 2 and 1 go and R1, X9 remain.
  EXPECT_EQ(rows, (std::vector<UINT>{3, 2, 1}));
  EXPECT_EQ(column(a, 0), (std::vector<std::string>{"R1", "X9"}));
  EXPECT_EQ(a->GetSelectedItemCount(), 0);
  a->InsertColumn(1, "Side", 0, 40);
  EXPECT_EQ(column(a, 2), (std::vector<std::string>{"10k", ""}));
  EXPECT_TRUE(a->DeleteColumn(1));
  EXPECT_FALSE(a->DeleteColumn(7));
  EXPECT_EQ(a->GetColumnCount(), 3);

  // Info objects belong to the rows; ClearAllItems lets them go.
  struct Info : CObject {
    explicit Info(int* c) : count(c) { ++*count; }
    ~Info() override { --*count; }
    int* count;
  };
  int alive = 0;
  b->InsertItem(0, "a", new Info(&alive));
  b->InsertItem(1, "b", new Info(&alive));
  // Fetched while a row still leads to it. DeleteItem destroys its row's info, taking alive from 2
  // to 1, but ClearAllItems leaves the object alive, and from then on the test must delete it.
  Info* kept = static_cast<Info*>(b->GetItemInfo(1));
  b->DeleteItem(0);
  EXPECT_EQ(alive, 1);
  b->ClearAllItems();
  EXPECT_EQ(alive, 1);
  delete kept;

  // Full fill keeps the page filled; empty rows go last.
  b->SetFullFill(TRUE);
  int page = b->GetItemCount();
  EXPECT_GT(page, 5);
  b->SetItemText(3, 0, "Z");
  b->InsertItem(0, "", nullptr, TRUE);
  // A blank row put in at 0 would push Z from row 3 to 4; with the last argument TRUE the empty
  // rows go behind it and Z ends at 0.
  EXPECT_EQ(b->GetItemText(0, 0), "Z");
  b->DeleteAllItems(FALSE);
  // FALSE refills the page with empty rows; TRUE leaves none, even though full fill is still on.
  EXPECT_EQ(b->GetItemCount(), page);
  b->DeleteAllItems(TRUE);
  EXPECT_EQ(b->GetItemCount(), 0);
}

TEST_F(GridDialog, PaintsItsRasterAndSelection) {
  a->SetSelectedItem(1, TRUE);
  a->SetSelectedItem(3, TRUE);
  a->SetSelectedSubItemID(1);
  a->SetSelColor(RGB(255, 255, 255), RGB(0, 0, 160), RGB(0, 0, 0), RGB(255, 220, 0));
  a->SetRasterMode(1, 1);
  b->SetFullFill(TRUE);
  b->SetItemText(0, 0, "B0");
  b->SetRasterMode(2, 2);
  b->SetColor(RGB(0, 0, 0), RGB(230, 255, 230));
  shot(&dlg, "grid_raster_1_and_2");
  // Grabbing the viewport makes image pixels and GetRect share one origin; a grab of the dialog
  // would be shifted by the list's position.
  QImage img = a->viewport()->grab().toImage();
  CRect sel = a->GetRect(1, 1);
  EXPECT_EQ(img.pixelColor(sel.left + 4, sel.top + 3), QColor(255, 220, 0));  // the selected column
  CRect other = a->GetRect(1, 0);  // beside the left-aligned text
  EXPECT_EQ(img.pixelColor(other.right - 4, other.top + 3), QColor(0, 0, 160));
  CRect plain = a->GetRect(2, 0);
  EXPECT_EQ(img.pixelColor(plain.right - 4, plain.top + 3), a->palette().color(QPalette::Base));
  QImage imgb = b->viewport()->grab().toImage();
  CRect br = b->GetRect(2, 1);
  EXPECT_EQ(imgb.pixelColor(br.left + 5, br.top + 5), QColor(230, 255, 230));
}

}  // namespace
