/*
 * Holds the layer count, the via-span expression, the span tables and the layer names in one
 * shared state, and converts between layer numbers, stack positions and internal indexes. A
 * recursive parser turns an expression into pending spans and judges it against the current count,
 * so the count has to be set before a parse. Masks and span searches read the active table, which
 * takes over the pending one at a commit. A rebuild works the other way: it writes an expression
 * from the active spans and the previous count, then parses it. Trial calls for another count swap
 * that count in and put the old one back.
 */
#include "core/board/layers.h"

#include <cstring>

#include "core/board/layer_renumber.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/base/strings.h"

namespace {

constexpr int NAME_SIZE = 16;

struct LayerState {
  int32_t count = 2;                      // copper layers, even, 2..32
  int32_t prev_count = 0;                 // count of the last rebuild
  char expr[VIA_SPAN_EXPR_SIZE] = "(|)";  // via-span expression
  ViaSpan active[VIA_SPAN_MAX + 1];       // spans in force, end entry last
  ViaSpan pending[VIA_SPAN_MAX];          // result of the last parse
  int group_count = 0;                    // "(" read by the last parse
  char names[5][NAME_SIZE];               // -1, -2, inner format, 0, -3
  char inner_name[32];                    // last formatted inner-layer name
};

LayerState g_lay;

// End entries go in first because a zeroed entry would read as a span {0, 0}. The last active
// entry gets its end mark here and keeps it, since a commit copies one entry fewer than the active
// table has.
void reset_spans() {
  for (ViaSpan& s : g_lay.active) s = {VIA_SPAN_END, VIA_SPAN_END};
  g_lay.active[0] = {0, 1};
  g_lay.active[1] = {0, 1};
  for (ViaSpan& s : g_lay.pending) s = {VIA_SPAN_END, VIA_SPAN_END};
}

// Defined after g_lay, so it runs once g_lay's own initialisers are done. ViaSpan has none, so the
// tables have no end entries until this has run.
struct StaticInit {
  StaticInit() { lay_reset(); }
} g_init;

int32_t bounded(size_t size) { return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(size); }

void copy_bounded(char* dst, size_t size, const char* src) {
  if (dst) string_copy(dst, src, bounded(size));
}

// ---- names ----

void load_names() {
  // A "$" at the start of the first name marks all five as not loaded. lay_reset sets it, so the
  // texts are fetched again at the next layer_name call.
  if (g_lay.names[0][0] != '$') return;
  static const int msgs[5] = {360, 361, 362, 48, 120};
  for (int i = 0; i < 5; ++i) copy_bounded(g_lay.names[i], NAME_SIZE, msg_get_text(msgs[i]));
}

// ---- parser ----

struct Parse {
  const char* text;  // start of the text, for columns
  int next;          // next stack position a "|" takes
  int depth;         // nesting depth
  int stored;        // spans written to the pending table
  int error;         // error-file number, 0 while none
  int column;        // offset of the offending character plus 2
};

// Returns false so that a caller can record the error and leave in one statement. For "(x" the bad
// character is at offset 1, which gives column 3.
bool fail(Parse& ps, int error, const char* at) {
  ps.error = error;
  ps.column = static_cast<int>(at - ps.text) + 2;
  return false;
}

const char* skip_fill(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '+') ++p;
  return p;
}

