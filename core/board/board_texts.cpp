// Board texts: pool, list, lookups and the X records.
#include "core/board/board_texts.h"

#include <cstring>
#include <vector>

#include "core/board/components.h"
#include "core/board/debug_log.h"
#include "core/board/design_file.h"
#include "core/board/layers.h"
#include "libs/graph/stroke_font.h"
#include "libs/records/record_pool.h"
#include "libs/records/text_stream.h"

namespace {
struct BoardTexts {
  BlkPool* pool = nullptr;   // TextRec records, 16 per block
  TextRec* first = nullptr;  // head of the text list
} g_txt;

int64_t dist2(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int64_t dx = static_cast<int64_t>(x1) - x2, dy = static_cast<int64_t>(y1) - y2;
  return dx * dx + dy * dy;
}

#define FIELD(dst, seps, type)                          \
  do {                                                  \
    int32_t r_ = ddf_read_field(s, dst, seps, type, 0); \
    if (r_ != 0) return r_;                             \
  } while (0)
}  // namespace

void txt_pool_create() {
  if (!g_txt.pool) g_txt.pool = blk_create(sizeof(TextRec), 16);
  g_txt.first = nullptr;
}

void txt_pool_destroy() {
  blk_destroy(g_txt.pool);
  g_txt = BoardTexts{};
}

TextRec* txt_insert(TextRec* text) {
  text->next = g_txt.first;
  g_txt.first = text;
  return text;
}

int32_t txt_delete(TextRec* text) {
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
  t->next = nullptr;
  return t;
}

int32_t txt_layer(const TextRec* text) { return text->layer == 0 && text->rotation < 0 ? -3 : text->layer; }

int32_t txt_draw_angle(const TextRec* text) {
  int32_t layer = txt_layer(text);
  if (layer == -3 || (layer > 0 && layer % 2 == 0)) return text->rotation == 0 ? -TXT_FULL_TURN : -text->rotation;
  return text->rotation;
}

int32_t txt_pen_width(const TextRec* text) {
  return static_cast<int32_t>(static_cast<int64_t>(text->thickness) * text->height / 1000);
}

TextRec* txt_find_on_layer(int32_t layer) {
  TextRec* best = nullptr;
  int64_t best_d = 0;
  for (TextRec* t = g_txt.first; t; t = t->next) {
    if (txt_layer(t) != layer) continue;
    int64_t d = dist2(t->x, t->y, 0, 0);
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
  font_text_box(best->text, best->x, best->y, best->width, best->height, txt_pen_width(best), 0,
                txt_draw_angle(best), &x1, &y1, &x2, &y2);
  return x >= x1 && x <= x2 && y >= y1 && y <= y2 ? best : nullptr;
}

int32_t txt_section_write(FILE* f, int32_t form) {
  std::vector<const TextRec*> list;
  for (const TextRec* t = g_txt.first; t; t = t->next) list.push_back(t);
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const TextRec* t = *it;
    ddf_printf(f, "*X %d %d %d %d %d %d %d %s\n", ddf_len(form, t->x), ddf_len(form, t->y),
               ddf_len(form, t->height), ddf_len(form, t->width), t->thickness, t->rotation, t->layer, t->text);
  }
  return ddf_file_error(f);
}

int32_t txt_record_read(ScanStream* s, int32_t major, int32_t minor, int32_t ox, int32_t oy) {
  int32_t x, y, height, width, thickness, rotation, layer;
  bool modern = major == 4 || major == 5;
  FIELD(&x, DDF_BL, DDF_INT);
  FIELD(&y, DDF_BL, DDF_INT);
  FIELD(&height, DDF_BL, DDF_INT);
  width = height;
  if (modern) FIELD(&width, DDF_BL, DDF_INT);
  FIELD(&thickness, DDF_BL, DDF_INT);
  FIELD(&rotation, DDF_BL, DDF_INT);
  if (modern) {
    FIELD(&layer, DDF_BL, DDF_INT);
  } else {
    layer = rotation >> 3;
    rotation = text_rot_code_to_angle(rotation & 7);
  }
  debug_log_printf("\nReading Text  rot:%6d", rotation / 64);
  char text[TXT_LEN + 1];
  int32_t r = ddf_read_field(s, text, DDF_EOL, DDF_TEXT, sizeof text);
  if (r != 0) return r;
  debug_log_printf(" '%s'", text);
  if (layer < 0 || layer > lay_count() || rotation < -TXT_FULL_TURN || rotation >= TXT_FULL_TURN)
    return DDF_SYNTAX;
  if ((ddf_version(major, minor) < 550)) {
    x = ddf_len_from_old(x), y = ddf_len_from_old(y);
    height = ddf_len_from_old(height), width = ddf_len_from_old(width);
  }
  TextRec* t = txt_new();
  t->x = x + ox;
  t->y = y + oy;
  t->height = height;
  t->width = width;
  t->thickness = static_cast<int16_t>(thickness);
  t->rotation = static_cast<int16_t>(rotation);
  t->layer = static_cast<uint8_t>(layer);
  std::memcpy(t->text, text, sizeof text);
  txt_insert(t);
  return 0;
}
