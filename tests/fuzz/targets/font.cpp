// Stroke font files: loaded, then every character drawn at every
// justification and a few angles.
#include <string>

#include "libs/graph/stroke_font.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
int64_t sink;
// Summing the arguments into a global makes each stroke's coordinates count as used.
void stroke(int32_t x, int32_t y, int32_t starts) { sink += x ^ y ^ starts; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin(false);
  std::string path = fuzz_write("in.fnt", data, size);
  // The low bit of the first byte picks the flag, so the corpus reaches both settings; that byte
  // is still part of the font file.
  if (!font_init(stroke, path.c_str(), size > 0 && (data[0] & 1))) return 0;
  std::string all;
  // Starts at 1 because a zero would end the C string early.
  for (int c = 1; c < 256; ++c) all += (char)c;
  for (int32_t just = 0; just < 9; ++just) font_draw_text(all.c_str(), 1000, 2000, 90, 140, just, 0);
  for (int32_t angle : {5760, 2880, 23039}) font_draw_text(all.c_str(), 1000, 2000, 90, 140, 4, angle);
  int32_t x1, y1, x2, y2;
  font_text_box_calc2(all.c_str(), 0, 0, 90, 140, 0, 0, &x1, &y1, &x2, &y2);
  font_free();
  return 0;
}
