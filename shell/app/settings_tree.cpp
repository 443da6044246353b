/*
 * Moves the user settings between the registry and the modules that hold them. run() lists the
 * settings once and serves both directions: it hands Pass the current value of each, and gets back
 * the stored value when loading or the same value when saving. Assigning the result is therefore
 * harmless on a save, though most setters are guarded by load() anyway. Tables pair registry names
 * with getters and setters or with bits of a flag word, so a plain new setting needs just one more
 * row. SaveSettings() adds the bar layout and window placement around that shared pass, and
 * SettingsBarLayoutValid() decides whether the stored layout may be used.
 */
#include "shell/app/settings_tree.h"

#include <cstdio>
#include <cstring>

#include "core/board/component_cmds.h"
#include "core/board/density_bars.h"
#include "core/board/groups.h"
#include "core/board/shape_libraries.h"
#include "core/board/technology.h"
#include "core/copper/trace_cmds.h"
#include "core/route/route_services.h"
#include "core/services.h"
#include "shared/registry.h"
#include "shell/app/app_paths.h"
#include "shell/display_colours.h"
#include "shell/view_styles.h"

namespace {

// One "name", byte and bit of a flag word.
struct FlagBit {
  const char* name;
  int bit;  // bit number in the word
};

// Bits are written as byte times 8 plus the bit within it: "Visual clearance" at 16 + 1 is bit 17,
// mask 0x20000. Rows are found by name in the registry, so their order is free, but a changed name
// loses the stored value.
constexpr FlagBit kDisplayItems[] = {
    {"Component outline", 2}, {"Component refdes", 3}, {"Component value", 4},
    {"Component pin", 1},     {"Pin 1 mark", 8 + 3},   {"Board outline", 0},
    {"Text", 5},              {"Via", 6},              {"Always show SMD", 16 + 2},
    {"Unrouted pins", 7},     {"Force vectors", 8 + 1}, {"Histograms", 8 + 2},
    {"Visual clearance", 16 + 1}, {"Grid", 8 + 0},     {"Connectivity error", 8 + 6},
    {"DRC error", 8 + 7},     {"WYSIWYG text", 16 + 0}};

// Bits of disp_draw_modes(), a different word from the one above: "Component outline" is bit 0
// here and bit 2 there.
constexpr FlagBit kDrawModes[] = {
    {"Component outline", 0}, {"Component text", 1}, {"Component pins", 2}, {"Trace", 3},
    {"Text", 4},              {"Pad highlight", 5},  {"Rats nest", 6},      {"Service lines", 7},
    {"Text markers", 8},      {"Force vectors", 9},  {"Histogram", 10},     {"Clearance", 12},
    {"Polygons", 11}};

// A number setting: its section, name, and how to read and write it.
struct NumberRow {
  const char* section;
  const char* name;
  // Called in both directions: it gives the value to save, and the default when loading.
  int32_t (*get)();
  void (*set)(int32_t);
};

// These wrappers give the functions the signature that NumberRow needs. The casts keep all 32
// bits, so a value with the top bit set survives the round trip.
int32_t get_pad_layers() { return static_cast<int32_t>(pad_get_default_layers()); }
void set_pad_layers(int32_t m) { pad_set_default_layers(static_cast<uint32_t>(m)); }
void set_angle_mode(int32_t v) { input_set_angle_mode(v); }

const NumberRow kColorItems[] = {
    {"Settings\\Color items", "Pad connected color", disp_get_pad_connected_color, disp_set_pad_connected_color},
    {"Settings\\Color items", "Pad unconnected color", disp_get_pad_unconnected_color, disp_set_pad_unconnected_color},
    {"Settings\\Color items", "Pad unconnected top color", disp_get_pad_unconn_top_color, disp_set_pad_unconn_top_color},
    {"Settings\\Color items", "Pad unconnected bottom color", disp_get_pad_unconn_bottom_color, disp_set_pad_unconn_bottom_color},
    {"Settings\\Color items", "Via color", disp_get_via_color, disp_set_via_color},
    {"Settings\\Color items", "Drill color", disp_get_drill_color, disp_set_drill_color},
    {"Settings\\Color items", "Rats nest color", disp_get_ratsnest_color, disp_set_ratsnest_color},
    {"Settings\\Color items", "Force vector color", disp_get_force_vector_color, disp_set_force_vector_color},
    {"Settings\\Color items", "Mark color", disp_get_mark_color, disp_set_mark_color},
    {"Settings\\Color items", "Ghost color", disp_get_ghost_color, disp_set_ghost_color},
};

const NumberRow kDisplayValues[] = {
    {"Settings\\Display items", "Rats nest", disp_get_place_ratsnest, disp_set_place_ratsnest},
    {"Settings\\Display items", "Numeric cursor", disp_get_numeric_cursor, disp_set_numeric_cursor},
    {"Settings\\Display items", "Visual grid distance", disp_get_visual_grid, disp_set_visual_grid},
    {"Settings\\Display items", "Histogram step", hist_get_step, hist_set_step},
    {"Settings\\Display items", "Filled traces", disp_get_filled_traces, disp_set_filled_traces},
    {"Settings\\Display items", "Pin highlight", disp_get_pin_highlight, disp_set_pin_highlight},
    {"Settings\\Display items", "Board unit", board_unit_get, board_unit_set},
    {"Settings\\Display items", "Service lines", disp_get_service_lines, disp_set_service_lines},
};

const NumberRow kTraceValues[] = {
    {"Settings\\Traces and vias", "Routing angle", input_get_angle_mode, set_angle_mode},
    {"Settings\\Traces and vias", "Allow all angle", trc_get_allow_all_angle, trc_set_allow_all_angle},
    {"Settings\\Traces and vias", "Trace type", trc_get_type_variable, trc_set_type_variable},
};

// The technology file names, in the row order of the tree.
struct TecName {
  const char* name;
  // Returns the live buffer itself, which run() overwrites when loading.
  char* (*slot)();
};
// The index fixes which file a name stands for, and it differs from the row order: drill is 0,
// trace 1, and the inner, top and bottom pads are 2 to 4.
char* tec_pad_inner() { return tec_file_settings()->table_file[2]; }
char* tec_pad_top() { return tec_file_settings()->table_file[3]; }
char* tec_pad_bottom() { return tec_file_settings()->table_file[4]; }
char* tec_drill() { return tec_file_settings()->table_file[0]; }
char* tec_trace() { return tec_file_settings()->table_file[1]; }
char* tec_class() { return tec_file_settings()->one_file; }
constexpr TecName kTecNames[] = {{"Pad inner", tec_pad_inner}, {"Pad top", tec_pad_top},
                                 {"Pad bottom", tec_pad_bottom}, {"Drill", tec_drill},
                                 {"Trace", tec_trace},         {"Class", tec_class}};

std::string text_of(int32_t a, int32_t b) {
  // The longest result, two numbers of 11 characters with ", " between them, takes 24 characters
  // and the terminator, so 32 bytes are enough.
  char t[32];
  std::snprintf(t, sizeof t, "%d, %d", a, b);
  return t;
}

// "%d, %d" read from text; a number that cannot be read keeps its value.
void parse_pair(const char* text, int32_t* a, int32_t* b) {
  // Both start from the current values. "1, 12" sets both numbers, "0" sets only the first, and an
  // empty or unreadable text sets neither, since sscanf then returns 0 or EOF.
  int x = *a, y = *b;
  int n = std::sscanf(text, "%d, %d", &x, &y);
  if (n >= 1) *a = x;
  if (n >= 2) *b = y;
}

// Reads or writes one pass of the tree: the two passes share the rows.
class Pass {
 public:
  Pass(CRegistry& reg, bool load) : reg_(reg), load_(load) {}
  int32_t number(const char* section, const char* name, int32_t current) {
    if (!load_) {
      // Negative numbers go through DWORD and back unchanged: -1 is stored as 0xFFFFFFFF and is
      // read as -1 again.
      reg_.SetNumberInReg(section, name, static_cast<DWORD>(current));
      return current;
    }
    return static_cast<int32_t>(reg_.GetNumberFromReg(section, name, static_cast<DWORD>(current)));
  }
  std::string text(const char* section, const char* name, const std::string& current,
                   size_t max) {
    if (!load_) {
      reg_.SetStringInReg(section, name, current.c_str());
      return current;
    }
    std::string s = reg_.GetStringFromReg(section, name, current.c_str());
    // Only text read from the registry is cut, because it can be longer than the program would
    // have written: with max 79, a stored text of 100 bytes comes back as its first 79.
    return s.size() > max ? s.substr(0, max) : s;
  }
  void row(const NumberRow& r) {
    int32_t v = number(r.section, r.name, r.get());
    // The setter runs only when loading, so saving has no side effects on the module that holds
    // the value.
    if (load_) r.set(v);
  }
  void flags(const char* section, const FlagBit* rows, size_t n, uint32_t& word) {
    for (size_t i = 0; i < n; ++i) {
      const uint32_t bit = 1u << rows[i].bit;
      // Saved as 0 or 1, but when loading any nonzero number counts as set.
      int32_t v = number(section, rows[i].name, word & bit ? 1 : 0);
      // word is the live flag word and changes one bit at a time; bits that have no row keep their
      // state.
      if (load_) word = v ? word | bit : word & ~bit;
    }
  }
  bool load() const { return load_; }

