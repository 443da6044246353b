// Net and component records: writers and readers.
#include "core/board/net_records.h"

#include <cinttypes>
#include <cstring>

#include "core/board/debug_log.h"
#include "core/board/design_file.h"
#include "core/board/net_table.h"
#include "libs/records/record_pool.h"
#include "libs/records/text_stream.h"

namespace {
// An unset coordinate stays unset in both number forms and through the load
// offset.
int32_t to_form(int32_t form, int32_t v) { return v == NET_UNSET ? v : ddf_len(form, v); }
int32_t from_old(int32_t v) { return v == NET_UNSET ? v : ddf_len_from_old(v); }
int32_t moved(int32_t v, int32_t offset) { return v == NET_UNSET ? v : v + offset; }

// Coordinate sums of a file older than 5.50, as ddf_len_from_old in 64 bits.
int64_t len_from_old64(int64_t units) {
  __int128 d = 1200 * static_cast<__int128>(ddf_old_divisor());
  __int128 p = static_cast<__int128>(units) * 25400000;
  p += p >= 0 ? d / 2 : (1 - d) / 2;
  return static_cast<int64_t>(p / d);
}

int64_t sum_to_form(int32_t form, int64_t v) {
  if (form) return v;
  // As ddf_nm_to_old, in 64 bits.
  __int128 p = static_cast<__int128>(v) * 1200;
  p = p >= 0 ? p + 12700000 : p - 12699999;
  return static_cast<int64_t>(p / 25400000);
}

struct NetWriteCtx {
  FILE* file;      // the design file
  int32_t form;    // 1 current, 0 old
};

int write_one(NetRec* net, uint16_t, void* p) {
  const NetWriteCtx* c = static_cast<const NetWriteCtx*>(p);
  ddf_printf(c->file, "*N \"%s %u %d %d %d %d %" PRId64 " %" PRId64 " %d;\n", net->name,
             static_cast<uint32_t>(net->net_class & NET_CLASS_CODE), to_form(c->form, net->min_x),
             to_form(c->form, net->max_x), to_form(c->form, net->min_y), to_form(c->form, net->max_y),
             sum_to_form(c->form, net->sum_x), sum_to_form(c->form, net->sum_y),
             static_cast<int32_t>(net->pin_count));
  return 0;
}

int32_t read_net_fields(ScanStream* s, NetRec* net, int32_t major, int32_t minor, int32_t ox, int32_t oy) {
  uint32_t net_class;
  int32_t box[4];
  int64_t sum[2];
  int16_t count;
  int32_t r = ddf_read_field(s, &net_class, DDF_BL, DDF_UINT, 0);
  for (int i = 0; i < 4 && r == 0; ++i) r = ddf_read_field(s, &box[i], DDF_BL, DDF_INT, 0);
  for (int i = 0; i < 2 && r == 0; ++i) r = ddf_read_field(s, &sum[i], DDF_BL, DDF_INT64, 0);
  if (r == 0) r = ddf_read_field(s, &count, ";", DDF_INT16, 0);
  if (r != 0) return r;
  if ((ddf_version(major, minor) < 550)) {
    for (int32_t& v : box) v = from_old(v);
    for (int64_t& v : sum) v = static_cast<int32_t>(len_from_old64(v));
  }
  net->net_class = static_cast<uint8_t>(net_class);
  net->min_x = moved(box[0], ox), net->max_x = moved(box[1], ox);
  net->min_y = moved(box[2], oy), net->max_y = moved(box[3], oy);
  net->sum_x = sum[0], net->sum_y = sum[1];
  net->pin_count = static_cast<uint16_t>(count);
  return 0;
}
}  // namespace

int32_t net_section_write(FILE* f, int32_t form) {
  NetWriteCtx ctx{f, form};
  net_walk(write_one, &ctx);
  return ddf_file_error(f);
}

int32_t net_record_read(ScanStream* s, int32_t major, int32_t minor, int32_t ox, int32_t oy) {
  char token[NET_NAME_LEN + 2];
  int32_t r = ddf_read_field(s, token, DDF_BL, DDF_TEXT, sizeof token);
  if (r != 0) return r;
  const char* name = token[0] == '"' ? token + 1 : token;
  debug_log_printf("\nReading Net  '%s'", token[0] ? token + 1 : token);
  NetRec* net = static_cast<NetRec*>(blkget(net_pool()));
  std::memset(net, 0, sizeof *net);
  size_t len = std::strlen(name);
  if (len > NET_NAME_LEN) len = NET_NAME_LEN;
  std::memcpy(net->name, name, len);
  net->name[len] = '\0';
  net->connections = nullptr;
  r = read_net_fields(s, net, major, minor, ox, oy);
  if (r != 0) {
    blk_release(net_pool(), net);
    return r;
  }
  return net_add(net) == NET_NONE ? DDF_SYNTAX : 0;
}
