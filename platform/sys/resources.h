// Resources by module and the chain they are found through.
//
// Each module (the program, a shared library, an add-in) owns one
// ResourceTable with its string table (bitmaps and dialog templates join it
// later). A ModuleState is the framework state of one module: its own table
// first, then the tables linked into it, in link order. The program's state
// is the default current state; an add-in makes its own state current while
// its code runs (ModuleStateScope), so a library's resources are found from
// an add-in's code only when they were linked into the add-in's state.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

struct ResourceTable {
  std::string module;                     // module name, for messages
  std::map<uint32_t, std::string> strings;  // string table by id
  // Tool bars by id: the buttons' command ids in order, 0 for a separator.
  std::map<uint32_t, std::vector<uint32_t>> toolbars;
};

class ModuleState {
 public:
  explicit ModuleState(const ResourceTable* own = nullptr) : own_(own) {}
  void set_own(const ResourceTable* own) { own_ = own; }
  // Appends table to the chain (once; a second link is ignored).
  void link(const ResourceTable* table);
  // The string of id: own table first, then the chain. False when no
  // table has it (text untouched).
  bool load_string(uint32_t id, std::string* text) const;
  // The buttons of tool bar id, found as strings are.
  bool load_toolbar(uint32_t id, std::vector<uint32_t>* buttons) const;
  const std::vector<const ResourceTable*>& chain() const { return chain_; }

 private:
  const ResourceTable* own_;
  std::vector<const ResourceTable*> chain_;
};

// Reads a string table in its readable form into table->strings: one entry
// a line, a decimal id, blanks and the text in double quotes with \n, \t,
// \" and \\ as escapes; blank lines and lines starting with '#' are skipped.
// False with *error naming the first bad line (entries before it are kept).
bool parse_string_table(std::string_view text, ResourceTable* table, std::string* error);

// Reads the lines "toolbar <id> <button ids...>" of text into
// table->toolbars; other lines are left to their own readers. False with
// *error naming the first bad toolbar line.
bool parse_toolbars(std::string_view text, ResourceTable* table, std::string* error);

// The program's own state (its own table is set by the program).
ModuleState& app_module_state();
// The state whose chain is searched now.
ModuleState& current_module_state();

// Makes state current for the scope's life.
class ModuleStateScope {
 public:
  explicit ModuleStateScope(ModuleState& state);
  ~ModuleStateScope();
  ModuleStateScope(const ModuleStateScope&) = delete;
  ModuleStateScope& operator=(const ModuleStateScope&) = delete;

 private:
  ModuleState* previous_;
};

}  // namespace sys
