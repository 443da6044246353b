/*
 * Puts COM-style interfaces over an in-memory design, so that a client can walk and edit its
 * sheets, parts, nets and shapes. Objects below the design itself pair a DesignRef with a raw
 * pointer into the design's data, so a setter changes the design directly. A client typically
 * calls Select, which stores an index in the object, then Get, which wraps the chosen element in a
 * new object. An Add call on a list with a selection also selects the new element, so the next Get
 * returns it. Selections belong to one object, except the chosen variant, which the design holds.
 */
#include "outside/host/host_objects.h"

#include <algorithm>
#include <vector>

namespace host {

namespace {

// Common base of the object classes. It answers QueryInterface for one concrete interface and
// holds what a child object needs to be built: the design and the log. Derived classes add a
// pointer to their data and their own selection indexes, which start at -1, meaning nothing is
// selected.
template <class Itf>
class HostObject : public DispatchObject<Itf> {
 public:
  // Both iid and kind are kept without a copy (a reference and a pointer), so they must outlive
  // the object. The derived classes pass an IID constant and a string literal.
  HostObject(const DesignRef& d, const LogRef& log, const IID& iid, const char* kind)
      : design_(d), log_(log), iid_(iid), kind_(kind) {}

  // Accepts IUnknown, IDispatch and the one interface given at construction. The result is cleared
  // before the test, so a refused request leaves a null pointer and not the caller's old value.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != iid_) return E_NOINTERFACE;
    *out = static_cast<Itf*>(this);
    // The caller receives its own reference and has to release it.
    this->AddRef();
    return S_OK;
  }

 protected:
  // No members are listed and InvokeMember refuses each DISPID, so these objects are used through
  // their interface methods and not by late-bound names.
  std::span<const DispMember> members() const override { return {}; }
  HRESULT InvokeMember(DISPID, uint16_t, DISPPARAMS*, VARIANT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  // Writes one log entry with the object's kind in front: a FontObject that records
  // "SetHeight(12)" adds "Font.SetHeight(12)".
  void rec(const std::string& what) { log_->add(std::string(kind_) + "." + what); }
  // The current attribute of one of the object's attribute lists.
  HRESULT attr_get(std::deque<Attribute>& list, LONG current, IHostAttribute** out);

  DesignRef design_;
  LogRef log_;

 private:
  // A reference, not a copy: QueryInterface compares against the constant itself.
  const IID& iid_;
  const char* kind_;
};

// Shared ending of the count getters. The caller works out n first, so a null out costs only that
// work and gives E_POINTER.
HRESULT put_count(size_t n, LONG* out) {
  if (!out) return E_POINTER;
  *out = static_cast<LONG>(n);
  return S_OK;
}

// Makes element `index` current; status 0 when it exists, else -1.
HRESULT select(LONG index, size_t size, LONG* current, LONG* status) {
  // The sign is tested before the cast, since a negative index cast to size_t would become a huge
  // number. With size 3, index 2 gives current 2 and status 0, while index 3 gives -1 for both.
  bool ok = index >= 0 && static_cast<size_t>(index) < size;
  *current = ok ? index : -1;
  // The status pointer is optional. A bad index is reported only here and through the cleared
  // selection, because the call itself returns S_OK either way.
  if (status) *status = ok ? 0 : -1;
  return S_OK;
}

// Turns a stored selection into a pointer, or null. The range is checked again here because the
// list may have become shorter since the index was stored. The pointer refers to the element
// inside the deque; appending at the end keeps such pointers valid, but erasing can invalidate
// them.
template <class T>
T* current_of(std::deque<T>& list, LONG current) {
  return current >= 0 && static_cast<size_t>(current) < list.size()
             ? &list[static_cast<size_t>(current)]
             : nullptr;
}

// Hands out a newly made BSTR built from the UTF-8 text. The design keeps its own string, so later
// edits do not reach text already returned.
HRESULT put_text(const std::string& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = bstr_from_utf8(text);
  return S_OK;
}

HRESULT put_long(LONG v, LONG* out) {
  if (!out) return E_POINTER;
  *out = v;
  return S_OK;
}

// Delivers a newly made object and passes its reference on to the caller. A null item is not an
// error: it gives S_OK with a null pointer, so clients have to test the pointer as well as the
// result.
template <class T>
HRESULT put_item(T* item, T** out) {
  if (!out) {
    // The item already carries a reference. With nowhere to put it, that reference has to be
    // dropped here or the object would leak.
    if (item) item->Release();
    return E_POINTER;
  }
  *out = item;
  return S_OK;
}

// Returns a flat coordinate list as a one-dimensional array of 32-bit integers with lower bound 0.
// Two points (1,2) and (3,4) become the four elements 1, 2, 3, 4. An empty list gives an array
// with no elements.
HRESULT put_points(const std::deque<int32_t>& pts, VARIANT* out) {
  if (!out) return E_POINTER;
  // Frees what the variant held before, so the caller must pass an initialised one. It also leaves
  // the variant empty if the allocation below fails.
  VariantClear(out);
  SAFEARRAY* a = SafeArrayCreateVector(VT_I4, 0, static_cast<uint32_t>(pts.size()));
  if (!a) return E_OUTOFMEMORY;
  for (size_t i = 0; i < pts.size(); ++i) static_cast<LONG*>(a->pvData)[i] = pts[i];
  // From here the variant owns the array, and the caller frees both with VariantClear.
  out->vt = VT_ARRAY | VT_I4;
  out->parray = a;
  return S_OK;
}

// Writes up to four values and skips null targets, which is what makes the output parameters of
// many getters optional. Getters with fewer values pad with 0 and nullptr. Setters use it the
// other way round, with the addresses of design fields as targets.
void put4(LONG a, LONG b, LONG c, LONG d, LONG* pa, LONG* pb, LONG* pc, LONG* pd) {
  if (pa) *pa = a;
  if (pb) *pb = b;
  if (pc) *pc = c;
  if (pd) *pd = d;
}

// The 32-bit values of a point list; empty unless it holds an array.
std::deque<int32_t> get_points(const VARIANT* v) {
  std::deque<int32_t> pts;
  // The test is on the element size, four bytes, and not on the variant's element type. A null
  // variant, a scalar or an array of 16-bit values gives an empty list instead of an error.
  if (!v || !(v->vt & VT_ARRAY) || !v->parray || v->parray->cbElements != sizeof(LONG)) return pts;
  const LONG* data = static_cast<const LONG*>(v->parray->pvData);
  // Only the first bound is read, so the data is taken as a single run of cElements values,
  // starting at the array's first element whatever its lower bound is.
  for (uint32_t i = 0; i < v->parray->rgsabound[0].cElements; ++i) pts.push_back(data[i]);
  return pts;
}

// Joins numbers for a log entry: {10, 20, -5} gives "10, 20, -5". The separator depends on s being
// empty, which holds only before the first value, as to_string never returns an empty text.
std::string args(std::initializer_list<LONG> values) {
  std::string s;
  for (LONG v : values) s += (s.empty() ? "" : ", ") + std::to_string(v);
  return s;
}

// For log entries only. Quotes inside the text are not escaped.
std::string quoted(BSTR text) { return "\"" + utf8_from_bstr(text) + "\""; }

// Appends an empty attribute and makes it current.
HRESULT add_to(std::deque<Attribute>& list, LONG* current) {
  // The new attribute is blank. A client adds one, fetches it through the matching Get call, which
  // now finds it selected, and then fills it through the setters of AttributeObject.
  list.emplace_back();
  *current = static_cast<LONG>(list.size() - 1);
  return S_OK;
}

// Removes the attributes named name (index -1) or the one at index.
HRESULT remove_from(std::deque<Attribute>& list, LONG index, BSTR name, LONG* current) {
  // An index of 0 or more takes precedence and the name is then ignored. Any negative index, not
  // just -1, selects removal by name.
  if (index >= 0) {
    // Returns before touching anything, so the list and the current selection stay as they were.
    if (static_cast<size_t>(index) >= list.size()) return E_INVALIDARG;
    list.erase(list.begin() + index);
  } else {
    std::string n = utf8_from_bstr(name);
    // Removes each match, not just the first. A name that matches nothing still ends in S_OK and
    // clears the selection, because positions after a removal may no longer mean the same
    // attribute.
    std::erase_if(list, [&](const Attribute& a) { return a.name == n; });
  }
  *current = -1;
  return S_OK;
}

// Defined down here because it uses current_of and put_item, which have to be declared first. With
// nothing selected the client gets S_OK and a null attribute.
template <class Itf>
HRESULT HostObject<Itf>::attr_get(std::deque<Attribute>& list, LONG current,
                                  IHostAttribute** out) {
  Attribute* at = current_of(list, current);
  return put_item(at ? make_attribute(design_, at, log_) : nullptr, out);
}

// --- attributes and fonts ---

class FontObject : public HostObject<IHostFont> {
 public:
  FontObject(const DesignRef& d, Font* f, const LogRef& log)
      : HostObject(d, log, IID_IHostFont, "Font"), f_(f) {}
  HRESULT GetHeight(LONG* v) override { return put_long(f_->height, v); }
  HRESULT SetHeight(LONG v) override { return rec("SetHeight(" + args({v}) + ")"), f_->height = v, S_OK; }
  HRESULT GetWidth(LONG* v) override { return put_long(f_->width, v); }
  HRESULT SetWidth(LONG v) override { return f_->width = v, S_OK; }
  HRESULT GetEscapement(LONG* v) override { return put_long(f_->escapement, v); }
  HRESULT SetEscapement(LONG v) override { return f_->escapement = v, S_OK; }
  HRESULT GetOrientation(LONG* v) override { return put_long(f_->orientation, v); }
  HRESULT SetOrientation(LONG v) override { return f_->orientation = v, S_OK; }
  HRESULT GetWeight(LONG* v) override { return put_long(f_->weight, v); }
  HRESULT SetWeight(LONG v) override { return f_->weight = v, S_OK; }
  HRESULT GetItalic(int16_t* v) override { return get16(f_->italic, v); }
  HRESULT SetItalic(int16_t v) override { return f_->italic = v, S_OK; }
  HRESULT GetUnderline(int16_t* v) override { return get16(f_->underline, v); }
  HRESULT SetUnderline(int16_t v) override { return f_->underline = v, S_OK; }
  HRESULT GetStrikeOut(int16_t* v) override { return get16(f_->strike_out, v); }
  HRESULT SetStrikeOut(int16_t v) override { return f_->strike_out = v, S_OK; }
  HRESULT GetCharSet(int16_t* v) override { return get16(f_->char_set, v); }
  HRESULT SetCharSet(int16_t v) override { return f_->char_set = v, S_OK; }
  HRESULT GetOutPrecision(int16_t* v) override { return get16(f_->out_precision, v); }
  HRESULT SetOutPrecision(int16_t v) override { return f_->out_precision = v, S_OK; }
  HRESULT GetClipPrecision(int16_t* v) override { return get16(f_->clip_precision, v); }
  HRESULT SetClipPrecision(int16_t v) override { return f_->clip_precision = v, S_OK; }
  HRESULT GetQuality(int16_t* v) override { return get16(f_->quality, v); }
  HRESULT SetQuality(int16_t v) override { return f_->quality = v, S_OK; }
  HRESULT GetPitchAndFamily(int16_t* v) override { return get16(f_->pitch_and_family, v); }
  HRESULT SetPitchAndFamily(int16_t v) override { return f_->pitch_and_family = v, S_OK; }
  HRESULT GetFaceName(BSTR* name) override { return put_text(f_->face, name); }
  HRESULT SetFaceName(BSTR name) override { return f_->face = utf8_from_bstr(name), S_OK; }

