// Vexon's string table, read once from the text compiled into the program.
#pragma once
#include "platform/sys/resources.h"

const sys::ResourceTable& vexon_string_table();
// The menus, accelerators and tool bars in their readable form.
const char* vexon_menu_text();
