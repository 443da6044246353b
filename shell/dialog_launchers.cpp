// Launchers of the modal dialogs the core opens. Each runs its dialog through
// the port by resource id; the values it hands in and takes back are listed
// beside it. Dialogs that act on records (change trace, copper area, text,
// component) only open here until those records' modules exist.
#include <cstdio>
#include <cstring>

#include "core/services.h"
#include "shell/ui_port.h"

namespace {
int32_t run(int32_t id, DialogValues& v) { return ui_port().run_dialog(id, v); }

int32_t run_plain(int32_t id) {
  DialogValues v;
  return run(id, v);
}

int32_t degrees_to_angle(int32_t deg) { return deg * 64; }
}  // namespace

// ints: [mode]
void dlg_area_select(int32_t* mode) {
  DialogValues v{{*mode}, {}};
  if (run(301, v) == 1 && !v.ints.empty()) *mode = v.ints[0];
}

void dlg_change_copper_area(TrcHandle*) { run_plain(240); }

int32_t dlg_change_pad(ShpPad*) { return run_plain(290) == 1 ? 1 : 0; }

void dlg_change_text(TextRec*) { run_plain(241); }

void dlg_change_trace(TrcHandle*) { run_plain(243); }

// texts: [first, second]; ints back: [choice 1 or 2]
int32_t dlg_choose_object(const char* first, const char* second) {
  DialogValues v{{1}, {first ? first : "", second ? second : ""}};
  if (run(266, v) != 1) return 0;
  return !v.ints.empty() && v.ints[0] == 2 ? 2 : 1;
}

void dlg_component_info(CompRec*) { run_plain(268); }
void dlg_copper_area_info(TrcHandle*) { run_plain(273); }
void dlg_edit_component(CompRec* comp) {
  if (comp) run_plain(124);
}
void dlg_pad_info(PadHandle*) { run_plain(271); }

// ints: [title message, index, kind]; index back on OK.
int32_t dlg_select_code(int32_t title_msg, int32_t* index, int32_t kind) {
  DialogValues v{{title_msg, *index, kind}, {}};
  if (run(258, v) != 1) return -1;
  if (v.ints.size() > 1) *index = v.ints[1];
  return 0;
}

// ints: [height, width, thickness, rotation in whole degrees]
int32_t dlg_shape_text(const char* text, int32_t* height, int32_t* width, int32_t* thickness,
                       int32_t* rotation) {
  DialogValues v{{*height, *width, *thickness, *rotation / 64}, {text ? text : ""}};
  if (run(297, v) != 1 || v.ints.size() < 4) return 0;
  *height = v.ints[0];
  *width = v.ints[1];
  *thickness = v.ints[2];
  *rotation = degrees_to_angle(v.ints[3]);
  return 1;
}

// ints: [height, width, thickness/10, layer, rotation in whole degrees, create]
// texts: [text, caption]
int32_t dlg_text(char* text, int32_t max_len, int32_t* height, int32_t* width, int32_t* thickness,
                 int32_t* layer, int32_t* rotation, int32_t create) {
  DialogValues v{{*height, *width, *thickness, *layer, *rotation / 64, create},
                 {text, create ? "Create text" : "Change text"}};
  if (run(241, v) != 1 || v.ints.size() < 5 || v.texts.empty()) return 0;
  if (max_len > 0) std::snprintf(text, static_cast<size_t>(max_len), "%s", v.texts[0].c_str());
  *height = v.ints[0];
  *width = v.ints[1];
  *thickness = v.ints[2];
  *layer = v.ints[3];
  *rotation = degrees_to_angle(v.ints[4]);
  return 1;
}

void dlg_trace_info(TrcHandle*) { run_plain(269); }
void dlg_via_info(PadHandle*) { run_plain(272); }

// ints: [x, y]
int32_t dlg_coordinate(int32_t* x, int32_t* y) {
  DialogValues v{{*x, *y}, {}};
  if (run(263, v) != 1 || v.ints.size() < 2) return 0;
  *x = v.ints[0];
  *y = v.ints[1];
  return 1;
}

void via_shift_error() { err_box(111, 0, 0); }