 private:
  // The 16-bit counterpart of put_long, needed because these outputs are int16_t pointers.
  static HRESULT get16(int16_t v, int16_t* out) {
    if (!out) return E_POINTER;
    *out = v;
    return S_OK;
  }
  // Points at the font member inside an Attribute when it comes from AttributeObject::GetFont, so
  // it is usable only as long as that attribute stays in place.
  Font* f_;
};

// One class serves attributes from many owners: pins, shapes, sub-shapes, symbols, sheets, wire
// labels, and single fields such as a pin's number. It holds just the address of the Attribute, so
// two objects made for the same attribute see each other's changes at once.
class AttributeObject : public HostObject<IHostAttribute> {
 public:
  AttributeObject(const DesignRef& d, Attribute* a, const LogRef& log)
      : HostObject(d, log, IID_IHostAttribute, "Attribute"), a_(a) {}
  // The log entry is written before the pointer is checked, so a call that fails with E_POINTER is
  // logged too.
  HRESULT GetName(BSTR* v) override { return rec("GetName"), put_text(a_->name, v); }
  HRESULT SetName(BSTR v) override {
    // The text is converted and stored first, so that the log shows the value as it was stored.
    a_->name = utf8_from_bstr(v);
    rec("SetName(\"" + a_->name + "\")");
    return S_OK;
  }
  HRESULT GetValue(BSTR* v) override { return rec("GetValue"), put_text(a_->value, v); }
  HRESULT SetValue(BSTR v) override {
    a_->value = utf8_from_bstr(v);
    rec("SetValue(\"" + a_->value + "\")");
    return S_OK;
  }
  HRESULT GetColor(LONG* v) override { return put_long(a_->color, v); }
  HRESULT GetJustification(LONG* v) override { return put_long(a_->justification, v); }
  HRESULT GetVisibility(LONG* v) override { return put_long(a_->visible, v); }
  HRESULT SetVisible(LONG v) override {
    rec("SetVisible(" + std::to_string(v) + ")");
    a_->visible = v;
    return S_OK;
  }
  HRESULT GetRotated(LONG* v) override { return put_long(a_->rotated, v); }
  // Either pointer may be null if the client wants only one coordinate; the two padding zeros go
  // nowhere.
  HRESULT GetPosition(LONG* x, LONG* y) override {
    put4(a_->x, a_->y, 0, 0, x, y, nullptr, nullptr);
    return S_OK;
  }
  // The font is a field of the attribute, so there is no selection to make, and changes through
  // the returned object land in this attribute.
  HRESULT GetFont(IHostFont** f) override { return put_item(make_font(design_, &a_->font, log_), f); }
  // The value as shown: the second value when there is one.
  HRESULT GetSecondValue(BSTR* v) override {
    // With value "10k" and an empty second value this returns "10k"; with second value "22k" it
    // returns "22k". GetValue, in contrast, returns the first value in both cases.
    return put_text(a_->second.empty() ? a_->value : a_->second, v);
  }
  HRESULT SetColor(LONG v) override { return rec("SetColor(" + args({v}) + ")"), a_->color = v, S_OK; }
  HRESULT SetJustification(LONG v) override {
    return rec("SetJustification(" + args({v}) + ")"), a_->justification = v, S_OK;
  }
  HRESULT SetRotated(LONG v) override { return rec("SetRotated(" + args({v}) + ")"), a_->rotated = v, S_OK; }
  HRESULT SetPosition(LONG x, LONG y) override {
    rec("SetPosition(" + args({x, y}) + ")");
    a_->x = x;
    a_->y = y;
    return S_OK;
  }
  HRESULT SetAttributeFlag(LONG v) override {
    return rec("SetAttributeFlag(" + args({v}) + ")"), a_->flag = v, S_OK;
  }
  // The setters have already written to the design, so there is nothing to apply and the call is
  // just logged.
  HRESULT Refresh() override { return rec("Refresh"), S_OK; }

 private:
  Attribute* a_;
};

// --- nets and pins ---

class NetObject : public HostObject<IHostNet> {
 public:
  NetObject(const DesignRef& d, Net* n, const LogRef& log)
      : HostObject(d, log, IID_IHostNet, "Net"), n_(n) {}
  HRESULT GetPinCount(LONG* c) override { return rec("GetPinCount"), put_count(n_->pins.size(), c); }
  HRESULT SelectPin(LONG i, LONG* s) override { return select(i, n_->pins.size(), &pin_, s); }
  HRESULT GetPin(IHostNetPin** p) override {
    NetPin* np = current_of(n_->pins, pin_);
    return put_item(np ? make_net_pin(design_, np, log_) : nullptr, p);
  }
  HRESULT GetAttributeCount(LONG* c) override { return put_count(n_->attributes.size(), c); }
  // Both output pointers are required here, unlike in getters built on put4. The last parameter is
  // accepted but not used.
  HRESULT GetAttribute(LONG index, BSTR* name, BSTR* value, LONG) override {
    if (!name || !value) return E_POINTER;
    // Both outputs are set to null on a bad index, so a caller that frees them regardless does not
    // act on old pointers.
    if (index < 0 || static_cast<size_t>(index) >= n_->attributes.size()) {
      *name = *value = nullptr;
      return E_INVALIDARG;
    }
    const NetAttribute& a = n_->attributes[static_cast<size_t>(index)];
    *name = bstr_from_utf8(a.name);
    *value = bstr_from_utf8(a.value);
    return S_OK;
  }
  HRESULT GetName(BSTR* v) override { return rec("GetName"), put_text(n_->name, v); }
  HRESULT GetNumber(LONG* v) override { return put_long(n_->number, v); }

