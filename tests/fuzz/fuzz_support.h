// What the fuzz targets share: the core started once in a fresh home, each
// input written as a file there, and a clean design before every input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Every target defines the libFuzzer entry point; the replay runner of the
// ordinary test build calls the same one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Once per process: a fresh KORVANTI_HOME (also the current directory) with
// the data files of the program directory; the core is started when core is
// set. Before each later input: a new design and no recorded boxes.
void fuzz_begin(bool core = true);
// Loads the design file at the source tree's path (the board the imports
// work on); aborts when it does not load.
void fuzz_load_board(const char* source_path);
// The full name of name in the home.
std::string fuzz_path(const char* name);
// Writes the input as name in the home; its full name.
std::string fuzz_write(const char* name, const uint8_t* data, size_t size);
// The whole file ("" when missing).
std::string fuzz_read(const std::string& path);
// A finding that is no sanitizer report (round-trip difference, a save
// that does not read back): prints what and aborts.
[[noreturn]] void fuzz_fail(const char* what, const std::string& detail = "");
