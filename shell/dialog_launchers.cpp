// Launchers of the modal dialogs the core opens. Each runs its dialog through
// the port by resource id; the values it hands in and takes back are listed
// beside it. Dialogs that act on records (change trace, copper area, text,
// component) act on the records around the dialog.
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>

#include "core/board/board_texts.h"
#include "core/board/component_cmds.h"
#include "core/board/component_draw.h"
#include "core/board/component_texts.h"
#include "core/board/components.h"
#include "core/board/edit_mode.h"
#include "core/board/shape_pad_edit.h"
#include "core/board/shape_records.h"
#include "core/board/shapes.h"
#include "core/board/technology.h"
#include "core/copper/clearance.h"
#include "core/copper/copper_areas.h"
#include "core/copper/layer_change.h"
#include "core/copper/pad_store.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_cmds.h"
#include "core/copper/trace_draw.h"
#include "core/copper/trace_select.h"
#include "core/copper/trace_store.h"
#include "core/services.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/point_queries.h"
#include "shell/info_texts.h"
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

// ints: [action (0 apply, 1 delete islands, 2 edit vertices), net, code,
// clearance, fill pattern, hatch spacing, thermal options, needs update]
void dlg_change_copper_area(TrcHandle* area) {
  if (!area_edit_begin(area)) return;
  auto* rec = static_cast<TrcPolyRec*>(area->rec);
  DialogValues v{{0, static_cast<int32_t>(rec->net), rec->code & 63, rec->clearance, rec->pattern, rec->spacing,
                  rec->thermal, 0},
                 {}};
  if (run(240, v) == 1 && v.ints.size() >= 8) {
    switch (v.ints[0]) {
      case 0:
        wait_cursor_begin();
        trc_erase(area, 0);
        rec->net = static_cast<uint32_t>(v.ints[1]);
        rec->code = static_cast<uint8_t>((rec->code & 0xC0) | (v.ints[2] & 63));
        rec->clearance = v.ints[3];
        rec->pattern = static_cast<uint8_t>(v.ints[4]);
        rec->spacing = v.ints[5];
        rec->thermal = static_cast<uint8_t>(v.ints[6]);
        if (v.ints[7]) area_update(area);
        trc_draw(area, 0);
        wait_cursor_end();
        break;
      case 1:
        area_delete_islands();
        break;
      case 2:
        area_vertex_edit_begin();
        // Shown again until OK; a cancelled or closed one ends it too, so a
        // window that has gone cannot keep it looping.
        for (int32_t r = run_plain(282); r != 1 && r != 0;) r = run_plain(282);
        edit_mode_end();
        break;
      default:
        break;
    }
    design_mark_modified(0x100);
    scr_flush();
  }
  area_edit_end();
}

// ints: [pad code, rotation in degrees, layer mask]; texts: [pad name].
// The pad of the shape being edited, renamed in the pin-name pool.
int32_t dlg_change_pad(ShpPad* pad) {
  ShapeEditBuffers& b = shp_edit_buffers();
  if (!pad || !b.pads || !b.pin_names) return 0;
  const int32_t n = static_cast<int32_t>(pad - b.pads);
  const std::string name = strpool_nth(static_cast<const char*>(b.pin_names), n);
  DialogValues v{{pad->code, (pad->rotation + 32) >> 6, static_cast<int32_t>(pad->layers)}, {name}};
  if (run(290, v) != 1 || v.ints.size() < 3 || v.texts.empty()) return 0;
  shp_pad_erase_marked(pad);
  if (v.texts[0] != name) strpool_set(b.pin_names, v.texts[0].c_str(), n, b.pad_count);
  pad->code = static_cast<uint8_t>(v.ints[0]);
  pad->rotation = static_cast<int16_t>(degrees_to_angle(v.ints[1]));
  pad->layers = static_cast<uint32_t>(v.ints[2]);
  shp_pad_draw_marked(pad);
  return 1;
}

// As dlg_text: a text of layer -3 (negative rotation) shows as -3 with its
// rotation turned back into 0..359 degrees.
void dlg_change_text(TextRec* t) {
  const int32_t layer = t->rotation < 0 ? -3 : t->layer;
  const int32_t rotation = t->rotation < 0 ? t->rotation + 23040 : t->rotation;
  DialogValues v{{t->height, t->width, t->thickness / 10, layer, rotation / 64, 0}, {t->text, "Change text"}};
  if (run(241, v) != 1 || v.ints.size() < 5 || v.texts.empty()) return;
  txt_erase(t);
  std::snprintf(t->text, sizeof t->text, "%.26s", v.texts[0].c_str());
  if (v.ints[3] == -3) {
    t->layer = 0;
    t->rotation = static_cast<int16_t>(degrees_to_angle(v.ints[4] - 360));
  } else {
    t->layer = static_cast<uint8_t>(v.ints[3]);
    t->rotation = static_cast<int16_t>(degrees_to_angle(v.ints[4]));
  }
  t->height = v.ints[0];
  t->width = v.ints[1];
  t->thickness = static_cast<int16_t>(std::min(v.ints[2], 25) * 10);
  txt_draw(t);
  design_mark_modified(0x400);
  scr_flush();
}