 private:
  Net* n_;
  LONG pin_ = -1;
};

// The first element whose key is key: through the index when it holds a
// matching entry, else by a scan (the index is rebuilt when the list grew).
template <class T, class KeyOf>
T* first_with(std::deque<T>& list, std::unordered_map<std::string, size_t>& index,
              size_t& indexed, const std::string& key, KeyOf key_of) {
  // Compares for inequality, so a shorter list causes a rebuild as well. Building costs one pass
  // over the list, after which lookups that hit the index need no scan.
  if (indexed != list.size()) {
    index.clear();
    // emplace keeps an existing entry, so the first of several equal keys wins: for the keys "A",
    // "B", "A" the index maps "A" to 0. This agrees with the scan below, which also stops at the
    // first match.
    for (size_t i = 0; i < list.size(); ++i) index.emplace(key_of(list[i]), i);
    indexed = list.size();
  }
  auto it = index.find(key);
  // The host renames no part or net, so an entry that still matches is the
  // first one.
  if (it != index.end() && it->second < list.size() && key_of(list[it->second]) == key)
    return &list[it->second];
  // Reached when the key is missing from the index or its entry no longer matches. A key that does
  // not exist therefore costs a full scan on each call.
  for (T& e : list)
    if (key_of(e) == key) return &e;
  return nullptr;
}

// Finds a net by its name and wraps it. An empty name means no net here and gives null without a
// search, so a pin or wire without a net name never matches a net that happens to have an empty
// name.
IHostNet* net_by_name(const DesignRef& d, const std::string& name, const LogRef& log) {
  if (name.empty()) return nullptr;
  Net* n = first_with(d->nets, d->net_index, d->net_indexed, name,
                      [](const Net& x) -> const std::string& { return x.name; });
  return n ? make_net(d, n, log) : nullptr;
}

// Returns the Part itself, not an object for it, so callers wrap it with make_part when it is
// found. Null means that no part has this reference.
Part* part_by_reference(const DesignRef& d, const std::string& ref) {
  return first_with(d->parts, d->part_index, d->part_indexed, ref,
                    [](const Part& x) -> const std::string& { return x.reference; });
}

class NetPinObject : public HostObject<IHostNetPin> {
 public:
  NetPinObject(const DesignRef& d, NetPin* p, const LogRef& log)
      : HostObject(d, log, IID_IHostNetPin, "NetPin"), p_(p) {}
  // A net pin stores its part as reference text, not as a pointer. The part is looked up on each
  // call, and an unknown reference gives S_OK with a null part.
  HRESULT GetPart(IHostPart** part) override {
    Part* pt = part_by_reference(design_, p_->part);
    return put_item(pt ? make_part(design_, pt, log_) : nullptr, part);
  }
  HRESULT GetName(BSTR* v) override { return put_text(p_->name, v); }

 private:
  NetPin* p_;
};

// A pin of a placed symbol. Its number is a separate Attribute field and is not part of the
// attribute list, so GetAttributeCount does not include it. The net is held by name and resolved
// through net_by_name at each GetNet.
class PinObject : public HostObject<IHostPin> {
 public:
  PinObject(const DesignRef& d, Pin* p, const LogRef& log)
      : HostObject(d, log, IID_IHostPin, "Pin"), p_(p) {}
  HRESULT GetVisible(LONG* v) override { return put_long(p_->visible, v); }
  HRESULT GetAttributeCount(LONG* c) override { return put_count(p_->attributes.size(), c); }
  HRESULT SelectAttribute(LONG i, LONG* s) override {
    return select(i, p_->attributes.size(), &attr_, s);
  }
  HRESULT GetAttribute(IHostAttribute** a) override {
    return attr_get(p_->attributes, attr_, a);
  }
  HRESULT GetNumberAttribute(IHostAttribute** a) override {
    return put_item(make_attribute(design_, &p_->number, log_), a);
  }
  HRESULT GetNet(IHostNet** n) override { return put_item(net_by_name(design_, p_->net, log_), n); }
  HRESULT SetVisible(LONG v) override { return rec("SetVisible(" + args({v}) + ")"), p_->visible = v, S_OK; }
  HRESULT SetColor(LONG v) override { return rec("SetColor(" + args({v}) + ")"), p_->color = v, S_OK; }
  HRESULT AddAttribute() override { return rec("AddAttribute"), add_to(p_->attributes, &attr_); }
  HRESULT GetPinData(IHostPinData** d) override {
    return put_item(make_pin_data(design_, &p_->data, log_), d);
  }
  // Index and name work as in remove_from: (2, "x") removes the third attribute whatever its name,
  // while (-1, "x") removes each attribute named "x". Success clears the selection, so the client
  // must select again before GetAttribute.
  HRESULT RemoveAttribute(LONG i, BSTR name) override {
    rec("RemoveAttribute(" + args({i}) + ", " + quoted(name) + ")");
    return remove_from(p_->attributes, i, name, &attr_);
  }

 private:
  Pin* p_;
  LONG attr_ = -1;
};

// Write-only view of a pin's PinData. PinObject::GetPinData hands it out, and each setter stores
// its value directly in that pin and logs the call.
class PinDataObject : public HostObject<IHostPinData> {
 public:
  PinDataObject(const DesignRef& d, PinData* p, const LogRef& log)
      : HostObject(d, log, IID_IHostPinData, "PinData"), p_(p) {}
  HRESULT SetName(BSTR v) override {
    p_->name = utf8_from_bstr(v);
    return rec("SetName(\"" + p_->name + "\")"), S_OK;
  }
  HRESULT SetGroup(int16_t v) override { return rec("SetGroup(" + args({v}) + ")"), p_->group = v, S_OK; }
  HRESULT SetType(int16_t v) override { return rec("SetType(" + args({v}) + ")"), p_->type = v, S_OK; }
  HRESULT SetSwap(int16_t v) override { return rec("SetSwap(" + args({v}) + ")"), p_->swap = v, S_OK; }
  HRESULT SetNumber(LONG v) override { return rec("SetNumber(" + args({v}) + ")"), p_->number = v, S_OK; }

