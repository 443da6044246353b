/*
 * Runs a property sheet from a remembered page and gives pages access to one shared set of frame
 * hooks.
 */
#include "shell/dialogs/prop_sheet.h"

CMyPropSheet::CMyPropSheet(const QString& caption, QWidget* parent, int first_page)
    : ui::CPropertySheet(caption, parent, first_page), page_index_(first_page) {}

int CMyPropSheet::DoModal() {
  SetFirstPage(page_index_ >= 0 && page_index_ < GetPageCount() ? page_index_ : 0);
  int result = ui::CPropertySheet::DoModal();
  // A negative active index leaves the previous page index in place.
  if (GetActiveIndex() >= 0) page_index_ = GetActiveIndex();
  return result;
}

PrefFrame& pref_frame() {
  static PrefFrame frame;
  return frame;
}

void pref_request_redraw() {
  if (pref_frame().redraw_view) pref_frame().redraw_view(1);
}
