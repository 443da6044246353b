// The board information dialogs: "Board status" (267), "Component info"
// (268), "Net info" (270), "Trace info" (269), "Pad info" (271), "Via info"
// (272) and "Copper Area info" (273), and "Change object selection" (266).
// Their fields are read-only edits filled once at the opening; OK is their
// only action, beside "&Edit code..." of pad and via.
#pragma once
#include <QWidget>
#include <cstdint>
#include <span>
#include <string>

#include "platform/ui/dialog.h"
#include "shell/info_texts.h"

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
  // Places OK below the last row, and beside it the button extra_id (which
  // ends the dialog with its id) when given; sizes the dialog.
  void Finish(int extra_id = 0, const char* extra_text = nullptr);
  int next_y_ = 7;
};

// A field of an information dialog; a null label continues the field above.
struct InfoField {
  int id;
  const char* label;
};

// An information dialog that shows texts its launcher computed, one a field
// in the order of the field table.
class CInfoTextsDlg : public CInfoDlg {
 public:
  CInfoTextsDlg(int template_id, const char* caption, std::span<const InfoField> fields, InfoTexts texts,
                QWidget* parent, int extra_id = 0, const char* extra_text = nullptr);

 protected:
  bool OnInitDialog() override;

 private:
  std::span<const InfoField> fields_;
  InfoTexts texts_;
};

class CTraceInfoDlg : public CInfoTextsDlg {
 public:
  CTraceInfoDlg(InfoTexts texts, QWidget* parent);
};
class CCopperAreaInfoDlg : public CInfoTextsDlg {
 public:
  CCopperAreaInfoDlg(InfoTexts texts, QWidget* parent);
};
// "&Edit code..." ends it with 1999.
class CPadInfoDlg : public CInfoTextsDlg {
 public:
  CPadInfoDlg(InfoTexts texts, QWidget* parent);
};
// "&Edit code..." ends it with 2000.
class CViaInfoDlg : public CInfoTextsDlg {
 public:
  CViaInfoDlg(InfoTexts texts, QWidget* parent);
};

// Two objects found at one point: radio 1782 the first (choice 0, the
// preset), 1783 the second.
class CChangeObjectSelectionDlg : public ui::Dialog {
 public:
  explicit CChangeObjectSelectionDlg(QWidget* parent);
  void SetChoices(const std::string& first, const std::string& second);
  int choice = 0;

 protected:
  void DoDataExchange(ui::DataExchange& dx) override;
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

// Dialog 267 (no values), 268 (ints [component position]), 270 (ints [net
// number]), 269, 271, 272 and 273 (texts: the fields) and 266 (texts [first,
// second]; ints back [1 or 2]) for the port.
void register_info_dialogs();