 private:
  PinData* p_;
};

// --- shapes ---

class GraphicsObject : public HostObject<IHostGraphics> {
 public:
  GraphicsObject(const DesignRef& d, std::deque<Graphic>* g, const LogRef& log)
      : HostObject(d, log, IID_IHostGraphics, "Graphics"), g_(g) {}
  HRESULT GetLineCount(LONG* c) override { return put_count(count(GR_LINE), c); }
  HRESULT GetArcCount(LONG* c) override { return put_count(count(GR_ARC), c); }
  HRESULT GetEllipseCount(LONG* c) override { return put_count(count(GR_ELLIPSE), c); }
  HRESULT GetPieCount(LONG* c) override { return put_count(count(GR_PIE), c); }
  HRESULT GetRectangleCount(LONG* c) override { return put_count(count(GR_RECTANGLE), c); }
  HRESULT GetPolylineCount(LONG* c) override { return put_count(count(GR_POLYLINE), c); }
  HRESULT GetPolygonCount(LONG* c) override { return put_count(count(GR_POLYGON), c); }
  HRESULT GetArc(LONG i, LONG* sx, LONG* sy, LONG* ex, LONG* ey, LONG* cx, LONG* cy, LONG* w,
                 LONG* s, LONG* c) override {
    const Graphic* g = nth(GR_ARC, i);
    if (!g) return E_INVALIDARG;
    // The stored points are a flat list, so values 0 to 5 are returned in the same order in which
    // AddArc stored them. Values that are absent come back as 0.
    put4(pt(*g, 0), pt(*g, 1), pt(*g, 2), pt(*g, 3), sx, sy, ex, ey);
    put4(pt(*g, 4), pt(*g, 5), g->width, g->style, cx, cy, w, s);
    if (c) *c = g->color;
    return S_OK;
  }
  HRESULT GetPie(LONG i, LONG* sx, LONG* sy, LONG* ex, LONG* ey, LONG* cx, LONG* cy, LONG* w,
                 LONG* s, LONG* c, LONG* fs, LONG* fc) override {
    const Graphic* g = nth(GR_PIE, i);
    if (!g) return E_INVALIDARG;
    put4(pt(*g, 0), pt(*g, 1), pt(*g, 2), pt(*g, 3), sx, sy, ex, ey);
    put4(pt(*g, 4), pt(*g, 5), g->width, g->style, cx, cy, w, s);
    // Only three values remain for this group, so the fourth slot is padded with 0 and nullptr.
    put4(g->color, g->fill_style, g->fill_color, 0, c, fs, fc, nullptr);
    return S_OK;
  }
  HRESULT GetEllipse(LONG i, VARIANT* p, LONG* w, LONG* s, LONG* c, LONG* fs, LONG* fc) override {
    return filled(GR_ELLIPSE, i, p, w, s, c, fs, fc);
  }
  HRESULT GetLine(LONG i, LONG* x1, LONG* y1, LONG* x2, LONG* y2, LONG* w, LONG* s,
                  LONG* c) override {
    const Graphic* g = nth(GR_LINE, i);
    if (!g) return E_INVALIDARG;
    put4(pt(*g, 0), pt(*g, 1), pt(*g, 2), pt(*g, 3), x1, y1, x2, y2);
    put4(g->width, g->style, g->color, 0, w, s, c, nullptr);
    return S_OK;
  }
  HRESULT GetRectangle(LONG i, VARIANT* p, LONG* w, LONG* s, LONG* c, LONG* fs,
                       LONG* fc) override {
    return filled(GR_RECTANGLE, i, p, w, s, c, fs, fc);
  }
  HRESULT GetPolyline(LONG i, VARIANT* p, LONG* w, LONG* s, LONG* c) override {
    // A polyline has no fill in this interface, so null is passed for both fill outputs, and
    // filled skips them.
    return filled(GR_POLYLINE, i, p, w, s, c, nullptr, nullptr);
  }
  HRESULT GetPolygon(LONG i, VARIANT* p, LONG* w, LONG* s, LONG* c, LONG* fs, LONG* fc) override {
    return filled(GR_POLYGON, i, p, w, s, c, fs, fc);
  }
  HRESULT AddArc(LONG sx, LONG sy, LONG ex, LONG ey, LONG cx, LONG cy, LONG w, LONG s,
                 LONG c) override {
    // Calls with plain coordinates log all their arguments. Those that take a variant, such as
    // AddRectangle, log only the name.
    rec("AddArc(" + args({sx, sy, ex, ey, cx, cy, w, s, c}) + ")");
    return add(GR_ARC, {sx, sy, ex, ey, cx, cy}, w, s, c, 0, 0);
  }
  HRESULT AddPie(LONG sx, LONG sy, LONG ex, LONG ey, LONG cx, LONG cy, LONG w, LONG s, LONG c,
                 LONG fs, LONG fc) override {
    rec("AddPie(" + args({sx, sy, ex, ey, cx, cy, w, s, c, fs, fc}) + ")");
    return add(GR_PIE, {sx, sy, ex, ey, cx, cy}, w, s, c, fs, fc);
  }
  HRESULT AddRectangle(VARIANT* p, LONG w, LONG s, LONG c, LONG fs, LONG fc) override {
    rec("AddRectangle");
    return add(GR_RECTANGLE, get_points(p), w, s, c, fs, fc);
  }
  HRESULT AddLine(LONG x1, LONG y1, LONG x2, LONG y2, LONG w, LONG s, LONG c) override {
    rec("AddLine(" + args({x1, y1, x2, y2, w, s, c}) + ")");
    return add(GR_LINE, {x1, y1, x2, y2}, w, s, c, 0, 0);
  }
  HRESULT AddPolygon(VARIANT* p, LONG w, LONG s, LONG c, LONG fs, LONG fc) override {
    rec("AddPolygon");
    return add(GR_POLYGON, get_points(p), w, s, c, fs, fc);
  }
  HRESULT AddPolyline(VARIANT* p, LONG w, LONG s, LONG c) override {
    rec("AddPolyline");
    return add(GR_POLYLINE, get_points(p), w, s, c, 0, 0);
  }
  HRESULT AddEllipse(VARIANT* p, LONG w, LONG s, LONG c, LONG fs, LONG fc) override {
    rec("AddEllipse");
    return add(GR_ELLIPSE, get_points(p), w, s, c, fs, fc);
  }

 private:
  size_t count(int16_t kind) const {
    return static_cast<size_t>(
        std::count_if(g_->begin(), g_->end(), [&](const Graphic& g) { return g.kind == kind; }));
  }
  // Finds the graphic at a position counted within one kind. The index is decremented only when
  // the kind matches, because && stops early otherwise. A negative index never reaches 0 and so
  // gives null, as does one past the last match.
  const Graphic* nth(int16_t kind, LONG index) const {
    for (const Graphic& g : *g_)
      if (g.kind == kind && index-- == 0) return &g;
    return nullptr;
  }
  // Stands in 0 for a coordinate that the graphic does not have, so a short point list cannot be
  // read past its end.
  static LONG pt(const Graphic& g, size_t i) { return i < g.points.size() ? g.points[i] : 0; }
  HRESULT add(int16_t kind, std::deque<int32_t> points, LONG w, LONG s, LONG c, LONG fs,
              LONG fc) {
    // Coordinates come in x, y pairs, so a last value without a partner is dropped: five values
    // are stored as two points. An empty list is accepted.
    if (points.size() % 2) points.pop_back();
    // Graphic takes style before width, while the parameters of this method have width first. Keep
    // the swap when changing either list.
    g_->push_back(Graphic{kind, std::move(points), s, w, c, fs, fc});
    return S_OK;
  }
  // Shared reader for the kinds whose points are returned as an array. The numbers are written
  // before the points are converted, so a null p gives E_POINTER with the other outputs already
  // filled in.
  HRESULT filled(int16_t kind, LONG i, VARIANT* p, LONG* w, LONG* s, LONG* c, LONG* fs,
                 LONG* fc) {
    const Graphic* g = nth(kind, i);
    if (!g) return E_INVALIDARG;
    put4(g->width, g->style, g->color, g->fill_style, w, s, c, fs);
    if (fc) *fc = g->fill_color;
    return put_points(g->points, p);
  }
  std::deque<Graphic>* g_;
};

// A pin in a shape's definition, as opposed to PinObject, which stands for a pin on a placed
// symbol. It has two independent lists, pin numbers and attributes, each with its own selection,
// so selecting in one leaves the other alone.
class ShapePinObject : public HostObject<IHostShapePin> {
 public:
  ShapePinObject(const DesignRef& d, ShapePin* p, const LogRef& log)
      : HostObject(d, log, IID_IHostShapePin, "ShapePin"), p_(p) {}
  HRESULT GetType(int16_t* v) override {
    if (!v) return E_POINTER;
    *v = p_->type;
    return S_OK;
  }
  HRESULT GetStyle(LONG* v) override { return put_long(p_->style, v); }
  HRESULT GetSide(int16_t* v) override {
    if (!v) return E_POINTER;
    *v = p_->side;
    return S_OK;
  }
  HRESULT GetPosition(LONG* x, LONG* y) override {
    put4(p_->x, p_->y, 0, 0, x, y, nullptr, nullptr);
    return S_OK;
  }
  HRESULT GetPinNumberCount(LONG* c) override { return put_count(p_->numbers.size(), c); }
  HRESULT SelectPinNumber(LONG i, LONG* s) override {
    return select(i, p_->numbers.size(), &number_, s);
  }
  // Pin numbers are stored as a list of Attribute, so a number has a position, colour and font
  // like other attributes.
  HRESULT GetPinNumber(IHostAttribute** a) override {
    return attr_get(p_->numbers, number_, a);
  }
  HRESULT GetAttributeCount(LONG* c) override { return put_count(p_->attributes.size(), c); }
  HRESULT SelectAttribute(LONG i, LONG* s) override {
    return select(i, p_->attributes.size(), &attr_, s);
  }
  HRESULT GetAttribute(IHostAttribute** a) override {
    return attr_get(p_->attributes, attr_, a);
  }
  HRESULT GetSwap(int16_t* v) override {
    if (!v) return E_POINTER;
    *v = p_->swap;
    return S_OK;
  }
  HRESULT GetGroup(int16_t* v) override {
    if (!v) return E_POINTER;
    *v = p_->group;
    return S_OK;
  }
  HRESULT AddAttribute() override { return rec("AddAttribute"), add_to(p_->attributes, &attr_); }

