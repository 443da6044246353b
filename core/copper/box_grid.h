// Ids of boxes on a grid of cells over a region, for finding the boxes near
// a box without trying every one: an id stands in every cell its box
// covers; boxes over many cells stand aside and come with every search.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class BoxGrid {
 public:
  // About one cell per box expected, at most 256 x 256.
  void reset(int32_t x1, int32_t y1, int32_t x2, int32_t y2, size_t expected) {
    x1_ = x1, y1_ = y1;
    n_ = std::clamp((int32_t)std::sqrt((double)expected), 1, 256);
    cw_ = ((int64_t)x2 - x1) / n_ + 1;
    ch_ = ((int64_t)y2 - y1) / n_ + 1;
    // The cells are emptied, not freed: a grid kept from use to use keeps
    // their room.
    const size_t cells = (size_t)n_ * n_;
    if (cells_.size() < cells) cells_.resize(cells);
    for (size_t i = 0; i < cells; ++i) cells_[i].clear();
    wide_.clear();
  }
  void add(uint32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t c1 = col(x1), c2 = col(x2), r1 = row(y1), r2 = row(y2);
    if ((int64_t)(c2 - c1 + 1) * (r2 - r1 + 1) > 16) {
      wide_.push_back(id);
      return;
    }
    for (int32_t r = r1; r <= r2; ++r)
      for (int32_t c = c1; c <= c2; ++c) cells_[(size_t)r * n_ + c].push_back(id);
  }
  // fn(id) for the ids of every cell the box covers and the wide ones (an
  // id may come more than once); an id for which keep(id) is false is
  // dropped from the cells met.
  template <class Keep, class Fn>
  void visit(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Keep keep, Fn fn) {
    size_t kept = 0;
    for (uint32_t id : wide_) {
      if (!keep(id)) continue;
      wide_[kept++] = id;
      fn(id);
    }
    wide_.resize(kept);
    const int32_t c1 = col(x1), c2 = col(x2), r1 = row(y1), r2 = row(y2);
    for (int32_t r = r1; r <= r2; ++r)
      for (int32_t c = c1; c <= c2; ++c) {
        std::vector<uint32_t>& cell = cells_[(size_t)r * n_ + c];
        kept = 0;
        for (uint32_t id : cell) {
          if (!keep(id)) continue;
          cell[kept++] = id;
          fn(id);
        }
        cell.resize(kept);
      }
  }

 private:
  int32_t col(int32_t x) const { return (int32_t)std::clamp<int64_t>(((int64_t)x - x1_) / cw_, 0, n_ - 1); }
  int32_t row(int32_t y) const { return (int32_t)std::clamp<int64_t>(((int64_t)y - y1_) / ch_, 0, n_ - 1); }
  int32_t x1_ = 0, y1_ = 0, n_ = 1;
  int64_t cw_ = 1, ch_ = 1;
  std::vector<std::vector<uint32_t>> cells_;
  std::vector<uint32_t> wide_;
};
