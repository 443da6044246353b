// "Shape list" (192) and "Shape preview" (307) with its viewer; the shape
// editor's "Preferences (Shape)" (205).
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "core/board/shape_editor.h"
#include "core/board/shape_records.h"
#include "shared/grid_list.h"
#include "shell/dialogs/prop_sheet.h"
#include "shell/dialogs/shape_dlgs.h"
#include "tests/dialogs/component_fixture.h"

namespace {
class ShapeDialogs : public BoardDialogs {
 protected:
  void SetUp() override {
    BoardDialogs::SetUp();
    register_shape_dialogs();
  }
};

TEST(ShapeViewer, TheDivisorFitsTheLargerSideAndIsNeverZero) {
  struct Case { int32_t W, H, w, h, divisor; } cases[] = {
      {2880, 600, 200, 200, 115},   // 2 inches plus a tenth on each side at 96 dpi
      {600, 2880, 200, 200, 115},   // tall and narrow: fitted by the height
      {0, 0, 200, 200, 1},          // no extents
      {2880, 600, 0, 200, 5000},    // no client width
      {2880, 600, 200, 0, 5000},
      {100000000, 1, 1, 1, 5000}};
  for (const Case& c : cases)
    EXPECT_EQ(dlg::CShapeViewer::Divisor(c.W, c.H, c.w, c.h, 96, 96), c.divisor) << c.W << " " << c.w;
}

TEST_F(ShapeDialogs, TheListPreviewsAShapeDrawnInTheViewer) {
  DialogValues v;
  int32_t divisor = 0;
  answers.then([](QWidget* d) {   // the list, then the preview over it
              for (int id : {1360, 1355, 1350, 1724, 1363, 1365, 1010, 1, 2}) Control(d, id);
              EXPECT_EQ(Entries(d, 1350), (QStringList{"DIP8", "R0805", "SIP9"}));
              EXPECT_FALSE(Control(d, 1010)->isEnabled());
              EXPECT_TRUE(Select(d, 1350, "DIP8"));
              EXPECT_TRUE(Control(d, 1010)->isEnabled());
              Screenshot(d, 192);
              Press(d, 1010);
              Press(d, 1);
            });
  answers.then([&](QWidget* preview) {
    auto* viewer = static_cast<dlg::CShapeViewer*>(qt_test::find<QWidget>(1975, preview));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->accessibleName(), "viewer");
    EXPECT_EQ(viewer->geometry(), QRect(13, 13, preview->width() - 26, preview->height() - 66));
    Screenshot(preview, 307);
    int32_t ox, oy, W, H;
    EXPECT_TRUE(viewer->ComputeView(&ox, &oy, &W, &H));
    EXPECT_GT(W, 0);
    EXPECT_GT(H, 0);
    divisor = viewer->divisor();
    Press(preview, 1);
  });
  EXPECT_EQ(ui_port().run_dialog(192, v), 1);
  EXPECT_GE(divisor, 1);
  EXPECT_EQ(shp_edit_buffers().pad_count, 0);   // the preview's buffers are cleared again
}

TEST_F(ShapeDialogs, AnEmptyShapeShowsTheBackgroundOnly) {
  shp_edit_buffers_clear();
  dlg::CShapeViewer viewer("EMPTY");
  viewer.resize(200, 0);
  int32_t ox, oy, W, H;
  EXPECT_FALSE(viewer.ComputeView(&ox, &oy, &W, &H));
  viewer.resize(200, 150);
  const QImage image = viewer.grab().toImage();
  EXPECT_EQ(image.pixelColor(100, 75), image.pixelColor(5, 5));
}
// ---- "Preferences (Shape)" ----

void SetGridText(QWidget* d, int id, const QString& text) {
  auto* c = BoardDialogs::Control<QComboBox>(d, id);
  c->setCurrentIndex(-1);
  c->setEditText(text);
}

class ShapePreferences : public ShapeDialogs {
 protected:
  void SetUp() override {
    ShapeDialogs::SetUp();
    board_unit_set(1);
    grid_set(635000);   // 25 mil
    disp_set_visual_grid(2540000);
    disp_flags() &= ~(1u << 8);
    shp_edit_pad_code_set(1);
    shp_edit_pad_layers_set(0xFFFFFFFFu);
  }
};

