// The shell services the core calls: plain functions implemented in shell/,
// each in the module of the shell that owns it (named in each section). This
// is the core's only way to the shell. Coordinates are nm, angles 1/64 degree,
// colours indices 0..31 of the display palette. Draw-mode flags: bit 0 XOR,
// bit 3 copy, bit 1 clear, none of them OR.
#pragma once
#include <cstdint>

struct TrcHandle;   // found trace element (core/copper)
struct PadHandle;   // found pin or via (core/copper)
struct CompRec;     // placed component (core/board)
struct TextRec;     // board text (core/board)
struct ShapeRec;    // shape (footprint) record (core/board)
struct ShpPad;      // pad slot of the shape-editor buffers (core/board)
struct NetViewNode; // node of the selective net view's list (shell/display_state)

#define SV_PRINTF(f, a) __attribute__((format(printf, f, a)))

// ---- status line (shell/status_line.cpp) ----
// The line holds at most 254 characters, columns 0..254. Formatting uses the
// run-time library's printf; texts too long for the space left are cut.
void stat_printf(const char* fmt, ...) SV_PRINTF(1, 2);        // replace the line
void stat_debug_printf(const char* fmt, ...) SV_PRINTF(1, 2);  // as stat_printf while debug output is on
void stat_debug_enable(int32_t on);                            // switch /XP
int32_t stat_debug_on();                                      // 1 while debug output is on
// err non-zero: the text goes to the error box and the line stays as it is.
void stat_printf_at(int32_t err, int32_t col, const char* fmt, ...) SV_PRINTF(3, 4);
// The engine every writer uses; count and attr are passed along, not shown.
void stat_output(int32_t err, int32_t col, int32_t count, int32_t attr, const char* fmt, ...)
    SV_PRINTF(5, 6);
void stat_print_at(int32_t err, int32_t col, int32_t attr, const char* fmt, ...) SV_PRINTF(4, 5);
void stat_fill_at(int32_t err, int32_t col, int32_t n, int32_t attr, int32_t ch);  // n copies of ch
void stat_fill(int32_t err, int32_t col, int32_t n, int32_t ch);
void stat_clear(int32_t err);
void stat_append(const char* fmt, ...) SV_PRINTF(1, 2);
void stat_print(int32_t col, const char* text);               // unformatted; col > 254 means 0
void stat_print_attr(int32_t col, int32_t attr, const char* text);
int32_t stat_set_attr(int32_t attr);                          // returns the previous attribute
void stat_text(const char* text);                             // stat_print at column 0
void stat_alert(const char* text);                            // "+++ %s +++   " at column 0, screen updated
void stat_notice(const char* text);                           // "^r %-40s ^r" at column 193, screen updated
void stat_blank_line();
void stat_clear_left();
void stat_clear_line();
void stat_clear_right();
void stat_reset();
void stat_show_blank();
void stat_show_held();
int32_t stat_blank_prompt(int32_t n);                         // n blanks from column 0; returns n
void stat_end_col(char** text, int32_t* col);                 // *text = null, *col = length + 1
const char* stat_line_text();                                 // the current line
void stat_free();                                             // core shut-down
int32_t stat_line_len();                                      // 255
int32_t stat_screen_rows();                                   // 24
int32_t stub_two(int32_t, int32_t);                           // 2
int32_t stub_zero();                                          // 0
void sys_beep();
int32_t user_break_peek();                                    // 1 for Escape or Ctrl+Break; consumes one key
int32_t user_break();
int32_t disk_space_low(const char* path);                     // 1 when 256 KB or less free, or unknown
// Router progress line: the labels of the route mode, the counts of the
// ratsnest (done lowers the open ones, added raises the vias), the line
// itself, and the elapsed routing time at the end of a run.
void stat_route_labels();
void stat_route_count(int32_t done, int32_t added);
void stat_route_progress();
void stat_route_time();

