// Menus and accelerator tables read from their readable form (menu bars of
// popups and items, accelerator tables of key and command).
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct MenuNode {
  enum Kind { Item, Separator, Popup } kind = Item;
  int id = 0;                      // Item: the command id
  std::string text;                // Item, Popup: the text ("\t" before the key hint)
  std::vector<MenuNode> children;  // Popup
};

struct MenuResources {
  std::map<int, std::vector<MenuNode>> menus;              // menu bar id -> popups
  std::map<int, std::vector<std::pair<std::string, int>>> accels;  // table id -> (key, id)
};

// false with *error naming the first bad line.
bool parse_menu_resources(std::string_view text, MenuResources* out, std::string* error);
// The program's menus (parsed once).
const MenuResources& vexon_menus();
