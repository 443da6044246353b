#include "core/board/components.h"

int32_t rot_code_to_angle(int32_t code) {
  static const int32_t kAngles[8] = {0, 17280, 11520, 5760, -23040, -5760, -11520, -17280};
  return code >= 1 && code <= 7 ? kAngles[code] : 0;
}

int32_t text_rot_code_to_angle(int32_t code) {
  static const int32_t kAngles[4] = {0, 17280, 11520, 5760};
  return code >= 1 && code <= 3 ? kAngles[code] : 0;
}