// One group, read until the end of the text or its ")". On success *p is
// after the ")" and out holds the group's span.
bool parse_group(Parse& ps, const char** p, bool top, int out[2]) {
  // first and last are the outer ends read so far, child is the span of the latest subgroup; -1
  // means nothing read yet.
  int first = -1, last = -1;
  int child[2] = {-1, -1};
  const char* q = *p;
  const char* end_at = nullptr;
  for (;;) {
    q = skip_fill(q);
    // The end of the text also ends a nested group. The callers meet the same terminator in turn,
    // and via_span_parse finds the missing ")" by the depth still being above 0.
    if (*q == '\0') {
      end_at = q;
      break;
    }
    if (*q == '(') {
      ++g_lay.group_count;
      ++ps.depth;
      ++q;
      int sub[2];
      if (!parse_group(ps, &q, false, sub)) return false;
      child[0] = sub[0];
      child[1] = sub[1];
      if (first < 0) first = sub[0];
      last = sub[1];
    } else if (*q == '|') {
      // One "|" takes two positions. The count is even, so when next is below it next + 1 is a
      // layer too. With 4 layers the third "|" finds next at 4 and fails.
      if (ps.next >= g_lay.count) return fail(ps, 110, q);
      if (first < 0) first = ps.next;
      last = ps.next + 1;
      ps.next += 2;
      ++q;
    } else if (*q == ')') {
      if (--ps.depth < 0) return fail(ps, 85, q);
      end_at = q;
      ++q;
      break;
    } else {
      return fail(ps, 87, q);
    }
  }
  // A group whose span is that of its last child adds nothing of its own.
  bool same = first == child[0] && last == child[1];
  // "()" leaves both pairs at -1 and so fails like "((|))". The top level may repeat its child: on
  // 4 layers "(|+|)" stores {0,3} in the group and nothing more at the top, while "(|)+(|)" stores
  // {0,1} and {2,3} and the top level adds {0,3}.
  if (same && !top) return fail(ps, 85, end_at);
  if (ps.stored == VIA_SPAN_MAX) return fail(ps, 90, end_at);
  if (!same) {
    g_lay.pending[ps.stored++] = {static_cast<uint8_t>(first), static_cast<uint8_t>(last)};
  }
  out[0] = first;
  out[1] = last;
  *p = q;
  return true;
}

// ---- rebuild ----

void append(char* dst, size_t& len, const char* s) {
  size_t n = std::strlen(s);
  // Text that does not fit is cut. len stays at 255 or less, so the subtraction cannot wrap.
  if (len + n >= VIA_SPAN_EXPR_SIZE) n = VIA_SPAN_EXPR_SIZE - 1 - len;
  std::memcpy(dst + len, s, n);
  len += n;
  dst[len] = '\0';
}

void append_repeat(char* dst, size_t& len, const char* s, int times) {
  for (int k = 0; k < times; ++k) append(dst, len, s);
}

// Gives the parentheses one layer pair needs: a "(" for each active span starting at first and a
// ")" for each one ending at last.
void count_ends(int first, int last, int* opens, int* closes) {
  *opens = *closes = 0;
  for (int k = 0; k < VIA_SPAN_MAX && g_lay.active[k].first != VIA_SPAN_END; ++k) {
    if (g_lay.active[k].first == first) ++*opens;
    if (g_lay.active[k].last == last) ++*closes;
  }
}

void build_full_span(char* out, size_t& len, int count) {
  append(out, len, "(|");
  append_repeat(out, len, "+|", count / 2 - 1);
  append(out, len, ")");
}

// Carries the active spans over to a larger count: spans over the old inner
// pairs keep their positions, spans that touched the old last pair touch the
// new last pair, and the pairs new in the middle join no span of their own.
void build_carried(char* out, size_t& len, int count, int old) {
  // Growing from 4 to 6 layers with the one span {0,3}: pair 0 opens it and gives "(|", pair 2 is
  // new and gives "+|", pair 4 stands for the old last pair and gives "+|)". The result "(|+|+|)"
  // parses to {0,5}.
  for (int i = 0; i < count; i += 2) {
    int opens = 0, closes = 0;
    if (i < old - 2) {
      count_ends(i, i + 1, &opens, &closes);
    } else if (i == count - 2) {
      count_ends(old - 2, old - 1, &opens, &closes);
    }
    if (opens > 0) {
      if (i != 0) append(out, len, "+");
      append_repeat(out, len, "(", opens);
      append(out, len, "|");
    } else {
      append(out, len, "+|");
    }
    append_repeat(out, len, ")", closes);
  }
}

bool valid_choice(int i) { return i >= 0 && i < LAY_MAX / 2; }

}  // namespace

// ---- layer count ----

