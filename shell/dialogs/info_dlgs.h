// The board information dialogs: "Board status" (267), "Component info"
// (268) and "Net info" (270). Their fields are read-only edits filled once at the opening; OK is
// their only action.
#pragma once
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

class CGridList;
struct CompRec;

// "%3d.%02d %" of the routed share of the connections (100.00 % without
// connections), computed in 64 bits.
std::string completion_text(int32_t connections, int32_t unrouted);

namespace dlg {

// A dialog of read-only fields, each an edit with its label.
class CInfoDlg : public ui::Dialog {
 public:
  CInfoDlg(int template_id, const char* caption, QWidget* parent);

 protected:
  // Adds the field id with its label in the next row.
  void AddField(int id, const char* label);
  // Adds the grid id below its label, as wide as a row.
  CGridList* AddGrid(int id, const char* label, int height);
  void SetField(int id, const std::string& text);
  // Places OK below the last row (and sizes the dialog).
  void Finish();
  int next_y_ = 7;
};

class CBoardStatusDlg : public CInfoDlg {
 public:
  explicit CBoardStatusDlg(QWidget* parent);
  CGridList* statistics() const { return grid_; }

 protected:
  bool OnInitDialog() override;

 private:
  void FillStatistics();
  CGridList* grid_;
};

class CNetInfoDlg : public CInfoDlg {
 public:
  CNetInfoDlg(int32_t net, QWidget* parent);

 protected:
  bool OnInitDialog() override;

 private:
  int32_t net_;
};

class CComponentInfoDlg : public CInfoDlg {
 public:
  CComponentInfoDlg(const CompRec* comp, QWidget* parent);
  CGridList* attributes() const { return grid_; }

 protected:
  bool OnInitDialog() override;

 private:
  const CompRec* comp_;
  CGridList* grid_;
};

}  // namespace dlg

// Dialog 267 (no values), 268 (ints [component position]) and 270 (ints
// [net number]) for the port.
void register_info_dialogs();
