// Walks over the host's sheet objects as the exports read them: each
// object is selected, fetched, handed to f while held, and released.
#pragma once

#include <string>
#include <vector>

#include "outside/host/host_interfaces.h"
#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "platform/sys/win_types.h"

// The wires (buses: the buses) of a sheet.
template <class F>
void ForEachWire(IHostSheet* sheet, bool buses, F f) {
  LONG n = 0, status = 0;
  buses ? sheet->GetBusCount(&n) : sheet->GetWireCount(&n);
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IHostWire> wire;
    if (buses) sheet->SelectBus(i, &status), sheet->GetBus(wire.out());
    else sheet->SelectWire(i, &status), sheet->GetWire(wire.out());
    if (wire) f(wire.get());
  }
}

template <class F>
void ForEachLabel(IHostWire* wire, F f) {
  LONG n = 0, status = 0;
  wire->GetLabelCount(&n);
  for (LONG i = 0; i < n; ++i) {
    wire->SelectLabel(i, &status);
    ComPtr<IHostAttribute> label;
    wire->GetLabel(label.out());
    if (label) f(label.get());
  }
}

// The attributes of anything with GetAttributeCount, SelectAttribute and
// GetAttribute (sheets, symbols, pins, shapes and their parts).
template <class Holder, class F>
void ForEachAttribute(Holder* holder, F f) {
  LONG n = 0, status = 0;
  holder->GetAttributeCount(&n);
  for (LONG i = 0; i < n; ++i) {
    holder->SelectAttribute(i, &status);
    ComPtr<IHostAttribute> a;
    holder->GetAttribute(a.out());
    if (a) f(a.get());
  }
}

// The sub-shape that shows section `section` of a part of shape. The host
// counts sections over the copies of the sub-shapes in order (one with four
// copies holds sections 0 to 3); *index gets the sub-shape's index. None
// when the shape has fewer sections.
ComPtr<IHostSubShape> SubShapeOfSection(IHostShape* shape, LONG section, LONG* index);

// The text a host getter gives, as ANSI text; "" when it gives none.
template <class T>
std::string HostText(T* object, HRESULT (T::*getter)(BSTR*)) {
  BStr b;
  if (!object || FAILED((object->*getter)(b.out()))) return "";
  return b.ansi();
}

// Walks a counted list of the host (count, select, get) in host order, each
// object held while f runs; an object the host does not give is skipped. f
// answers false to end the walk, and the walk then answers false.
template <class Owner, class Item, class F>
bool ForEachItem(Owner* owner, HRESULT (Owner::*count)(LONG*),
                 HRESULT (Owner::*select)(LONG, LONG*), HRESULT (Owner::*get)(Item**), F f) {
  LONG n = 0, status = 0;
  (owner->*count)(&n);
  for (LONG i = 0; i < n; ++i) {
    (owner->*select)(i, &status);
    ComPtr<Item> item;
    (owner->*get)(item.out());
    if (item && !f(item.get())) return false;
  }
  return true;
}

template <class F>
bool ForEachTopSheet(IHostDesign* design, F f) {
  return ForEachItem(design, &IHostDesign::GetTopSheetCount, &IHostDesign::SelectTopSheet,
                     &IHostDesign::GetTopSheet, f);
}
template <class F>
bool ForEachSymbol(IHostSheet* sheet, F f) {
  return ForEachItem(sheet, &IHostSheet::GetSymbolCount, &IHostSheet::SelectSymbol,
                     &IHostSheet::GetSymbol, f);
}
template <class F>
bool ForEachSubSheet(IHostSheet* sheet, F f) {
  return ForEachItem(sheet, &IHostSheet::GetSubSheetCount, &IHostSheet::SelectSubSheet,
                     &IHostSheet::GetSubSheet, f);
}
template <class F>
bool ForEachPin(IHostSymbol* symbol, F f) {
  return ForEachItem(symbol, &IHostSymbol::GetPinCount, &IHostSymbol::SelectPin,
                     &IHostSymbol::GetPin, f);
}

// The points of a host point list: a VARIANT holding 32-bit integers x0,
// y0, x1, y1, ...; an odd last element is ignored, no array gives none.
std::vector<CPoint> ReadHostPoints(const VARIANT& list);

// Writes text to path with CR LF line ends; false when the file could not
// be created or not written in full (checked at close).
bool WriteTextFile(const std::string& path, const std::string& text);