int32_t lay_count() { return g_lay.count; }

int lay_count_choice() { return g_lay.count / 2 - 1; }

const char* lay_count_choice_text(int i) {
  static const char* const texts[16] = {"  2 ", "  4 ", "  6 ", "  8 ", " 10 ", " 12 ",
                                        " 14 ", " 16 ", " 18 ", " 20 ", " 22 ", " 24 ",
                                        " 26 ", " 28 ", " 30 ", " 32 "};
  return valid_choice(i) ? texts[i] : nullptr;
}

void lay_count_set(int i) {
  if (!valid_choice(i)) return;
  int32_t next = 2 * i + 2;
  int32_t old = g_lay.count;
  int32_t old_prev = g_lay.prev_count;
  // The new count is set before the question because layers_renumber expects it. That call also
  // expects pending spans parsed for the new count; they are not made here, so they must be in
  // place beforehand.
  g_lay.prev_count = old;
  g_lay.count = next;
  if (next == old) return;
  design_mark_modified(0x8C0);
  char answer = 'Y';
  // A non-zero return counts as a refusal, whatever the answer holds.
  if (ask_yn_msg(next > old ? 358 : 359, &answer) == 0 && answer == 'Y') {
    layers_renumber(old, next);
    return;
  }
  // With both counts back, the rebuild writes the expression and the pending table for the old
  // count again.
  g_lay.count = old;
  g_lay.prev_count = old_prev;
  via_span_rebuild();
}

int lay_count_assign(int32_t count) {
  if (count < 2 || count > LAY_MAX || count % 2 != 0) return 0;
  g_lay.count = count;
  return 1;
}

// ---- numbering ----

int lay_num_to_index(int number) {
  if (number == -1 || number == -2) return -number;
  if (number == 0) return 0;
  if (number < 0 || number > LAY_MAX - 2) return 0;
  return number % 2 ? number + 3 : number + 1;
}

int lay_index_to_num(int index) {
  if (index == 1 || index == 2) return -index;
  if (index < 3 || index > LAY_MAX) return 0;
  // Reverses lay_num_to_index: index 4 gives 1 and index 3 gives 2. The limit is LAY_MAX, not the
  // current count, so index 32 gives 29 on a 4-layer board as well.
  return index % 2 == 0 ? index - 3 : index - 1;
}

int lay_pos_to_num(int pos) {
  // The 0 for a bad position is a number without copper: lay_num_to_index keeps it 0 and
  // lay_index_bit makes it an empty mask, so such a position adds nothing to a span's mask.
  if (pos < 0 || pos > g_lay.count - 1) return 0;
  if (pos == 0) return -1;
  if (pos == g_lay.count - 1) return -2;
  return pos;
}

int lay_num_to_pos(int number) {
  if (number == -1) return 0;
  if (number == -2) return g_lay.count - 1;
  if (number >= 1 && number <= g_lay.count - 2) return number;
  return -1;
}

uint32_t lay_index_bit(int index) {
  if (index < 1 || index > LAY_MAX) return 0;
  return uint32_t{1} << (index - 1);
}

// ---- names ----

const char* layer_name(int number) {
  load_names();
  switch (number) {
    case -1: return g_lay.names[0];
    case -2: return g_lay.names[1];
    case 0: return g_lay.names[3];
    case -3: return g_lay.names[4];
    default: break;
  }
  string_format(g_lay.inner_name, g_lay.names[2], number);
  return g_lay.inner_name;
}

const char* layer_name_of_index(int index) {
  if (index == 0 || index == -3) return layer_name(index);
  return layer_name(lay_index_to_num(index));
}

int lay_pos_name(int pos, char* buffer, size_t size) {
  if (pos < 0 || pos > g_lay.count - 1) return -1;
  const char* name = layer_name(lay_pos_to_num(pos));
  char text[64];
  // The name itself serves as the format, so a conversion left in an outer layer's text receives
  // pos.
  string_format(text, name, pos);
  copy_bounded(buffer, size, text);
  return pos;
}

