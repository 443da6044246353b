// CMyPropSheet: the property sheet of the Options dialog and of the router's
// option sheets. It opens on its page index and, once closed, holds the
// index of the page that was active, so a caller can remember it.
#pragma once
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "platform/ui/property_sheet.h"

class CMyPropSheet : public ui::CPropertySheet {
 public:
  CMyPropSheet(const QString& caption, QWidget* parent, int first_page = 0);
  // The page to open on; after DoModal the page active when it closed.
  int32_t page_index() const { return page_index_; }
  void set_page_index(int32_t index) { page_index_ = index; }
  // 1 (OK) or 2 (Cancel).
  int DoModal();

 private:
  int32_t page_index_;
};

// The frame's full redraw of the view (RedrawView), which pages that change
// what is drawn ask for after applying. Set by the frame; empty in tests
// that count the calls themselves.
std::function<void(int flag)>& pref_redraw_view();
void pref_request_redraw();
