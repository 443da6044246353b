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

// What the pages ask of the frame while the sheet is open; set by the frame
// (tests set their own). An empty hook does nothing.
struct PrefFrame {
  std::function<void(int flag)> redraw_view;        // RedrawView
  std::function<void(uint32_t colour)> set_background;  // the view's canvas background
  std::function<void()> build_layer_menu;          // BuildLayerMenu
  std::function<int32_t()> auto_save_on, auto_save_time;
  std::function<void(int32_t)> set_auto_save_on, set_auto_save_time;
  // The trace bar's code lists, refilled after the codes changed.
  std::function<void()> update_trace_codes, update_via_codes;
};
PrefFrame& pref_frame();
// A full redraw of the view (RedrawView with 1).
void pref_request_redraw();
