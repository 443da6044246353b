// The input loop: a FIFO of 40 input events, the pending key between the
// queue and the loop, and the key table in which the core binds handlers to
// key codes for the length of a command.
//
// Key table slots: 0..31 class 0; 32..72 class 2 (512 + n); 73..93 class 1
// (256 + n); 94..131 class 4 by keypre_char_slot; 132..139 class 3
// (768 + n); 140 the translator saved by keypre_init; 141 its argument.
#include <cstring>

#include "core/board/core_start.h"
#include "core/services.h"
#include "libs/records/idle_hooks.h"
#include "shell/ui_port.h"

namespace {
// Turns cursor changes and posted keys into queued events, and queued key events into the codes
// that commands receive. evq_poll samples the cursor, takes one event off the queue and moves a
// key into the pending slot. input_wait_key picks it up there, passes it through the installed
// translator and returns the result, or -1 once the window is closing. keypre_init installs
// keypre_dispatch as that translator and must run before handlers are bound; keypre_exit puts the
// previous translator back. The queue, the key table and the cursor share the single state g_in.
struct EvqNode {
  EvqNode* next;     // next in the free list or the FIFO
  core_event ev;     // the queued event
};

struct InputState {
  EvqNode nodes[EVQ_NODES];          // the queue's static nodes
  EvqNode* free_list = nullptr;      // unused nodes
  EvqNode* head = nullptr;           // oldest queued event
  EvqNode* tail = nullptr;           // newest queued event
  int32_t count = 0;                 // queued events
  bool linked = false;               // nodes linked into the free list
  uint16_t post_mask = 0xFFFF;       // kinds evq_post accepts
  uint16_t read_mask = 0xFFFF;       // kinds evq_peek returns
  int32_t last_x = 0, last_y = 0;    // cursor position last posted
  int32_t last_buttons = 0;          // button state code last posted
  bool posted_once = false;          // a cursor event was posted since the reset
  uint16_t pending = 0;              // pending key, 0 none
  KeyTranslator translator = nullptr;  // applied by input_translate
  int32_t abort = 0;                 // the running command was aborted from the window
  bool closing = false;              // the main window is gone
  int32_t cursor_x = 0, cursor_y = 0;  // cursor world position
  int32_t cursor_step = 1270000;     // arrow-key step
  int32_t buttons = 0;               // bit 0 left, 1 right, 2 middle
  void** keypre = nullptr;           // the key table, 143 slots
  bool hook_on = false;              // view input hook (marker) switched on
} g_in;

// Bit 15 of the mask stands for kind 15 and also for kinds 16 to 31, so 0xFFFF accepts every kind.
// Kinds wrap at 32: kind 33 tests bit 1.
bool in_mask(uint16_t mask, uint16_t kind) {
  uint32_t wide = mask;
  if (mask & 0x8000) wide |= 0xFFFF0000u;
  return (wide >> (kind % 32)) & 1;
}

// Rebuilds the free list from all nodes, with nodes[0] at its head. The FIFO must be empty, since
// a node still queued would end up in both lists.
void link_nodes() {
  g_in.free_list = nullptr;
  for (int i = EVQ_NODES - 1; i >= 0; --i) {
    g_in.nodes[i].next = g_in.free_list;
    g_in.free_list = &g_in.nodes[i];
  }
  g_in.linked = true;
}

// Indexed by the bits of g_in.buttons: right alone (2) gives 4, middle alone (4) gives 2, left
// with middle (5) gives 9.
constexpr int32_t kButtonCodes[8] = {0, 1, 4, 3, 2, 9, 8, 10};

// Splits the code into class and number: 519 is class 2, number 7, so slot 32 + 7 = 39; 1105 is
// class 4, character 81 ('Q'), so slot 94 + 26 = 120. -1 marks a code that cannot be bound.
int32_t slot_of(int32_t code) {
  if (code < 0) return -1;
  int32_t cls = code / 256, n = code % 256;
  switch (cls) {
    case 0: return n <= 31 ? n : -1;
    case 1: return n <= 20 ? 73 + n : -1;
    case 2: return n <= 40 ? 32 + n : -1;
    case 3: return n <= 7 ? 132 + n : -1;
    case 4: return 94 + keypre_char_slot(n);
    default: return -1;
  }
}

KeyHandler handler_at(int32_t slot) {
  return slot < 0 || !g_in.keypre ? nullptr : reinterpret_cast<KeyHandler>(g_in.keypre[slot]);
}

int32_t give_276(int32_t) { return 276; }
int32_t give_tab(int32_t) { return 9; }
int32_t give_minus(int32_t) { return '-'; }
int32_t give_plus(int32_t) { return '+'; }
int32_t give_f1(int32_t) { return 513; }
int32_t give_escape(int32_t) { return 27; }
int32_t zoom_full_key(int32_t) { return view_key_zoom_full(); }
int32_t zoom_in_key(int32_t) { return key_zoom_in(); }
int32_t zoom_out_key(int32_t) { return key_zoom_out(); }
int32_t pan_key(int32_t) { return key_pan(); }

void bind_view_keys() {
  keypre_set(519, zoom_full_key);
  keypre_set(520, zoom_in_key);
  keypre_set(521, zoom_out_key);
  keypre_set(522, pan_key);
}
}  // namespace

