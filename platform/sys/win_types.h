// Value types the system's class-based code shares with its callers: the
// 32-bit integer kinds of the original platform and a point. Fixed widths,
// since these values are stored and exchanged as the original did.
#pragma once
#include <cstdint>

using BOOL = int32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using UINT = uint32_t;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A colour as 0x00BBGGRR.
using COLORREF = uint32_t;
constexpr COLORREF rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }
constexpr uint32_t rgb_red(COLORREF c) { return c & 0xFF; }
constexpr uint32_t rgb_green(COLORREF c) { return c >> 8 & 0xFF; }
constexpr uint32_t rgb_blue(COLORREF c) { return c >> 16 & 0xFF; }

// A point in whatever unit its owner uses (pixels, board units).
struct CPoint {
  int32_t x = 0;
  int32_t y = 0;
  constexpr CPoint() = default;
  constexpr CPoint(int32_t px, int32_t py) : x(px), y(py) {}
  friend constexpr bool operator==(const CPoint&, const CPoint&) = default;
};