// ---- message boxes, questions, files, processes (shell/message_boxes.cpp) ----
// Button results: 1 OK, 2 Cancel, 6 Yes, 7 No; 0 closed without a button.
// A null owner means the main window.
int32_t mbox_message(const char* text, void* owner);          // "Stravelin message", OK
int32_t mbox_yes_no(const char* text, void* owner);           // "Stravelin question", Yes default
int32_t mbox_yes_no_def_no(const char* text, void* owner);
int32_t mbox_yes_no_cancel(const char* text, void* owner);
int32_t mbox_error(const char* text, void* owner);            // "Stravelin error"
// 0 with 'Y' or 'N' stored; 1 when closed otherwise (answer untouched).
int32_t ask_yn(const char* text, char* answer);
int32_t ask_yn_msg(int32_t msg, char* answer);
// A bare program name is joined to dir when one is given; the parameters are
// split into arguments (blanks separate, double quotes group) and the program
// runs directly, never through a shell, in the current directory (work_dir is
// not used), and is reaped when it ends. 1 started; 0 after the box
// "Failed to execute : %s \n\nParameters : %s\nError code %d".
int32_t proc_launch(const char* program, const char* dir, const char* work_dir, const char* params);
int32_t proc_launch_wait(const char* program, const char* dir, const char* work_dir,
                         const char* params, int32_t wait);
void wait_cursor_begin();
void wait_cursor_end();
void frame_redraw();
void snd_signal(int32_t seq);                                 // when sounds are on
void snd_play(int32_t seq);                                   // always
void snd_set_on(int32_t on);
// Sounds error signal 0, the box "Bad or missing file: %s", core_shutdown(1).
[[noreturn]] void fatal_bad_file(const char* path);
// Open-file dialogs: 0 with the chosen path stored (at most 254 characters),
// 1 on Cancel. exts is a '|'-separated list such as ".net|.ntl".
int32_t file_dialog_run(int32_t title_msg, char* path, const char* initial_dir, const char* exts);
int32_t file_select(int32_t ignored, int32_t title_msg, char* path, const char* initial_dir,
                    const char* exts);
int32_t file_select_dialog(char* path, char* initial_dir, const char* exts, int32_t ignored,
                           int32_t title_msg);
int32_t board_unit_get();                                     // 1 mil, otherwise mm
void board_unit_set(int32_t unit);
void design_log_add(int32_t code);
// Up to four texts, ending at the first null.
void backanno_log_add(int32_t code, ...);
int32_t netimport_followup();                                 // 1, 2 or 3; 3 by default
void netimport_followup_set(int32_t v);
// The text viewer that proc_launch runs for the program "Notepad" (a
// setting; "xdg-open" by default and for an empty name).
const char* text_viewer();
void text_viewer_set(const char* program);

// ---- dialog launchers (shell/dialog_launchers.cpp) ----
void dlg_area_select(int32_t* mode);
void dlg_change_copper_area(TrcHandle* area);
int32_t dlg_change_pad(ShpPad* pad);
void dlg_change_text(TextRec* text);
void dlg_change_trace(TrcHandle* trace);
void dlg_board_status();
void dlg_net_info(int32_t net);
// Point pickers: 1 cancelled, 0 found, -1 nothing there (error 70 or 33 on
// the status line; the net is then 0xFFFF). The pad handle is the caller's.
int32_t net_pick_by_point(int32_t prompt, int32_t* net);
int32_t pad_pick_by_point(int32_t prompt, PadHandle** handle);
int32_t dlg_choose_object(const char* first, const char* second);
void dlg_component_info(CompRec* comp);
void dlg_copper_area_info(TrcHandle* area);
void dlg_edit_component(CompRec* comp);
void dlg_pad_info(PadHandle* pad);
int32_t dlg_select_code(int32_t title_msg, int32_t* index, int32_t kind);
int32_t dlg_shape_text(const char* text, int32_t* height, int32_t* width, int32_t* thickness,
                       int32_t* rotation);
int32_t dlg_text(char* text, int32_t max_len, int32_t* height, int32_t* width, int32_t* thickness,
                 int32_t* layer, int32_t* rotation, int32_t create);
void dlg_trace_info(TrcHandle* trace);
void dlg_via_info(PadHandle* via);
int32_t dlg_coordinate(int32_t* x, int32_t* y);                // 1 OK, 0 Cancel
void via_shift_error();