// Leaves the nodes alone: clearing linked makes the next evq_post rebuild the free list. With
// posted_once cleared, the next mouse post reports the position even if the cursor has not moved.
void evq_reset() {
  g_in.head = g_in.tail = nullptr;
  g_in.count = 0;
  g_in.linked = false;
  g_in.post_mask = g_in.read_mask = 0xFFFF;
  g_in.posted_once = false;
  g_in.pending = 0;
}

// Copies the event, so the caller keeps its own. Without a free node, or with a kind outside
// post_mask, the event is dropped and the caller is not told.
void evq_post(const core_event* ev) {
  if (!g_in.linked) link_nodes();
  if (!g_in.free_list || !in_mask(g_in.post_mask, ev->kind)) return;
  EvqNode* node = g_in.free_list;
  g_in.free_list = node->next;
  node->next = nullptr;
  node->ev = *ev;
  // tail is null exactly when the queue is empty; then the node becomes the head as well.
  if (g_in.tail) g_in.tail->next = node; else g_in.head = node;
  g_in.tail = node;
  ++g_in.count;
}

// Events outside read_mask are removed here, not just skipped. The count includes the event
// returned; at 0, *ev is left untouched.
int32_t evq_peek(core_event* ev) {
  while (g_in.head && !in_mask(g_in.read_mask, g_in.head->ev.kind)) evq_drop_head();
  if (g_in.head) *ev = g_in.head->ev;
  return g_in.count;
}

void evq_drop_head() {
  EvqNode* node = g_in.head;
  if (!node) return;
  g_in.head = node->next;
  if (!g_in.head) g_in.tail = nullptr;
  node->next = g_in.free_list;
  g_in.free_list = node;
  --g_in.count;
}

// The count is taken before the removal: 1 means the last event was just fetched, 0 that *ev was
// not set.
int32_t evq_get(core_event* ev) {
  int32_t n = evq_peek(ev);
  evq_drop_head();
  return n;
}

int32_t evq_set_read_mask(int32_t mask) {
  int32_t old = g_in.read_mask;
  g_in.read_mask = static_cast<uint16_t>(mask);
  return old;
}

int32_t evq_set_post_mask(int32_t mask) {
  int32_t old = g_in.post_mask;
  g_in.post_mask = static_cast<uint16_t>(mask);
  return old;
}

// Returns the old post mask only; a caller that wants to restore the read mask must save it
// through evq_set_read_mask.
int32_t evq_set_masks(int32_t mask) {
  evq_set_read_mask(mask);
  return evq_set_post_mask(mask);
}