 private:
  ShapePin* p_;
  LONG number_ = -1;
  LONG attr_ = -1;
};

// One part of a shape, with its own graphics, pins and frame. The graphics object from GetGraphics
// points at the list inside this sub-shape, so what is drawn through it appears here without a
// further call.
class SubShapeObject : public HostObject<IHostSubShape> {
 public:
  SubShapeObject(const DesignRef& d, SubShape* s, const LogRef& log)
      : HostObject(d, log, IID_IHostSubShape, "SubShape"), s_(s) {}
  HRESULT GetGraphics(IHostGraphics** g) override {
    return put_item(make_graphics(design_, &s_->graphics, log_), g);
  }
  HRESULT GetCopyCount(LONG* c) override { return put_long(s_->copies, c); }
  HRESULT GetReferenceAttribute(IHostAttribute** a) override {
    return put_item(make_attribute(design_, &s_->reference, log_), a);
  }
  HRESULT GetPinCount(LONG* c) override { return put_count(s_->pins.size(), c); }
  HRESULT SelectPin(LONG i, LONG* st) override { return select(i, s_->pins.size(), &pin_, st); }
  HRESULT GetPin(IHostShapePin** p) override {
    ShapePin* sp = current_of(s_->pins, pin_);
    return put_item(sp ? make_shape_pin(design_, sp, log_) : nullptr, p);
  }
  HRESULT GetExtents(LONG* x1, LONG* y1, LONG* x2, LONG* y2) override {
    put4(s_->x1, s_->y1, s_->x2, s_->y2, x1, y1, x2, y2);
    return S_OK;
  }
  HRESULT GetAttributeCount(LONG* c) override { return put_count(s_->attributes.size(), c); }
  HRESULT GetAttribute(IHostAttribute** a) override {
    return attr_get(s_->attributes, attr_, a);
  }
  HRESULT SelectAttribute(LONG i, LONG* st) override {
    return select(i, s_->attributes.size(), &attr_, st);
  }
  HRESULT SetFrame(LONG x0, LONG y0, LONG x2, LONG y2) override {
    rec("SetFrame(" + args({x0, y0, x2, y2}) + ")");
    // put4 used as a setter: the targets are the four frame fields, so none of them is null and
    // all four are replaced.
    put4(x0, y0, x2, y2, &s_->x1, &s_->y1, &s_->x2, &s_->y2);
    return S_OK;
  }
  HRESULT AddPin(int16_t type, int16_t style, int16_t side, int16_t swap, int16_t group, LONG color,
                 LONG x, LONG y) override {
    rec("AddPin(" + args({type, style, side, swap, group, color, x, y}) + ")");
    // add_shape_pin creates the entry and returns a reference to it, which the lines below fill
    // in. The parameter order here differs between interface and fields only in name, not in
    // meaning, so each value goes to the field of the same name.
    ShapePin& p = add_shape_pin(*s_);
    p.type = type;
    p.style = style;
    p.side = side;
    p.swap = swap;
    p.group = group;
    p.color = color;
    p.x = x;
    p.y = y;
    // Takes the last pin as the new one and selects it, so GetPin right after AddPin returns the
    // pin just made.
    pin_ = static_cast<LONG>(s_->pins.size() - 1);
    return S_OK;
  }
  HRESULT AddAttribute() override { return rec("AddAttribute"), add_to(s_->attributes, &attr_); }

 private:
  SubShape* s_;
  LONG pin_ = -1;
  LONG attr_ = -1;
};

class ShapeObject : public HostObject<IHostShape> {
 public:
  ShapeObject(const DesignRef& d, Shape* s, const LogRef& log)
      : HostObject(d, log, IID_IHostShape, "Shape"), s_(s) {}
  HRESULT GetName(BSTR* v) override { return put_text(s_->name, v); }
  // A shape made by an import has no prefix of its own: its shown name
  // ("R?") holds the prefix before the number's "?".
  HRESULT GetReferencePrefix(BSTR* v) override {
    // An own prefix is returned unchanged. Only an empty one falls through to the shown name.
    if (!s_->prefix.empty()) return put_text(s_->prefix, v);
    const std::string& shown = s_->name_attr.value;
    // find gives 1 for "R?", so substr(0, 1) yields "R". Without a "?" it gives npos, and substr
    // then returns the whole text.
    return put_text(shown.substr(0, shown.find('?')), v);
  }
  HRESULT HasReference(LONG* v) override { return put_long(s_->has_reference, v); }
  HRESULT GetSubShapeCount(LONG* c) override { return put_count(s_->subs.size(), c); }
  HRESULT GetSubShape(IHostSubShape** p) override {
    SubShape* sub = current_of(s_->subs, sub_);
    return put_item(sub ? make_sub_shape(design_, sub, log_) : nullptr, p);
  }
  HRESULT SelectSubShape(LONG i, LONG* st) override { return select(i, s_->subs.size(), &sub_, st); }
  HRESULT GetAttributeCount(LONG* c) override { return put_count(s_->attributes.size(), c); }
  HRESULT SelectAttribute(LONG i, LONG* st) override {
    return select(i, s_->attributes.size(), &attr_, st);
  }
  HRESULT GetAttribute(IHostAttribute** a) override {
    return attr_get(s_->attributes, attr_, a);
  }
  HRESULT AddSubShape(BSTR name, LONG copies, int16_t gate_flag) override {
    rec("AddSubShape(" + quoted(name) + ", " + args({copies, gate_flag}) + ")");
    // emplace_back returns a reference to the new entry inside the deque, so the assignments below
    // fill the stored sub-shape and not a copy. It then becomes the current one for GetSubShape.
    SubShape& sub = s_->subs.emplace_back();
    sub.name = utf8_from_bstr(name);
    sub.copies = copies;
    sub.gate_flag = gate_flag;
    sub_ = static_cast<LONG>(s_->subs.size() - 1);
    return S_OK;
  }
  HRESULT AddAttribute() override { return rec("AddAttribute"), add_to(s_->attributes, &attr_); }
  // The name attribute is a field of the shape, apart from the attribute list. GetReferencePrefix
  // reads its value, so a change made through this object can change the prefix reported.
  HRESULT GetNameAttribute(IHostAttribute** a) override {
    return put_item(make_attribute(design_, &s_->name_attr, log_), a);
  }

 private:
  Shape* s_;
  LONG sub_ = -1;
  LONG attr_ = -1;
};

// --- parts, symbols, sheets ---

Sheet new_sheet(BSTR name, BSTR file, LONG grid, LONG x0, LONG y0, LONG x2, LONG y2) {
  Sheet s;
  s.name = utf8_from_bstr(name);
  s.file = utf8_from_bstr(file);
  s.grid = grid;
  put4(x0, y0, x2, y2, &s.x1, &s.y1, &s.x2, &s.y2);
  return s;
}

// Searches a sheet and everything below it for one section of a part. Both reference and section
// have to match. A sheet's own symbols are tried before its sub-sheets, so the match nearest to
// the starting sheet on a branch is found first.
Symbol* symbol_of(Sheet& sheet, const std::string& ref, int32_t section) {
  for (Symbol& s : sheet.symbols)
    if (s.part == ref && s.section == section) return &s;
  for (Sheet& sub : sheet.subsheets)
    if (Symbol* s = symbol_of(sub, ref, section)) return s;
  return nullptr;
}

// Searches depth first: a sheet, then its whole subtree, then its next sibling. If sheet "A"
// contains a "C" and a second top sheet is also named "C", the nested one is returned.
Sheet* sheet_named(std::deque<Sheet>& sheets, const std::string& name) {
  for (Sheet& s : sheets) {
    if (s.name == name) return &s;
    if (Sheet* sub = sheet_named(s.subsheets, name)) return sub;
  }
  return nullptr;
}

// The sub-sheet that the part stands for, when the sheet names it.
Sheet* sheet_of_part(std::deque<Sheet>& sheets, const std::string& ref) {
  for (Sheet& s : sheets) {
    if (s.symbol_part == ref) return &s;
    if (Sheet* sub = sheet_of_part(s.subsheets, ref)) return sub;
  }
  return nullptr;
}

// A part of the design. The part stores its shape and sub-sheet as names and its symbols are tied
// to it by reference text, so each related object is found by a search at the time of the call.
// The selected section decides which symbol GetSymbol returns.
class PartObject : public HostObject<IHostPart> {
 public:
  PartObject(const DesignRef& d, Part* p, const LogRef& log)
      : HostObject(d, log, IID_IHostPart, "Part"), p_(p) {}
  HRESULT GetReference(BSTR* v) override { return rec("GetReference"), put_text(p_->reference, v); }
  HRESULT GetShape(BSTR* v) override { return put_text(p_->shape, v); }
  HRESULT GetValue(BSTR* v) override { return put_text(p_->value, v); }
  HRESULT GetDevice(BSTR* v) override { return put_text(p_->device, v); }
  HRESULT GetShapeDefinition(IHostShape** s) override {
    // Exact comparison, first match wins. This differs from DesignObject::FindShape, which
    // searches through find_shape_nocase.
    for (Shape& sh : design_->shapes)
      if (sh.name == p_->shape) return put_item(make_shape(design_, &sh, log_), s);
    // The type is spelled out because the template cannot deduce it from nullptr alone. A part
    // whose shape is not in the design gives S_OK and a null shape.
    return put_item<IHostShape>(nullptr, s);
  }
  HRESULT GetSectionCount(LONG* c) override { return put_long(p_->sections, c); }
  HRESULT SelectSection(LONG i, LONG* st) override {
    // A negative section count is raised to 0 before the cast. Cast directly, -1 would turn into a
    // huge size and nearly any index would be accepted.
    return select(i, static_cast<size_t>(std::max(p_->sections, 0)), &section_, st);
  }
  HRESULT GetSymbol(IHostSymbol** s) override {
    Symbol* sym = nullptr;
    for (Sheet& sheet : design_->sheets)
      if (!sym && section_ >= 0) sym = symbol_of(sheet, p_->reference, section_);
    return put_item(sym ? make_symbol(design_, sym, log_) : nullptr, s);
  }
  // Gives 0 only when a variant is selected and it lists this part's reference as excluded,
  // otherwise 1. An index outside the variant list counts as no variant: with two variants, index
  // 2 gives 1 for each part. The choice comes from the design, so it follows
  // DesignObject::SelectVariant.
  HRESULT GetIncludeFlag(LONG* v) override {
    LONG include = 1;
    int32_t k = design_->selected_variant;
    if (k >= 0 && static_cast<size_t>(k) < design_->variants.size()) {
      const auto& ex = design_->variants[static_cast<size_t>(k)].excluded;
      if (std::find(ex.begin(), ex.end(), p_->reference) != ex.end()) include = 0;
    }
    return put_long(include, v);
  }
  HRESULT HasSubSheet(LONG* v) override { return put_long(sub_sheet() ? 1 : 0, v); }
  HRESULT GetSubSheet(IHostSheet** s) override {
    Sheet* sheet = sub_sheet();
    return put_item(sheet ? make_sheet(design_, sheet, log_) : nullptr, s);
  }