// ---- message texts and error reports (shell/message_texts.cpp) ----
int32_t msg_file_open(const char* path);                      // 0, or -1 when missing
void msg_file_close();
int32_t err_file_open(const char* path);
void err_file_close();
// Text of message n with '^' codes removed; "MSG : %d" when missing.
const char* msg_get_text(int32_t n);
const char* err_get_text(int32_t n);                          // null while no error file is loaded
int32_t msg_report(const char* text, int32_t ask, int32_t hook, int32_t box);
int32_t err_report_text(const char* text, int32_t ask, int32_t hook, int32_t box);
int32_t err_report(int32_t n, int32_t ask, int32_t hook, int32_t box);
int32_t err_box(int32_t n, int32_t ask, int32_t hook);        // asking: 1 for Yes
int32_t err_status(int32_t n, int32_t ask, int32_t hook);

// ---- input loop, event queue, key table (shell/input_loop.cpp) ----
// Core key codes: class = code / 256: 0 characters, 1 cursor keys (258, 260,
// 262, 264 directions), 2 function keys and buttons (513 left click = F1, 514
// middle, 516 right), 3 keypad (772 '*', 773 '-', 774 '+'), 4 command letters.
struct core_event {
  uint16_t kind;     // 0 key, 1 cursor moved, 2 button state changed
  uint16_t value1;   // key code, cursor x (low 16 bits) or button state code
  uint16_t value2;   // cursor y (low 16 bits)
  uint16_t extra1;   // copied, never read
  uint16_t extra2;   // copied, never read
};
inline constexpr int32_t EVQ_NODES = 40;
void evq_post(const core_event* ev);                          // dropped when full or masked
int32_t evq_peek(core_event* ev);                             // events still queued
void evq_drop_head();
int32_t evq_get(core_event* ev);
int32_t evq_set_read_mask(int32_t mask);
int32_t evq_set_post_mask(int32_t mask);
int32_t evq_set_masks(int32_t mask);                          // returns the old post mask
int32_t evq_post_key(int32_t code);
int32_t input_push_key(int32_t code);
void evq_post_mouse();
void evq_poll_mouse();
void evq_poll();
void evq_reset();                                             // empties the queue, masks all ones
int32_t input_pending_key();                                  // 0 none
int32_t input_peek_key();                                     // -1 none
int32_t input_take_key();
int32_t input_escape_pending();
void input_flush();
using KeyTranslator = int32_t (*)(int32_t code);
using KeyHandler = int32_t (*)(int32_t code);
KeyTranslator input_set_translator(KeyTranslator fn);
int32_t input_translate(int32_t code);
void input_set_abort(int32_t value);
int32_t input_get_abort();
void input_set_closing(int32_t closing);                      // main window destroyed
int32_t input_wait_key(int32_t prompt_mode);                  // -1 when the window is closing
int32_t input_get_key();
int32_t cursor_get_state(int32_t* x, int32_t* y, int32_t* buttons);
void cursor_get_pos(int32_t* x, int32_t* y);
void cursor_set_pos(int32_t x, int32_t y);
void cursor_set_step(int32_t step, int32_t, int32_t);
int32_t cursor_get_step();
void cursor_set_buttons(int32_t bits);                        // bit 0 left, 1 right, 2 middle
KeyTranslator keypre_init(int32_t value);
void keypre_exit();
void keypre_clear();
// Refused (0, nothing bound) without a table, for class above 4 or a class-0
// code above 31.
KeyHandler keypre_set(int32_t code, KeyHandler fn);
KeyHandler key_bind(int32_t code, KeyHandler fn);
int32_t keypre_dispatch(int32_t code);
int32_t keypre_char_slot(int32_t ch);
void key_bind_defaults();
void key_reset_defaults();
int32_t key_reset_origin(int32_t code);
void input_hook_enable();
void input_hook_disable();
int32_t input_hook_enabled();
void idle_hooks_init();