int32_t evq_post_key(int32_t code) {
  core_event ev{0, static_cast<uint16_t>(code), 0, 0, 0};
  evq_post(&ev);
  return code;
}

int32_t input_push_key(int32_t code) { return evq_post_key(code); }

void evq_post_mouse() {
  int32_t x, y, code;
  cursor_get_state(&x, &y, &code);
  if (!g_in.posted_once || x != g_in.last_x || y != g_in.last_y) {
    // The casts keep the low 16 bits of each coordinate; point entry reads the full position with
    // cursor_get_pos.
    core_event ev{1, static_cast<uint16_t>(x), static_cast<uint16_t>(y), 0, 0};
    evq_post(&ev);
    g_in.last_x = x;
    g_in.last_y = y;
    g_in.posted_once = true;
  }
  if (code != g_in.last_buttons) {
    core_event ev{2, static_cast<uint16_t>(code), 0, 0, 0};
    evq_post(&ev);
    g_in.last_buttons = code;
  }
}

void evq_poll_mouse() { evq_post_mouse(); }

// A key posted while another is pending is lost, as in the original loop.
void evq_poll() {
  // At most one event is handed on per call, and only a key has an effect; cursor events end here.
  evq_post_mouse();
  core_event ev;
  if (evq_peek(&ev) == 0) return;
  evq_drop_head();
  if (ev.kind == 0 && g_in.pending == 0) g_in.pending = ev.value1;
}

int32_t input_pending_key() { return g_in.pending; }
int32_t input_peek_key() { return g_in.pending ? g_in.pending : -1; }

int32_t input_take_key() {
  int32_t k = g_in.pending;
  g_in.pending = 0;
  return k;
}

int32_t input_escape_pending() { return g_in.pending == 27 ? 1 : 0; }

void input_flush() {
  while (input_take_key() != 0) evq_poll();
}

KeyTranslator input_set_translator(KeyTranslator fn) {
  KeyTranslator old = g_in.translator;
  g_in.translator = fn;
  return old;
}

int32_t input_translate(int32_t code) { return g_in.translator ? g_in.translator(code) : code; }

void input_set_abort(int32_t value) { g_in.abort = value; }
int32_t input_get_abort() { return g_in.abort; }
void input_set_closing(int32_t closing) { g_in.closing = closing != 0; }

// Key handlers run inside this call, through the translator. A result of 0 means a handler
// consumed the key, so callers must be ready to ask again.
int32_t input_wait_key(int32_t prompt_mode) {
  int32_t key = 0;
  ui_port().wait_begin(prompt_mode);
  while (!g_in.closing) {
    key = input_take_key();
    if (key) break;
    core_event ev;
    // Queued events go first; the pump is asked only when none is left.
    if (evq_peek(&ev) == 0 && !ui_port().pump(prompt_mode)) g_in.closing = true;
    evq_poll();
  }
  if (g_in.closing) {
    ui_port().wait_end();
    return -1;
  }
  int32_t code = input_translate(key);
  idle_hooks_run();
  ui_port().wait_end();
  // A handler or idle hook may have set closing since the loop ended; -1 then replaces the code.
  return g_in.closing ? -1 : code;
}

int32_t input_get_key() { return g_in.closing ? -1 : input_wait_key(0); }

int32_t cursor_get_state(int32_t* x, int32_t* y, int32_t* buttons) {
  *x = g_in.cursor_x;
  *y = g_in.cursor_y;
  *buttons = kButtonCodes[g_in.buttons & 7];
  return 1;
}

void cursor_get_pos(int32_t* x, int32_t* y) {
  *x = g_in.cursor_x;
  *y = g_in.cursor_y;
}

void cursor_set_pos(int32_t x, int32_t y) {
  g_in.cursor_x = x;
  g_in.cursor_y = y;
}

