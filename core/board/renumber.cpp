// Component renumbering: collecting the matching components into prefix
// groups, numbering each group band by band from the chosen corner, then
// checking and committing the new designators.
#include "core/board/renumber.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/board/component_draw.h"
#include "core/board/components.h"
#include "core/board/shapes.h"
#include "core/services.h"
#include "libs/base/name_numbers.h"
#include "libs/base/strings.h"

namespace {

constexpr int64_t kFar = int64_t{1} << 40;

struct Member {
  CompRec* comp;         // the component
  int64_t k1, k2;        // tree keys: (x, y) of the key point for rows, (y, x) for columns
  int64_t lo, hi;        // extent along the band axis
  int32_t seq;           // collection order, breaks ties
  std::string prefix;    // own prefix text, kept in the new designator
  std::string new_ref;   // the designator it gets
  bool done;             // numbered
};

struct Group {
  std::string prefix;    // prefix text (compared ignoring case)
  int32_t next = 1;      // next number
  int32_t width = 0;     // digits the numbers are padded to
  std::vector<size_t> members;  // indexes into the member list
};

struct Renumbering {
  int32_t orientation = RENUM_ROWS;   // rows or columns
  int32_t corner = 0;                 // where numbering starts
  int64_t range_min = kFar, range_max = -kFar;  // band range
  int64_t step = RENUM_MAX_STEP;      // band step
  std::vector<Member> members;        // every component to renumber
  std::vector<Group> groups;          // prefix groups in order of appearance
  std::vector<size_t> order;          // members in numbering order
} g_ren;

bool bands_ascend() {
  const int32_t c = g_ren.corner;
  return g_ren.orientation == RENUM_ROWS ? (c == 1 || c == 3) : (c == 0 || c == 1);
}

bool inner_ascends() {
  const int32_t c = g_ren.corner;
  return g_ren.orientation == RENUM_ROWS ? (c == 0 || c == 1) : (c == 1 || c == 3);
}

bool same_text(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

void collect(CompRec* c, const char* pattern) {
  if (!c->shape || string_wildcard_cmp(c->refdes, pattern) != 0) return;
  char text[CMP_NAME_LEN + 2], number[CMP_NAME_LEN + 2];
  string_split_trailing_number(text, number, c->refdes);
  if (number[0] == '\0') return;
  Member m{};
  m.comp = c;
  m.seq = static_cast<int32_t>(g_ren.members.size());
  m.prefix = text;
  int32_t width = 0;
  if (number[0] == '0') {
    m.prefix += "0";
    width = static_cast<int32_t>(std::strlen(number)) - 1;
  }
  if (m.prefix.size() > static_cast<size_t>(CMP_NAME_LEN)) m.prefix.resize(CMP_NAME_LEN);
  int32_t x1, y1, x2, y2;
  shp_extent_rotated(c->shape, c->rotation, &x1, &y1, &x2, &y2);
  const int64_t ex1 = int64_t{x1} + c->x, ex2 = int64_t{x2} + c->x;
  const int64_t ey1 = int64_t{y1} + c->y, ey2 = int64_t{y2} + c->y;
  const int64_t kx = g_ren.corner < 2 ? ex1 : ex2;
  const int64_t ky = g_ren.corner % 2 == 0 ? ey2 : ey1;
  const bool rows = g_ren.orientation == RENUM_ROWS;
  m.k1 = rows ? kx : ky;
  m.k2 = rows ? ky : kx;
  m.lo = rows ? ey1 : ex1;
  m.hi = rows ? ey2 : ex2;
  g_ren.range_min = std::min(g_ren.range_min, m.lo);
  g_ren.range_max = std::max(g_ren.range_max, m.hi);
  auto g = std::find_if(g_ren.groups.begin(), g_ren.groups.end(),
                        [&](const Group& gr) { return same_text(gr.prefix, m.prefix); });
  if (g == g_ren.groups.end()) {
    g_ren.groups.push_back(Group{m.prefix, 1, 0, {}});
    g = g_ren.groups.end() - 1;
  }
  g->width = std::max(g->width, width);
  g->members.push_back(g_ren.members.size());
  g_ren.members.push_back(std::move(m));
}

// Band index of an extent coordinate, counted from the band start.
int64_t band_of(int64_t v) {
  return bands_ascend() ? (v - g_ren.range_min) / g_ren.step : (g_ren.range_max - v) / g_ren.step;
}

bool before_limit(int64_t key, int64_t limit) { return bands_ascend() ? key < limit : key > limit; }

void give_number(Group& g, Member& m) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%0*d", static_cast<int>(std::min(g.width, 10)), static_cast<int>(g.next));
  m.new_ref = m.prefix + digits;
  if (m.new_ref.size() > static_cast<size_t>(CMP_NAME_LEN)) m.new_ref.resize(CMP_NAME_LEN);
  m.done = true;
  ++g.next;
  g_ren.order.push_back(static_cast<size_t>(&m - g_ren.members.data()));
}

void number_group(Group& g, std::vector<int32_t>& hist) {
  const int64_t n = static_cast<int64_t>(hist.size());
  std::fill(hist.begin(), hist.end(), 0);
  for (size_t i : g.members) {
    const Member& m = g_ren.members[i];
    int64_t a = band_of(bands_ascend() ? m.lo : m.hi), b = band_of(bands_ascend() ? m.hi : m.lo);
    for (int64_t k = std::max<int64_t>(a, 0); k <= std::min(b, n - 1); ++k) ++hist[static_cast<size_t>(k)];
  }
  // Sweep order: first keys in the inner direction, and within one first
  // key the component nearest the band start first.
  std::vector<size_t> sorted = g.members;
  std::sort(sorted.begin(), sorted.end(), [](size_t ia, size_t ib) {
    const Member &a = g_ren.members[ia], &b = g_ren.members[ib];
    if (a.k1 != b.k1) return inner_ascends() ? a.k1 < b.k1 : a.k1 > b.k1;
    if (a.k2 != b.k2) return bands_ascend() ? a.k2 < b.k2 : a.k2 > b.k2;
    return a.seq < b.seq;
  });
  const int64_t dir = bands_ascend() ? 1 : -1;
  int64_t limit = bands_ascend() ? g_ren.range_min : g_ren.range_max;
  int64_t pos = 0;
  size_t left = sorted.size();
  bool numbered = false;
  while (left > 0) {
    if (!numbered) {
      if (pos >= n) {
        limit = dir * kFar;  // past the last band: everything left lies before it
      } else {
        int64_t j = pos;
        while (j + 1 < n && hist[static_cast<size_t>(j + 1)] >= hist[static_cast<size_t>(j)]) ++j;
        while (j + 1 < n && hist[static_cast<size_t>(j + 1)] <= hist[static_cast<size_t>(j)]) ++j;
        limit += dir * (j - pos + 1) * g_ren.step;
        pos = j + 1;
      }
    }
    numbered = false;
    for (size_t i = 0; i < sorted.size();) {
      const int64_t key = g_ren.members[sorted[i]].k1;
      Member* first = nullptr;
      for (; i < sorted.size() && g_ren.members[sorted[i]].k1 == key; ++i)
        if (!first && !g_ren.members[sorted[i]].done) first = &g_ren.members[sorted[i]];
      if (first && before_limit(first->k2, limit)) {
        give_number(g, *first);
        --left;
        numbered = true;
      }
    }
  }
}

std::string upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// The first new designator that another component keeps, or that two
// components would get; empty when there is none.
std::string collision() {
  std::vector<std::string> kept, given;
  std::vector<const CompRec*> renumbered;
  for (const Member& m : g_ren.members) renumbered.push_back(m.comp);
  for (CompRec* c = cmp_first(); c; c = c->next)
    if (std::find(renumbered.begin(), renumbered.end(), c) == renumbered.end()) kept.push_back(upper(c->refdes));
  std::sort(kept.begin(), kept.end());
  for (size_t i : g_ren.order) {
    const std::string r = upper(g_ren.members[i].new_ref);
    if (std::binary_search(kept.begin(), kept.end(), r) ||
        std::find(given.begin(), given.end(), r) != given.end())
      return g_ren.members[i].new_ref;
    given.push_back(r);
  }
  return {};
}

void commit() {
  const bool shown = (disp_flags() & DISP_CMP_REFDES) != 0;
  for (size_t i : g_ren.order) {
    Member& m = g_ren.members[i];
    CompRec* c = m.comp;
    if (shown) cmp_draw_ref_text(c, 2);
    char old_ref[CMP_NAME_LEN + 1];
    string_copy(old_ref, c->refdes, sizeof old_ref);
    backanno_log_add(14, old_ref, old_ref, m.new_ref.c_str(), static_cast<const char*>(nullptr));
    cmp_unlink(c);
    string_copy(c->refdes, m.new_ref.c_str(), sizeof c->refdes);
    cmp_list_link(c);
    if (shown) cmp_draw_ref_text(c, 0);
  }
}

}  // namespace

