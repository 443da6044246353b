// Board texts: pool, list, lookups and the X records.
#include "core/board/board_texts.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/debug_log.h"
#include "core/board/design_file.h"
#include "core/board/edit_mode.h"
#include "core/board/layers.h"
#include "core/copper/spatial_search.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/graph/crosshair.h"
#include "libs/graph/stroke_font.h"
#include "libs/records/record_pool.h"
#include "libs/records/text_stream.h"

namespace {
// Shared list state of the records. The pool supplies the memory and the list links only the texts
// that belong to the board, so a record from txt_new or txt_clone stays outside it until
// txt_insert. Such a loose record has to go back with blk_release, because txt_delete releases
// only what it finds in the list.
struct BoardTexts {
  BlkPool* pool = nullptr;   // TextRec records, 16 per block
  TextRec* first = nullptr;  // head of the text list
} g_txt;

// Squared distance, enough for comparing. It needs 64 bits: two points 100 mm apart differ by
// 100000000 nm, whose square is 10^16.
int64_t dist2(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int64_t dx = static_cast<int64_t>(x1) - x2, dy = static_cast<int64_t>(y1) - y2;
  return dx * dx + dy * dy;
}

}  // namespace

void txt_pool_create() {
  // A repeated call keeps the existing pool and resets only the list head.
  if (!g_txt.pool) g_txt.pool = blk_create(sizeof(TextRec), 16);
  g_txt.first = nullptr;
}

void txt_pool_destroy() {
  blk_destroy(g_txt.pool);
  // Clearing the pool pointer as well lets txt_new create a fresh pool later.
  g_txt = BoardTexts{};
}

TextRec* txt_insert(TextRec* text) {
  text->next = g_txt.first;
  g_txt.first = text;
  return text;
}

int32_t txt_delete(TextRec* text) {
  // p is the link that leads to the record, either the head or some next field, so removing the
  // first text needs no special case.
  for (TextRec** p = &g_txt.first; *p; p = &(*p)->next) {
    if (*p != text) continue;
    *p = text->next;
    blk_release(g_txt.pool, text);
    return 1;
  }
  return 0;
}

void txt_delete_all() {
  while (g_txt.first) txt_delete(g_txt.first);
}

void txt_walk(void (*fn)(TextRec* text)) {
  for (TextRec* t = g_txt.first; t;) {
    // The successor is read before the call, so fn may delete the text it is given.
    TextRec* next = t->next;
    fn(t);
    t = next;
  }
}

TextRec* txt_first() { return g_txt.first; }

TextRec* txt_new() {
  if (!g_txt.pool) txt_pool_create();
  TextRec* t = static_cast<TextRec*>(blkget(g_txt.pool));
  std::memset(t, 0, sizeof *t);
  return t;
}

TextRec* txt_clone(const TextRec* text) {
  if (!text) return nullptr;
  TextRec* t = txt_new();
  *t = *text;
  // The struct copy also took over the source's list link, which must not survive in a record that
  // is in no list.
  t->next = nullptr;
  return t;
}

// The layer byte is unsigned and cannot hold -3, so the sign of the rotation carries it: layer 0
// with rotation -17280 reads as -3, layer 0 with 5760 as 0.
int32_t txt_layer(const TextRec* text) { return text->layer == 0 && text->rotation < 0 ? -3 : text->layer; }

int32_t txt_draw_angle(const TextRec* text) {
  int32_t layer = txt_layer(text);
  // On a layer of even index 5760 becomes -5760. A rotation of 0 has no negative of its own, so
  // -23040 stands for it.
  if (layer == -3 || (layer > 0 && layer % 2 == 0)) return text->rotation == 0 ? -TXT_FULL_TURN : -text->rotation;
  return text->rotation;
}

int32_t txt_pen_width(const TextRec* text) {
  // The product is taken in 64 bits, since 250 per mille of a 10 mm height is already 2500000000.
  // The default settings give 100 * 2540000 / 1000 = 254000 nm.
  return static_cast<int32_t>(static_cast<int64_t>(text->thickness) * text->height / 1000);
}