 private:
  // Serves both HasSubSheet and GetSubSheet, so the two agree. A sheet tied to this part's
  // reference is preferred over one with the right name, because two parts may name the same
  // sub-sheet and each have a sheet of its own. A part without a sub-sheet name is turned away
  // before either search.
  Sheet* sub_sheet() {
    if (p_->subsheet.empty()) return nullptr;
    if (Sheet* own = sheet_of_part(design_->sheets, p_->reference)) return own;
    return sheet_named(design_->sheets, p_->subsheet);
  }
  Part* p_;
  LONG section_ = -1;
};

// A placed symbol, that is, one section of a part on a sheet. It knows its part only by reference,
// so GetPart searches the design. Pins and attributes have separate selections.
class SymbolObject : public HostObject<IHostSymbol> {
 public:
  SymbolObject(const DesignRef& d, Symbol* s, const LogRef& log)
      : HostObject(d, log, IID_IHostSymbol, "Symbol"), s_(s) {}
  HRESULT GetPosition(LONG* x, LONG* y) override {
    put4(s_->x, s_->y, 0, 0, x, y, nullptr, nullptr);
    return S_OK;
  }
  HRESULT GetPinCount(LONG* c) override { return put_count(s_->pins.size(), c); }
  HRESULT SelectPin(LONG i, LONG* st) override { return select(i, s_->pins.size(), &pin_, st); }
  HRESULT GetOrientation(LONG* v) override { return put_long(s_->orientation, v); }
  HRESULT GetPin(IHostPin** p) override {
    Pin* pin = current_of(s_->pins, pin_);
    return put_item(pin ? make_pin(design_, pin, log_) : nullptr, p);
  }
  HRESULT GetAttributeCount(LONG* c) override { return put_count(s_->attributes.size(), c); }
  HRESULT SelectAttribute(LONG i, LONG* st) override {
    return select(i, s_->attributes.size(), &attr_, st);
  }
  HRESULT GetAttribute(IHostAttribute** a) override {
    return attr_get(s_->attributes, attr_, a);
  }
  HRESULT AddAttribute() override {
    rec("AddAttribute");
    s_->attributes.emplace_back();
    attr_ = static_cast<LONG>(s_->attributes.size() - 1);
    return S_OK;
  }
  HRESULT GetPart(IHostPart** p) override {
    Part* pt = part_by_reference(design_, s_->part);
    return put_item(pt ? make_part(design_, pt, log_) : nullptr, p);
  }
  HRESULT GetSectionIndex(LONG* v) override { return put_long(s_->section, v); }
  // The section's attribute is a field of the symbol, separate from both the attribute list and
  // the index that GetSectionIndex returns.
  HRESULT GetSection(IHostAttribute** a) override {
    return put_item(make_attribute(design_, &s_->section_attr, log_), a);
  }
  HRESULT SetPosition(LONG x, LONG y) override {
    rec("SetPosition(" + args({x, y}) + ")");
    s_->x = x;
    s_->y = y;
    return S_OK;
  }
  HRESULT SetOrientation(LONG v) override {
    return rec("SetOrientation(" + args({v}) + ")"), s_->orientation = v, S_OK;
  }
  HRESULT RemoveAttribute(LONG i, BSTR name) override {
    rec("RemoveAttribute(" + args({i}) + ", " + quoted(name) + ")");
    return remove_from(s_->attributes, i, name, &attr_);
  }

 private:
  Symbol* s_;
  LONG pin_ = -1;
  LONG attr_ = -1;
};

// A line segment with labels, used for the wires as well as the buses of a sheet. Its net is
// stored by name; an empty or unknown name makes GetNet return S_OK with a null net.
class WireObject : public HostObject<IHostWire> {
 public:
  WireObject(const DesignRef& d, Wire* w, const LogRef& log)
      : HostObject(d, log, IID_IHostWire, "Wire"), w_(w) {}
  HRESULT GetEnds(LONG* x1, LONG* y1, LONG* x2, LONG* y2) override {
    put4(w_->x1, w_->y1, w_->x2, w_->y2, x1, y1, x2, y2);
    return S_OK;
  }
  HRESULT GetLabelCount(LONG* c) override { return put_count(w_->labels.size(), c); }
  HRESULT SelectLabel(LONG i, LONG* st) override { return select(i, w_->labels.size(), &label_, st); }
  HRESULT GetLabel(IHostAttribute** a) override {
    return attr_get(w_->labels, label_, a);
  }
  HRESULT GetNet(IHostNet** n) override { return put_item(net_by_name(design_, w_->net, log_), n); }
  HRESULT AddLabel() override { return rec("AddLabel"), add_to(w_->labels, &label_); }

