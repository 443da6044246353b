/*
 * Builds components from shapes and keeps the links between parts, pin refs and symbol pins valid
 * while these are copied, moved or destroyed. The constructor makes a part for each gate copy and
 * fills the symbol's pin table; giving a part an owner later points its refs at that table. Symbol
 * pins count their holders: Refer and SetOwner add or drop one, and the drop that leaves none
 * deletes the pin. For that reason a pin that a ref points at must come from new, and code must
 * not touch a pin after dropping what may be its last holder.
 */
#include "addins/oldsheetin/model/sch_symbol.h"

#include <algorithm>
#include <strings.h>

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void set_object_text(CSchText& text, const CSchText& from) {
  text.CopyFrom(from);
  text.kind = kKindObjectText;
}

}  // namespace

// --- CSchSymbolPin ---

CSchSymbolPin::CSchSymbolPin() { nameText.string = "1"; }

void CSchSymbolPin::SetElectricalType(const std::string& name) {
  // A temporary CSchPin does the lookup, which keeps the name table in one place; its style is 0,
  // so the style rule there has no effect.
  CSchPin pin;
  pin.SetElectricalType(name);
  type = pin.type;
}

void CSchSymbolPin::CopyFrom(const CSchSymbolPin& o) {
  if (&o == this) return;
  CSchObjectList::CopyFrom(o);
  type = o.type;
  nameText.CopyFrom(o.nameText);
  swap = o.swap;
  group = o.group;
  number = o.number;
}

void CSchSymbolPin::AddRef(CSchPinRef* ref) {
  // A ref is recorded once even when it refers to the same pin again, so a single RemoveRef is
  // enough to forget it.
  if (std::find(refs.begin(), refs.end(), ref) == refs.end()) refs.push_back(ref);
}

void CSchSymbolPin::RemoveRef(CSchPinRef* ref) {
  std::erase(refs, ref);
  // The object may be gone after this line, so neither this method nor its caller may use the pin
  // afterwards.
  if (refs.empty() && !owner) delete this;
}

void CSchSymbolPin::SetOwner(CSchSymbol* symbol) {
  if (!symbol && refs.empty()) {
    delete this;
    return;
  }
  owner = symbol;
}

int CSchSymbolPin::GetRefTextCount() const {
  size_t n = 0;
  for (const CSchPinRef* ref : refs) n += ref->items.size();
  return static_cast<int>(n);
}

CSchText* CSchSymbolPin::GetRefText(int n) const {
  if (n < 0) return nullptr;
  size_t i = static_cast<size_t>(n);
  for (const CSchPinRef* ref : refs) {
    // The index runs on through the refs: with refs of 2 and 3 items, n = 3 skips the first two
    // and gives item 1 of the second ref.
    if (i < ref->items.size()) return ref->items[i].get();
    i -= ref->items.size();
  }
  return nullptr;
}

// --- CSchPinRef ---

void CSchPinRef::Clear() { Refer(nullptr); }

void CSchPinRef::Refer(CSchSymbolPin* target) {
  CSchSymbolPin* before = symbolPin;
  symbolPin = target;
  // The new pin records the ref before the old one lets go. When both are the same pin, AddRef
  // finds the ref already listed and nothing is removed.
  if (target) target->AddRef(this);
  // Last: leaving the pin before may delete it.
  if (before && before != target) before->RemoveRef(this);
}

void CSchPinRef::CopyFrom(const CSchPinRef& o) {
  if (&o == this) return;
  Clear();
  CSchObjectList::CopyFrom(o);
  pin = o.pin;
  visible = o.visible;
  if (o.symbolPin) {
    auto* copy = new CSchSymbolPin;
    copy->CopyFrom(*o.symbolPin);
    // The new ref is the only holder of this copy, so the copy is deleted as soon as the ref is
    // pointed elsewhere, as LinkPinRef does.
    Refer(copy);
  }
}

// --- CSchPart ---

CSchPart::CSchPart() { refText.kind = kKindObjectText; }

CSchPart::~CSchPart() {
  // The owner's list holds plain pointers, so the part has to take itself out before it goes away.
  LeaveOwner();
  pinRefs.clear();
}

void CSchPart::LeaveOwner() {
  if (owner) std::erase(owner->parts, this);
  owner = nullptr;
}