int lay_choice_name(int i, char* buffer, size_t size) {
  if (i == 0) {
    copy_bounded(buffer, size, layer_name(0));
    return i;
  }
  if (i == g_lay.count + 1) {
    copy_bounded(buffer, size, layer_name(-3));
    return i;
  }
  return lay_pos_name(i - 1, buffer, size) < 0 ? -1 : i;
}

// ---- via spans ----

int via_span_parse(const char* text, int* error, int* column) {
  g_lay.group_count = 0;
  // Cleared before parsing, so the entries after the last stored span are end entries. A failed
  // parse can leave some spans here and must not be committed.
  for (ViaSpan& s : g_lay.pending) s = {VIA_SPAN_END, VIA_SPAN_END};
  if (!text) {
    g_lay.pending[0] = {0, static_cast<uint8_t>(g_lay.count - 1)};
    return 1;
  }
  Parse ps{text, 0, 0, 0, 0, 0};
  const char* p = skip_fill(text);
  int span[2];
  bool ok = parse_group(ps, &p, true, span);
  const char* end = text + std::strlen(text);
  // A missing ")" is reported before missing layers: "(|" on 4 layers has both faults and gives
  // 86, not 109.
  if (ok && ps.depth > 0) ok = fail(ps, 86, end);
  if (ok && ps.next < g_lay.count) ok = fail(ps, 109, end);
  if (ok) return 1;
  if (error) *error = ps.error;
  if (column) *column = ps.column;
  return 0;
}

void via_span_commit() {
  // The size is that of the pending table, which leaves the final end entry of the active table
  // alone.
  std::memcpy(g_lay.active, g_lay.pending, sizeof g_lay.pending);
}

int via_span_rebuild() {
  char out[VIA_SPAN_EXPR_SIZE] = "";
  size_t len = 0;
  int32_t n = g_lay.count;
  if (n == 2) {
    append(out, len, "(|)");
  } else {
    // An empty expression is treated as coming from 2 layers. That case and a shrinking count get
    // one span over the whole stack; otherwise the active spans are carried over.
    int32_t old = g_lay.expr[0] ? g_lay.prev_count : 2;
    if (old == 2 || n < old) {
      build_full_span(out, len, n);
    } else {
      build_carried(out, len, n, old);
    }
  }
  std::memcpy(g_lay.expr, out, sizeof out);
  int error = 0, column = 0;
  via_span_parse(g_lay.expr, &error, &column);
  g_lay.prev_count = n;
  return 2;
}

void via_span_default_text(int i, char* buffer, size_t size) {
  if (!valid_choice(i)) {
    copy_bounded(buffer, size, "");
    return;
  }
  int32_t count = g_lay.count;
  int32_t prev = g_lay.prev_count;
  // The current count becomes the previous one so that the rebuild carries the active spans over
  // from it. The rebuild overwrites prev_count, hence both values are restored afterwards.
  g_lay.prev_count = count;
  g_lay.count = 2 * i + 2;
  via_span_rebuild();
  copy_bounded(buffer, size, g_lay.expr);
  g_lay.prev_count = prev;
  g_lay.count = count;
}

int via_span_check_text(const char* text, int i) {
  if (!valid_choice(i)) return 0;
  int32_t count = g_lay.count;
  int32_t prev = g_lay.prev_count;
  g_lay.prev_count = count;
  // The parser reads g_lay.count, so the trial count has to stand in it during the parse. The
  // pending table keeps the result after the counts are restored.
  g_lay.count = 2 * i + 2;
  int error = 0, column = 0;
  int ok = via_span_parse(text, &error, &column);
  if (!ok) {
    char shown[256];
    const char* fmt = err_get_text(error);
    // Without an error text the bare error number is shown in place of the column.
    string_format(shown, fmt ? fmt : "%d", fmt ? column : error);
    err_report_text(shown, 0, 0, 1);
  }
  g_lay.prev_count = prev;
  g_lay.count = count;
  return ok;
}

