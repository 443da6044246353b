// CMainFrame::ShowPreferences: the Options sheet over the frame.
#include "shell/app/main_frame.h"
#include "shell/dialogs/color_pages.h"
#include "shell/dialogs/preferences.h"
#include "shell/dialogs/prop_sheet.h"
#include "shell/view/vexon_view.h"
#include "shell/view_styles.h"

void CMainFrame::ShowPreferences(int page, int code) {
  pref_redraw_view() = [this](int flag) { RedrawView(flag); };
  pref_set_background() = [this](COLORREF c) { view()->canvas().SetBackgroundColor(c); };
  int32_t remembered = last_page_;
  show_preferences(this, page, code, remembered);
  last_page_ = remembered;
  view()->SetPanStep(view_pan_step());
  pref_redraw_view() = nullptr;
  pref_set_background() = nullptr;
}
