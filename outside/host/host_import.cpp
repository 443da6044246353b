// The stand-in's rules for the objects the old-format import builds.
#include <strings.h>

#include "outside/host/host_model.h"

namespace host {

namespace {

// Finds the part or appends a new one with only its reference set, so callers can assign fields
// without asking whether it existed. The result refers into d.parts.
Part& part_of(Design& d, const std::string& reference) {
  for (Part& p : d.parts)
    if (p.reference == reference) return p;
  Part& p = d.parts.emplace_back();
  p.reference = reference;
  return p;
}

// "A" to "Z", then "AA", "AB", ...
std::string section_letters(int32_t index) {
  // Works from the last letter to the first in a base 26 that has no zero, hence the n - 1. Index
  // 27 starts with n = 28, gives 'B', goes on with n = 1, gives 'A', and ends as "AB". The 64-bit
  // n keeps the + 1 from overflowing.
  std::string s;
  for (int64_t n = static_cast<int64_t>(index) + 1; n > 0; n = (n - 1) / 26)
    s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
  return s;
}

// Tries the base itself, then base_1, base_2 and so on until no part has that exact reference.
std::string free_reference(const Design& d, const std::string& base) {
  std::string ref = base;
  for (int n = 1; find_part(d, ref); ++n) ref = base + "_" + std::to_string(n);
  return ref;
}

}  // namespace

Shape* find_shape_nocase(Design& d, const std::string& name) {
  for (Shape& s : d.shapes)
    if (strcasecmp(s.name.c_str(), name.c_str()) == 0) return &s;
  return nullptr;
}

// Gives the pin one empty number per copy, so sub.copies must be set before pins are added.
ShapePin& add_shape_pin(SubShape& sub) {
  ShapePin& pin = sub.pins.emplace_back();
  for (int32_t i = 0; i < sub.copies; ++i) pin.numbers.emplace_back();
  return pin;
}

Symbol* place_symbol(Design& d, Sheet& sheet, const std::string& shape_name,
                     const std::string& reference, int32_t offset, int32_t section) {
  // All refusals come before the first change, so a null result leaves the design as it was.
  Shape* shape = find_shape_nocase(d, shape_name);
  if (!shape || offset < 0 || static_cast<size_t>(offset) >= shape->subs.size() || section < 0)
    return nullptr;
  const SubShape& sub = shape->subs[static_cast<size_t>(offset)];
  int32_t first = 0, sections = 0;
  for (size_t i = 0; i < shape->subs.size(); ++i) {
    // Sections are counted through the whole part. With copies 2 and 1, offset 1 and section 0
    // give first = 2, so the symbol gets section 2, letter "C", of 3.
    if (i == static_cast<size_t>(offset)) first = sections;
    sections += shape->subs[i].copies;
  }
  Part& part = part_of(d, reference);
  part.shape = shape->name;
  part.sections = sections;
  bool used = false;
  for (const std::string& u : sheet.shapes) used = used || u == shape->name;
  if (!used) sheet.shapes.push_back(shape->name);

  Symbol& sym = sheet.symbols.emplace_back();
  sym.part = reference;
  sym.section = first + section;
  sym.section_attr.value = section_letters(sym.section);
  for (const ShapePin& sp : sub.pins) {
    Pin& pin = sym.pins.emplace_back();
    // A pin without a number for this section keeps its default one.
    if (static_cast<size_t>(section) < sp.numbers.size())
      pin.number = sp.numbers[static_cast<size_t>(section)];
  }
  return &sym;
}

Sheet& add_sub_sheet(Design& d, Sheet& parent, Sheet sheet) {
  // Copied because sheet is moved from below, while the name is still needed afterwards.
  std::string name = sheet.name;
  std::string ref = free_reference(d, name.empty() ? std::string("SHEET") : name);
  sheet.symbol_part = ref;
  Sheet& sub = parent.subsheets.emplace_back(std::move(sheet));
  Symbol* sym = place_symbol(d, parent, name, ref, 0, 0);
  if (!sym) {
    // No shape of that name: a symbol without pins still stands for it.
    sym = &parent.symbols.emplace_back();
    sym->part = ref;
    sym->section_attr.value = section_letters(0);
    part_of(d, ref).shape = name;
  }
  part_of(d, ref).subsheet = name;
  return sub;
}

Sheet& add_top_sheet(Design& d, Sheet sheet) {
  Sheet& top = d.sheets.emplace_back(std::move(sheet));
  Symbol& sym = top.own_symbol.emplace_back();
  sym.section_attr.value = section_letters(0);
  // A top sheet has no parent to hold its symbol, so its pins come from the first sub-shape, with
  // the first number of each.
  if (Shape* shape = find_shape_nocase(d, top.name); shape && !shape->subs.empty())
    for (const ShapePin& sp : shape->subs.front().pins) {
      Pin& pin = sym.pins.emplace_back();
      if (!sp.numbers.empty()) pin.number = sp.numbers.front();
    }
  return top;
}

// Takes the first symbol of the part, whatever its section.
static Symbol* symbol_in(std::deque<Sheet>& sheets, const std::string& ref) {
  for (Sheet& s : sheets) {
    for (Symbol& sym : s.symbols)
      if (sym.part == ref) return &sym;
    if (Symbol* sym = symbol_in(s.subsheets, ref)) return sym;
  }
  return nullptr;
}

Symbol* sheet_symbol(Design& d, Sheet& sheet) {
  if (!sheet.own_symbol.empty()) return &sheet.own_symbol.front();
  return sheet.symbol_part.empty() ? nullptr : symbol_in(d.sheets, sheet.symbol_part);
}

static void collect_values(std::deque<Sheet>& sheets, Design& d) {
  for (Sheet& s : sheets) {
    for (Symbol& sym : s.symbols) {
      Part* part = nullptr;
      for (Part& p : d.parts)
        if (p.reference == sym.part) part = &p;
      if (!part) continue;
      for (const Attribute& a : sym.attributes) {
        // Later symbols overwrite earlier ones, so the last attribute met in sheet order decides;
        // a part without one keeps its value.
        if (a.name == "KT_VALUE") part->value = a.value;
        if (a.name == "KT_DEVICE") part->device = a.value;
      }
    }
    collect_values(s.subsheets, d);
  }
}

void update_part_values(Design& d) { collect_values(d.sheets, d); }

}  // namespace host
