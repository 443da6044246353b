// CMainFrame::ShowPreferences: the Options sheet over the frame.
#include "shell/app/main_frame.h"
#include "shell/dialogs/preferences.h"
#include "shell/dialogs/prop_sheet.h"

void CMainFrame::ShowPreferences(int page, int code) {
  pref_redraw_view() = [this](int flag) { RedrawView(flag); };
  int32_t remembered = last_page_;
  show_preferences(this, page, code, remembered);
  last_page_ = remembered;
  pref_redraw_view() = nullptr;
}
