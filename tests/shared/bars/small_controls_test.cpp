// The colour button, split button, edit combo box and progress status bar,
// offscreen, reporting to a recording message window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QTest>

#include "platform/sys/resources.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/window_message.h"
#include "shared/small_controls.h"
#include "tests/support/qt/qt_harness.h"

namespace {

// The defaulted comparison lets a whole list of messages be checked in one expectation, covering
// number, order and arguments.
struct Message {
  uint32_t msg;
  uintptr_t w;
  intptr_t l;
  bool operator==(const Message&) const = default;
};

class Recorder : public QWidget {
 public:
  std::vector<Message> got;
  // A window message is stored and reported as handled; from() yields null for other events, which
  // take the normal QWidget path.
  bool event(QEvent* e) override {
    if (auto* m = ui::WindowMessage::from(e)) {
      got.push_back({m->message, m->wparam, m->lparam});
      return true;
    }
    return QWidget::event(e);
  }
};

class Page : public ui::PropertyPage {
 public:
  Page() : ui::PropertyPage(100) {}
  int saves = 0;
  // Exchanges run in both directions, and those that save are the ones counted.
  void DoDataExchange(ui::DataExchange& dx) override { saves += dx.save() ? 1 : 0; }
};

TEST(ColorButton, DialogOpensOnTheColourAndOkReports) {
  Recorder rec;
  Page page;
  CColorButton button;
  ui::set_id(&button, 1201);
  button.resize(60, 24);
  EXPECT_EQ(button.GetColor(), 0xFFFFFFu);
  button.SetMessageWnd(&rec);
  button.SetPage(&page);
  // RGB keeps red in the low byte, whereas QColor takes its parts by name. Pure blue and pure red
  // would show a swap of the two.
  button.SetColor(RGB(0, 0, 255));
  qt_test::ModalAnswers answers;
  QColor shown;
  // The answer is queued before the click, because OnClicked does not return until the modal
  // dialog is closed.
  answers.then([&](QWidget* w) {
    auto* dlg = qobject_cast<QColorDialog*>(w);
    ASSERT_TRUE(dlg);
    shown = dlg->currentColor();
    dlg->setCurrentColor(QColor(255, 0, 0));
    dlg->accept();
  });
  button.OnClicked();
  QApplication::processEvents();
  EXPECT_EQ(shown, QColor(0, 0, 255));
  EXPECT_EQ(button.GetColor(), RGB(255, 0, 0));
  // The first argument of the message is the control id, by which a parent can tell its buttons
  // apart.
  EXPECT_EQ(rec.got, (std::vector<Message>{{0x40B, 1201, 0}}));
  EXPECT_EQ(page.saves, 1);

  answers.then([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  button.OnClicked();
  // Running the loop first makes the unchanged counts meaningful: a message still in the queue
  // would have arrived by now.
  QApplication::processEvents();
  EXPECT_EQ(button.GetColor(), RGB(255, 0, 0));
  EXPECT_EQ(rec.got.size(), 1u);
  EXPECT_EQ(page.saves, 1);
}

// With neither a message window nor a page set, the chosen colour must still be taken over.
TEST(ColorButton, NoMessageWindowSendsNothing) {
  CColorButton button;
  qt_test::ModalAnswers answers;
  answers.then([](QWidget* w) {
    static_cast<QColorDialog*>(w)->setCurrentColor(QColor(1, 2, 3));
    static_cast<QDialog*>(w)->accept();
  });
  button.OnClicked();
  QApplication::processEvents();
  EXPECT_EQ(button.GetColor(), RGB(1, 2, 3));
}

TEST(SplitPushButton, ReleaseInsideSendsWhichPart) {
  Recorder rec;
  CSplitPushButton button;
  ui::set_id(&button, 1300);
  button.resize(38, 24);
  button.SetMessageWindow(&rec);
  button.show();
  EXPECT_EQ(button.width(), 38);
  // At a width of 38, x 30 falls on the arrow and x 10 on the main part; the last message argument
  // is 1 for the arrow and 0 otherwise.
  QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(30, 10));
  EXPECT_TRUE(button.ArrowPressed());
  QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(30, 10));
  QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 10));
  // Sent, not posted: here without running the loop.
  EXPECT_EQ(rec.got, (std::vector<Message>{{0x40C, 1300, 1}, {0x40C, 1300, 0}}));
  QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(30, 10));
  // x 60 lies beyond the right edge. The release cancels the click, yet the pressed state of the
  // arrow must still be cleared.
  QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(60, 10));
  EXPECT_EQ(rec.got.size(), 2u);
  EXPECT_FALSE(button.ArrowPressed());
}