// ---- point entry, arc entry, edit-bar prompts (shell/point_entry.cpp) ----
// Point pickers: 3 point taken, 2 typed in the coordinate dialog, 1 cancelled.
int32_t input_point(int32_t prompt, int32_t* x, int32_t* y);
int32_t input_point_noreset(int32_t prompt, int32_t* x, int32_t* y);
int32_t input_point_angled(int32_t prompt, int32_t* x, int32_t* y);
int32_t input_point_mode(int32_t prompt, int32_t* x, int32_t* y, int32_t mode, int32_t angled);
void input_set_anchor(int32_t x, int32_t y, int32_t allow_all);
int32_t input_set_angle_mode(int32_t index);
int32_t input_get_angle_mode();
void input_allow_layer_keys(int32_t on);
int32_t input_layer_keys_allowed();
void input_get_last_point(int32_t* x, int32_t* y);
void input_set_last_point(int32_t x, int32_t y);
// 2 element given, 1 cancelled; *element is the work segment or arc, valid
// until the next call. *mode: 0 line, 1 arc, in and out. key1 and key2 (0
// none) switch the mode while the first point is asked and reverse the arc
// while its end is asked. resume in arc mode keeps the previous centre.
int32_t arc_input(int32_t x, int32_t y, int32_t colour, int32_t snap, int32_t allow_all,
                  void** element, int32_t* mode, int32_t resume, int32_t key1, int32_t key2);
void arc_input_last_point(int32_t* x, int32_t* y);            // the end of the element entered last
void arc_input_reset();                                       // back to the start-up state (tests)
void arc_keys_bind(int32_t key1, int32_t key2, KeyHandler handler);  // a key of 0 is skipped
void arc_keys_unbind(int32_t key1, int32_t key2);
int32_t rubber_band_set_color(int32_t colour);
// 2 Enter, 1 Escape or closing, 513 left click. value points to the type's
// storage (int32_t, int16_t, uint16_t, double, or a text buffer).
int32_t editbar_prompt(const char* prompt, void* value, int32_t type, int32_t max_len,
                       int32_t keep_hooks);
void prompt_set_list(int32_t kind);
int32_t prompt_get_list();

// ---- drawing bridge (shell/draw_bridge.cpp) ----
// Every primitive returns -1 when there is no drawing target. Draw mode:
// line style (1 dashed, 2 dash-dot, 3 dotted, else solid), fill (1 filled),
// end style (2 round), a third pen attribute, colour index, draw-mode flags;
// -1 keeps an attribute as it is.
void scr_set_draw_mode(int32_t style, int32_t fill, int32_t ends, int32_t attr3, int32_t colour,
                       int32_t mode);
int32_t scr_pixel(int32_t x, int32_t y);
int32_t scr_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width);
int32_t scr_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t scr_arc(int32_t cx, int32_t cy, int32_t r, int32_t start, int32_t sweep, int32_t width);
int32_t scr_circle(int32_t cx, int32_t cy, int32_t, int32_t, int32_t r);
void scr_clear();
void scr_clear_view();
void scr_flush();
void scr_flush_timed();
int32_t scr_update();
void scr_select_view();
using RedrawCallback = int32_t (*)(int32_t px0, int32_t py0, int32_t px1, int32_t py1);
RedrawCallback scr_set_redraw_callback(RedrawCallback fn);
int32_t scr_call_redraw_callback(int32_t px0, int32_t py0, int32_t px1, int32_t py1);
int32_t nop_return_arg(int32_t value);

// ---- core drawing (shell/core_drawing.cpp) ----
int32_t draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int32_t colour,
                  int32_t kind, int32_t fill, int32_t mode);
int32_t draw_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour, int32_t width,
                 int32_t fill, int32_t mode);
int32_t draw_arc(int32_t cx, int32_t cy, int32_t r, int32_t start, int32_t sweep, int32_t width,
                 int32_t colour, int32_t kind, int32_t fill, int32_t mode);
int32_t draw_circle(int32_t cx, int32_t cy, int32_t r, int32_t colour, int32_t kind, int32_t fill,
                    int32_t mode);
int32_t draw_ring(int32_t cx, int32_t cy, int32_t r1, int32_t r2, int32_t colour, int32_t kind,
                  int32_t fill, int32_t mode);
// Centre, corner radius, colour, kind, fill, mode, then the half sizes
// without the corner radius.
int32_t draw_rounded_rect(int32_t cx, int32_t cy, int32_t radius, int32_t colour, int32_t kind,
                          int32_t fill, int32_t mode, int32_t hx, int32_t hy);
