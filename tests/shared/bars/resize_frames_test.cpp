// Frames for resizable bars: dock areas as dock bars, the saved bar layout
// and sizes, MDI floating, the arrangement of floating windows and dragging.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>
#include <QTest>

#include "platform/sys/resources.h"
#include "platform/ui/control_ids.h"
#include "shared/app_profile.h"
#include "shared/resize_frames.h"
#include "tests/support/qt/qt_harness.h"

namespace {

const char* const kSection = "Workspace";

// Unlike a fixture with a frame of its own, this one leaves frames to the tests, since some need
// two in succession. The string table and module state outlive them.
class ResizeFramesTest : public ::testing::Test {
 protected:
  ResizeFramesTest() : state_(&table_), scope_(state_) {
    table_.strings[1] = "Drag the bar to dock it";
    table_.strings[0xE001] = "Ready";
    DeleteProfileSection(kSection);
  }
  ~ResizeFramesTest() override { DeleteProfileSection(kSection); }

  // A template, so that it serves plain and MDI frames alike. The id matters beyond this call: it
  // names the bar in the saved layout and forms the profile key of its sizes, so a restoring frame
  // must use the same ids.
  template <class Frame>
  static CResizeControlBar* add_bar(Frame* frame, UINT id, const char* title, Qt::DockWidgetArea area,
                                    int options = SZBARF_CONTEXTMENU) {
    auto* bar = new CResizeControlBar(options);
    bar->Create(frame, title, id, 0);
    bar->setWidget(new QLabel(title));
    bar->EnableDocking(CBRS_ALIGN_ANY);
    frame->addDockWidget(area, bar);
    return bar;
  }

  sys::ResourceTable table_;
  sys::ModuleState state_;
  sys::ModuleStateScope scope_;
};

TEST_F(ResizeFramesTest, ArrangementInBands) {
  QWidget area;
  area.resize(400, 300);
  CResizeFrameWnd frame;
  std::vector<QWidget*> windows;
  for (QSize s : {QSize(50, 50), QSize(100, 200), QSize(100, 100)}) {
    auto* w = new QWidget(&area);
    w->resize(s);
    // Starting away from the origin shows that a window expected at (0, 0) was really placed
    // there.
    w->move(300, 250);
    windows.push_back(w);
  }
  QWidget* small = windows[0];
  QWidget* large = windows[1];
  QWidget* middle = windows[2];
  // Larger windows go first, whatever their order in the list. From the top left, the 100 x 200
  // window fills y 0 to 200, the 100 x 100 one fits below it up to 300, and the 50 x 50 one starts
  // a new column at x 100.
  frame.ArrangeWindows(windows, 0x1, area.rect(), &area);
  EXPECT_EQ(large->pos(), QPoint(0, 0));
  EXPECT_EQ(middle->pos(), QPoint(0, 200));
  EXPECT_EQ(small->pos(), QPoint(100, 0));
  // The same filling mirrored: the large window sits at 400 - 100 and 300 - 200, the middle one
  // above it at y 0, and the small one in the next column at 400 - 100 - 50 = 250.
  frame.ArrangeWindows(windows, 0x8, area.rect(), &area);  // from the bottom right
  EXPECT_EQ(large->pos(), QPoint(300, 100));
  EXPECT_EQ(middle->pos(), QPoint(300, 0));
  EXPECT_EQ(small->pos(), QPoint(250, 250));
}

TEST_F(ResizeFramesTest, DockBarsRowsAndTiling) {
  CResizeFrameWnd frame;
  frame.resize(800, 600);
  frame.setCentralWidget(new QWidget);
  frame.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_LEFT);
  EXPECT_TRUE(frame.GetDockBar(AFX_IDW_DOCKBAR_TOP));
  EXPECT_TRUE(frame.GetDockBar(AFX_IDW_DOCKBAR_LEFT));
  // Dock bars exist just for the sides named in EnableDocking; asking for another side gives null.
  EXPECT_FALSE(frame.GetDockBar(AFX_IDW_DOCKBAR_RIGHT));
  CResizeControlBar* a = add_bar(&frame, 0xE900, "Layers", Qt::TopDockWidgetArea);
  CResizeControlBar* b = add_bar(&frame, 0xE901, "Nets", Qt::TopDockWidgetArea);
  frame.splitDockWidget(a, b, Qt::Horizontal);
  frame.show();
  QApplication::processEvents();
  // Uneven widths give the tiling something to do, and the ASSERT_GT below confirms that they took
  // effect.
  frame.resizeDocks({a, b}, {600, 150}, Qt::Horizontal);
  QApplication::processEvents();
  CResizeDockBar* top = frame.GetDockBar(AFX_IDW_DOCKBAR_TOP);
  EXPECT_TRUE(top->IsBarHorizontal());
  EXPECT_FALSE(frame.GetDockBar(AFX_IDW_DOCKBAR_LEFT)->IsBarHorizontal());
  const auto rows = top->Rows();
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].size(), 2u);
  EXPECT_EQ(rows[0][0], a);
  EXPECT_EQ(top->GetFirstControlBar(), a);
  EXPECT_EQ(frame.GetDockBar(AFX_IDW_DOCKBAR_LEFT)->GetFirstControlBar(), nullptr);
  ASSERT_GT(a->width(), b->width() + 100);
  frame.TileDockedBars();
  QApplication::processEvents();
  // An odd total cannot be halved exactly, so a difference of one pixel is accepted.
  EXPECT_LE(std::abs(a->width() - b->width()), 1);
  // Tiling must also update the remembered dock sizes; the sum shows that they match the widths on
  // screen.
  EXPECT_EQ(a->m_sizeHorzDock.width() + b->m_sizeHorzDock.width(), a->width() + b->width());
  qt_test::screenshot(&frame, "tiled");
}