 private:
  CRegistry& reg_;
  bool load_;
};

void run(Pass& p, SettingsHost& host) {
  for (int32_t n = 1; n <= 30; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "Lib%d", n);
    // When loading, the default is an empty name rather than the current one, so a missing entry
    // clears its slot. Names count from 1 and slots from 0: "Lib1" is slot 0 and "Lib30" is slot
    // 29.
    std::string v = p.text("Libraries", name, p.load() ? "" : shp_lib_slot(n - 1), SHP_LIB_NAME_LEN);
    if (p.load()) shp_lib_slot_set(n - 1, v.c_str());
  }
  TecFileSettings* tec = tec_file_settings();
  tec->load_at_defaults = p.number("Technology files", "Use custom data", tec->load_at_defaults);
  tec->one_file_for_all = p.number("Technology files", "Use class data", tec->one_file_for_all);
  for (const TecName& t : kTecNames) {
    std::string v = p.text("Technology files", t.name, t.slot(), 79);
    // The size limit keeps the copy inside the slot and terminated, and passing the name through
    // "%s" keeps a percent sign in it from being read as a format.
    if (p.load()) std::snprintf(t.slot(), TEC_FILE_NAME_SIZE, "%s", v.c_str());
  }
  std::string lib = p.text("Directories", "Library path", app_data_name(DataName::Library), 254);
  std::string pcbs = p.text("Directories", p.load() ? "PCBs path" : "PCBS path",
                            app_data_name(DataName::Designs), 254);
  if (p.load()) {
    app_set_data_name(DataName::Library, lib);
    app_set_data_name(DataName::Designs, pcbs);
    // The library directory is set in two places, the application's data names and the shape
    // library module; both have to change together.
    shp_lib_dir_set(lib.c_str());
    // The derived directories follow the program directory, whatever is stored.
    const std::string& dir = app_program_dir();
    // The names are joined on without a separator, so app_program_dir() has to end in one.
    app_set_data_name(DataName::Project, dir + "PROJECT/");
    app_set_data_name(DataName::Help, dir);
    app_set_data_name(DataName::Macros, dir + "SvMacros/");
    app_set_data_name(DataName::OrvaneBin, dir + "ORVANE/BIN/");
    app_set_data_name(DataName::OrvaneDesign, dir + "ORVANE/DESIGN/");
  }
  const char* kAuto = "Settings\\Auto save";
  int32_t on = p.number(kAuto, "Auto save enabled", host.IsAutoSaveOn());
  int32_t time = p.number(kAuto, "Auto save time", host.GetAutoSaveTime());
  int32_t backup = p.number(kAuto, "Auto router backup time", route_get_backup_time());
  if (p.load()) {
    // The time goes in before the switch, so that auto save is turned on with the loaded interval
    // already in place.
    host.SetAutoSaveTime(time);
    host.SetAutoSaveOn(on);
    route_set_backup_time(backup);
  } else {
    // Written as 5710000 when saving only; a load neither reads nor checks it.
    p.number("Settings", "Version", 5 * 1000000 + 71 * 10000);
  }
  int32_t mask = p.number("Settings", "Block include", grp_get_kind_mask());
  int32_t page = p.number("Settings\\Dialog Properties", "Last Active Preference Page",
                          host.GetLastPreferencePage());
  int32_t level = p.number("Settings", "Design rule check", drc_get_rule_level());
  if (p.load()) {
    grp_set_kind_mask(mask);
    host.SetLastPreferencePage(page);
    drc_set_rule_level(level);
  }
  for (int32_t n = 1; n <= 32; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "Color%d", n);
    // Palette entries count from 0, so "Color1" is entry 0 and "Color32" entry 31. The layers in
    // the next loop are numbered from 1 on both sides.
    int32_t c = p.number("Settings\\System colors", name,
                         static_cast<int32_t>(scr_get_palette_color(n - 1)));
    if (p.load()) scr_set_palette_color(n - 1, static_cast<COLORREF>(c));
  }
  for (int32_t n = 1; n <= 32; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "Layer%d", n);
    int32_t shown = disp_get_layer_visible(n), colour = disp_get_layer_color(n);
    // Visibility and colour share one text: a shown layer with colour 12 is stored as "1, 12". The
    // limit of 31 leaves room for the longest pair that text_of() can make.
    std::string v = p.text("Settings\\Color layers", name, text_of(shown, colour), 31);
    if (!p.load()) continue;
    // shown and colour still hold the current values here, so a damaged text changes only the
    // numbers that can be read: "0" hides the layer and keeps its colour.
    parse_pair(v.c_str(), &shown, &colour);
    disp_set_layer_visible(n, shown);
    disp_set_layer_color(n, colour);
  }
  // The silk layers are stored in the same pair form as the numbered layers, but each has its own
  // functions instead of a layer number.
  struct Silk {
    const char* name;
    int32_t (*shown)();
    int32_t (*colour)();
    void (*set_shown)(int32_t);
    void (*set_colour)(int32_t);
  } const silks[] = {
      {"Silk top color", disp_get_silk_top_shown, disp_get_silk_top_color, disp_set_silk_top_shown,
       disp_set_silk_top_color},
      {"Silk bottom color", disp_get_silk_bottom_shown, disp_get_silk_bottom_color,
       disp_set_silk_bottom_shown, disp_set_silk_bottom_color}};
  for (const Silk& s : silks) {
    int32_t shown = s.shown(), colour = s.colour();
    std::string v = p.text("Settings\\Color layers", s.name, text_of(shown, colour), 31);
    if (!p.load()) continue;
    parse_pair(v.c_str(), &shown, &colour);
    s.set_shown(shown);
    s.set_colour(colour);
  }
  for (const NumberRow& r : kColorItems) p.row(r);
  int32_t bg = p.number("Settings\\Color items", "Background color",
                        static_cast<int32_t>(scr_get_background_color()));
  if (p.load()) scr_set_background_color(static_cast<COLORREF>(bg));
  // disp_flags() hands over a reference, so loading changes the display flags in place.
  p.flags("Settings\\Display items", kDisplayItems, std::size(kDisplayItems), disp_flags());
  for (const NumberRow& r : kDisplayValues) p.row(r);
  p.flags("Settings\\Draw modes", kDrawModes, std::size(kDrawModes), disp_draw_modes());
  const char* kModes = "Settings\\Draw modes";
  // These accessors return references. The assignment runs in both directions, and when saving it
  // puts back the value just read.
  disp_drill_marks() = p.number(kModes, "Drill marks", disp_drill_marks());
  disp_fill_style() = p.number(kModes, "Polygon fill style", disp_fill_style());
  disp_pin_marks() = p.number(kModes, "Pin marks", disp_pin_marks());
  view_pan_step() = p.number(kModes, "Pan step", view_pan_step());
  netimport_followup_set(p.number(kModes, "Auto display", netimport_followup()));
  for (const NumberRow& r : kTraceValues) p.row(r);
  // Stored as the 1-based position, 0 "Calculated"; read back as n - 1.
  const char* kTraces = "Settings\\Traces and vias";
  int32_t via = p.number(kTraces, "Default via code", via_get_default_index());
  // The setter takes one less than the stored number: 3 selects index 2, and 0, "Calculated",
  // becomes -1. That shift is why this value is not a NumberRow, whose setter would get the stored
  // number itself.
  if (p.load()) via_set_default_index(via - 1);
  const NumberRow rest[] = {{kTraces, "Via shift", via_get_shift, via_set_shift},
                            {kTraces, "Via rotation", via_get_rotation, via_set_rotation},
                            {kTraces, "Default pad stack", get_pad_layers, set_pad_layers}};
  for (const NumberRow& r : rest) p.row(r);
}
}  // namespace

