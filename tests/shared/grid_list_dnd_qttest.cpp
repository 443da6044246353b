// Dragging rows between grid lists. Offscreen there is no drag manager, so
// the drag is run by delivering enter, move and drop events to the target.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <string>
#include <vector>

#include "shared/grid_list.h"

namespace {

class Part : public CObject {
  SV_DECLARE_SERIAL(Part)
 public:
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << pins;
    else
      ar >> pins;
  }
  int32_t pins = 0;
};
SV_IMPLEMENT_SERIAL(Part, CObject, 1)

class GridDrag : public ::testing::Test {
 protected:
  void SetUp() override {
    dlg.resize(640, 300);
    a = new CGridList(&dlg);
    b = new CGridList(&dlg);
    a->setObjectName("1238");
    b->setObjectName("1239");
    a->setGeometry(10, 10, 300, 280);
    b->setGeometry(330, 10, 300, 280);
    for (CGridList* l : {a, b}) {
      l->InsertColumn(0, "Ref", 0, 60);
      l->InsertColumn(1, "Value", 0, 90);
      l->InsertColumn(2, "Shape", 0, 100);
      l->SetDragDropMode(1, 1);
    }
    const char* rows[][3] = {{"R1", "10k", "0805"}, {"C4", "100n", "0603"}, {"U2", "NE555", "SO8"},
                             {"R3", "4k7", "0805"}, {"D1", "LED", "SOD123"}};
    int pins = 2;
    for (auto& r : rows) {
      auto* info = new Part;
      info->pins = pins++;
      int i = a->InsertItem(a->GetItemCount(), r[0], info);
      a->SetItemText(i, 1, r[1]);
      a->SetItemText(i, 2, r[2]);
    }
    b->InsertItem(0, "X1");
    b->InsertItem(1, "X2");
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    CGridList::s_runDrag = [this](QDrag* drag, Qt::DropActions allowed) { return deliver(drag->mimeData(), allowed); };
  }
  void TearDown() override {
    CGridList::s_runDrag = [](QDrag* drag, Qt::DropActions allowed) { return drag->exec(allowed, Qt::CopyAction); };
  }

  // The drag manager's part: enter, move and drop on the target at the point.
  Qt::DropAction deliver(const QMimeData* data, Qt::DropActions allowed) {
    ++drags;
    if (!target) return Qt::IgnoreAction;
    QWidget* vp = target->viewport();
    QDragEnterEvent enter(at, allowed, data, Qt::LeftButton, keys);
    QApplication::sendEvent(vp, &enter);
    if (!enter.isAccepted()) return Qt::IgnoreAction;
    QDragMoveEvent move(at, allowed, data, Qt::LeftButton, keys);
    QApplication::sendEvent(vp, &move);
    if (!move.isAccepted()) return Qt::IgnoreAction;
    QDropEvent drop(QPointF(at), allowed, data, Qt::LeftButton, keys);
    QApplication::sendEvent(vp, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
  }
  QPoint cell(CGridList* l, int row, int col = 0) {
    CRect r = l->GetRect(row, col);
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void mouse(CGridList* l, QEvent::Type type, QPoint p, Qt::MouseButtons held,
             Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(p), l->viewport()->mapToGlobal(QPointF(p)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, mods);
    QApplication::sendEvent(l->viewport(), &e);
  }
  // Press on row, move by (dx, dy) with the button held; the drag (if any)
  // has run when this returns.
  void drag_from(CGridList* l, int row, int dx, int dy, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QPoint p = cell(l, row);
    mouse(l, QEvent::MouseButtonPress, p, Qt::LeftButton, mods);
    mouse(l, QEvent::MouseMove, p + QPoint(dx, dy), Qt::LeftButton, mods);
  }
  std::vector<std::string> refs(CGridList* l) {
    std::vector<std::string> out;
    for (int r = 0; r < l->GetItemCount(); ++r) out.push_back(l->GetItemText(r, 0));
    return out;
  }
  using Refs = std::vector<std::string>;

  QDialog dlg;
  CGridList* a;
  CGridList* b;
  CGridList* target = nullptr;
  QPoint at;
  Qt::KeyboardModifiers keys = Qt::NoModifier;
  int drags = 0;
};

TEST_F(GridDrag, MovingWithinTheListPutsTheRowsAtTheDrop) {
  a->SetSelectedItem(1, TRUE);
  a->SetSelectedItem(2, TRUE);
  target = a;
  at = cell(a, 0);
  drag_from(a, 1, 0, 12);
  EXPECT_EQ(drags, 1);
  EXPECT_EQ(refs(a), (Refs{"C4", "U2", "R1", "R3", "D1"}));
  EXPECT_EQ(static_cast<Part*>(a->GetItemInfo(0))->pins, 3);  // the info came along
  EXPECT_EQ(static_cast<Part*>(a->GetItemInfo(1))->pins, 4);
  EXPECT_EQ(a->GetItemText(1, 2), "SO8");
  EXPECT_EQ(a->GetSelectedItemCount(), 0);
  EXPECT_FALSE(a->IsDragging());
}

TEST_F(GridDrag, DropsBetweenListsCopyOrMoveAndFitTheColumns) {
  a->SetSelectedItem(3, TRUE);
  a->SetSelectedItem(0, TRUE);  // dragged in selection order
  target = b;
  at = QPoint(20, 250);  // below the last row: appended
  drag_from(a, 3, 8, 0);
  EXPECT_EQ(refs(b), (Refs{"X1", "X2", "R3", "R1"}));
  EXPECT_EQ(a->GetItemCount(), 5);  // copied
  // Shift moves; a target with fewer columns keeps as many texts as it has.
  b->DeleteColumn(2);
  a->SetSelectedItem(-1, FALSE);
  a->SetSelectedItem(4, TRUE);
  keys = Qt::ShiftModifier;
  at = cell(b, 0);
  drag_from(a, 4, 0, -8);
  EXPECT_EQ(refs(b), (Refs{"D1", "X1", "X2", "R3", "R1"}));
  std::vector<std::string> texts;
  b->GetItemTexts(0, texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"D1", "LED"}));
  EXPECT_EQ(refs(a), (Refs{"R1", "C4", "U2", "R3"}));
  // Ctrl copies even within the list.
  keys = Qt::ControlModifier;
  target = b;
  b->SetSelectedItem(0, TRUE);
  at = cell(b, 4);
  drag_from(b, 0, 0, 8);
  EXPECT_EQ(refs(b), (Refs{"D1", "X1", "X2", "R3", "D1", "R1"}));
  // Copy-only and move-only sources get no effect the mode does not allow.
  keys = Qt::ShiftModifier;
  a->SetDragDropMode(2, 1);
  a->SetSelectedItem(-1, FALSE);
  a->SetSelectedItem(0, TRUE);
  drag_from(a, 0, 0, 8);
  EXPECT_EQ(b->GetItemCount(), 6);
  keys = Qt::NoModifier;
  a->SetDragDropMode(3, 1);
  drag_from(a, 0, 0, 8);
  EXPECT_EQ(b->GetItemCount(), 6);
  EXPECT_EQ(a->GetItemCount(), 4);
}

