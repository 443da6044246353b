// The pin and gate swap over real files: a started core in a temporary
// home (also the current directory) with its own program directory for the
// package files, and the swap boards of tests/data/swap.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/board/component_pads.h"
#include "core/board/components.h"
#include "core/board/design_params.h"
#include "core/board/edit_mode.h"
#include "core/copper/pad_store.h"
#include "core/route/swap.h"
#include "core/route/swap_data.h"
#include "tests/core/board/design_file_fixture.h"

class SwapTest : public DesignFileTest {
 protected:
  void SetUp() override {
    DesignFileTest::SetUp();
    std::filesystem::create_directories(home.file("prog"));
    core_set_data_dir(home.file("prog").c_str());
    swap_state_reset();
  }
  void TearDown() override {
    edit_mode_end();
    swap_state_reset();
    swap_load_list_set(nullptr);
    DesignFileTest::TearDown();
  }
  // Writes a package file of the program directory ("PKG.DAT" or "$PKG.DAT").
  void package_file(const std::string& name, const std::string& text) { home.write("prog/" + name, text); }
  void swap_package_file() { package_file("PKG.DAT", data_file("swap/PKG.DAT")); }
  // Loads a board of tests/data/swap as name in the home.
  void load_board(const std::string& board, const std::string& name = "") {
    ASSERT_EQ(load_text(name.empty() ? board : name, data_file("swap/" + board)), 0) << boxes();
  }
  static void set_mtime(const std::string& path, int seconds_from_now) {
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() +
                                               std::chrono::seconds(seconds_from_now));
  }
  // "A1c1 A2c1 ..." for a list: letter, pin, 'c', class, 'i' when internal.
  static std::string entries(const SwapPackage* p) {
    std::string s;
    for (const SwapEntry* e = p ? p->entries : nullptr; e; e = e->next)
      s += (s.empty() ? "" : " ") + std::string(1, e->letter) + std::to_string(e->pin) + "c" +
           std::to_string(e->swap_class) + (e->flags & SWAP_INTERNAL ? "i" : "");
    return s;
  }
  // The net of a component's pin (by pin name), 0xDEAD when there is none.
  static uint32_t pin_net(const char* ref, int32_t pin_number) {
    CompRec* c = cmp_find_by_ref(ref);
    PadHandle* h = c ? pad_of_pin(c, pin_number - 1) : nullptr;
    uint32_t n = h ? h->rec->net : 0xDEAD;
    if (h) pad_handle_free(h);
    return n;
  }
  static std::vector<int32_t> pin_xy(const char* ref, int32_t pin_number) {
    CompRec* c = cmp_find_by_ref(ref);
    PadHandle* h = c ? pad_of_pin(c, pin_number - 1) : nullptr;
    std::vector<int32_t> xy = h ? std::vector<int32_t>{h->x, h->y} : std::vector<int32_t>{};
    if (h) pad_handle_free(h);
    return xy;
  }
  bool box_has(const std::string& text) const {
    return std::any_of(shell.boxes.begin(), shell.boxes.end(),
                       [&](const BoxRecord& b) { return b.text.find(text) != std::string::npos; });
  }
};