namespace {
// A span's mask as last worked out, with what it depends on: the layer
// count and the span's ends. The pin and via searches ask for it per via.
struct SpanMask {
  bool known;
  int32_t count;
  uint8_t first, last;
  int32_t mask;
};
// An entry is matched against the count and both ends at each use, so a commit or a count change
// needs no clearing here. The count matters: {0,3} gives 0x0F on 4 layers, but 0x2D on 6, where
// position 3 is an inner layer.
SpanMask g_span_masks[VIA_SPAN_MAX + 1] = {};
bool g_span_masks_kept = true;
}  // namespace

bool via_span_mask_keep_enable(bool on) {
  const bool old = g_span_masks_kept;
  g_span_masks_kept = on;
  return old;
}

int32_t via_span_layer_mask(int n) {
  if (n < 0 || n > VIA_SPAN_MAX) return -1;
  const ViaSpan& s = g_lay.active[n];
  if (s.first > s.last) return -1;
  SpanMask& k = g_span_masks[n];
  if (g_span_masks_kept && k.known && k.count == g_lay.count && k.first == s.first && k.last == s.last) return k.mask;
  uint32_t mask = 0;
  for (int pos = s.first; pos <= s.last; ++pos) {
    mask |= lay_index_bit(lay_num_to_index(lay_pos_to_num(pos)));
  }
  // An end entry {255,255} passes the inverted test above, collects no bits and becomes -1 here.
  const int32_t result = mask ? static_cast<int32_t>(mask) : -1;
  k = SpanMask{true, g_lay.count, s.first, s.last, result};
  return result;
}

int via_span_for_mask(uint32_t mask) {
  int32_t n = g_lay.count;
  int low = n, high = -3;
  // Indexes 1..n are exactly the copper layers of an n-layer board, so bits above n are ignored.
  for (int index = 1; index <= n && index <= LAY_MAX; ++index) {
    if (!(mask & lay_index_bit(index))) continue;
    int pos = lay_num_to_pos(lay_index_to_num(index));
    if (pos < low) low = pos;
    if (pos > high) high = pos;
  }
  // Compared as bytes, so an empty mask (high still -3) fits no span.
  auto lo = static_cast<uint8_t>(low), hi = static_cast<uint8_t>(high);
  // The widest span has width n - 1, so starting at n lets it win. With {0,1} and {0,3} on 4
  // layers, mask 9 covers positions 0 and 1 and picks {0,1}; mask 3 covers 0 and 3 and picks
  // {0,3}.
  int best = -1, best_width = n;
  for (int k = 0; k < VIA_SPAN_MAX && g_lay.active[k].first != VIA_SPAN_END; ++k) {
    const ViaSpan& s = g_lay.active[k];
    if (lo < s.first || lo > s.last || hi < s.first || hi > s.last) continue;
    int width = s.last - s.first;
    if (width < best_width) {
      best = k;
      best_width = width;
    }
  }
  return best;
}

// ---- state access ----

const char* via_span_expr() { return g_lay.expr; }

void via_span_expr_set(const char* text) {
  copy_bounded(g_lay.expr, VIA_SPAN_EXPR_SIZE - 1, text ? text : "");
}

const ViaSpan* via_span_active() { return g_lay.active; }

int via_span_active_count() {
  int k = 0;
  while (k < VIA_SPAN_MAX && g_lay.active[k].first != VIA_SPAN_END) ++k;
  return k;
}

const ViaSpan* via_span_pending() { return g_lay.pending; }

int via_span_group_count() { return g_lay.group_count; }

int32_t via_span_prev_count() { return g_lay.prev_count; }

// Writes the active table directly, without a commit. Kept span masks can stay, because they are
// checked against the count and ends when read.
void lay_reset() {
  g_lay.count = 2;
  g_lay.prev_count = 0;
  copy_bounded(g_lay.expr, sizeof g_lay.expr, "(|)");
  reset_spans();
  g_lay.group_count = 0;
  for (auto& name : g_lay.names) copy_bounded(name, NAME_SIZE, "$");
  g_lay.inner_name[0] = '\0';
}
