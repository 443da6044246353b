// Design rule check.
#include "core/copper/drc.h"

namespace {
struct DrcState {
  int32_t running;  // the layer passes run
};
DrcState g_drc = {0};
}  // namespace

int32_t drc_is_running() { return g_drc.running; }