void draw_cross(int32_t x, int32_t y, int32_t s, int32_t colour, int32_t mode);
void draw_connection(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour, int32_t mode);
void draw_ratsnest_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mode);
void draw_grid(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mode);
int32_t draw_text(const char* text, int32_t x, int32_t y, int32_t width, int32_t height,
                  int32_t pen, int32_t colour, int32_t just, int32_t angle, int32_t mode);
int32_t draw_pad(PadHandle* pad);
int32_t draw_pad_erase(PadHandle* pad);
void draw_pad_mark(PadHandle* pad, int32_t kind, int32_t mode);   // kind 1 pin mark colour 15
void draw_pad_mark_at(int32_t x, int32_t y, int32_t kind, int32_t mode);
// Side flags: bit 0 top, bit 1 bottom, above 3 also the inner layers. A set
// status draws the shapes only, in XOR.
int32_t draw_pad_stack(int32_t x, int32_t y, int32_t net, int32_t code, int32_t pin, int32_t rotation,
                       int32_t sides, int32_t status, int32_t mode, int32_t is_via);
// Row 0 inner, 1 top, 2 bottom (above 2: inner); pin 0xFFFE draws the
// clearance outline, pin 0 may carry the pin-1 mark.
int32_t draw_pad_shape(int32_t x, int32_t y, int32_t row, int32_t code, int32_t pin,
                       int32_t rotation, int32_t colour, int32_t mode);
void draw_cmp_outline(ShapeRec* shape, int32_t x, int32_t y, int32_t rotation, int32_t mode);
void draw_shape_outline(ShapeRec* shape, int32_t x, int32_t y, int32_t rotation, int32_t colour,
                        int32_t mode);
void net_highlight_traces();
// Pins and vias of a world window: with a list those of its nets, else pins
// and vias as switched.
void draw_pads_window(const NetViewNode* list, int32_t vias, int32_t pins, int32_t x0, int32_t y0,
                      int32_t x1, int32_t y1);

