// "Shape list" (192) and "Shape preview" (307) with its viewer.
#include <QPushButton>

#include "core/board/shape_records.h"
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
}  // namespace
