// Swap data of the pin and gate swap: which pins of a part form a gate,
// which gates may be exchanged and which pins of a gate with each other.
//
// The definitions come from the package file "PKG.DAT" and the user's
// "$PKG.DAT" (read after it, so its statements win), both in the program
// directory. The definitions of the packages a design uses are compiled into
// the design's ".dvc" file, which later loads read instead; it is rebuilt
// when "PKG.DAT" is newer or it does not read. Problems go to the swap error
// log "SV_SWAP.ERR" in the current directory, which exists only after a load
// that found some.
//
// Package file statements:
//   names : field , (G x p1, p2, ...) (I x p1, ...) (S c1, c2, ...) ;
// names separated by ',' (a part in parentheses after a name is skipped);
// the field after ':' is not used; G adds an external gate with letter x,
// I an internal one; S sets the swap classes of the pins defined so far.
// The compiled file holds "names:" and one "(letter,internal,class,pin)"
// line per entry, ended by ";".
#pragma once
#include <cstdint>

inline constexpr int32_t SWAP_NAME_LEN = 20;
inline constexpr uint8_t SWAP_MARKED = 0x01;    // package flag
inline constexpr uint8_t SWAP_INTERNAL = 0x01;  // entry flag: internal gate

// One pin of a gate. A gate is a run of consecutive entries with one letter;
// pins of a gate with equal swap class may be exchanged.
struct SwapEntry {
  SwapEntry* next;
  char letter;          // gate letter, upper case
  uint8_t flags;        // SWAP_INTERNAL
  int16_t swap_class;
  int16_t pin;          // the pin's name read as a decimal number; its index + 1
};
static_assert(sizeof(SwapEntry) == 16);

// One kind of part in use: a normalised component value. Several packages
// may share one entry list.
struct SwapPackage {
  SwapPackage* next;
  SwapEntry* entries;   // null: no swap data
  char name[SWAP_NAME_LEN + 1];
  uint8_t flags;        // SWAP_MARKED
  int32_t pad_count;    // pins of the shape of the first component seen
};

// The package list for the components of the design (null when none):
// compiles or reads the swap data, drops the packages without data or with
// data that does not fit their shapes, and reports those problems.
SwapPackage* swap_data_load();
// 1 when the last load found no problem; otherwise asks message 619 (No by
// default): 1 for Yes, 0 for No or a closed box.
int32_t swap_ask_continue();
// Deletes the design's compiled file so that the next load rebuilds it.
void swap_dvc_delete();
// Frees every package and every entry list once.
void swap_data_free(SwapPackage* list);
// The compiled file of the design: its path with ".dvc" (size 260).
void swap_dvc_path(char* out, int32_t size);

// The package list the swap mode holds (loaded by its first method run).
SwapPackage* swap_mode_data();
void swap_mode_data_set(SwapPackage* list);

// The steps of a load, for the tests: each works on the list being loaded.
// pkg_compile reads the compiled file, or builds it from the package files
// when it is older than "PKG.DAT" or does not read. The readers give 1, or 0
// for a syntax error (reported) or a file that cannot be opened.
void pkg_compile(const char* compiled_path, const char* pkg_path);
int32_t pkg_parse_file(const char* path);
int32_t dvc_read_file(const char* path);
// Sets the list the readers attach definitions to (the tests' own records).
void swap_load_list_set(SwapPackage* list);
SwapPackage* swap_load_list();
// A package record as the load makes it (name cut to 20 characters).
SwapPackage* swap_package_new(const char* name, int32_t pad_count);
// The package of a normalised value (exact comparison), or null.
SwapPackage* swap_package_find(SwapPackage* list, const char* name);