// ---- display state (shell/display_state.cpp) ----
// What the core reads of the shell's display settings; one instance.
struct CoreDisplayState {
  int32_t layer_color[33];      // colour of internal layer 0..32; 0 = not drawn
  int32_t layer_visible[33];    // visibility of internal layer 1..32
  int32_t default_color;        // used where a layer colour is 0
  int32_t silk_top_color, silk_bottom_color;
  int32_t silk_top_shown, silk_bottom_shown;
  int32_t highlight_color, ghost_color, force_vector_color, pin_name_color;
  int32_t ref_cross_color, rubber_band_color;
  int32_t filled_traces;        // "Filled traces"
  int32_t numeric_cursor;       // "Numeric cursor"
  int32_t snap_grid, visual_grid;
  int64_t pixel_size;           // world units per pixel
  int32_t current_layer;        // internal layer of new copper areas and area picks
  int64_t view_x, view_y;       // world origin of the view
  int64_t view_scale;           // world units per pixel, as the zoom engine keeps it
  int32_t view_window[4];       // left, bottom, right, top; right -2,000,000,001 until a paint
  int32_t view_px_w, view_px_h; // drawing area in pixels
  int32_t outer_saved_top, outer_saved_bottom;  // outer-layer visibility saved by the shape editor
};
const CoreDisplayState& core_display_state();
CoreDisplayState& core_display_state_edit();
void disp_state_reset();                                       // every value back to its default
uint32_t& disp_flags();                                        // bytes 0..2 of display switches
uint32_t& disp_draw_modes();                                   // set bit = OR, clear = XOR
void disp_flags_init();
void disp_mark_drawn();
uint32_t disp_flags_drawn();
int32_t disp_get_layer_color(int32_t layer);
void disp_set_layer_color(int32_t layer, int32_t colour);
int32_t disp_get_layer_visible(int32_t layer);
void disp_set_layer_visible(int32_t layer, int32_t v);
int32_t disp_toggle_layer_visible(int32_t layer);
// Layer number (-1 top, -2 bottom, inner k): shows message 367 (hidden) or
// 368 (shown) with the layer's name and flips its visibility.
void disp_toggle_layer(int32_t number, int32_t draw);
int32_t disp_get_default_color();
int32_t disp_get_silk_top_color();
int32_t disp_get_silk_bottom_color();
int32_t disp_get_silk_top_shown();
int32_t disp_get_silk_bottom_shown();
void disp_set_silk_top_color(int32_t v);
void disp_set_silk_bottom_color(int32_t v);
void disp_set_silk_top_shown(int32_t v);
void disp_set_silk_bottom_shown(int32_t v);
int32_t disp_get_ghost_color();
int32_t disp_get_ratsnest_color();
int32_t disp_get_force_vector_color();
int32_t disp_get_mark_color();
int32_t disp_get_via_color();
int32_t disp_get_filled_traces();
void disp_set_filled_traces(int32_t v);
int32_t disp_get_numeric_cursor();
void disp_set_numeric_cursor(int32_t v);
int32_t disp_get_pin_highlight();                              // "Pin highlight", 1 at start
void disp_set_pin_highlight(int32_t v);                        // on for a value above 0
int32_t disp_get_visual_grid();
void disp_set_visual_grid(int32_t nm);
// Method of new traces: 1 arc, 0 straight; the setter stores 1 for a value
// above 0 and returns what it stored. The arc entry's mode key switches it.
int32_t trc_get_arc_method();
int32_t trc_set_arc_method(int32_t v);
int32_t disp_get_active_layer1();
void disp_set_active_layer1(int32_t layer);
int32_t disp_get_active_layer2();
int32_t disp_set_active_layer2(int32_t layer);                 // returns the layer
void disp_set_ghost_color(int32_t v);
void disp_set_ratsnest_color(int32_t v);
void disp_set_force_vector_color(int32_t v);
void disp_set_mark_color(int32_t v);
void disp_set_via_color(int32_t v);
int32_t disp_get_pad_connected_color();
void disp_set_pad_connected_color(int32_t v);
int32_t disp_get_pad_unconnected_color();
void disp_set_pad_unconnected_color(int32_t v);
int32_t disp_get_pad_unconn_top_color();
void disp_set_pad_unconn_top_color(int32_t v);
int32_t disp_get_pad_unconn_bottom_color();
void disp_set_pad_unconn_bottom_color(int32_t v);
int32_t disp_get_drill_color();
void disp_set_drill_color(int32_t v);
int32_t disp_get_service_lines();
void disp_set_service_lines(int32_t v);
// Design rule check level: 0 full check, 1 overrule (ask), 2 disabled.
int32_t drc_get_rule_level();
void drc_set_rule_level(int32_t v);
// Display styles: pads drawn filled before the layers (1) or as outlines
// after them (0); copper-area fill style; drill marks (0 none, 1 cross, 2
// punched); pin marks (1 cross, else a square).
int32_t& pads_filled();
int32_t& disp_fill_style();
int32_t& disp_drill_marks();
int32_t& disp_pin_marks();
void disp_clear();
// Full redraw: the canvas cleared and the view asked to repaint, overlays
// taken away and put back.
void disp_redraw();
void disp_redraw_request();                                    // asks the view to repaint
void disp_post_redraw();
// disp_redraw when the flags changed since the last redraw or a redraw was
// asked; the request is cleared in every case.
void disp_refresh_if_changed();
int32_t disp_redraw_needed();
int32_t disp_redraw_cb(int32_t px0, int32_t py0, int32_t px1, int32_t py1);
// The complete redraw of a world window, stage by stage; a break key stops it.
void disp_draw_window(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void disp_draw_world_border();
void disp_draw_board_outline();
void disp_draw_birdseye(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void disp_draw_ref_cross();
void disp_erase_ref_cross();
// A shown-net list node.
struct NetViewNode {
  NetViewNode* next;  // newer first
  int32_t net;        // 16-bit net number
};
int32_t disp_net_in_list(const NetViewNode* list, int32_t net);
// Selective net view: show the selected net alone (only) or with the others
// (add); step to the neighbour in name order; save, reset (with a redraw)
// and end (without) give the saved flags back.
const NetViewNode* disp_net_view_list();
int32_t disp_net_view_current();
int32_t disp_net_view_select(int32_t net);
int32_t disp_net_view_show(int32_t add);
int32_t disp_net_view_only();
int32_t disp_net_view_add();
int32_t disp_net_view_step(int32_t direction);                 // 0 previous, 1 next
int32_t disp_net_view_prev();
int32_t disp_net_view_next();
int32_t disp_net_view_save();
void disp_net_view_reset();
int32_t disp_net_view_end();
int32_t disp_net_view_push(int32_t net);
int32_t disp_net_view_clear();
int32_t disp_net_view_set_last(int32_t net);
int32_t disp_net_view_active();
// Stack positions (top 0, bottom count - 1) of internal layers and back;
// -3 stands for the layer count, 0 for position -1.
int32_t layer_to_position(int32_t layer);
int32_t layer_from_position(int32_t position);
// Layer set of the default pad stack as a mask by stack position.
uint32_t pad_get_default_layers();
void pad_set_default_layers(uint32_t mask);
// The defined via codes (240..255 with a drill) in ascending order, -1 after.
int32_t via_list_defined();
const int32_t* via_list();
// 1-based position of the default via in the via list, 0 for "Calculated".
int32_t via_get_default_index();
// 0-based position; negative means "Calculated" (the code is kept).
void via_set_default_index(int32_t i);
int32_t via_default_code();                                    // -1 for "Calculated"
int32_t via_code_size_text(int32_t position, char* buffer, int32_t max);
int32_t pad_code_size_text(int32_t code, char* buffer, int32_t max);
// Items 0..4 the pad values X1, X2, Y, radius, clearance, 5..8 the aperture
// bytes, 9 the drill diameter; row 0 inner, 1 top, 2 bottom (others: 1).
int32_t pad_table_get(int32_t code, int32_t row, int32_t item);
void pad_table_set(int32_t code, int32_t row, int32_t item, int32_t value);
const char* design_get_customer();
void design_set_customer(const char* name);
void cur_layer_refresh();
// Sets the core's modified flag and the document's; kinds with any of 0x12C0
// mark the ratsnest stale.
int32_t design_mark_modified(int32_t kinds);
int32_t design_modified();
// Sets or clears the core's modified flag (a load or save that ended).
void design_modified_set(int32_t modified);
int32_t ratsnest_stale();
void ratsnest_stale_clear();
void layer_mask_to_text(uint32_t mask, char* buffer);
void layer_mask_from_text(const char* text, uint32_t* mask);

// ---- units and grids (shell/units.cpp) ----
// Mil: 25,400 nm, hundredths 254 nm; mm: 1,000,000 nm. Parse results carry the
// value in the low 32 bits and the number of decimals read in the high ones.
void coord_format(int32_t value, char* buffer, int32_t sign);  // "I 1.00", "I-1.00", "M 0.025400"
void coord_format_mil(int32_t value, char* buffer, int32_t sign);
void coord_format_mm(int32_t value, char* buffer, int32_t sign);
int64_t coord_parse_mil(char* text);                           // trims text in place
int64_t coord_parse_mm(char* text);
int64_t coord_parse(char* text);
int64_t coord_parse_text(char* text);
int32_t coord_parse_complete();
char coord_unit_letter();                                      // 'I', 'M' or 0
void coord_unit_letter_set(char letter);
int32_t coord_prefix_typed();
const char* coord_status_text(char letter, int32_t value);
int32_t grid_get();
void grid_set(int32_t nm);
int32_t grid_snap(int32_t value);
int32_t via_get_shift();
void via_set_shift(int32_t v);

// ---- view services (shell/view_services.cpp) ----
void view_invalidate_full(int32_t x, int32_t y);
int32_t view_key_zoom_full();
int32_t view_mark_reset();
int32_t view_pan_cursor();
int32_t view_redraw();
int32_t view_set_mouse_mode(int32_t mode);
// The frame's auto save (period in seconds, switch); the frame restarts its timer.
void autosave_set_time(int32_t seconds);
int32_t autosave_get_time();
void autosave_set_on(int32_t on);
int32_t autosave_get_on();
void view_set_origin(int32_t x, int32_t y);
void view_update_window();
void view_zoom(int32_t type);
int32_t view_zoom_full();
void view_zoom_full_redraw();
int32_t view_zoom_in_cursor();
int32_t view_zoom_out_cursor();
int32_t key_pan();
int32_t key_zoom_in();
int32_t key_zoom_out();

// ---- clock (shell/ui_port.cpp) ----
int64_t svc_clock_ms();        // monotonic milliseconds