 private:
  Wire* w_;
  LONG label_ = -1;
};

// A sheet with its contents. Each kind of content has its own selection, so a client can hold a
// current wire, bus and symbol at the same time. Sub-sheets are sheets again, and GetSubSheet
// returns another object of this class, which is how a client walks down the hierarchy.
class SheetObject : public HostObject<IHostSheet> {
 public:
  SheetObject(const DesignRef& d, Sheet* s, const LogRef& log)
      : HostObject(d, log, IID_IHostSheet, "Sheet"), s_(s) {}
  HRESULT GetName(BSTR* v) override { return rec("GetName"), put_text(s_->name, v); }
  HRESULT GetWire(IHostWire** w) override { return wire(s_->wires, wire_, w); }
  HRESULT GetBus(IHostWire** w) override { return wire(s_->buses, bus_, w); }
  HRESULT GetSubSheetCount(LONG* c) override { return put_count(s_->subsheets.size(), c); }
  HRESULT SelectSubSheet(LONG i, LONG* st) override { return select(i, s_->subsheets.size(), &sub_, st); }
  HRESULT GetSubSheet(IHostSheet** p) override {
    Sheet* sh = current_of(s_->subsheets, sub_);
    return put_item(sh ? make_sheet(design_, sh, log_) : nullptr, p);
  }
  HRESULT GetWireCount(LONG* c) override { return put_count(s_->wires.size(), c); }
  HRESULT GetBusCount(LONG* c) override { return put_count(s_->buses.size(), c); }
  HRESULT GetShapeCount(LONG* c) override { return put_count(s_->shapes.size(), c); }
  HRESULT GetSymbolCount(LONG* c) override { return put_count(s_->symbols.size(), c); }
  HRESULT SelectWire(LONG i, LONG* st) override { return select(i, s_->wires.size(), &wire_, st); }
  HRESULT SelectBus(LONG i, LONG* st) override { return select(i, s_->buses.size(), &bus_, st); }
  HRESULT SelectShape(LONG i, LONG* st) override { return select(i, s_->shapes.size(), &shape_, st); }
  HRESULT SelectSymbol(LONG i, LONG* st) override {
    return select(i, s_->symbols.size(), &symbol_, st);
  }
  HRESULT GetSymbol(IHostSymbol** p) override {
    Symbol* sym = current_of(s_->symbols, symbol_);
    return put_item(sym ? make_symbol(design_, sym, log_) : nullptr, p);
  }
  HRESULT GetShape(IHostShape** p) override {
    // A sheet lists its shapes by name only. The selected name is looked up among the shapes of
    // the design, and a name without a definition gives a null shape.
    std::string* name = current_of(s_->shapes, shape_);
    if (name)
      for (Shape& sh : design_->shapes)
        if (sh.name == *name) return put_item(make_shape(design_, &sh, log_), p);
    return put_item<IHostShape>(nullptr, p);
  }
  HRESULT GetAttributeCount(LONG* c) override { return put_count(s_->attributes.size(), c); }
  HRESULT SelectAttribute(LONG i, LONG* st) override {
    return select(i, s_->attributes.size(), &attr_, st);
  }
  HRESULT GetAttribute(IHostAttribute** a) override {
    return attr_get(s_->attributes, attr_, a);
  }
  HRESULT GetGrid(LONG* g) override { return put_long(s_->grid, g); }
  HRESULT GetExtents(LONG* x1, LONG* y1, LONG* x2, LONG* y2) override {
    put4(s_->x1, s_->y1, s_->x2, s_->y2, x1, y1, x2, y2);
    return S_OK;
  }
  HRESULT GetJunctionCount(LONG* c) override { return put_count(s_->junctions.size(), c); }
  HRESULT GetJunctionPosition(LONG i, LONG* x, LONG* y) override {
    // Junctions have no selection of their own; the index passed in goes through the same range
    // check as a stored one.
    Junction* j = current_of(s_->junctions, i);
    if (!j) return E_INVALIDARG;
    put4(j->x, j->y, 0, 0, x, y, nullptr, nullptr);
    return S_OK;
  }
  HRESULT GetJunctionNet(LONG i, IHostNet** n) override {
    Junction* j = current_of(s_->junctions, i);
    // A bad index gives S_OK with a null net here, while GetJunctionPosition answers the same
    // index with E_INVALIDARG.
    return put_item(j ? net_by_name(design_, j->net, log_) : nullptr, n);
  }
  HRESULT GetGraphicCount(LONG* c) override { return put_count(s_->graphics.size(), c); }
  HRESULT SelectGraphic(LONG i, LONG* st) override {
    return select(i, s_->graphics.size(), &graphic_, st);
  }
  // Reads the selected graphic. The numbers are written before the points, so a null points
  // argument gives E_POINTER with the rest filled in. e1 and e2 receive the fill style and fill
  // colour, matching AddGraphic.
  HRESULT GetGraphic(int16_t* kind, VARIANT* points, LONG* count, LONG* style, LONG* width,
                     LONG* color, LONG* e1, LONG* e2) override {
    Graphic* g = current_of(s_->graphics, graphic_);
    if (!g) return E_INVALIDARG;
    if (kind) *kind = g->kind;
    // The count is in points, not values: six stored numbers are reported as 3.
    put4(static_cast<LONG>(g->points.size() / 2), g->style, g->width, g->color, count, style,
         width, color);
    put4(g->fill_style, g->fill_color, 0, 0, e1, e2, nullptr, nullptr);
    return put_points(g->points, points);
  }
  HRESULT GetSymbolTag(BSTR* tag) override {
    // Works on the symbol chosen by SelectSymbol and shares that selection with GetSymbol. With
    // none selected the tag is an empty string and not an error.
    Symbol* sym = current_of(s_->symbols, symbol_);
    return put_text(sym ? sym->tag : std::string(), tag);
  }
  HRESULT AddWire(LONG x1, LONG y1, LONG x2, LONG y2) override {
    rec("AddWire(" + args({x1, y1, x2, y2}) + ")");
    return add_wire(s_->wires, &wire_, x1, y1, x2, y2);
  }
  HRESULT AddBus(LONG x1, LONG y1, LONG x2, LONG y2) override {
    rec("AddBus(" + args({x1, y1, x2, y2}) + ")");
    return add_wire(s_->buses, &bus_, x1, y1, x2, y2);
  }
  HRESULT AddSubSheet(BSTR name, BSTR file, LONG grid, LONG x0, LONG y0, LONG x2,
                      LONG y2) override {
    rec("AddSubSheet(" + quoted(name) + ", " + quoted(file) + ", " + args({grid, x0, y0, x2, y2}) +
        ")");
    add_sub_sheet(*design_, *s_, new_sheet(name, file, grid, x0, y0, x2, y2));
    // The new sheet is taken to be the last one in the list, so GetSubSheet can return it straight
    // away.
    sub_ = static_cast<LONG>(s_->subsheets.size() - 1);
    return S_OK;
  }
  HRESULT SheetComplete() override {
    rec("SheetComplete");
    // Runs over the whole design and not just this sheet, so it belongs after a sheet's contents
    // have been added.
    update_part_values(*design_);
    return S_OK;
  }
  HRESULT AddAttribute() override { return rec("AddAttribute"), add_to(s_->attributes, &attr_); }
  HRESULT PlaceSymbol(BSTR shape, BSTR reference, LONG offset, LONG section) override {
    rec("PlaceSymbol(" + quoted(shape) + ", " + quoted(reference) + ", " + args({offset, section}) +
        ")");
    Symbol* sym = place_symbol(*design_, *s_, utf8_from_bstr(shape), utf8_from_bstr(reference),
                               offset, section);
    // On success the last symbol becomes current and GetSymbol returns it. On failure the earlier
    // selection is cleared as well, so a client that ignores E_INVALIDARG gets a null symbol and
    // does not edit the previous one.
    symbol_ = sym ? static_cast<LONG>(s_->symbols.size() - 1) : -1;
    return sym ? S_OK : E_INVALIDARG;
  }
  HRESULT GetSheetSymbol(IHostSymbol** p) override {
    Symbol* sym = sheet_symbol(*design_, *s_);
    return put_item(sym ? make_symbol(design_, sym, log_) : nullptr, p);
  }
  HRESULT AddGraphic(int16_t kind, VARIANT* points, LONG count, LONG style, LONG width, LONG color,
                     LONG e1, LONG e2) override {
    rec("AddGraphic(" + args({kind, count, style, width, color, e1, e2}) + ")");
    std::deque<int32_t> pts = get_points(points);
    // The count is in points, so it is doubled, after the cast to keep the product out of LONG.
    // Six values with count 2 are cut to four. A negative count keeps everything, and a count
    // beyond the data adds nothing.
    if (count >= 0 && pts.size() > static_cast<size_t>(count) * 2) pts.resize(static_cast<size_t>(count) * 2);
    if (pts.size() % 2) pts.pop_back();
    // Style and width already stand in the order Graphic expects, unlike in GraphicsObject::add.
    s_->graphics.push_back(Graphic{kind, std::move(pts), style, width, color, e1, e2});
    graphic_ = static_cast<LONG>(s_->graphics.size() - 1);
    return S_OK;
  }