int32_t renumber_band_step() {
  return std::max(std::min(grid_get(), RENUM_MAX_STEP), RENUM_MIN_STEP);
}

int32_t cmp_renumber(const char* pattern, int32_t columns, int32_t corner) {
  g_ren = Renumbering{};
  g_ren.orientation = columns ? RENUM_COLUMNS : RENUM_ROWS;
  g_ren.corner = corner & 3;
  g_ren.step = renumber_band_step();
  const std::string pat = pattern ? pattern : "";
  for (CompRec* c = cmp_first(); c; c = c->next) collect(c, pat.c_str());
  if (!g_ren.groups.empty()) {
    std::vector<int32_t> hist(static_cast<size_t>((g_ren.range_max - g_ren.range_min) / g_ren.step + 1));
    for (Group& g : g_ren.groups) number_group(g, hist);
  }
  const std::string clash = collision();
  if (!clash.empty()) {
    const std::string text = "Renumbering would give " + clash +
                             " to two components; nothing was renumbered.";
    err_report_text(text.c_str(), 0, 0, 1);
    g_ren = Renumbering{};
    return -1;
  }
  commit();
  const int32_t count = static_cast<int32_t>(g_ren.order.size());
  g_ren = Renumbering{};
  design_mark_modified(0x200);
  return count;
}
