// Components of the import model: a symbol built from a shape, with its
// parts (one per placed section copy), the pin refs of each part and the
// symbol pins they share; sheets, wires, buses and graphic lines.
//
// Lifetimes, the rules every operation keeps:
//  1. A symbol owns the parts in `parts` that have no owner. A part whose
//     owner is set is listed in its owner's `parts` and belongs to the list
//     that holds it (a sheet's contents); destroying or clearing it, or
//     giving it no owner, takes it out of its owner's `parts` (it is then
//     its holder's alone), and clearing a symbol takes the owner from the
//     placed parts it lists.
//  2. A symbol pin lives while it has an owner (a symbol whose table holds
//     it) or a pin ref referring to it; the operation that removes the last
//     of these (RemoveRef, SetOwner(nullptr)) deletes it. Nothing else
//     does, except that a template pin made for AddPin, which never had an
//     owner or a ref, is destroyed by whoever made it.
//  3. A pin ref always refers to a live symbol pin (or to none after Clear),
//     and that pin records the ref exactly once.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>

#include "addins/oldsheetin/model/sch_shape.h"

class CSchPinRef;
class CSchSymbol;

class CSchSymbolPin : public CSchObjectList {
 public:
  CSchSymbolPin();
  int IsPin() const override { return 1; }
  // Sets type by the pin table of CSchPin, without its style rule.
  void SetElectricalType(const std::string& name);
  // Items, type, name text, swap, group and number; neither refs nor owner.
  void CopyFrom(const CSchSymbolPin& other);
  void AddRef(CSchPinRef* ref);
  // Forgets ref; deletes this pin when neither refs nor owner are left.
  void RemoveRef(CSchPinRef* ref);
  // Sets the owner; given none while no ref refers to it, deletes this pin.
  void SetOwner(CSchSymbol* symbol);
  int GetRefTextCount() const;
  // The n-th item over the referring refs (in order), or none.
  CSchText* GetRefText(int n) const;
  const std::string& GetName() const { return nameText.GetString(); }

  uint8_t type = 6;
  CSchText nameText;
  uint8_t swap = 0;
  uint8_t group = 0;
  int32_t number = 0;  // unique within the symbol
  CSchSymbol* owner = nullptr;
  std::vector<CSchPinRef*> refs;  // not owned
};

class CSchPinRef : public CSchObjectList {
 public:
  CSchPinRef() = default;
  ~CSchPinRef() override { Clear(); }
  int IsPin() const override { return 1; }
  // Drops the reference to the symbol pin.
  void Clear() override;
  // Items, pin and visible; the new ref refers to a fresh copy of other's
  // symbol pin.
  void CopyFrom(const CSchPinRef& other);
  // Refers to pin (which records this ref), leaving the one before.
  void Refer(CSchSymbolPin* pin);

  CSchPin* pin = nullptr;  // the gate's pin; not owned
  CSchSymbolPin* symbolPin = nullptr;
  int32_t visible = 1;
};

class CSchPart : public CSchObjectList {
 public:
  CSchPart();
  ~CSchPart() override;
  int GetType() const override { return kSchPartType; }
  // Deletes items and pin refs and resets the rest; leaves its owner.
  void Clear() override;
  // A copy without owner; its pin refs are linked again.
  void CopyFrom(const CSchPart& other);
  CSchPinRef* AddPinRef(const CSchPinRef& ref);
  CSchPinRef* GetPinRef(int i) const;
  CSchPinRef* FindPinRef(const std::string& name) const;
  void SetOwner(CSchSymbol* symbol);
  // Points ref at the owner's table pin of its name (else of its number);
  // without an owner, or without such a pin, at a private copy.
  void LinkPinRef(CSchPinRef* ref);

  int32_t x = 0, y = 0, orientation = 0;
  CSchText refText;
  CSchGate* gate = nullptr;  // not owned
  int32_t gateFlag = 1;
  CSchSymbol* owner = nullptr;
  std::vector<std::unique_ptr<CSchPinRef>> pinRefs;

 private:
  void LeaveOwner();
};

class CSchSymbol : public CSchObjectList {
 public:
  CSchSymbol();
  // The component of shape: a part per gate copy with its pin refs, and a
  // table pin per pin number. A gate without reference text gets "$".
  explicit CSchSymbol(CSchShape& shape);
  ~CSchSymbol() override;
  void Clear() override;
  void CopyFrom(const CSchSymbol& other);
  // A copy of the template in the table under a free name ("KT" for none,
  // "_1", "_2", ... appended while taken) with a free number.
  CSchSymbolPin* AddPin(const CSchSymbolPin& pin);
  CSchSymbolPin* FindPin(const std::string& name) const;
  // The pin at position (from 0, in the order added) with its name, the
  // position moved on; null after the last.
  CSchSymbolPin* NextPin(size_t& position, std::string* name = nullptr) const;
  int32_t NextFreeNumber(int32_t n) const;
  size_t PinCount() const { return table_.size(); }

  int32_t x = 0, y = 0, orientation = 0;
  CSchText refText;
  std::string shapeName;
  std::vector<CSchPart*> parts;  // owned while without owner (rule 1)

 protected:
  // Items, position, orientation, reference text, shape name and table pins.
  void CopyCommon(const CSchSymbol& other);

 private:
  friend class CSchPart;
  std::vector<std::pair<std::string, CSchSymbolPin*>> table_;  // in the order added
  std::unordered_map<std::string, size_t> index_;              // upper-cased name -> table_
};

class CSchSheet : public CSchSymbol {
 public:
  CSchSheet() = default;
  ~CSchSheet() override { ClearContents(); }
  int GetType() const override { return kSchSheetType; }
  virtual void ClearContents() { contents.clear(); }
  // Becomes the sheet of a sheet symbol: its texts, position, name and table
  // pins, and one part copied from its first part (none when it has none).
  void CopyFrom(const CSchSymbol& symbol);

  CMkRect frame;
  CSchSheet* parent = nullptr;  // not owned
  std::string fileName;
  int32_t grid = 1;
  std::string unitName;
  double unitFactor = 1.0;
  std::vector<std::unique_ptr<CSchObject>> contents;
};

class CSchWire : public CSchObjectList {
 public:
  int GetType() const override { return kSchWireType; }
  CMkLine line;
};

class CSchBus : public CSchObjectList {
 public:
  int GetType() const override { return kSchBusType; }
  CMkLine line;
};

class CSchGraphicLine : public CSchObject {
 public:
  int GetType() const override { return kSchGraphicLineType; }
  CMkLine line;
};
