/*
 * Stores copies of the shapes and symbols it is given and looks them up by name or index; the
 * returned pointers stay good while the vectors grow, since these hold only pointers.
 */
#include "addins/oldsheetin/model/sch_document.h"

#include <strings.h>

CSchShape* CSchDocument::AddShape(const CSchShape& shape) {
  auto copy = std::make_unique<CSchShape>();
  copy->CopyFrom(shape);
  return shapes.emplace_back(std::move(copy)).get();
}

CSchShape* CSchDocument::FindShape(const std::string& name) const {
  for (const auto& s : shapes)
    if (strcasecmp(s->name.c_str(), name.c_str()) == 0) return s.get();
  return nullptr;
}

CSchShape* CSchDocument::GetShape(int i) const {
  // One comparison rejects both ends: a negative i turns into a huge unsigned number, -1 into
  // 4294967295, and so is not below the count.
  return static_cast<size_t>(static_cast<unsigned>(i)) < shapes.size()
             ? shapes[static_cast<unsigned>(i)].get()
             : nullptr;
}

CSchSymbol* CSchDocument::GetSymbol(int i) const {
  return static_cast<size_t>(static_cast<unsigned>(i)) < symbols.size()
             ? symbols[static_cast<unsigned>(i)].get()
             : nullptr;
}

CSchSymbol* CSchDocument::AddSymbol(const CSchSymbol& symbol) {
  auto copy = std::make_unique<CSchSymbol>();
  copy->CopyFrom(symbol);
  return symbols.emplace_back(std::move(copy)).get();
}

void CSchDocument::Clear() {
  shapes.clear();
  // Symbols first: a placed part on the sheet loses its owner, not its life.
  symbols.clear();
  sheet.ClearContents();
}
