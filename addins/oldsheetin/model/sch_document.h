// The root of one import's model: the top sheet and every shape and symbol
// the readers of that import found. The document owns them all.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "addins/oldsheetin/model/sch_shape.h"
#include "addins/oldsheetin/model/sch_symbol.h"

class CSchDocument {
 public:
  CSchDocument() = default;
  CSchDocument(const CSchDocument&) = delete;
  CSchDocument& operator=(const CSchDocument&) = delete;
  ~CSchDocument() { Clear(); }

  // Appends a copy of shape and returns it.
  CSchShape* AddShape(const CSchShape& shape);
  // The first shape of that name without regard to case; null when none.
  CSchShape* FindShape(const std::string& name) const;
  // Element i; null when i, taken as unsigned, is not below the count.
  CSchShape* GetShape(int i) const;
  CSchSymbol* GetSymbol(int i) const;
  // Appends a copy of symbol and returns it.
  CSchSymbol* AddSymbol(const CSchSymbol& symbol);
  // Deletes every shape and symbol, then the top sheet's contents.
  void Clear();

  CSchSheet sheet;
  std::vector<std::unique_ptr<CSchShape>> shapes;
  std::vector<std::unique_ptr<CSchSymbol>> symbols;
};