void CSchPart::Clear() {
  RemoveAll();
  pinRefs.clear();
  refText.string.clear();
  x = y = orientation = 0;
  gate = nullptr;
  LeaveOwner();
  gateFlag = 1;
}

void CSchPart::CopyFrom(const CSchPart& o) {
  if (&o == this) return;
  Clear();
  CSchObjectList::CopyFrom(o);
  x = o.x, y = o.y, orientation = o.orientation;
  set_object_text(refText, o.refText);
  gate = o.gate;
  gateFlag = o.gateFlag;
  for (const auto& ref : o.pinRefs) AddPinRef(*ref);
}

CSchPinRef* CSchPart::AddPinRef(const CSchPinRef& ref) {
  auto copy = std::make_unique<CSchPinRef>();
  copy->CopyFrom(ref);
  // Linking replaces the private pin made by CopyFrom with the owner's table pin where there is
  // one; otherwise the ref gets another private copy.
  LinkPinRef(copy.get());
  pinRefs.push_back(std::move(copy));
  return pinRefs.back().get();
}

CSchPinRef* CSchPart::GetPinRef(int i) const {
  return i >= 0 && static_cast<size_t>(i) < pinRefs.size() ? pinRefs[i].get() : nullptr;
}

CSchPinRef* CSchPart::FindPinRef(const std::string& name) const {
  for (const auto& ref : pinRefs)
    if (ref->symbolPin && strcasecmp(ref->symbolPin->GetName().c_str(), name.c_str()) == 0)
      return ref.get();
  return nullptr;
}

void CSchPart::SetOwner(CSchSymbol* symbol) {
  if (symbol == owner) return;
  LeaveOwner();
  owner = symbol;
  // A part built by the CSchSymbol constructor is already in the list but has no owner, so setting
  // its owner must not list it twice.
  if (owner && std::find(owner->parts.begin(), owner->parts.end(), this) == owner->parts.end())
    owner->parts.push_back(this);
  // The refs still point at pins of the former owner or at private copies, so each is looked up
  // again in the new table.
  for (const auto& ref : pinRefs) LinkPinRef(ref.get());
}

void CSchPart::LinkPinRef(CSchPinRef* ref) {
  CSchSymbolPin* current = ref->symbolPin;
  if (!current) return;
  CSchSymbolPin* target = owner ? owner->FindPin(current->GetName()) : nullptr;
  // The name comes first and the number second. A pin found by number takes over the ref's name in
  // its text, but FindPin still knows it by its old key.
  if (owner && !target) {
    size_t pos = 0;
    while (CSchSymbolPin* pin = owner->NextPin(pos)) {
      if (pin->number == current->number) {
        target = pin;
        target->nameText.string = current->GetName();  // the table key stays
        break;
      }
    }
  }
  if (!target) {
    target = new CSchSymbolPin;
    target->CopyFrom(*current);
  }
  ref->Refer(target);
}

// --- CSchSymbol ---

CSchSymbol::CSchSymbol() { refText.kind = kKindObjectText; }

CSchSymbol::CSchSymbol(CSchShape& shape) : CSchSymbol() {
  shapeName = shape.name;
  for (const auto& g : shape.gates) {
    for (int32_t c = 0; c < g->copies; ++c) {
      auto* part = new CSchPart;
      part->gate = g.get();
      part->gateFlag = g->gateFlag;
      // This changes the shape's own gate. The text is "$" afterwards, so later copies of the
      // gate, and later symbols of the same shape, do not shift it by 100 again.
      if (g->refText.GetString().empty()) {
        g->refText.string = "$";
        g->refText.color = 0x00FFFF;
        g->refText.y += 100;
        for (CDrawPoint& p : g->refText.box.points) p.y += 100;
        g->refText.kind = kKindObjectText;
      }
      set_object_text(part->refText, g->refText);
      for (const auto& p : g->pins) {
        // A pin with fewer numbers than the gate has copies is left out of the later parts.
        if (p->numbers.size() <= static_cast<size_t>(c)) continue;
        CSchPinRef ref;
        // All numbers enter the table, but only the c-th becomes this part's pin: with numbers
        // "1,4,9", part 1 refers to "4". Later copies find the names already there and add
        // nothing.
        for (size_t k = 0; k < p->numbers.size(); ++k) {
          const CSchText& t = *p->numbers[k];
          CSchSymbolPin* table_pin = FindPin(t.GetString());
          if (!table_pin) {
            CSchSymbolPin pin_template;
            pin_template.nameText.CopyFrom(t);
            pin_template.type = p->type;
            pin_template.swap = p->swap;
            pin_template.group = static_cast<uint8_t>(p->group);
            table_pin = AddPin(pin_template);
          }
          if (k == static_cast<size_t>(c)) {
            auto* fresh = new CSchSymbolPin;
            fresh->CopyFrom(*table_pin);
            ref.Refer(fresh);
          }
        }
        ref.pin = p.get();
        ref.visible = (p->style & 8) ? 0 : 1;
        part->AddPinRef(ref);
      }
      parts.push_back(part);
    }
  }
}