 private:
  // Appends to either list, wires or buses, and selects the new entry through the matching index,
  // which the caller passes along with the list.
  static HRESULT add_wire(std::deque<Wire>& list, LONG* cur, LONG x1, LONG y1, LONG x2, LONG y2) {
    Wire& w = list.emplace_back();
    put4(x1, y1, x2, y2, &w.x1, &w.y1, &w.x2, &w.y2);
    *cur = static_cast<LONG>(list.size() - 1);
    return S_OK;
  }
  HRESULT wire(std::deque<Wire>& list, LONG cur, IHostWire** out) {
    Wire* w = current_of(list, cur);
    return put_item(w ? make_wire(design_, w, log_) : nullptr, out);
  }
  Sheet* s_;
  LONG wire_ = -1, bus_ = -1, sub_ = -1, shape_ = -1, symbol_ = -1, attr_ = -1, graphic_ = -1;
};

// The root object, from which the others are reached. Its selections of part, net, sheet and shape
// are its own, but the variant is stored in the design, so it affects each object built on the
// same design.
class DesignObject : public HostObject<IHostDesign> {
 public:
  DesignObject(const DesignRef& d, const LogRef& log)
      : HostObject(d, log, IID_IHostDesign, "Design") {}
  HRESULT GetPartCount(LONG* c) override { return rec("GetPartCount"), put_count(parts().size(), c); }
  // The index counts within the list that parts() returns and not within the design's full list.
  // With parts R1, R2, R3 and a variant that excludes R2, index 1 is R3. After a change of variant
  // the stored index can mean another part, so select again.
  HRESULT SelectPart(LONG i, LONG* st) override { return select(i, parts().size(), &part_, st); }
  HRESULT GetPart(IHostPart** p) override {
    const std::vector<Part*>& list = parts();
    Part* pt = part_ >= 0 && static_cast<size_t>(part_) < list.size()
                   ? list[static_cast<size_t>(part_)]
                   : nullptr;
    return put_item(pt ? make_part(design_, pt, log_) : nullptr, p);
  }
  HRESULT GetNetCount(LONG* c) override { return rec("GetNetCount"), put_count(design_->nets.size(), c); }
  HRESULT SelectNet(LONG i, LONG* st) override { return select(i, design_->nets.size(), &net_, st); }
  HRESULT GetNet(IHostNet** n) override {
    Net* net = current_of(design_->nets, net_);
    return put_item(net ? make_net(design_, net, log_) : nullptr, n);
  }
  HRESULT GetVariantCount(LONG* c) override { return put_count(design_->variants.size(), c); }
  HRESULT SelectVariant(LONG i, LONG* st) override {
    rec("SelectVariant(" + std::to_string(i) + ")");
    // select writes through a LONG pointer, so a local takes the result before it is stored in the
    // design. An index out of range, such as -1, ends with no variant selected, which makes all
    // parts visible again.
    LONG cur = -1;
    select(i, design_->variants.size(), &cur, st);
    design_->selected_variant = cur;
    return S_OK;
  }
  HRESULT GetVariantName(BSTR* v) override {
    Variant* var = current_of(design_->variants, design_->selected_variant);
    return put_text(var ? var->name : std::string(), v);
  }
  HRESULT GetPath(BSTR* v) override { return rec("GetPath"), put_text(design_->path, v); }
  HRESULT GetTopSheetCount(LONG* c) override { return put_count(design_->sheets.size(), c); }
  HRESULT GetTopSheet(IHostSheet** s) override {
    Sheet* sh = current_of(design_->sheets, sheet_);
    return put_item(sh ? make_sheet(design_, sh, log_) : nullptr, s);
  }
  HRESULT SelectTopSheet(LONG i, LONG* st) override {
    return select(i, design_->sheets.size(), &sheet_, st);
  }
  // The current shape is set by CreateShape or by a successful FindShape; there is no call that
  // selects one by index.
  HRESULT GetCurrentShape(IHostShape** s) override {
    Shape* sh = current_of(design_->shapes, shape_);
    return put_item(sh ? make_shape(design_, sh, log_) : nullptr, s);
  }
  HRESULT CreateShape(BSTR name, int16_t component) override {
    rec("CreateShape(" + quoted(name) + ", " + args({component}) + ")");
    Shape& sh = design_->shapes.emplace_back();
    sh.name = utf8_from_bstr(name);
    sh.component = component;
    shape_ = static_cast<LONG>(design_->shapes.size() - 1);
    return S_OK;
  }
  HRESULT AddTopSheet(BSTR name, BSTR file, LONG grid, LONG x0, LONG y0, LONG x2,
                      LONG y2) override {
    rec("AddTopSheet(" + quoted(name) + ", " + quoted(file) + ", " + args({grid, x0, y0, x2, y2}) +
        ")");
    add_top_sheet(*design_, new_sheet(name, file, grid, x0, y0, x2, y2));
    sheet_ = static_cast<LONG>(design_->sheets.size() - 1);
    return S_OK;
  }
  HRESULT ImportComplete() override {
    rec("ImportComplete");
    update_part_values(*design_);
    return S_OK;
  }
  HRESULT FindShape(BSTR name, LONG* not_found) override {
    rec("FindShape(" + quoted(name) + ")");
    Shape* sh = find_shape_nocase(*design_, utf8_from_bstr(name));
    // A failed search leaves the current shape as it was, so the client has to look at not_found
    // before it uses GetCurrentShape.
    if (sh) shape_ = index_of(sh);
    // The flag is 0 for found and 1 for not found, unlike the Select calls, which report failure
    // as -1.
    return put_long(sh ? 0 : 1, not_found);
  }

 private:
  // Recovers the position by comparing addresses, because the search returns a pointer while the
  // selection is an index. Comparing names could stop at another shape with an equal name.
  LONG index_of(const Shape* sh) const {
    for (size_t i = 0; i < design_->shapes.size(); ++i)
      if (&design_->shapes[i] == sh) return static_cast<LONG>(i);
    return -1;
  }
  // The part list as the host shows it: while a variant is selected, only
  // the parts it keeps; with none (-1), all of them.
  const std::vector<Part*>& parts() {
    int32_t k = design_->selected_variant;
    // Stays null both for -1 and for an index past the end of the list, and null means no
    // filtering below.
    const Variant* var = k >= 0 && static_cast<size_t>(k) < design_->variants.size()
                             ? &design_->variants[static_cast<size_t>(k)]
                             : nullptr;
    // Rebuilt only when what it depends on may have changed.
    size_t key[3] = {static_cast<size_t>(k + 1), design_->parts.size(),
                     var ? var->excluded.size() : 0};
    // The key holds the variant index plus one, the number of parts and the number of exclusions.
    // Variant 0 with two exclusions in a design of ten parts gives {1, 10, 2}, and no variant
    // gives {0, 10, 0}. An empty list is always built again, since the initial all-zero key says
    // nothing about whether a list was made.
    if (std::equal(key, key + 3, parts_key_) && !parts_.empty()) return parts_;
    std::copy(key, key + 3, parts_key_);
    parts_.clear();
    for (Part& p : design_->parts)
      if (!var || std::find(var->excluded.begin(), var->excluded.end(), p.reference) ==
                      var->excluded.end())
        parts_.push_back(&p);
    return parts_;
  }
  // Holds pointers into the design's part list, not copies. The reference that parts() returns is
  // to this member, so a later call that rebuilds it changes what the earlier caller sees.
  std::vector<Part*> parts_;
  size_t parts_key_[3] = {};
  LONG part_ = -1, net_ = -1, sheet_ = -1, shape_ = -1;
};

// Creates an object and takes one reference before handing it out. put_item depends on this: it
// passes that reference on to the client, or releases it when there is no place to store the
// pointer. Obj and Itf have to be named by the caller; the constructor arguments are deduced.
template <class Obj, class Itf, class... A>
Itf* make(A&&... args) {
  Obj* o = new Obj(std::forward<A>(args)...);
  o->AddRef();
  return o;
}

}  // namespace

// The factories from here on are the way in to the classes above, which also call them to wrap
// each other's children. Each returns a pointer that the receiver has to release. The data pointer
// is kept as it is, so it must point at an element of the design passed as d and stay valid while
// the object is in use.
IHostDesign* make_design(const DesignRef& d, const LogRef& log) {
  return make<DesignObject, IHostDesign>(d, log);
}
IHostSheet* make_sheet(const DesignRef& d, Sheet* s, const LogRef& log) {
  return make<SheetObject, IHostSheet>(d, s, log);
}
IHostSymbol* make_symbol(const DesignRef& d, Symbol* s, const LogRef& log) {
  return make<SymbolObject, IHostSymbol>(d, s, log);
}
IHostPart* make_part(const DesignRef& d, Part* p, const LogRef& log) {
  return make<PartObject, IHostPart>(d, p, log);
}
IHostPin* make_pin(const DesignRef& d, Pin* p, const LogRef& log) {
  return make<PinObject, IHostPin>(d, p, log);
}
IHostNetPin* make_net_pin(const DesignRef& d, NetPin* p, const LogRef& log) {
  return make<NetPinObject, IHostNetPin>(d, p, log);
}
IHostNet* make_net(const DesignRef& d, Net* n, const LogRef& log) {
  return make<NetObject, IHostNet>(d, n, log);
}
IHostAttribute* make_attribute(const DesignRef& d, Attribute* a, const LogRef& log) {
  return make<AttributeObject, IHostAttribute>(d, a, log);
}
IHostFont* make_font(const DesignRef& d, Font* f, const LogRef& log) {
  return make<FontObject, IHostFont>(d, f, log);
}
IHostWire* make_wire(const DesignRef& d, Wire* w, const LogRef& log) {
  return make<WireObject, IHostWire>(d, w, log);
}
IHostShape* make_shape(const DesignRef& d, Shape* s, const LogRef& log) {
  return make<ShapeObject, IHostShape>(d, s, log);
}
IHostSubShape* make_sub_shape(const DesignRef& d, SubShape* s, const LogRef& log) {
  return make<SubShapeObject, IHostSubShape>(d, s, log);
}
IHostShapePin* make_shape_pin(const DesignRef& d, ShapePin* p, const LogRef& log) {
  return make<ShapePinObject, IHostShapePin>(d, p, log);
}
IHostPinData* make_pin_data(const DesignRef& d, PinData* p, const LogRef& log) {
  return make<PinDataObject, IHostPinData>(d, p, log);
}
// Takes the whole list and not one graphic, because GraphicsObject counts and appends across all
// kinds.
IHostGraphics* make_graphics(const DesignRef& d, std::deque<Graphic>* g, const LogRef& log) {
  return make<GraphicsObject, IHostGraphics>(d, g, log);
}

}  // namespace host
