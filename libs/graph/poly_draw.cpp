/*
 * Draws polygon outline lists as edges or as hatch lines, and a few filled or stroked shapes
 * through the screen calls. Pen, offset and rotation sit in one shared state, because the line
 * callbacks pass only four coordinates. An offset or rotation must therefore be set before the
 * drawing call it is meant for; the outline and hatch drawing calls reset both when they end.
 * Hatching runs horizontal scan lines over the outlines, turning the outlines first for other
 * directions and turning each found line back before it goes to the receiver.
 */
#include "libs/graph/poly_draw.h"

#include <algorithm>
#include <vector>

#include "core/services.h"
#include "libs/graph/angles.h"
#include "libs/graph/crosshair.h"
#include "libs/graph/distances.h"
#include "libs/graph/wide_math.h"

namespace {

// There is a single instance, so a drawing call on a second thread would overwrite the pen and
// scan of the first. The pen stays set after a call, while the placement is cleared.
struct PolyDrawState {
  int32_t dx, dy;                // offset of the current drawing call
  int32_t rot_cx, rot_cy;        // rotation centre
  int32_t rot_angle;             // rotation, 0 none
  int32_t width, colour, type;   // pen of the current call
  int32_t fill, mode;            // fill flag and draw mode of the current call
  HatchLineFn scan_fn;           // receiver of the scan in progress
  int32_t scan_unrotate;         // angle the scan's lines are turned back by
  std::vector<int32_t> crossings;  // crossings of one scan line (scratch)
} g_pd;

void set_pen(int32_t width, int32_t colour, int32_t type, int32_t fill, int32_t mode) {
  g_pd.width = width;
  g_pd.colour = colour;
  g_pd.type = type;
  g_pd.fill = fill;
  g_pd.mode = mode;
}

void clear_placement() {
  g_pd.dx = g_pd.dy = 0;
  g_pd.rot_cx = g_pd.rot_cy = 0;
  g_pd.rot_angle = 0;
}

// The last point is joined to the first, so the ring closes without a repeated end point. A ring
// without points draws nothing.
void draw_poly_edges(const GeoPoly* poly) {
  for (const PntNode* p = poly->pts; p; p = p->next) {
    const PntNode* q = p->next ? p->next : poly->pts;
    poly_draw_line(p->x, p->y, q->x, q->y);
  }
}

// The y of the next point of the ring after p that lies off y (ring order),
// or y itself when every point lies on it.
int32_t next_other_y(const GeoPoly* poly, const PntNode* p, int32_t y) {
  // The walk wraps at the end of the list and stops on coming back to p, so a flat or one-point
  // ring ends too.
  for (const PntNode* q = p->next ? p->next : poly->pts; q != p; q = q->next ? q->next : poly->pts)
    if (q->y != y) return q->y;
  return y;
}

void scan_line_out(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (g_pd.scan_unrotate) {
    geo_unrotate(x1, y1, g_pd.scan_unrotate);
    geo_unrotate(x2, y2, g_pd.scan_unrotate);
  }
  g_pd.scan_fn(x1, y1, x2, y2);
}

// Crossings of the ring with the line at y: an edge ending at y counts only
// where the ring turns back there (a top or a bottom), so that a vertex the
// ring passes through counts once.
void ring_crossings(const GeoPoly* poly, int32_t y) {
  for (const PntNode* p = poly->pts; p; p = p->next) {
    const PntNode* q = p->next ? p->next : poly->pts;
    // Horizontal edges add no crossing of their own, which also keeps the divisor below from being
    // zero.
    if (p->y == q->y) continue;
    if (y < std::min(p->y, q->y) || y > std::max(p->y, q->y)) continue;
    if (q->y == y) {
      // Looking past points at the same height settles flat steps. With heights 0, 10, 10, 20 and
      // y = 10, the edge rising to 10 is skipped and the edge leaving for 20 counts, giving one
      // crossing. With 0, 10, 10, 0 both count, giving a pair.
      int32_t after = next_other_y(poly, q, y);
      bool through = (p->y < y && y < after) || (p->y > y && y > after);
      if (through) continue;
    }
    // For the edge (0,0) to (10,4) at y = 2 this gives 0 + 10 * 2 / 4 = 5.
    int64_t x = p->x + geo_round_div(((int64_t)q->x - p->x) * ((int64_t)y - p->y), (int64_t)q->y - p->y);
    g_pd.crossings.push_back((int32_t)x);
  }
}

// Needs a pitch of at least 1, or the loop would not advance. When no outline has both a box and
// points, ymin stays above ymax and nothing is scanned.
void hatch_scan(const PolyListNode* list, int32_t pitch, int32_t half, bool clip) {
  if (!list) return;
  int64_t ymin = INT64_MAX, ymax = INT64_MIN;
  for (const PolyListNode* n = list; n; n = n->next) {
    if (!n->poly->box || !n->poly->pts) continue;
    ymin = std::min<int64_t>(ymin, n->poly->box->y1);
    ymax = std::max<int64_t>(ymax, n->poly->box->y2);
  }
  const GeoBox* view = clip ? geo_view_box() : nullptr;
  for (int64_t y = ymin; y <= ymax; y += pitch) {
    // Lines out of view are skipped one by one instead of starting at the view, so the hatch keeps
    // its place on the outline when the view moves.
    if (view && (y < (int64_t)view->y1 - half || y > (int64_t)view->y2 + half)) continue;
    g_pd.crossings.clear();
    for (const PolyListNode* n = list; n; n = n->next)
      if (n->poly->box && n->poly->pts && n->poly->box->y1 <= y && y <= n->poly->box->y2) ring_crossings(n->poly, (int32_t)y);
    std::stable_sort(g_pd.crossings.begin(), g_pd.crossings.end());
    for (size_t k = 0; k + 1 < g_pd.crossings.size(); k += 2) {
      int64_t x1 = (int64_t)g_pd.crossings[k] + half, x2 = (int64_t)g_pd.crossings[k + 1] - half;
      if (view) {
        x1 = std::max<int64_t>(x1, (int64_t)view->x1 - half);
        x2 = std::min<int64_t>(x2, (int64_t)view->x2 + half);
      }
      // A span no wider than the pen is left out, since pulling in both ends by half leaves
      // nothing.
      if (x1 < x2) scan_line_out((int32_t)x1, (int32_t)y, (int32_t)x2, (int32_t)y);
    }
  }
}

// Works on a turned copy, so the caller's outlines keep their exact points. There is no clipping
// here, because the view box is not turned along with the copy.
void rotated_scan(PolyListNode* list, int32_t angle, int32_t pitch, int32_t half) {
  PolyListNode* copy = poly_list_copy(list);
  poly_list_move_rotate(copy, 0, 0, 0, 0, angle);
  g_pd.scan_unrotate = angle;
  hatch_scan(copy, pitch, half, false);
  g_pd.scan_unrotate = 0;
  poly_list_free(&copy);
}

}  // namespace

