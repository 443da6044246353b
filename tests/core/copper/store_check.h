// Canonical text dumps of the trace and pin/via stores, and the store
// invariants checked after an edit: no element left flagged by a walk, no
// list walk left open, straight elements of positive length, use counts
// equal to what the stores hold, vias within their span.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/board/layers.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_store.h"
#include "libs/graph/geo_objects.h"

namespace store_check {

struct Scan {
  std::vector<std::string> lines;  // one per element or point
  uint32_t counts[256];            // elements or points per code
  std::vector<std::string> faults; // broken invariants
};

inline Scan& scan() {
  static Scan s;
  return s;
}

inline int trace_visit(TrcHandle* h) {
  Scan& s = scan();
  const uint8_t k = h->kind & 0x7F;
  char buf[160];
  if (h->kind & TRC_UNLINKED) s.faults.push_back("walk gave an unlinked handle");
  if (h->rec->flags & (TRC_FLAG_DELETED | TRC_FLAG_FREE)) s.faults.push_back("element left flagged by a walk");
  if (k == TRC_ARC) {
    const GeoArc* a = static_cast<const TrcArcRec*>(h->rec)->arc;
    std::snprintf(buf, sizeof buf, "L%d arc (%d,%d) r%d %d..%d n%u c%u", h->layer, a->cx, a->cy, a->r, a->start,
                  a->end, h->rec->net, h->rec->code);
  } else if (k == TRC_AREA) {
    std::snprintf(buf, sizeof buf, "L%d area n%u", h->layer, h->rec->net);
  } else {
    int32_t x1, y1, x2, y2;
    trc_get_ends(h, &x1, &y1, &x2, &y2);
    if (x1 == x2 && y1 == y2) s.faults.push_back("element of zero length");
    std::snprintf(buf, sizeof buf, "L%d (%d,%d)-(%d,%d) n%u c%u f%02x", h->layer, x1, y1, x2, y2, h->rec->net,
                  h->rec->code, h->rec->flags);
  }
  s.lines.push_back(buf);
  if ((h->rec->code & 63) < 32) s.counts[h->rec->code & 63]++;
  return 0;
}

inline int pad_visit(PadHandle* p) {
  Scan& s = scan();
  const PadRec* r = p->rec;
  char buf[160];
  if (p->flags & PAD_DETACHED) s.faults.push_back("walk gave a detached point");
  if (!r->comp) {
    const uint32_t span_mask = static_cast<uint32_t>(via_span_layer_mask(r->span & PAD_SPAN_MASK));
    if (r->layers & ~span_mask) s.faults.push_back("via layers outside its span");
    std::snprintf(buf, sizeof buf, "via (%d,%d) n%u c%u L%x span%u shift%u", p->x, p->y, r->net, r->code, r->layers,
                  r->span, r->shift);
  } else {
    std::snprintf(buf, sizeof buf, "pin (%d,%d) n%u c%u L%x", p->x, p->y, r->net, r->code, r->layers);
  }
  s.lines.push_back(buf);
  s.counts[r->code]++;
  return 0;
}

inline std::string joined(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Every element of every copper layer, sorted.
inline std::string traces() {
  Scan& s = scan();
  s = Scan{};
  trc_walk(0, TRC_ALL, trace_visit);
  return joined(s.lines);
}

// Every pin and via, sorted.
inline std::string pads() {
  Scan& s = scan();
  s = Scan{};
  pad_walk(pad_visit);
  return joined(s.lines);
}

// The broken invariants of both stores, empty when sound.
inline std::string faults() {
  std::string out;
  Scan& s = scan();
  s = Scan{};
  trc_walk(0, TRC_ALL, trace_visit);
  for (int code = 0; code < 32; ++code)
    if (s.counts[code] != trc_code_count(code)) out += "trace code " + std::to_string(code) + " miscounted\n";
  for (int32_t layer = 1; layer <= lay_count(); ++layer)
    for (TrcKind k : {TRC_VECTOR, TRC_ARC, TRC_AREA})
      if (trc_list_walks(layer, k) != 0) out += "list walk left open\n";
  for (const std::string& f : s.faults) out += f + "\n";
  s = Scan{};
  pad_walk(pad_visit);
  for (int code = 0; code < 256; ++code)
    if (s.counts[code] != pad_code_count(code)) out += "pad code " + std::to_string(code) + " miscounted\n";
  for (const std::string& f : s.faults) out += f + "\n";
  return out;
}

}  // namespace store_check