// ints: [trace code, type (1 variable), stack position of the layer or -1
// for an arc, which keeps its layer]
void dlg_change_trace(TrcHandle* e) {
  if (!e || !trc_mode_begin()) return;
  const bool arc = (e->kind & 0x7F) == TRC_ARC;
  TrcRec* rec = e->rec;
  DialogValues v{{rec->code & 63, rec->flags & TRC_FLAG_VARIABLE ? 1 : 0, arc ? -1 : layer_to_position(e->layer)}, {}};
  if (run(243, v) == 1 && v.ints.size() >= 3) {
    trc_erase(e, 0);
    const uint8_t code = static_cast<uint8_t>((rec->code & 0xC0) | (v.ints[0] & 63));
    const uint8_t flags = static_cast<uint8_t>((rec->flags & ~TRC_FLAG_VARIABLE) | (v.ints[1] ? TRC_FLAG_VARIABLE : 0));
    // A new code or type must not be lost at close.
    if (code != rec->code || flags != rec->flags) design_mark_modified(0x40);
    rec->code = code;
    rec->flags = flags;
    trc_draw(e, 0);
    if (!arc && v.ints[2] >= 0 && trc_change_layer_elem(e, layer_from_position(v.ints[2]))) scr_flush();
  }
  trc_mode_end();
}

void dlg_board_status() { run_plain(267); }

// ints: [net]
void dlg_net_info(int32_t net) {
  DialogValues v{{net}, {}};
  run(270, v);
}

// texts: [first, second]; ints back: [choice 1 or 2]
int32_t dlg_choose_object(const char* first, const char* second) {
  DialogValues v{{1}, {first ? first : "", second ? second : ""}};
  if (run(266, v) != 1) return 0;
  return !v.ints.empty() && v.ints[0] == 2 ? 2 : 1;
}

// ints: [position in the component list, -1 for none]
void dlg_component_info(CompRec* comp) {
  if (comp) cmp_highlight_on(comp, 1);
  DialogValues v{{cmp_position_of(comp)}, {}};
  run(268, v);
  if (comp) cmp_highlight_off(comp, 1);
}
// texts: the fields (area_info_texts)
void dlg_copper_area_info(TrcHandle* area) {
  DialogValues v{{}, area_info_texts(area)};
  run(273, v);
}
// "Text position>>" (1706) lets the user move the texts in the view, then
// the dialog comes back unless that failed or the command was aborted.
void dlg_edit_component(CompRec* comp) {
  if (!comp) return;
  cmp_highlight_on(comp, 1);
  cmp_status_show(comp);
  // One set of values across the picks keeps the fields typed before one;
  // texts[0] names the component (its reference after an Apply).
  DialogValues v{{}, {comp->refdes}};
  while (run(124, v) == 1706)
    if (!cmp_text_move_component(comp) || input_get_abort()) break;
  cmp_highlight_off(comp, 1);
}
// texts: the fields (pad_info_texts). "&Edit code..." (1999) opens the pad
// sizes page on the pad's code.
void dlg_pad_info(PadHandle* pad) {
  DialogValues v{{}, pad_info_texts(pad)};
  if (run(271, v) == 1999 && pad) ui_port().show_preferences(12, pad->rec->code);
}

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

// texts: the fields (trace_info_texts)
void dlg_trace_info(TrcHandle* trace) {
  DialogValues v{{}, trace_info_texts(trace)};
  run(269, v);
}
// texts: the fields (via_info_texts). Button 2000 opens the via sizes page
// on the via's code (counted from 240).
void dlg_via_info(PadHandle* via) {
  DialogValues v{{}, via_info_texts(via)};
  if (run(272, v) == 2000 && via) ui_port().show_preferences(13, via->rec->code - 240);
}

// ints: [x, y]
int32_t dlg_coordinate(int32_t* x, int32_t* y) {
  DialogValues v{{*x, *y}, {}};
  if (run(263, v) != 1 || v.ints.size() < 2) return 0;
  *x = v.ints[0];
  *y = v.ints[1];
  return 1;
}

void via_shift_error() { err_box(111, 0, 0); }

int32_t net_pick_by_point(int32_t prompt, int32_t* net) {
  int32_t x = 0, y = 0;
  if (input_point(prompt, &x, &y) == 1) return 1;
  const int32_t layer = trc_cur_layer();
  auto pad_net = [&](int32_t* out) {
    PadHandle* p = pad_find_at(x, y, pick_distance(), layer);
    if (!p) return false;
    *out = static_cast<int32_t>(p->rec->net);
    pad_handle_free(p);
    return true;
  };
  const TraceSizeTable* table = tec_trace_table();
  if (TrcHandle* e = trc_find_at(x, y, table ? table->max_width : 0, layer, 0x7F)) {
    const uint8_t kind = e->kind & 0x7F;
    int64_t d2 = 0;
    if (kind == TRC_ARC) {
      d2 = arc_pnt_dist2(x, y, static_cast<const TrcArcRec*>(e->rec)->arc);
    } else if (kind == TRC_AREA) {
      if (pad_net(net)) {
        trc_handle_free(e);
        return 0;
      }
      d2 = poly_pnt_dist2(x, y, static_cast<const TrcPolyRec*>(e->rec)->outline);
    } else if (GeoSeg* seg = trc_to_segment(e)) {
      d2 = seg_pnt_dist2(x, y, seg);
      seg_free(seg);
    }
    const int64_t half = (trc_code_width(e->rec->code & 63) + 1) >> 1;
    const int32_t found = static_cast<int32_t>(e->rec->net);
    trc_handle_free(e);
    if (d2 <= half * half) {
      *net = found;
      return 0;
    }
  }
  if (pad_net(net)) return 0;
  *net = 0xFFFF;
  err_status(70, 0, 0);
  return -1;
}

int32_t pad_pick_by_point(int32_t prompt, PadHandle** handle) {
  int32_t x = 0, y = 0;
  if (input_point(prompt, &x, &y) == 1) return 1;
  *handle = pad_find_at(x, y, pick_distance(), 0);
  if (*handle) return 0;
  err_status(33, 0, 0);
  return -1;
}
