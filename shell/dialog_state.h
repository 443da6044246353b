// State the core reads from the dialogs (the connectivity-check choice and
// the chamfer grid), and the least forms of the dialogs core commands and
// the frame's commands construct.
#pragma once
#include <cstdint>
#include <string>

#include "shell/ui_port.h"

int32_t conncheck_get_net();             // net of a single-net check
int32_t conncheck_get_scope();           // 0 entire board, 1 one net
void conncheck_set(int32_t scope, int32_t net);

// "Chamfer corners" (dialog 115): the chamfer grid, 0 until first shown.
int32_t chamfer_grid_get();
void chamfer_grid_set(int32_t nm);
// The six choices, 1 to 6 times the mouse grid, as "%d.%02d mil".
void chamfer_choice_text(int32_t n, char* buffer, int32_t size);
// Modal dialog 115 "Chamfer corners": six chamfer grids, 1 to 6 times the
// mouse grid, the second preselected. DoModal: 1 (OK, the chamfer grid then
// n times the mouse grid for the n-th entry) or 2 (Cancel); the command runs
// the chamfer itself after OK.
class CChamferCornersDlg {
 public:
  int32_t DoModal();
};

// ---- the least forms of the dialogs the frame's commands construct ----
// Each runs its template through the port with the values listed beside
// it (ints and texts by position) and returns the port's result: 1 OK,
// 0 Cancel, or the id of a pick button. The real dialogs fill and read the
// same values.
struct CompRec;
struct NetRec;
struct ShpPad;
struct ShapeArc;

// A dialog that the dialog issues have built already ("Import design
// rules" 167, "Edit padstack" 278) runs by its template id, as
// CLeastDialog(id), which reaches the registered window.
class CLeastDialog {
 public:
  explicit CLeastDialog(int32_t id) : id_(id) {}
  int32_t DoModal() { return ui_port().run_dialog(id_, values_); }
  int32_t template_id() const { return id_; }
  DialogValues& values() { return values_; }

 protected:
  int32_t int_at(size_t i) const { return i < values_.ints.size() ? values_.ints[i] : 0; }
  std::string text_at(size_t i) const { return i < values_.texts.size() ? values_.texts[i] : ""; }
  void set_int(size_t i, int32_t v);
  void set_text(size_t i, const std::string& s);
  int32_t id_;
  DialogValues values_;
};

// Dialogs that do their own work; nothing comes back but the result.
struct CComponentTextSizeDlg : CLeastDialog { CComponentTextSizeDlg() : CLeastDialog(310) {} };
struct CShapeListDlg : CLeastDialog { CShapeListDlg() : CLeastDialog(192) {} };
struct CSearchComponentDlg : CLeastDialog { CSearchComponentDlg() : CLeastDialog(277) {} };
struct CComponentListDlg : CLeastDialog { CComponentListDlg() : CLeastDialog(289) {} };
struct CHighlightNetDlg : CLeastDialog { CHighlightNetDlg() : CLeastDialog(275) {} };
struct CSetActiveLayersDlg : CLeastDialog { CSetActiveLayersDlg() : CLeastDialog(280) {} };
struct CPlacePadsDlg : CLeastDialog { CPlacePadsDlg() : CLeastDialog(286) {} };
struct CShapeAttributesDlg : CLeastDialog { CShapeAttributesDlg() : CLeastDialog(299) {} };
// 1892: set the shape origin.
struct CShapePreferencesDlg : CLeastDialog { CShapePreferencesDlg() : CLeastDialog(205) {} };
// 1916: add pins to the net (texts: [name]; a new name is created first).
class CCreateNewNetDlg : public CLeastDialog {
 public:
  CCreateNewNetDlg() : CLeastDialog(295) {}
  int32_t DoModal();
};

// Shape-editor information dialogs. texts: the fields (shell/info_texts.h);
// the vertex dialog's second field is the neighbour nearer to the picked
// point (x, y).
struct CShapePadInfoDlg : CLeastDialog {
  explicit CShapePadInfoDlg(ShpPad* pad);
  ShpPad* pad;
};
struct CShapeArcInfoDlg : CLeastDialog {
  explicit CShapeArcInfoDlg(ShapeArc* arc);
  ShapeArc* arc;
};
struct CShapeVertexInfoDlg : CLeastDialog {
  CShapeVertexInfoDlg(void* element, int32_t x, int32_t y);
  void* element;
};
// Template 293 with flag 1 for the name label, 294 with flag 0 for the alias.
struct CShapeNameInfoDlg : CLeastDialog {
  CShapeNameInfoDlg(int32_t id, int32_t name);
  int32_t name;
};

// What "Place component" remembers for the whole program run: the next
// showing and the next run of the command start from it.
struct PlaceRemembered {
  std::string refdes, value, shape, lib_entry;
  std::string lib_pattern, ddf_pattern;   // "" until the dialog first runs
  int32_t rotation = 0;                   // degrees, negative on the bottom (-360 bottom at 0)
};
PlaceRemembered& place_remembered();

// "Place component" (235). texts: [reference, value, shape]; ints:
// [rotation in degrees, typed position, x, y]. OK per placement. It opens
// with the remembered values.
class CPlaceComponentDlg : public CLeastDialog {
 public:
  CPlaceComponentDlg();
  std::string Reference() const { return text_at(0); }
  std::string Value() const { return text_at(1); }
  std::string ShapeName() const { return text_at(2); }
  int32_t Rotation() const { return int_at(0); }
  bool AtTypedPosition() const { return int_at(1) != 0; }
  int32_t X() const { return int_at(2); }
  int32_t Y() const { return int_at(3); }
  // The next reference, here and in the remembered values: its number one
  // up ("R9" -> "R10", "C09" -> "C10", "U" -> "U1"); unchanged when it would
  // grow past 20 characters.
  void IncrementRefdes();
};