TextRec* txt_find_on_layer(int32_t layer) {
  TextRec* best = nullptr;
  int64_t best_d = 0;
  for (TextRec* t = g_txt.first; t; t = t->next) {
    if (txt_layer(t) != layer) continue;
    int64_t d = dist2(t->x, t->y, 0, 0);
    // The strict comparison keeps the first of equally near texts, which is the one inserted last.
    if (!best || d < best_d) best = t, best_d = d;
  }
  return best;
}

TextRec* txt_find_nearest(int32_t x, int32_t y, int32_t layer) {
  TextRec* best = nullptr;
  int64_t best_d = 0;
  for (TextRec* t = g_txt.first; t; t = t->next) {
    if (layer != -4 && txt_layer(t) != layer) continue;
    int64_t d = dist2(t->x, t->y, x, y);
    if (!best || d < best_d) best = t, best_d = d;
  }
  if (!best) return nullptr;
  int32_t x1, y1, x2, y2;
  // Only the nearest text has its box tested. A point inside the box of a text whose position lies
  // farther away still gives null.
  font_text_box(best->text, best->x, best->y, best->width, best->height, txt_pen_width(best), 0,
                txt_draw_angle(best), &x1, &y1, &x2, &y2);
  return x >= x1 && x <= x2 && y >= y1 && y <= y2 ? best : nullptr;
}

int32_t txt_section_write(FILE* f, int32_t form) {
  std::vector<const TextRec*> list;
  for (const TextRec* t = g_txt.first; t; t = t->next) list.push_back(t);
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const TextRec* t = *it;
    // The rotation and layer byte are written as stored, so a text on layer -3 keeps its negative
    // rotation in the file. The text comes last because the reader takes the rest of the line for
    // it, blanks included.
    ddf_printf(f, "*X %d %d %d %d %d %d %d %s\n", ddf_len(form, t->x), ddf_len(form, t->y),
               ddf_len(form, t->height), ddf_len(form, t->width), t->thickness, t->rotation, t->layer, t->text);
  }
  return ddf_file_error(f);
}