TEST_F(ResizeFramesTest, SavedLayoutAndSizesComeBack) {
  QSize left_size, float_size;
  {
    CResizeFrameWnd frame;
    frame.resize(800, 600);
    frame.setCentralWidget(new QWidget);
    frame.EnableDocking(CBRS_ALIGN_ANY);
    CResizeControlBar* left = add_bar(&frame, 0xE900, "Layers", Qt::LeftDockWidgetArea);
    CResizeControlBar* floating = add_bar(&frame, 0xE901, "Nets", Qt::BottomDockWidgetArea);
    frame.show();
    QApplication::processEvents();
    floating->setFloating(true);
    floating->resize(300, 120);
    QApplication::processEvents();
    // Remembered before saving, because the first frame and its bars are gone when the second one
    // is compared.
    left_size = left->m_sizeVertDock;
    float_size = floating->m_sizeFloat;
    frame.SaveSizeBarState(kSection);
  }
  EXPECT_EQ(GetProfileInt(kSection, "Version", 0), 2);
  std::string data;
  EXPECT_TRUE(GetProfileBinary(kSection, "BarState", data));
  // The key carries the bar id in decimal: 0xE901 is 59649.
  ASSERT_TRUE(GetProfileBinary(kSection, "BarSize_59649", data));
  EXPECT_EQ(data.size(), 28u);
  CResizeFrameWnd again;
  again.resize(800, 600);
  again.setCentralWidget(new QWidget);
  again.EnableDocking(CBRS_ALIGN_ANY);
  // Both bars start at the top, a place neither had when saved, so finding one at the left and the
  // other floating proves that the layout was restored.
  CResizeControlBar* left = add_bar(&again, 0xE900, "Layers", Qt::TopDockWidgetArea);
  CResizeControlBar* floating = add_bar(&again, 0xE901, "Nets", Qt::TopDockWidgetArea);
  again.show();
  again.LoadSizeBarState(kSection);
  QApplication::processEvents();
  EXPECT_EQ(again.dockWidgetArea(left), Qt::LeftDockWidgetArea);
  EXPECT_EQ(left->m_sizeVertDock, left_size);
  EXPECT_TRUE(floating->isFloating());
  EXPECT_EQ(floating->m_sizeFloat, float_size);
  EXPECT_EQ(floating->size(), float_size);
}

TEST_F(ResizeFramesTest, AnotherVersionClearsTheSectionAndAWrongSizeIsIgnored) {
  WriteProfileInt(kSection, "Version", 1);
  // This record has the accepted length of 28 bytes, so the version number alone must keep it from
  // being applied.
  WriteProfileBinary(kSection, "BarSize_59648", std::string(28, '\x7f'));
  CResizeFrameWnd frame;
  frame.resize(800, 600);
  CResizeControlBar* bar = add_bar(&frame, 0xE900, "Layers", Qt::LeftDockWidgetArea);
  const QSize before = bar->m_sizeVertDock;
  frame.LoadSizeBarState(kSection);
  EXPECT_EQ(bar->m_sizeVertDock, before);
  // The default of -1 differs from any version written here and so shows that the entry is gone,
  // not merely changed.
  EXPECT_EQ(GetProfileInt(kSection, "Version", -1), -1);
  std::string data;
  EXPECT_FALSE(GetProfileBinary(kSection, "BarSize_59648", data));
  WriteProfileInt(kSection, "Version", 2);
  // Now the version is right and the record is one byte short, which leaves the bar sizes as they
  // were.
  WriteProfileBinary(kSection, "BarSize_59648", std::string(27, '\x01'));
  frame.LoadSizeBarState(kSection);
  EXPECT_EQ(bar->m_sizeVertDock, before);
}

