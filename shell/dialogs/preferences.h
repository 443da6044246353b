// The Options sheet: its fourteen pages in their fixed order, opened on a
// chosen page, and the registration of every dialog of this folder with the
// window's port.
#pragma once
#include <cstdint>
#include <functional>

class QWidget;
class CMyPropSheet;

inline constexpr int kPreferencePages = 14;

// Builds and runs the sheet over parent on page (out of range: the first
// page; for page 12 the pad code, for 13 the via code minus 240 preset when
// code is not -1). On OK remembered becomes the page active at the close;
// Cancel leaves it. Returns the sheet's result, 1 OK or 2 Cancel.
int32_t show_preferences(QWidget* parent, int32_t page, int32_t code, int32_t& remembered);

// Registers the dialogs the core opens by id (code selection 258, ...).
void register_preference_dialogs();