int32_t txt_record_read(ScanStream* s, int32_t major, int32_t minor, int32_t ox, int32_t oy) {
  int32_t x, y, height, width, thickness, rotation, layer;
  // Majors 4 and 5 have separate width and layer fields. For others the width equals the height
  // and the layer is packed into the rotation field.
  bool modern = major == 4 || major == 5;
  DDF_FIELD(s, &x, DDF_BL, DDF_INT);
  DDF_FIELD(s, &y, DDF_BL, DDF_INT);
  DDF_FIELD(s, &height, DDF_BL, DDF_INT);
  width = height;
  if (modern) DDF_FIELD(s, &width, DDF_BL, DDF_INT);
  DDF_FIELD(s, &thickness, DDF_BL, DDF_INT);
  DDF_FIELD(s, &rotation, DDF_BL, DDF_INT);
  if (modern) {
    DDF_FIELD(s, &layer, DDF_BL, DDF_INT);
  } else {
    // The low three bits are a rotation code and the bits above them the layer: 13 gives layer 1
    // and code 5. The layer must be taken out first, because the next line overwrites rotation.
    layer = rotation >> 3;
    rotation = text_rot_code_to_angle(rotation & 7);
  }
  debug_log_printf("\nReading Text  rot:%6d", rotation / 64);
  // The rest of the line, read directly: an empty text must not take the
  // next line for its own.
  char line[SCAN_TOKEN_KEEP];
  if (scan_get_token(s, line, DDF_EOL, sizeof line) != 0) return DDF_EOF;
  char text[TXT_LEN + 1];
  // The 26 in the format is TXT_LEN and has to change together with it; longer texts are cut.
  std::snprintf(text, sizeof text, "%.26s", line);
  // A text cut before a blank would lose the blank on the next load.
  for (size_t n = std::strlen(text); n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t');) text[--n] = '\0';
  debug_log_printf(" '%s'", text);
  // Negative rotations are accepted because layer -3 is stored that way. The limits also keep the
  // value within the 16 bits of the record's field.
  if (layer < 0 || layer > lay_count() || rotation < -TXT_FULL_TURN || rotation >= TXT_FULL_TURN)
    return DDF_SYNTAX;
  bool old = ddf_version(major, minor) < DDF_VERSION_CURRENT;
  if (!ddf_coord(x, old, ox, &x) || !ddf_coord(y, old, oy, &y)) return DDF_SYNTAX;
  if (old) height = ddf_len_from_old(height), width = ddf_len_from_old(width);
  // The record is taken only after every check has passed, so a rejected line leaves pool and list
  // as they were.
  TextRec* t = txt_new();
  t->x = x;
  t->y = y;
  t->height = height;
  t->width = width;
  t->thickness = static_cast<int16_t>(thickness);
  t->rotation = static_cast<int16_t>(rotation);
  t->layer = static_cast<uint8_t>(layer);
  std::memcpy(t->text, text, sizeof text);
  txt_insert(t);
  return 0;
}

// ---- text commands ----
namespace {
// Settings shared by all text commands. The dialog, the key handlers and the ghost change them;
// settings_to and settings_from carry them to and from a record. Layer, rotation and position
// outlast a command, since txt_cmd_begin resets only the text, the sizes and the current record.
struct TextCommands {
  char text[TXT_LEN + 1] = "";         // current text
  int32_t layer = 1;                   // current layer: internal index, 0 or -3
  int32_t rotation = 0;                // 0..23039
  int32_t height = 2540000, width = 1905000;
  int32_t thickness = 100;             // per mille of the height
  int32_t x = 0, y = 0;                // position
  TextRec* current = nullptr;          // record being placed, changed or moved
  int32_t name_cols = 0;               // width of the layer name last shown
  int32_t name_col = 0;                // its column
  TxtClearanceTest test = nullptr;     // clearance test of a placement
  int32_t (*online_mode)() = nullptr;  // online check mode
} g_tc;

// Stack order of the cycle: 0, positions 0 .. n-1, -3.
int32_t cycle_index(int32_t layer) {
  // With four layers, 0 has index 0, the stack positions 1 to 4 and -3 index 5. A layer not found
  // in the stack counts as index 0.
  int32_t n = lay_count();
  if (layer == 0) return 0;
  if (layer == -3) return n + 1;
  for (int32_t pos = 0; pos < n; ++pos)
    if (lay_num_to_index(lay_pos_to_num(pos)) == layer) return pos + 1;
  return 0;
}

int32_t cycle_layer(int32_t i) {
  // Inverse of cycle_index; indexes beyond either end are held at 0 or -3.
  int32_t n = lay_count();
  if (i <= 0) return 0;
  if (i > n) return -3;
  return lay_num_to_index(lay_pos_to_num(i - 1));
}

void settings_to(TextRec* t) {
  std::memcpy(t->text, g_tc.text, sizeof t->text);
  t->x = g_tc.x, t->y = g_tc.y;
  t->height = g_tc.height, t->width = g_tc.width;
  t->thickness = static_cast<int16_t>(g_tc.thickness);
  // Layer -3 keeps its texts as layer byte 0 with a negative rotation.
  if (g_tc.layer == -3) {
    t->layer = 0;
    // The rotation is below a full turn, so the result is always negative and txt_layer reads -3
    // back: 5760 is stored as -17280, and 0 as -23040.
    t->rotation = static_cast<int16_t>(g_tc.rotation - TXT_FULL_TURN);
  } else {
    t->layer = static_cast<uint8_t>(g_tc.layer);
    t->rotation = static_cast<int16_t>(g_tc.rotation);
  }
}

void settings_from(const TextRec* t) {
  std::memcpy(g_tc.text, t->text, sizeof g_tc.text);
  g_tc.layer = txt_layer(t);
  // Undoes the offset of settings_to, so the settings hold a plain angle: -17280 becomes 5760
  // again.
  g_tc.rotation = t->rotation < 0 ? t->rotation + TXT_FULL_TURN : t->rotation;
  g_tc.height = t->height, g_tc.width = t->width, g_tc.thickness = t->thickness;
  g_tc.x = t->x, g_tc.y = t->y;
}

void show_position_status() {
  char text[200];
  // Adding 32 rounds 1/64 degrees to the nearest whole degree: 5791 shows as 90, 5792 as 91.
  string_format(text, msg_get_text(47), layer_name_of_index(g_tc.layer), (g_tc.rotation + 32) / 64, g_tc.height);
  stat_text(text);
}

void show_layer_name() {
  const char* name = layer_name_of_index(g_tc.layer);
  // The old name is blanked at its old column first, because the column depends on the name's
  // length and a shorter name would leave characters behind.
  if (g_tc.name_cols > 0) stat_print(g_tc.name_col, std::string(static_cast<size_t>(g_tc.name_cols), ' ').c_str());
  g_tc.name_cols = static_cast<int32_t>(std::strlen(name));
  // The name ends 24 columns before the end of the line: with 80 columns a name of 6 characters
  // starts at column 50.
  g_tc.name_col = stat_line_len() - 24 - g_tc.name_cols;
  if (g_tc.name_col < 0) g_tc.name_col = 0;
  stat_print(g_tc.name_col, name);
}

int32_t key_next_layer(int32_t) {
  g_tc.layer = txt_layer_next(g_tc.layer);
  show_layer_name();
  return 0;
}

int32_t key_prev_layer(int32_t) {
  g_tc.layer = txt_layer_prev(g_tc.layer);
  show_layer_name();
  return 0;
}

int32_t key_rotate(int32_t) {
  // Turns by -90 degrees. The remainder of a negative number is negative in C++, hence the added
  // full turn: 0 becomes -5760 and then 17280.
  g_tc.rotation = ((g_tc.rotation - 5760) % TXT_FULL_TURN + TXT_FULL_TURN) % TXT_FULL_TURN;
  show_position_status();
  return 0;
}

int32_t key_next_layer_placing(int32_t) {
  g_tc.layer = txt_layer_next(g_tc.layer);
  show_position_status();
  return 0;
}

// Asks points until a text of the current layer is under one; 1 when cancelled.
int32_t txt_pick(int32_t prompt) {
  // The layer persists between commands and may exceed the present layer count; it then falls back
  // to 0.
  if (g_tc.layer > lay_count()) g_tc.layer = 0;
  stat_show_blank();
  // Makes show_layer_name write the name without blanking the column of an earlier one.
  g_tc.name_cols = 0;
  show_layer_name();
  // The previous handlers are kept and put back after the loop, which both outcomes leave through
  // break.
  KeyHandler k514 = keypre_set(514, key_next_layer), k774 = keypre_set(774, key_next_layer);
  KeyHandler k773 = keypre_set(773, key_prev_layer);
  int32_t r;
  for (;;) {
    int32_t x = g_tc.x, y = g_tc.y;
    r = input_point(prompt, &x, &y);
    if (r == 1) break;
    TextRec* t = txt_find_nearest(x, y, g_tc.layer);
    if (t) {
      g_tc.current = t;
      // Loads the picked text's values, position included, so the command that follows starts from
      // the text itself and not from the point clicked.
      settings_from(t);
      show_position_status();
      break;
    }
    err_box(20, 0, 0);
  }
  keypre_set(514, k514);
  keypre_set(774, k774);
  keypre_set(773, k773);
  return r;
}

// Uses the same pen width and drawing angle as txt_find_nearest, so the box shown is the one a
// pick is tested against.
void text_box(const TextRec* t, int32_t mode) {
  int32_t x1, y1, x2, y2;
  font_text_box(t->text, t->x, t->y, t->width, t->height, txt_pen_width(t), 0, txt_draw_angle(t), &x1, &y1, &x2, &y2);
  draw_box(x1, y1, x2, y2, disp_get_ghost_color(), 0, 0, mode);
}

// The ghost: the text's box while the cursor moves, the text once it rests.
int16_t ghost(int32_t x, int32_t y, int32_t mode) {
  // A temporary record outside the pool lets the ghost use the same layer, angle and pen rules as
  // a placed text.
  TextRec t{};
  // The cursor position goes straight into the settings, so they follow the ghost even before a
  // point is entered.
  g_tc.x = x, g_tc.y = y;
  settings_to(&t);
  if (mode < 2) text_box(&t, 1);
  else draw_text(t.text, x, y, t.width, t.height, txt_pen_width(&t), disp_get_ghost_color(), 0, txt_draw_angle(&t), 1);
  return 1;
}

// Tests the settings as a placement; accepted ones go into the current record.
bool txt_check_place() {
  // The test sees a separate record, so a refused placement leaves the current one unchanged.
  TextRec probe{};
  settings_to(&probe);
  bool ok = !g_tc.test || g_tc.test(&probe) != 0;
  if (!ok) {
    // Without a mode function a failed test counts as mode 0, which refuses.
    int32_t mode = g_tc.online_mode ? g_tc.online_mode() : 0;
    if (mode == 2) {
      ok = true;
    } else {
      sys_beep();
      err_status(1, 0, 0);
      if (mode == 1) {
        char text[200], answer = 'N';
        std::snprintf(text, sizeof text, "%s; %s?", err_get_text(1) ? err_get_text(1) : "", msg_get_text(316));
        // Y counts only when the question itself returned 0.
        ok = ask_yn(text, &answer) == 0 && answer == 'Y';
      }
    }
  }
  if (ok) {
    TextRec* next = g_tc.current->next;
    settings_to(g_tc.current);
    g_tc.current->next = next;
    design_mark_modified(0x400);
  }
  return ok;
}

// Erases the current text, tests the settings there and draws the result.
void replace_current() {
  // Erasing has to come first, while the record still holds what is on the screen. If the new
  // settings are refused the record is unchanged, and the final draw brings the old text back.
  txt_erase(g_tc.current);
  txt_check_place();
  txt_draw(g_tc.current);
}

bool run_dialog(bool create) {
  // The dialog takes the thickness in percent, so 100 per mille is passed as 10. These three
  // values are copies that reach the settings only when the dialog succeeds.
  int32_t thickness = g_tc.thickness / 10, layer = g_tc.layer, rotation = g_tc.rotation;
  if (!dlg_text(g_tc.text, TXT_LEN + 1, &g_tc.height, &g_tc.width, &thickness, &layer, &rotation, create ? 1 : 0))
    return false;
  // Limits the thickness to 25 percent, stored as 250 per mille.
  g_tc.thickness = (thickness < 25 ? thickness : 25) * 10;
  g_tc.layer = layer;
  g_tc.rotation = rotation;
  return true;
}

void end_placing() {
  crsh_remove_all();
  key_reset_defaults();
  stat_reset();
}
}  // namespace

void txt_set_clearance_test(TxtClearanceTest test, int32_t (*online_mode)()) {
  g_tc.test = test;
  g_tc.online_mode = online_mode;
}

int32_t txt_layer_next(int32_t layer) {
  // One step past the index of -3 wraps to 0: with four layers, 5 + 1 = 6 exceeds 5.
  int32_t i = cycle_index(layer) + 1;
  return i > lay_count() + 1 ? 0 : cycle_layer(i);
}

int32_t txt_layer_prev(int32_t layer) {
  int32_t i = cycle_index(layer) - 1;
  return i < 0 ? -3 : cycle_layer(i);
}

int32_t txt_cmd_layer() { return g_tc.layer; }
void txt_cmd_layer_set(int32_t layer) { g_tc.layer = layer; }

namespace {
// The mode's end handler, as edit_mode_end calls it.
int32_t txt_end_handler() {
  txt_cmd_end();
  return 0;
}
}  // namespace

int32_t txt_cmd_begin() {
  int32_t state = core_interaction_state();
  if (state == 4) return 1;
  if (state != 0) return 0;
  core_interaction_state_set(4);
  stat_reset();
  rubber_band_set_color(disp_get_ghost_color());
  g_tc.height = 2540000, g_tc.width = 1905000, g_tc.thickness = 100;
  g_tc.text[0] = '\0';
  // Drops the record of an earlier command, which may have been deleted since.
  g_tc.current = nullptr;
  edit_mode_set_end(txt_end_handler);
  return 1;
}

void txt_cmd_end() {
  core_interaction_state_set(0);
  stat_clear_left();
  scr_flush();
}

int32_t txt_place_cmd() {
  if (!run_dialog(true)) {
    stat_reset();
    return 0;
  }
  // The record is in no list while the ghost moves. It ends up either inserted after an accepted
  // point or released when the user cancels.
  g_tc.current = txt_new();
  settings_to(g_tc.current);
  char text[200];
  string_format(text, msg_get_text(45), g_tc.text);
  stat_text(text);
  keypre_set(514, key_rotate);
  keypre_set(515, key_next_layer_placing);
  crsh_install(ghost, g_tc.x, g_tc.y);
  for (;;) {
    int32_t x = g_tc.x, y = g_tc.y;
    if (input_point(0, &x, &y) == 1) break;
    g_tc.x = x, g_tc.y = y;
    // A refused position keeps the ghost active and asks for another point.
    if (!txt_check_place()) continue;
    txt_draw(g_tc.current);
    txt_insert(g_tc.current);
    scr_flush();
    end_placing();
    return 1;
  }
  // Released directly, because txt_delete would not find a record that was never inserted.
  blk_release(g_txt.pool, g_tc.current);
  g_tc.current = nullptr;
  end_placing();
  return 0;
}

int32_t txt_edit_cmd() {
  if (txt_pick(40) == 1) {
    stat_reset();
    return 0;
  }
  text_box(g_tc.current, 1);
  bool ok = run_dialog(false);
  text_box(g_tc.current, 1);
  if (!ok) {
    stat_reset();
    return 0;
  }
  replace_current();
  return 1;
}

int32_t txt_move_cmd() {
  if (txt_pick(42) == 1) {
    stat_reset();
    return 0;
  }
  keypre_set(514, key_rotate);
  keypre_set(515, key_next_layer_placing);
  crsh_line_start(g_tc.x, g_tc.y, 0);
  crsh_install(ghost, g_tc.x, g_tc.y);
  for (;;) {
    int32_t x = g_tc.x, y = g_tc.y;
    // Each accepted point has already changed the record, so cancelling ends the moving and does
    // not undo it.
    if (input_point(0, &x, &y) == 1) break;
    g_tc.x = x, g_tc.y = y;
    replace_current();
    show_position_status();
    crsh_line_end();
    // The line restarts from the record and not from the entered point, since a refused move
    // leaves the text where it was.
    crsh_line_start(g_tc.current->x, g_tc.current->y, 0);
  }
  crsh_line_end();
  crsh_remove_all();
  key_reset_defaults();
  return 1;
}

int32_t txt_delete_cmd() {
  if (txt_pick(41) == 1) {
    stat_reset();
    return 0;
  }
  TextRec* t = g_tc.current;
  text_box(t, 1);
  char answer = 'N';
  // The answer starts as N and only Y deletes, so a question left without an answer keeps the
  // text.
  ask_yn_msg(1, &answer);
  text_box(t, 1);
  if (answer == 'Y') {
    // Erasing needs the record's contents, so it precedes the release in txt_delete.
    txt_erase(t);
    txt_delete(t);
    design_mark_modified(0x400);
  }
  crsh_remove_all();
  // The record may be back in the pool by now, so the settings must not keep pointing to it.
  g_tc.current = nullptr;
  return 1;
}
