// Shell services the frame's commands call whose window-backed forms come
// with the preferences work: the measuring switch. pending_services.cpp
// holds its least form; it goes when the real one lands.
#pragma once
#include <cstdint>

#include "core/services.h"  // the pickers and the status dialogs

// Measuring on (from the cursor position) or off; 0.
int32_t measure_toggle();
