/*
 * Assembles the preferences sheet page by page, runs it modally and reports its result, and
 * registers related dialogs through their own functions.
 */
#include "shell/dialogs/preferences.h"

#include <QtGlobal>

#include "platform/ui/data_exchange.h"
#include "platform/ui/control_ids.h"
#include "shell/dialogs/code_lists.h"
#include "shell/dialogs/color_pages.h"
#include "shell/dialogs/library_pages.h"
#include "shell/dialogs/pad_pages.h"
#include "shell/dialogs/settings_pages.h"
#include "shell/dialogs/tech_files.h"
#include "shell/dialogs/trace_sizes.h"
#include "shell/dialogs/production_class.h"
#include "shell/dialogs/prop_sheet.h"
#include "shell/dialogs/switch_pages.h"
#include "shell/dialogs/via_page.h"

static void init_pref_bitmaps() { Q_INIT_RESOURCE(pref_bitmaps); }

int32_t show_preferences(QWidget* parent, int32_t page, int32_t code, int32_t& remembered) {
  // The static initializer registers the bitmaps on the first call only, before any page is
  // created.
  static const bool bitmaps = (init_pref_bitmaps(), true);
  (void)bitmaps;
  CMyPropSheet sheet(QString::fromStdString(ui::load_string(61206)), parent, 0);
  sheet.AddPage(new CRuleLevelPage);
  sheet.AddPage(new CVisualGrid);
  sheet.AddPage(new CViaPage);
  sheet.AddPage(new CBlckLayer);
  sheet.AddPage(new CPrefColor);
  sheet.AddPage(new CPrefDrawModes);
  // Both library pages hold this one object, so they share its state, and it lives until the last
  // holder is gone.
  auto pending = std::make_shared<PendingLibraryDir>();
  sheet.AddPage(new CPrefLibraries(pending));
  sheet.AddPage(new CPrefFilePaths(pending));
  sheet.AddPage(new CParmBoardSettings);
  sheet.AddPage(new CParmSystemSettings);
  sheet.AddPage(new CParmTechFiles);
  sheet.AddPage(new CParmTraceSizes);
  // Pages are numbered in the order they are added, which makes these two 12 and 13. Inserting a
  // page earlier means changing those numbers below, as well as kPreferencePages.
  auto* pads = new CPadProperty(231, 0);
  auto* vias = new CPadProperty(252, 1);
  sheet.AddPage(pads);
  sheet.AddPage(vias);
  // Page 20 or -1 opens page 0 and its code is ignored.
  const bool accepted = page > 0 && page < kPreferencePages;
  sheet.set_page_index(accepted ? page : 0);
  if (accepted && code != -1) {
    if (page == 12) pads->position = code;
    if (page == 13) vias->position = code;
  }
  const int32_t result = sheet.DoModal();
  if (result == ui::IDOK) remembered = sheet.page_index();
  return result;
}

void register_preference_dialogs() {
  register_code_dialogs();
  register_production_class_dialog();
  register_tech_file_dialogs();
  register_pad_dialogs();
}