int32_t& settings_pan_step() { return view_pan_step(); }

void LoadSettings(SettingsHost& host) {
  CRegistry reg(kAppKey);
  Pass p(reg, true);
  run(p, host);
}

void SaveSettings(SettingsHost& host) {
  CRegistry reg(kAppKey);
  // Has to stay equal to the number that SettingsBarLayoutValid() compares with, or the layout
  // saved below would be refused at the next start.
  reg.SetNumberInReg("Settings", "Toolbar version", 103);
  const std::string state = host.BarState();
  // An empty state writes nothing, so a layout stored earlier stays in the registry.
  if (!state.empty()) {
    HKEY key = nullptr;
    if (sys::reg_create_key(HKEY_CURRENT_USER, reg.FormSubKey("ToolBar-Summary"), &key) == 0) {
      // Written as binary with an explicit size, so zero bytes in the state do not cut it short.
      sys::reg_set_value(key, "State", REG_BINARY, state.data(), static_cast<uint32_t>(state.size()));
      sys::reg_close_key(key);
    }
  }
  reg.SetNumberInReg("ToolBar-Bar0", "Bars", 8);
  for (const char* v : {"Bar#8", "Bar#9", "Bar#10", "Bar#11"}) reg.RemoveValueKey("ToolBar-Bar0", v);
  Pass p(reg, false);
  run(p, host);
  const std::string pos = host.WindowPlacement();
  if (!pos.empty()) reg.SetStringInReg("Settings", "WindowPos", pos.c_str());
}

bool SettingsBarLayoutValid(std::string* state) {
  CRegistry reg(kAppKey);
  DWORD version = reg.GetNumberFromReg("Settings", "Toolbar version", 103);
  // The read above uses 103 as its default, so a missing value also comes back as 103.
  // CreatedKey() tells that case apart; without it a first run would look like a valid layout.
  if (version != 103 || reg.CreatedKey()) return false;
  // Cleared only once the version is accepted; when the answer is false the caller's string is
  // left as it was. If the key cannot be opened, the answer is still true, with an empty state.
  state->clear();
  HKEY key = nullptr;
  if (sys::reg_open_key(HKEY_CURRENT_USER, reg.FormSubKey("ToolBar-Summary"), &key) == 0) {
    uint32_t type = 0;
    sys::reg_get_value(key, "State", &type, state);
    sys::reg_close_key(key);
  }
  return true;
}