TEST_F(ResizeFramesTest, MDIFloatIsClampedSavedAndRestored) {
  {
    CResizeMDIFrameWnd frame;
    frame.resize(800, 600);
    frame.EnableDocking(CBRS_ALIGN_ANY);
    CResizeControlBar* bar =
        add_bar(&frame, 0xE900, "Layers", Qt::LeftDockWidgetArea, SZBARF_CONTEXTMENU | SZBARF_ALLOW_MDI_FLOAT);
    frame.show();
    QApplication::processEvents();
    // Sub-windows are children of the viewport, so positions are compared in its coordinates.
    QWidget* client = frame.MDIClient()->viewport();
    CResizeMDIFloatWnd* sub = frame.FloatControlBarInMDIChild(bar, client->mapToGlobal(QPoint(5000, 5000)), 0x2000);
    ASSERT_TRUE(sub);
    // The requested point lies far outside, and the position is held back so that a corner of 32 x
    // 20 remains in view to grab.
    EXPECT_EQ(sub->pos(), QPoint(client->width() - 32, client->height() - 20));
    EXPECT_EQ(sub->windowTitle(), "Layers");
    EXPECT_TRUE(bar->m_bInMDIFloat);
    QMenu menu;
    bar->OnAddContextMenuItems(&menu);
    ASSERT_EQ(menu.actions().size(), 2);  // float-as-MDI checked, hide
    EXPECT_TRUE(menu.actions()[0]->isChecked());
    // Floating a bar that already sits in a sub-window moves that same window; sub must therefore
    // still be valid.
    frame.FloatControlBarInMDIChild(bar, client->mapToGlobal(QPoint(10, 10)), 0x2000);
    EXPECT_EQ(sub->pos(), QPoint(10, 10));
    qt_test::screenshot(&frame, "mdi_float");
    frame.SaveSizeBarState(kSection);
    std::string data;
    ASSERT_TRUE(GetProfileBinary(kSection, "BarSize_59648", data));
    EXPECT_EQ(data[24], 1);
    // This comes after the save, so the profile still describes the bar as floating in an MDI
    // window, which is what the second frame must restore.
    bar->OnFloatAsMDI();  // back to an ordinary floating bar
    QApplication::processEvents();
    EXPECT_FALSE(bar->m_bInMDIFloat);
    EXPECT_TRUE(bar->isFloating());
  }
  CResizeMDIFrameWnd again;
  again.resize(800, 600);
  again.EnableDocking(CBRS_ALIGN_ANY);
  CResizeControlBar* bar = add_bar(&again, 0xE900, "Layers", Qt::LeftDockWidgetArea, SZBARF_ALLOW_MDI_FLOAT);
  again.show();
  // An ordinary floating bar is the starting point, and loading has to move it into a sub-window.
  bar->setFloating(true);
  again.LoadSizeBarState(kSection);
  QApplication::processEvents();
  EXPECT_TRUE(bar->m_bInMDIFloat);
  EXPECT_EQ(again.MDIClient()->subWindowList().size(), 1);
}

TEST_F(ResizeFramesTest, CtrlDragFloatsAndTheStatusLineFollows) {
  CResizeFrameWnd frame;
  frame.resize(800, 600);
  frame.setCentralWidget(new QWidget);
  // The first call to statusBar() creates the status bar, which the frame needs for showing the
  // drag text.
  frame.statusBar();
  frame.EnableDocking(CBRS_ALIGN_ANY);
  CResizeControlBar* bar = add_bar(&frame, 0xE900, "Layers", Qt::LeftDockWidgetArea);
  frame.show();
  QApplication::processEvents();
  ASSERT_TRUE(bar->m_pDockContext);
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 5));
  // Built by hand because QTest::mouseMove takes neither a held button nor a modifier. For a move
  // event the button is NoButton and the pressed one goes into the button set.
  QMouseEvent move(QEvent::MouseMove, QPointF(300, 200), bar->mapToGlobal(QPointF(300, 200)), Qt::NoButton,
                   Qt::LeftButton, Qt::ControlModifier);
  QApplication::sendEvent(bar, &move);
  EXPECT_TRUE(bar->m_pDockContext->Dragging());
  EXPECT_EQ(frame.statusBar()->currentMessage(), "Drag the bar to dock it");
  // While Ctrl is held the bar may dock nowhere, so the release leaves it floating; the areas must
  // come back afterwards or it could not be docked again.
  EXPECT_EQ(bar->allowedAreas(), Qt::NoDockWidgetArea);
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::ControlModifier, QPoint(300, 200));
  QApplication::processEvents();
  EXPECT_TRUE(bar->isFloating());
  EXPECT_EQ(bar->allowedAreas(), Qt::AllDockWidgetAreas);
  EXPECT_EQ(frame.statusBar()->currentMessage(), "Ready");
  bar->m_pDockContext->ToggleDocking();
  EXPECT_FALSE(bar->isFloating());
}

}  // namespace
