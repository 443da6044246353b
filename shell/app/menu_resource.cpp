/*
 * Turns line-based menu text into trees of menu nodes and lists of accelerators. One pass trims
 * each line and reads it by the current state: inside an accelerator table, inside a menu, or
 * outside both. Parsing stops at the first bad line, and entries read before it stay in the
 * result. The program's own menus are parsed on first use and then shared.
 */
#include "shell/app/menu_resource.h"

#include <cstdio>
#include <cstdlib>

#include "data/strings/vexon_strings.h"

namespace {
// The quoted text of line from pos, with \t, \" and \\ as escapes.
bool quoted(const std::string& line, size_t pos, std::string* text) {
  pos = line.find('"', pos);
  if (pos == std::string::npos) return false;
  text->clear();
  for (size_t i = pos + 1; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') return true;
    // A backslash takes the next character with it: t gives a tab, n a newline, and others stand
    // for themselves. Text without a closing quote fails.
    if (c == '\\' && i + 1 < line.size()) {
      char e = line[++i];
      *text += e == 't' ? '\t' : e == 'n' ? '\n' : e;
    } else {
      *text += c;
    }
  }
  return false;
}

std::string trimmed(std::string_view s) {
  size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
  return a == std::string_view::npos ? std::string() : std::string(s.substr(a, b - a + 1));
}
}  // namespace

bool parse_menu_resources(std::string_view text, MenuResources* out, std::string* error) {
  int line_no = 0;
  auto fail = [&](const char* why) {
    if (error) *error = "line " + std::to_string(line_no) + ": " + why;
    return false;
  };
  // The innermost list is last. The pointers stay valid because a parent list doesn't grow while
  // its child is open, and map entries don't move.
  std::vector<std::vector<MenuNode>*> open;  // menu bar, then open popups
  int accel = -1;
  while (!text.empty()) {
    ++line_no;
    size_t end = text.find('\n');
    std::string line = trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line[0] == '#' || line.rfind("toolbar ", 0) == 0) continue;
    if (accel >= 0) {
      if (line == "end") {
        accel = -1;
        continue;
      }
      // Splits at the first space: "F5 120" gives key "F5" and id 120.
      size_t sp = line.find(' ');
      if (sp == std::string::npos) return fail("bad accelerator");
      int id = std::atoi(line.c_str() + sp + 1);
      if (id <= 0) return fail("bad accelerator");
      out->accels[accel].emplace_back(line.substr(0, sp), id);
      continue;
    }
    if (line.rfind("menu ", 0) == 0) {
      if (!open.empty()) return fail("menu inside a menu");
      open.push_back(&out->menus[std::atoi(line.c_str() + 5)]);
    } else if (line.rfind("accel ", 0) == 0) {
      if (!open.empty()) return fail("accelerators inside a menu");
      accel = std::atoi(line.c_str() + 6);
    } else if (open.empty()) {
      return fail("outside a menu");
    } else if (line == "end") {
      open.pop_back();
    } else if (line == "separator") {
      open.back()->push_back({MenuNode::Separator, 0, {}, {}});
    } else if (line.rfind("popup ", 0) == 0) {
      MenuNode n{MenuNode::Popup, 0, {}, {}};
      if (!quoted(line, 6, &n.text)) return fail("bad popup");
      open.back()->push_back(std::move(n));
      // Points into the stored node, since n was moved from; lines up to the matching end become
      // its children.
      open.push_back(&open.back()->back().children);
    } else if (line.rfind("item ", 0) == 0) {
      MenuNode n{MenuNode::Item, std::atoi(line.c_str() + 5), {}, {}};
      if (n.id <= 0 || !quoted(line, 5, &n.text)) return fail("bad item");
      open.back()->push_back(std::move(n));
    } else {
      return fail("unknown line");
    }
  }
  if (!open.empty() || accel >= 0) return fail("missing end");
  return true;
}

const MenuResources& vexon_menus() {
  static const MenuResources menus = [] {
    MenuResources m;
    std::string error;
    // An error is only printed; the menus read before the bad line are still returned.
    if (!parse_menu_resources(vexon_menu_text(), &m, &error))
      std::fprintf(stderr, "vexon.menu: %s\n", error.c_str());
    return m;
  }();
  return menus;
}