CSchSymbol::~CSchSymbol() { Clear(); }

void CSchSymbol::Clear() {
  RemoveAll();
  std::vector<CSchPart*> listed;
  // The list is emptied first, so the parts are handled from a separate vector while `parts` is
  // already clear.
  listed.swap(parts);
  for (CSchPart* part : listed) {
    if (!part->owner)
      delete part;
    else if (part->owner == this)
      part->owner = nullptr;  // it stays with its sheet and keeps its pins alive
  }
  // A pin without refs is deleted here; one that a placed part still refers to lives on without an
  // owner until its last ref leaves.
  for (auto& [name, pin] : table_) pin->SetOwner(nullptr);
  table_.clear();
  index_.clear();
}

void CSchSymbol::CopyCommon(const CSchSymbol& o) {
  CSchObjectList::CopyFrom(o);
  x = o.x, y = o.y, orientation = o.orientation;
  set_object_text(refText, o.refText);
  shapeName = o.shapeName;
  for (const auto& [name, pin] : o.table_) AddPin(*pin);
}

void CSchSymbol::CopyFrom(const CSchSymbol& o) {
  if (&o == this) return;
  Clear();
  CopyCommon(o);
  for (const CSchPart* part : o.parts) {
    auto* copy = new CSchPart;
    copy->CopyFrom(*part);
    parts.push_back(copy);
  }
}

CSchSymbolPin* CSchSymbol::AddPin(const CSchSymbolPin& tpl) {
  std::string name = tpl.GetName();
  bool unnamed = name.empty();
  if (unnamed) name = "KT";
  // The suffixes add up: when "A" and "A_1" are taken, the next name tried is "A_1_2".
  for (int counter = 1; FindPin(name); ++counter) name += "_" + std::to_string(counter);
  auto* pin = new CSchSymbolPin;
  pin->CopyFrom(tpl);
  pin->number = NextFreeNumber(tpl.number);
  pin->nameText.string = name;
  if (unnamed) pin->nameText.visibility = 0;
  // The index stores the position the next entry will get, so it must be set before the entry is
  // appended.
  index_[upper(name)] = table_.size();
  table_.emplace_back(name, pin);
  pin->owner = this;
  return pin;
}

CSchSymbolPin* CSchSymbol::FindPin(const std::string& name) const {
  auto it = index_.find(upper(name));
  return it == index_.end() ? nullptr : table_[it->second].second;
}

CSchSymbolPin* CSchSymbol::NextPin(size_t& position, std::string* name) const {
  if (position >= table_.size()) return nullptr;
  const auto& [key, pin] = table_[position++];
  if (name) *name = key;
  return pin;
}

int32_t CSchSymbol::NextFreeNumber(int32_t n) const {
  // The counter is 64 bits wide so that it can reach the 32-bit limit without wrapping; the limit
  // itself is returned when nothing below it is free.
  for (int64_t v = n; v < INT32_MAX; ++v) {
    bool taken = std::any_of(table_.begin(), table_.end(),
                             [v](const auto& entry) { return entry.second->number == v; });
    if (!taken) return static_cast<int32_t>(v);
  }
  return INT32_MAX;
}

// --- CSchSheet ---

void CSchSheet::CopyFrom(const CSchSymbol& s) {
  if (&s == this) return;
  // The contents go first, while the table and the part list of this sheet are still whole for
  // parts that have it as owner.
  ClearContents();
  CSchSymbol::Clear();
  CopyCommon(s);
  if (!s.parts.empty()) {
    auto* part = new CSchPart;
    part->CopyFrom(*s.parts[0]);
    parts.push_back(part);
  }
}