TEST_F(ShapePreferences, ShowsTheEditorsSettingsAndStoresTheChangedOnes) {
  DialogValues v;
  int redraws = 0;
  pref_frame().redraw_view = [&](int flag) { redraws += flag == 0; };
  EXPECT_EQ(Open(205, v, [](QWidget* d) {
              EXPECT_EQ(Text(d, 1557), "I 25.00");
              EXPECT_EQ(Text(d, 1556), "I 100.00");
              EXPECT_FALSE(Control<QCheckBox>(d, 1888)->isChecked());
              EXPECT_TRUE(Control<QRadioButton>(d, 1911)->isChecked());
              EXPECT_EQ(Control<QComboBox>(d, 1890)->currentIndex(), 1);
              EXPECT_EQ(Items(d, 1890).size(), 240);
              auto* grid = Control<CGridList>(d, 1891);
              ASSERT_EQ(grid->GetItemCount(), lay_count());
              char bottom[64] = "", top[64] = "";
              lay_pos_name(lay_count() - 1, bottom, sizeof bottom);
              lay_pos_name(0, top, sizeof top);
              EXPECT_EQ(grid->GetItemText(0, 0), bottom);   // the bottom layer first
              EXPECT_EQ(grid->GetItemText(lay_count() - 1, 0), top);
              EXPECT_EQ(grid->GetItemText(0, 1), "On");
              grid->SetSelectedItem(0, 1);
              static_cast<dlg::CShapePreferencesDlg*>(d)->ToggleLayer();
              EXPECT_EQ(grid->GetItemText(0, 1), "Off");
              EXPECT_EQ(grid->GetItemText(1, 1), "On");
              Control<QCheckBox>(d, 1888)->setChecked(true);
              SetGridText(d, 1557, "10 mil");
              Control<QComboBox>(d, 1890)->setCurrentIndex(3);
              Screenshot(d, 205);
              Press(d, 1);
            }),
            1);
  EXPECT_EQ(shp_edit_pad_layers_get(), 0xFFFFFFFFu & ~2u);   // bottom (layer 2) off, nothing else
  EXPECT_EQ(grid_get(), 254000);
  EXPECT_EQ(disp_get_visual_grid(), 2540000);
  EXPECT_TRUE(disp_flags() & (1u << 8));
  EXPECT_EQ(shp_edit_pad_code_get(), 3);
  EXPECT_EQ(board_unit_get(), 1);
  EXPECT_EQ(redraws, 1);
  pref_frame().redraw_view = nullptr;
}

TEST_F(ShapePreferences, AGridNotAboveZeroKeepsTheDialogOpen) {
  for (int id : {1557, 1556}) {
    DialogValues v;
    shell.boxes.clear();
    EXPECT_EQ(Open(205, v, [id](QWidget* d) {
                SetGridText(d, id, "0");
                Press(d, 1);
                EXPECT_TRUE(d->isVisible());
                EXPECT_EQ(d->focusWidget(), Control(d, id));
                Press(d, 2);
              }),
              0)
        << id;
    EXPECT_EQ(box_texts(), std::vector<std::string>{"The specified gridsize is invalid"}) << id;
    EXPECT_EQ(grid_get(), 635000);
    EXPECT_EQ(disp_get_visual_grid(), 2540000);
  }
}

TEST_F(ShapePreferences, TheUnitRadioShowsTheGridsInTheNewUnit) {
  DialogValues v;
  grid_set(1270000);   // 50 mil
  EXPECT_EQ(Open(205, v, [](QWidget* d) {
              QTest::mouseClick(Control<QRadioButton>(d, 1912), Qt::LeftButton);
              EXPECT_EQ(Text(d, 1557), "M 1.270000");
              EXPECT_EQ(Items(d, 1557).first().simplified(), "2.54 mm");
              Press(d, 2);
            }),
            0);
  EXPECT_EQ(board_unit_get(), 1);   // Cancel stores nothing
  EXPECT_EQ(grid_get(), 1270000);
}

TEST_F(ShapePreferences, SetOriginEndsAndTheNextRunShowsTheKeptValues) {
  DialogValues v;
  EXPECT_EQ(Open(205, v, [](QWidget* d) {
              SetGridText(d, 1557, "5 mil");
              Control<QCheckBox>(d, 1888)->setChecked(true);
              Press(d, 1892);
            }),
            1892);
  EXPECT_EQ(grid_get(), 635000);   // nothing stored yet
  grid_set(2540000);               // what the origin pick may have done
  EXPECT_EQ(Open(205, v, [](QWidget* d) {
              EXPECT_EQ(Text(d, 1557), "I 5.00");
              EXPECT_TRUE(Control<QCheckBox>(d, 1888)->isChecked());
              Press(d, 1);
            }),
            1);
  EXPECT_EQ(grid_get(), 127000);
}
}  // namespace