TEST(EditComboBox, HeldEnterPostsOnce) {
  Recorder rec;
  CEditComboBox combo;
  ui::set_id(&combo, 1400);
  combo.SetMessageWnd(&rec);
  combo.show();
  // An editable QComboBox by default adds unknown text to its list on Enter, so this text makes
  // the later count of 0 significant.
  combo.setEditText("12.5");
  QKeyEvent first(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", false);
  // The last argument marks the event as an auto-repeat, which is how a held key differs from a
  // second press.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
  QApplication::sendEvent(combo.lineEdit(), &first);
  QApplication::sendEvent(combo.lineEdit(), &repeat);
  QApplication::sendEvent(combo.lineEdit(), &repeat);
  QApplication::processEvents();
  EXPECT_EQ(rec.got, (std::vector<Message>{{0x40A, 1400, 0}}));
  EXPECT_EQ(combo.count(), 0);  // Enter is swallowed: nothing inserted
  EXPECT_EQ(combo.font().family(), QString("MS Sans Serif"));
  EXPECT_EQ(combo.font().pixelSize(), 8);
}

TEST(KTStatusBar, ProgressIsScaledToAThousand) {
  CKTStatusBar bar;
  bar.resize(600, 22);
  bar.show();
  struct Case {
    int lower, upper, pos, want;
  };
  // The value is (pos - lower) * 1000 / (upper - lower), so 50 in 0 to 200 gives 250. Positions
  // outside the range are held at 0 or 1000, and an empty or reversed range gives 0 without a
  // division.
  for (Case c : {Case{0, 200, 50, 250}, Case{0, 200, 300, 1000}, Case{100, 200, 150, 500},
                 Case{5, 5, 5, 0}, Case{200, 100, 150, 0}, Case{100, 200, 50, 0}}) {
    // The bar is reused without ending the previous run, so starting again must by itself set the
    // value back to 0.
    bar.StartProgress(c.lower, c.upper);
    EXPECT_EQ(bar.Progress()->value(), 0) << c.lower;
    EXPECT_TRUE(bar.Progress()->isVisible());
    bar.SetCurrentPos(c.pos);
    EXPECT_EQ(bar.Progress()->value(), c.want) << c.lower << " " << c.upper << " " << c.pos;
  }
  EXPECT_EQ(bar.Progress()->minimum(), 0);
  EXPECT_EQ(bar.Progress()->maximum(), 1000);
  // The right half of the first pane.
  EXPECT_GT(bar.Progress()->x(), 250);
  EXPECT_LE(bar.Progress()->geometry().right(), bar.width());
  EXPECT_EQ(bar.Progress()->y(), 4);
  // With the bar 22 high, the progress field is 16 high and starts at 4, leaving 2 below it.
  EXPECT_EQ(bar.Progress()->height(), bar.height() - 6);
}

TEST(KTStatusBar, EmptyTextShowsTheIdleText) {
  sys::ResourceTable table;
  table.strings[0xE001] = "Ready";
  sys::ModuleState state(&table);
  // The idle text is looked up through the current module state, so the scope has to be open
  // before the bar is used.
  sys::ModuleStateScope scope(state);
  CKTStatusBar bar;
  bar.SetTextInfo("Routing");
  EXPECT_EQ(bar.GetTextInfo(), "Routing");
  bar.SetTextInfo("");
  EXPECT_EQ(bar.GetTextInfo(), "Ready");
  bar.StartProgress(0, 10);
  bar.EndProgress();
  EXPECT_FALSE(bar.Progress()->isVisible());
  // Ending the progress brings back the idle text and not the earlier "Routing".
  EXPECT_EQ(bar.GetTextInfo(), "Ready");
}

TEST(SmallControls, Screenshots) {
  QWidget window;
  window.resize(360, 120);
  auto* color = new CColorButton(&window);
  color->setGeometry(10, 10, 60, 24);
  color->SetColor(RGB(255, 0, 0));
  auto* split = new CSplitPushButton(&window);
  split->setGeometry(90, 10, 38, 24);
  QPixmap image(16, 16);
  image.fill(Qt::darkGreen);
  QPixmap grey(16, 16);
  grey.fill(Qt::gray);
  split->SetBitmaps(image, grey);
  auto* combo = new CEditComboBox(&window);
  combo->setGeometry(150, 10, 100, 22);
  combo->addItems({"0.25", "0.5"});
  auto* status = new CKTStatusBar(&window);
  status->setGeometry(0, 90, 360, 24);
  status->SetTextInfo("Loading design");
  window.show();
  status->StartProgress(0, 100);
  status->SetCurrentPos(40);
  EXPECT_FALSE(qt_test::screenshot(&window, "normal").isEmpty());
  // setDown gives the pressed look without mouse events, so no click is reported. It is undone
  // before the checked picture, to keep the two states apart.
  color->setDown(true);
  split->setDown(true);
  EXPECT_FALSE(qt_test::screenshot(&window, "pressed").isEmpty());
  color->setDown(false);
  split->setDown(false);
  split->SetCheck(1);
  EXPECT_FALSE(qt_test::screenshot(&window, "checked").isEmpty());
  // The casts give the list one element type, which the loop needs to deduce it.
  for (QWidget* w : {static_cast<QWidget*>(color), static_cast<QWidget*>(split), static_cast<QWidget*>(combo)})
    w->setEnabled(false);
  EXPECT_FALSE(qt_test::screenshot(&window, "disabled").isEmpty());
  QImage arrows(20, 11, QImage::Format_ARGB32);
  arrows.fill(Qt::white);
  {
    // The block ends the painter before the image is scaled and saved. The two arrows stand side
    // by side, 10 pixels apart.
    QPainter p(&arrows);
    p.drawPixmap(0, 0, CSplitPushButton::ArrowBitmap(false));
    p.drawPixmap(10, 0, CSplitPushButton::ArrowBitmap(true));
  }
  EXPECT_FALSE(qt_test::save_image(arrows.scaled(200, 110), "arrows").isEmpty());
}

}  // namespace