void cursor_set_step(int32_t step, int32_t, int32_t) { g_in.cursor_step = step; }
int32_t cursor_get_step() { return g_in.cursor_step; }
void cursor_set_buttons(int32_t bits) { g_in.buttons = bits & 7; }

// Creates the table on first use and empties its handlers on each call. Pair it with keypre_exit,
// which needs the translator saved here.
KeyTranslator keypre_init(int32_t value) {
  if (!g_in.keypre) g_in.keypre = new void*[143]();
  keypre_clear();
  g_in.keypre[141] = reinterpret_cast<void*>(static_cast<intptr_t>(value));
  KeyTranslator prev = input_set_translator(keypre_dispatch);
  g_in.keypre[140] = reinterpret_cast<void*>(prev);
  return prev;
}

void keypre_exit() {
  if (!g_in.keypre) return;
  // The saved translator lives in the table, so it is reinstated before the table is freed.
  input_set_translator(reinterpret_cast<KeyTranslator>(g_in.keypre[140]));
  delete[] g_in.keypre;
  g_in.keypre = nullptr;
}

// Stops short of slot 140, so the saved translator survives for keypre_exit.
void keypre_clear() {
  if (g_in.keypre) std::memset(g_in.keypre, 0, 140 * sizeof(void*));
}

// Returns the handler replaced, and a null fn unbinds. Without a table or a slot nothing is stored
// and the result is nullptr too.
KeyHandler keypre_set(int32_t code, KeyHandler fn) {
  int32_t slot = slot_of(code);
  if (!g_in.keypre || slot < 0) return nullptr;
  KeyHandler old = handler_at(slot);
  g_in.keypre[slot] = reinterpret_cast<void*>(fn);
  return old;
}

KeyHandler key_bind(int32_t code, KeyHandler fn) { return keypre_set(code, fn); }

int32_t keypre_dispatch(int32_t code) {
  if (!g_in.keypre) return code;
  int32_t cls = code / 256;
  // These four codes pass through before any handler is looked up.
  if (cls == 1 && (code == 258 || code == 260 || code == 262 || code == 264)) return code;
  KeyHandler h = handler_at(slot_of(code));
  if (h) return h(code);
  // Unbound codes of classes 2 and 4 are swallowed as 0, the others reach the command unchanged:
  // 519 without a handler gives 0, 270 stays 270.
  return cls == 2 || cls == 4 ? 0 : code;
}

int32_t keypre_char_slot(int32_t ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'Z') return 10 + ch - 'A';
  if (ch == '-') return 36;
  if (ch == '=') return 37;
  return 0;
}

// Needs the table from keypre_init. The give_ handlers translate one code into another: 516
// arrives at the command as 27, which point entry takes as cancel.
void key_bind_defaults() {
  keypre_set(270, give_276);
  keypre_set(272, give_tab);
  keypre_set(773, give_minus);
  keypre_set(774, give_plus);
  keypre_set(513, give_f1);
  keypre_set(516, give_escape);
  keypre_set(1105, key_reset_origin);
  bind_view_keys();
}

// Unbinds 514, 515 and 517 and restores the view keys; other bindings stay.
void key_reset_defaults() {
  keypre_set(514, nullptr);
  keypre_set(515, nullptr);
  keypre_set(517, nullptr);
  bind_view_keys();
}

// The cross is erased before the reference point changes and drawn again after it. Returning 0
// keeps the key from the running command.
int32_t key_reset_origin(int32_t) {
  disp_erase_ref_cross();
  brd_ref_point_set(0, 0);
  disp_draw_ref_cross();
  scr_flush();
  return 0;
}

void input_hook_enable() { g_in.hook_on = true; }
void input_hook_disable() { g_in.hook_on = false; }
int32_t input_hook_enabled() { return g_in.hook_on ? 1 : 0; }

void idle_hooks_init() { idle_hook_set(0, evq_poll); }
