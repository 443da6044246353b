// CMainFrame::ShowPreferences: the Options sheet over the frame.
#include "shell/app/main_frame.h"
#include "shell/app/trace_bar.h"
#include "shell/dialogs/preferences.h"
#include "shell/dialogs/prop_sheet.h"
#include "shell/view/vexon_view.h"
#include "shell/view_styles.h"

// Fills the shared PrefFrame with callbacks into this frame, runs the sheet, then takes over the
// page it ended on and the pan step.
void CMainFrame::ShowPreferences(int page, int code) {
  PrefFrame& f = pref_frame();
  f.redraw_view = [this](int flag) { RedrawView(flag); };
  f.set_background = [this](uint32_t c) { view()->canvas().SetBackgroundColor(c); };
  f.build_layer_menu = [this] { BuildLayerMenu(); };
  f.auto_save_on = [this] { return IsAutoSaveOn(); };
  f.auto_save_time = [this] { return GetAutoSaveTime(); };
  f.set_auto_save_on = [this](int32_t on) { SetAutoSaveOn(on); };
  f.set_auto_save_time = [this](int32_t s) { SetAutoSaveTime(s); };
  // The trace page asks for the main window, the via page for the bar.
  f.update_trace_codes = [this] {
    // The bar's body may not exist yet, so it is tested as well as the visibility.
    if (isVisible() && trace_body_) trace_body_->UpdateTraceCodes(1);
  };
  f.update_via_codes = [this] {
    if (trace_ && trace_->isVisible() && trace_body_) trace_body_->UpdateViaCodes(1);
  };
  int32_t remembered = last_page_;
  show_preferences(this, page, code, remembered);
  last_page_ = remembered;
  view()->SetPanStep(view_pan_step());
  // The callbacks hold this, so they are dropped as soon as the sheet is done and cannot outlive
  // the frame.
  f = PrefFrame{};
}