// Dialogs with a component: texts [reference]; the pick buttons 1774, 1831.
class CComponentAttributesDlg : public CLeastDialog {
 public:
  CComponentAttributesDlg() : CLeastDialog(265) {}
  void SetComponent(CompRec* comp);
};
class CNetlistListsDlg : public CLeastDialog {
 public:
  CNetlistListsDlg() : CLeastDialog(199) {}
  void SetComponent(CompRec* comp);
};

// "Copy shape" (314). texts: [source shape, new name]; 2005 picks the source.
class CShapeCopyDlg : public CLeastDialog {
 public:
  CShapeCopyDlg() : CLeastDialog(314) {}
  void SetSourceShape(const char* name) { set_text(0, name); }
  std::string GetNewShapeName() const { return text_at(1); }
};

// Dialogs with a net name: texts [net name]. Pick buttons: 1928 edit traces,
// 1853 net properties, 1869 power planes, 1838 selective net view; the net
// editor ends with 1918 (add pins), 1919 (edit the net) or 1921 (pick).
class CNetNameDlg : public CLeastDialog {
 public:
  using CLeastDialog::CLeastDialog;
  void SetNetName(const char* name) { set_text(0, name); }
  std::string NetName() const { return text_at(0); }
};
struct CEditTracesDlg : CNetNameDlg { CEditTracesDlg() : CNetNameDlg(298) {} };
struct CPowerplanesDlg : CNetNameDlg { CPowerplanesDlg() : CNetNameDlg(283) {} };
struct CViewSelectiveNetDlg : CNetNameDlg { CViewSelectiveNetDlg() : CNetNameDlg(276) {} };
// The net is made current when the dialog ends with 1918 or 1919.
class CEditNetDlg : public CNetNameDlg {
 public:
  CEditNetDlg() : CNetNameDlg(296) {}
  int32_t DoModal();
};
class CNetPropertiesDlg : public CNetNameDlg {
 public:
  CNetPropertiesDlg() : CNetNameDlg(249) {}
  void SetNet(NetRec* net);
};

// "Create copper area" (239). texts: [net name]; ints: [trace code,
// clearance, fill pattern, fill distance, thermal options]; 1830 picks the
// net.
class CCreateCopperAreaDlg : public CNetNameDlg {
 public:
  CCreateCopperAreaDlg();
  uint32_t Net() const;   // 0xFFFF for no net
  int32_t Code() const { return int_at(0); }
  int32_t Clearance() const { return int_at(1); }
  int32_t Pattern() const { return int_at(2); }
  int32_t Spacing() const { return int_at(3); }
  int32_t Thermal() const { return int_at(4); }
};

// "Connectivity Check" (110) and "Design Rule Check" (111). texts: [net
// name]; ints: [scope 0 entire board / 1 one net, pick nets]. OK without
// the pick choice runs the check; the dialog's "&Apply" runs it with the
// dialog open (net_check_run).
class CNetCheckDlg : public CNetNameDlg {
 public:
  explicit CNetCheckDlg(int32_t id) : CNetNameDlg(id) { values_.ints = {0, 0}; }
  int32_t DoModal();
  bool PickNets() const { return int_at(1) != 0; }
  // The check for one net, which becomes the dialog's (null: by the
  // dialog's scope and net name).
  void CheckNet(NetRec* net);
};
struct CConnectivityCheckDlg : CNetCheckDlg {
  CConnectivityCheckDlg() : CNetCheckDlg(110) {}
};
struct CDesignRuleCheckDlg : CNetCheckDlg {
  CDesignRuleCheckDlg() : CNetCheckDlg(111) {}
};
// The check of dialog id (110 connectivity, 111 design rules) for the
// entire board (scope 0) or the named net (scope 1; a name no net has
// checks net 0xFFFF): the check under the wait cursor, then its result box,
// for the entire board with its design-manager entry (13, 12); errors offer
// the report in the text viewer. A report that could not be written shows
// only the core's error.
void net_check_run(int32_t id, int32_t scope, const std::string& net_name);
// Asks question (Yes/No); Yes opens path in the text viewer as one argument.
void report_offer_view(const std::string& question, const std::string& path);

// "Renumber components" (112). texts: [pattern]; ints: [columns, corner].
// OK renumbers.
class CComponentRenumberDlg : public CLeastDialog {
 public:
  CComponentRenumberDlg() : CLeastDialog(112) {
    values_.texts = {"*"};
    values_.ints = {0, 0};
  }
  int32_t DoModal();
};

// "Select layers" (300). ints: [layer mask].
class CSelectLayersDlg : public CLeastDialog {
 public:
  explicit CSelectLayersDlg(uint32_t mask) : CLeastDialog(300) {
    values_.ints = {static_cast<int32_t>(mask)};
  }
  uint32_t GetLayerMask() const { return static_cast<uint32_t>(int_at(0)); }
};

// "Board reference point" (274). ints: [x, y, set by mouse]; OK without
// the mouse choice moves the point to (x, y).
class CBoardReferencePointDlg : public CLeastDialog {
 public:
  CBoardReferencePointDlg() : CLeastDialog(274) { values_.ints = {0, 0, 0}; }
  int32_t DoModal();
  bool ByMouse() const { return int_at(2) != 0; }
};

// "Pin & Gate swap" (dialog 113): swap level, method (0 manual gates, 1
// manual pins, 2 automatic, preset) and the gate and pin iteration counts,
// as ints {level, method, gate iterations, pin iterations}. 1 on OK (level
// and both counts stored, *method the choice), 0 on Cancel.
int32_t pin_gate_swap_dialog(int32_t* method);
