// Scripted shape-editor sessions: the component session's board, key table,
// message files and display flags, plus the stroke font for the label boxes
// and a drilled pad code.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/board/shape_editor.h"
#include "core/board/shape_libraries.h"
#include "core/board/shape_outline_edit.h"
#include "core/board/shape_pad_edit.h"
#include "core/board/technology.h"
#include "libs/graph/stroke_font.h"
#include "tests/core/board/cmp_session_fixture.h"
#include "tests/support/shape_editor_state.h"

inline constexpr int32_t kDrilled = 5;   // pad code with a drill
inline constexpr int32_t kSurface = 2;   // pad code without
inline constexpr int32_t kG = 2540000;   // a grid step of the tests

class ShapeEditorSession : public CmpSession {
 protected:
  void SetUp() override {
    CmpSession::SetUp();
    shape_editor_font_init();
    tec_set_drill(kDrilled, 800000);
    grid_set(1270000);
  }
  void TearDown() override {
    shape_editor_end();
    CmpSession::TearDown();
  }
  // Begins the editor and opens the shape typed (result 2 Enter, 513 a
  // click at the cursor).
  int32_t edit(const std::string& typed, int32_t result = 2) {
    EXPECT_EQ(shp_edit_begin(), 1);
    shell.typed(typed, result);
    return shp_edit_cmd();
  }
  // The Return command: commit, then close.
  void leave() {
    shp_edit_commit();
    shp_edit_close();
  }
  // The outline as (x, y, starts a polyline).
  static std::vector<std::tuple<int32_t, int32_t, bool>> outline() {
    std::vector<std::tuple<int32_t, int32_t, bool>> out;
    const ShapeEditBuffers& b = shp_edit_buffers();
    for (int32_t i = 0; i < b.point_count; ++i)
      out.emplace_back(b.points[i].x & ~SHP_NEW_LINE, b.points[i].y, (b.points[i].x & SHP_NEW_LINE) != 0);
    return out;
  }
  std::vector<std::string> questions() const {
    std::vector<std::string> out;
    for (const BoxRecord& b : shell.boxes)
      if (b.style != 0) out.push_back(b.text);
    return out;
  }
};
