// Symbol definitions of the import model, as read from "*S" blocks: a shape
// with its gates (sections), each with its drawing, outline and pins.
// A shape owns its gates, a gate its drawing objects and pins, a pin its
// pin numbers (one per copy of the section).
#pragma once

#include "addins/oldsheetin/model/sch_object.h"

class CSchPin : public CSchObjectList {
 public:
  CSchPin() = default;
  int GetType() const override { return kSchPinType; }
  int IsPin() const override { return 1; }
  void Clear() override { numbers.clear(); }

  // The electrical type of a name (upper-cased): IN 0, OUT 1, OC 2, OE 3,
  // BI 4, TRI 5, PWR 7, NC 8, any other 6. A pin of style bits 1 and 4 whose
  // type becomes neither IN nor OUT gets style 4.
  void SetElectricalType(const std::string& name);
  // One pin number per comma-separated piece of the text's string (empty
  // pieces too), each a copy of the text.
  void SetPinNumbers(const CSchText& text);
  void CopyFrom(const CSchPin& other);
  int IsEqual(const CSchPin& other) const;

  int32_t x = 0, y = 0;
  uint8_t style = 0;  // host pin style; 8 a hidden duplicate, 16 a bus pin
  uint8_t type = 6;
  uint8_t swap = 0;
  int32_t side = 0;  // 0 right (frame point 2's x), 1 frame point 2's y, 2 left, 3 point 0's y
  std::vector<std::unique_ptr<CSchText>> numbers;
  int32_t group = 0;  // ties a pin to its hidden duplicates; 0 none
};

class CSchGate : public CSchObjectList {
 public:
  CSchGate();
  // Deletes items and pins; section name empty, one copy, gate flag 1.
  void Clear() override;
  void CopyFrom(const CSchGate& other);
  int IsEqual(const CSchGate& other) const;
  CSchPin* AddPin(const CSchPin& pin);
  // A free place for a new pin on the outline of the gate's pins (steps of
  // 25 up the left and right sides, then along the bottom and top); frame
  // point 0 on side 2 for a gate without pins.
  void FindFreePinPlace(CPoint* point, int* side) const;
  // 1 when no pin of the gate sits at point on side (both moved onto the
  // frame side first).
  int PlaceIsFree(const CPoint& point, int side) const;

  CSchDrawList drawing;
  CMkRect frame;
  CSchText refText;
  int32_t copies = 1;  // parts of one package using this section
  std::string sectionName;
  int32_t gateFlag = 1;  // 0 when the device's package record has an "(I" group
  std::vector<std::unique_ptr<CSchPin>> pins;
};

class CSchShape : public CSchObjectList {
 public:
  // One default gate and the three default attributes.
  CSchShape();
  // Deletes items and gates and adds the default attributes again; the
  // shape is left without gates.
  void Clear() override;
  void CopyFrom(const CSchShape& other);
  int IsEqual(const CSchShape& other) const;
  // "KT_DEVICE", "KT_PKGTYPE" and "KT_VALUE", each "-".
  void AddDefaultAttributes();

  std::string name;
  CSchText nameText;
  int32_t componentFlag = 1;  // 0 for port shapes
  std::vector<std::unique_ptr<CSchGate>> gates;
};
