// Board view repaint on a generated 2-layer board of 200,000 trace
// elements with vias and texts: a full repaint at 1920 x 1080 (the redraw
// callback and the copy of the canvas; aim: under 50 ms), and the redraw of
// a growing window around one local edit, whose time follows the window.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/board/board_texts.h"
#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/board/net_table.h"
#include "core/copper/pad_store.h"
#include "core/copper/trace_store.h"
#include "core/services.h"
#include "platform/sys/config.h"
#include "shell/ui_port.h"
#include "shell/view/draw_canvas.h"

namespace {
constexpr int32_t MM = 1000000;
constexpr int32_t kSeg = MM / 2;          // 0.5 mm segments
constexpr int32_t kPerRow = 500;          // segments per row
constexpr int32_t kRows = 400;            // 200,000 elements
constexpr int32_t kPitch = MM / 2;        // row pitch
constexpr int32_t kW = 1920, kH = 1080;

CDrawCanvas* g_canvas = nullptr;

void make_board() {
  core_set_data_dir(sys::program_dir().c_str());
  core_start();
  dsg_delete_contents();
  disp_flags_init();
  for (int32_t r = 0; r < kRows; ++r) {
    char name[16];
    std::snprintf(name, sizeof name, "N%d", r);
    const uint16_t net = net_create(name, 1);
    const int32_t y = r * kPitch, layer = 1 + r % 2;
    for (int32_t s = 0; s < kPerRow; ++s)
      trc_insert(s * kSeg, y, (s + 1) * kSeg, y, layer, net, 1, TRC_FLAG_VARIABLE);
    pad_insert(0, y, nullptr, net, 240, 0, 0, 0, 3, 0);
    pad_insert(kPerRow * kSeg, y, nullptr, net, 240, 0, 0, 0, 3, 0);
    if (r % 4 == 0) {
      TextRec* t = txt_new();
      t->x = kPerRow * kSeg / 2, t->y = y + kPitch / 4, t->height = kPitch / 3, t->width = kPitch / 4;
      t->thickness = 100, t->layer = 1;
      std::snprintf(t->text, sizeof t->text, "ROW %d", r);
      txt_insert(t);
    }
  }
}

// The view's window onto the canvas, as the view writes it before a paint.
void set_view(int32_t left, int32_t bottom, int64_t scale) {
  g_canvas->SetOrigin(left, bottom);
  g_canvas->SetFlipY(1);
  g_canvas->SetScale(static_cast<int32_t>(scale));
  CoreDisplayState& d = core_display_state_edit();
  d.view_x = left, d.view_y = bottom, d.view_scale = scale, d.pixel_size = scale / 100 + 1;
  d.view_window[0] = left, d.view_window[1] = bottom;
  d.view_window[2] = g_canvas->GetFarCorner().x, d.view_window[3] = g_canvas->GetFarCorner().y;
  d.view_px_w = kW, d.view_px_h = kH;
}

void full_view() {
  const int64_t w = int64_t{kPerRow} * kSeg + 2 * MM, h = int64_t{kRows} * kPitch + 2 * MM;
  set_view(-MM, -MM, std::max(w * 100 / kW, h * 100 / kH));
}

void BM_FullRepaint(benchmark::State& state) {
  full_view();
  QImage window(kW, kH, QImage::Format_RGB32);
  for (auto _ : state) {
    g_canvas->SetFlushDelay(50);
    scr_call_redraw_callback(0, 0, kW, kH);
    QPainter p(&window);
    g_canvas->Flush(p);
  }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A trace added near the middle, then the window around it redrawn; the
// window's side in mm is the argument.
void BM_LocalRedraw(benchmark::State& state) {
  full_view();
  const int32_t cx = kPerRow * kSeg / 2, cy = kRows * kPitch / 2, half = static_cast<int32_t>(state.range(0)) * MM / 2;
  trc_insert(cx - MM, cy + kPitch / 2, cx + MM, cy + kPitch / 2, 1, 1, 1, TRC_FLAG_VARIABLE);
  for (auto _ : state) disp_draw_window(cx - half, cy - half, cx + half, cy + half);
}
BENCHMARK(BM_LocalRedraw)->Arg(2)->Arg(10)->Arg(50)->Arg(250)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  CDrawCanvas canvas;
  canvas.Resize(kW, kH);
  g_canvas = &canvas;
  scr_set_view_canvas(&canvas);
  make_board();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  scr_set_view_canvas(nullptr);
  core_shutdown(0);
  return 0;
}
