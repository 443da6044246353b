/*
 * Finds strings and tool bars by id through the tables of a module, and fills such tables from
 * text. A lookup asks the state's own table, then the linked ones in link order, and stops at the
 * first hit. The state to ask is tracked per thread: a scope object swaps one in and later puts
 * the former one back, and with none swapped in the program's state answers. The parsers write
 * straight into the table, so entries read before a bad line stay there.
 */
#include "platform/sys/resources.h"

#include <cstdlib>

#include <algorithm>
#include <string>

namespace sys {

// The table is kept by pointer, so it must outlive its use through this state. Null is ignored.
void ModuleState::link(const ResourceTable* table) {
  if (table && std::find(chain_.begin(), chain_.end(), table) == chain_.end())
    chain_.push_back(table);
}

static bool find_in(const ResourceTable* t, uint32_t id, std::string* text) {
  if (!t) return false;
  auto it = t->strings.find(id);
  if (it == t->strings.end()) return false;
  *text = it->second;
  return true;
}

bool ModuleState::load_string(uint32_t id, std::string* text) const {
  if (find_in(own_, id, text)) return true;
  for (const ResourceTable* t : chain_)
    if (find_in(t, id, text)) return true;
  return false;
}

bool ModuleState::load_toolbar(uint32_t id, std::vector<uint32_t>* buttons) const {
  auto find = [&](const ResourceTable* t) {
    if (!t) return false;
    auto it = t->toolbars.find(id);
    if (it == t->toolbars.end()) return false;
    *buttons = it->second;
    return true;
  };
  if (find(own_)) return true;
  for (const ResourceTable* t : chain_)
    if (find(t)) return true;
  return false;
}

// The first number is the bar's id, the rest its buttons: "toolbar 5 10 0 11" gives toolbars[5] =
// {10, 0, 11}. An id alone stores an empty bar, and a repeated id replaces the earlier bar.
bool parse_toolbars(std::string_view text, ResourceTable* table, std::string* error) {
  int line_no = 0;
  while (!text.empty()) {
    ++line_no;
    size_t end = text.find('\n');
    // A copy, because strtoul needs a terminating zero byte, which a slice of text lacks.
    std::string line(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.rfind("toolbar ", 0) != 0) continue;
    std::vector<uint32_t> ids;
    const char* p = line.c_str() + 8;
    char* next = nullptr;
    for (;;) {
      while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
      if (!*p) break;
      unsigned long v = std::strtoul(p, &next, 10);
      // next == p means no digits were read: "12x" yields 12, then fails here at the x.
      if (next == p || v > 0xFFFFFFFFul) {
        if (error) *error = "line " + std::to_string(line_no) + ": bad tool bar";
        return false;
      }
      ids.push_back(static_cast<uint32_t>(v));
      p = next;
    }
    if (ids.empty()) {
      if (error) *error = "line " + std::to_string(line_no) + ": bad tool bar";
      return false;
    }
    const uint32_t id = ids.front();
    ids.erase(ids.begin());
    table->toolbars[id] = std::move(ids);
  }
  return true;
}

bool parse_string_table(std::string_view text, ResourceTable* table, std::string* error) {
  int line_no = 0;
  auto fail = [&](const char* why) {
    if (error) *error = "line " + std::to_string(line_no) + ": " + why;
    return false;
  };
  while (!text.empty()) {
    ++line_no;
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    size_t i = line.find_first_not_of(" \t\r");
    if (i == std::string_view::npos || line[i] == '#') continue;
    uint32_t id = 0;
    size_t digits = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, ++digits) {
      id = id * 10 + static_cast<uint32_t>(line[i] - '0');
      // Tested after each digit, so id never exceeds 65535 * 10 + 9 and cannot wrap, however long
      // the number is.
      if (id > 0xFFFF) return fail("id above 65535");
    }
    if (digits == 0) return fail("no id");
    i = line.find_first_not_of(" \t", i);
    if (i == std::string_view::npos || line[i] != '"') return fail("no opening quote");
    std::string value;
    bool closed = false;
    for (++i; i < line.size(); ++i) {
      char c = line[i];
      if (c == '"') {
        closed = true;
        ++i;
        break;
      }
      if (c == '\\') {
        // A backslash that ends the line leaves closed false, so it is reported as a missing
        // closing quote.
        if (++i == line.size()) break;
        switch (line[i]) {
          case 'n': c = '\n'; break;
          case 't': c = '\t'; break;
          case '"': c = '"'; break;
          case '\\': c = '\\'; break;
          default: return fail("unknown escape");
        }
      }
      value += c;
    }
    if (!closed) return fail("no closing quote");
    if (line.find_first_not_of(" \t\r", i) != std::string_view::npos) return fail("text after the quote");
    // emplace does not overwrite, so an id already in the table, even from an earlier call, fails
    // and keeps its first text.
    if (!table->strings.emplace(id, std::move(value)).second) return fail("id given twice");
  }
  return true;
}

// Which module state is current on this thread.
static thread_local ModuleState* current_state = nullptr;

ModuleState& app_module_state() {
  static ModuleState app;
  return app;
}

ModuleState& current_module_state() {
  return current_state ? *current_state : app_module_state();
}

// Scopes must end in reverse order on the thread that opened them, since each restores the pointer
// it found. state must outlive the scope.
ModuleStateScope::ModuleStateScope(ModuleState& state) : previous_(current_state) {
  current_state = &state;
}

ModuleStateScope::~ModuleStateScope() { current_state = previous_; }

}  // namespace sys