TEST_F(GridDrag, SourceOnlyTargetOnlyAndTheStartSquare) {
  // Source only: no drops on itself; the click then completes.
  a->SetDragDropMode(1, 2);
  a->SetSelectedItem(1, TRUE);
  a->SetSelectedItem(2, TRUE);
  target = a;
  at = cell(a, 4);
  drag_from(a, 2, 0, 6);  // out of the square, still over row 2
  EXPECT_EQ(drags, 1);
  EXPECT_EQ(a->GetItemCount(), 5);
  EXPECT_EQ(a->GetSelectedItemCount(), 2);  // the completing click is posted
  QApplication::processEvents();
  std::vector<UINT> sel;
  a->GetSelectedItems(sel);
  EXPECT_EQ(sel, (std::vector<UINT>{2}));

  // Within the 10 x 10 square no drag starts; the release completes the click.
  a->SetSelectedItem(1, TRUE);
  QPoint p = cell(a, 1);
  mouse(a, QEvent::MouseButtonPress, p, Qt::LeftButton);
  mouse(a, QEvent::MouseMove, p + QPoint(4, 4), Qt::LeftButton);
  mouse(a, QEvent::MouseButtonRelease, p + QPoint(4, 4), Qt::NoButton);
  EXPECT_EQ(drags, 1);
  a->GetSelectedItems(sel);
  EXPECT_EQ(sel, (std::vector<UINT>{1}));

  // Target only: never a drag; dragging the pointer selects a range.
  b->SetDragDropMode(1, 3);
  b->InsertItem(2, "X3");
  drag_from(b, 0, 0, cell(b, 2).y() - cell(b, 0).y());
  EXPECT_EQ(drags, 1);
  b->GetSelectedItems(sel);
  EXPECT_EQ(sel, (std::vector<UINT>{0, 1, 2}));
}

TEST_F(GridDrag, DataFromElsewhereIsRefused) {
  a->SetSelectedItem(0, TRUE);
  QMimeData* ours = a->CreateDragData();
  ASSERT_NE(ours, nullptr);
  target = b;
  at = cell(b, 0);
  // The same rows without this process's grid list as their source.
  QMimeData foreign;
  foreign.setData(kGridListFormat, ours->data(kGridListFormat));
  EXPECT_EQ(deliver(&foreign, Qt::CopyAction | Qt::MoveAction), Qt::IgnoreAction);
  QMimeData other_process;
  other_process.setData(kGridListFormat, ours->data(kGridListFormat));
  other_process.setData("application/x-stravelin-gridlist-source", "1:" + QByteArray::number(reinterpret_cast<qulonglong>(a)));
  EXPECT_EQ(deliver(&other_process, Qt::CopyAction), Qt::IgnoreAction);
  QMimeData text;
  text.setText("R1");
  EXPECT_EQ(deliver(&text, Qt::CopyAction), Qt::IgnoreAction);
  EXPECT_EQ(b->GetItemCount(), 2);
  // Ours is taken.
  EXPECT_EQ(deliver(ours, Qt::CopyAction), Qt::CopyAction);
  EXPECT_EQ(b->GetItemCount(), 3);
  delete ours;
  CGridDropTarget t;
  std::vector<CGridListItem*> rows;
  EXPECT_FALSE(t.GetItems(&foreign, rows));
  EXPECT_TRUE(rows.empty());
}

}  // namespace