void poly_draw_set_offset(int32_t dx, int32_t dy) {
  g_pd.dx = dx;
  g_pd.dy = dy;
}

void poly_draw_set_rotation(int32_t cx, int32_t cy, int32_t angle) {
  g_pd.rot_cx = cx;
  g_pd.rot_cy = cy;
  g_pd.rot_angle = angle;
}

// The offset is applied before the rotation, so the rotation centre is in coordinates that already
// include the offset. Without a view box every line is drawn.
void poly_draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  x1 += g_pd.dx;
  y1 += g_pd.dy;
  x2 += g_pd.dx;
  y2 += g_pd.dy;
  if (g_pd.rot_angle) {
    geo_rotate_about(g_pd.rot_cx, g_pd.rot_cy, x1, y1, g_pd.rot_angle);
    geo_rotate_about(g_pd.rot_cx, g_pd.rot_cy, x2, y2, g_pd.rot_angle);
  }
  if (GeoBox* view = geo_view_box()) {
    GeoSeg seg;
    seg_set(&seg, x1, y1, x2, y2);
    if (!seg_box_overlap(&seg, view)) return;
  }
  gr_draw_line(x1, y1, x2, y2, g_pd.width, g_pd.colour, g_pd.type, g_pd.fill, g_pd.mode);
}

void poly_list_draw_outline(const PolyListNode* list, int32_t width, int32_t colour, int32_t type, int32_t fill,
                            int32_t mode) {
  set_pen(width, colour, type, fill, mode);
  poly_list_for_each_edge(list, poly_draw_line);
  clear_placement();
}

void poly_draw_outline(const GeoPoly* poly, int32_t dx, int32_t dy, int32_t width, int32_t colour, int32_t type,
                       int32_t fill, int32_t mode) {
  set_pen(width, colour, type, fill, mode);
  // Adds to an offset set earlier instead of replacing it.
  g_pd.dx += dx;
  g_pd.dy += dy;
  draw_poly_edges(poly);
  clear_placement();
}

void poly_list_draw_hatch(PolyListNode* list, int32_t hatch, int32_t pitch, int32_t width, int32_t colour,
                          int32_t type, int32_t fill, int32_t mode) {
  if (hatch == 0 || width >= pitch) {
    hatch = HATCH_HORZ;
    // When the lines would touch anyway, the hatch becomes a solid fill of overlapping horizontal
    // lines: width 10 gives 10 - 13 / 6 = 8, so neighbours overlap by 2.
    pitch = width >= 0 ? width - (width + 3) / 6 : width - (width - 2) / 6;
  }
  set_pen(width, colour, type, fill, mode);
  poly_list_hatch(list, hatch, pitch, width, poly_draw_line);
  clear_placement();
}

void poly_list_hatch(PolyListNode* list, int32_t hatch, int32_t pitch, int32_t width, HatchLineFn fn) {
  int32_t half = width >> 1;
  if (pitch < 1) pitch = 1;
  if (hatch == 0) hatch = HATCH_HORZ;
  HatchLineFn outer_fn = g_pd.scan_fn;
  g_pd.scan_fn = fn;
  if (hatch & HATCH_HORZ) hatch_scan(list, pitch, half, true);
  if (hatch & HATCH_VERT) {
    // Turns the caller's own list and turns it back afterwards, so fn must not read the outlines
    // during this pass.
    poly_list_move_rotate(list, 0, 0, 0, 0, ANGLE_90);
    g_pd.scan_unrotate = ANGLE_90;
    hatch_scan(list, pitch, half, false);
    g_pd.scan_unrotate = 0;
    poly_list_move_rotate(list, 0, 0, 0, 0, ANGLE_270);
  }
  if (hatch & HATCH_DIAG_UP) rotated_scan(list, 20160, pitch, half);
  if (hatch & HATCH_DIAG_DOWN) rotated_scan(list, 2880, pitch, half);
  g_pd.scan_fn = outer_fn;
}

void gr_draw_pixel(int32_t x, int32_t y, int32_t colour, int32_t mode) {
  scr_set_draw_mode(-1, -1, -1, -1, colour, mode);
  scr_pixel(x, y);
}

void gr_draw_arc(int32_t cx, int32_t cy, int32_t r, int32_t start, int32_t sweep, int32_t width, int32_t colour,
                 int32_t type, int32_t fill, int32_t mode) {
  scr_set_draw_mode(type, fill, -1, -1, colour, mode);
  scr_arc(cx, cy, r, start, sweep, width);
}

void gr_draw_circle(int32_t cx, int32_t cy, int32_t r, int32_t colour, int32_t type, int32_t fill, int32_t mode) {
  if (fill == 1) {
    scr_set_draw_mode(type, 1, -1, -1, colour, mode);
    scr_circle(cx, cy, 0, 0, r);
    return;
  }
  gr_draw_arc(cx, cy, r, 0, ANGLE_FULL, 1, colour, type, fill, mode);
}

void gr_draw_ring(int32_t cx, int32_t cy, int32_t r1, int32_t r2, int32_t colour, int32_t type, int32_t fill,
                  int32_t mode) {
  scr_set_draw_mode(type, fill, -1, -1, colour, mode);
  // The ring is one stroke along its middle radius: r1 = 10 and r2 = 20 give radius 15 and width
  // 10.
  gr_draw_arc(cx, cy, (r1 + r2) >> 1, 0, ANGLE_FULL, r2 - r1, colour, type, fill, mode);
}

void gr_draw_pad_box(int32_t cx, int32_t cy, int32_t rad, int32_t colour, int32_t type, int32_t fill, int32_t mode,
                     int32_t hx, int32_t hy) {
  // hx and hy are the half sizes of the core, and rad is added around it: hx = 30, hy = 20, rad =
  // 5 reaches 35 and 25 from the centre. Three boxes form a cross and four circles round its
  // corners.
  if (hx != 0 && hy != 0) {
    gr_draw_box(cx - hx - rad, cy - hy, cx + hx + rad, cy + hy, colour, type, fill, mode);
    gr_draw_box(cx - hx, cy - hy - rad, cx + hx, cy - hy, colour, type, fill, mode);
    gr_draw_box(cx - hx, cy + hy, cx + hx, cy + hy + rad, colour, type, fill, mode);
    gr_draw_circle(cx - hx, cy - hy, rad, colour, type, fill, mode);
    gr_draw_circle(cx + hx, cy + hy, rad, colour, type, fill, mode);
    gr_draw_circle(cx + hx, cy - hy, rad, colour, type, fill, mode);
    gr_draw_circle(cx - hx, cy + hy, rad, colour, type, fill, mode);
  } else if (hx != 0) {
    gr_draw_box(cx - hx, cy - rad, cx + hx, cy + rad, colour, type, fill, mode);
    gr_draw_circle(cx - hx, cy - hy, rad, colour, type, fill, mode);
    gr_draw_circle(cx + hx, cy + hy, rad, colour, type, fill, mode);
  } else {
    // Reached when hx is 0, giving an upright bar with round ends; with hy also 0 both circles
    // fall on the centre.
    gr_draw_box(cx - rad, cy - hy, cx + rad, cy + hy, colour, type, fill, mode);
    gr_draw_circle(cx, cy - hy, rad, colour, type, fill, mode);
    gr_draw_circle(cx, cy + hy, rad, colour, type, fill, mode);
  }
}

void empty_hook() {}
