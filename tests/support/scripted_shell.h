// A scripted shell for tests: installs itself as the shell's UI port, feeds
// queued input and answers, and records what the shell showed.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "shell/ui_port.h"

// A drawing target that records every call as a line of text, e.g.
// "line 0 0 100 0 w=5" or "attrs style=0 fill=1 ends=0 colour=7 raster=15".
class RecordingCanvas : public DrawTarget {
 public:
  explicit RecordingCanvas(bool world = true) : world_(world) {}
  bool world_units() const override { return world_; }
  void set_attrs(int32_t style, int32_t fill, int32_t ends, int32_t attr3, int32_t colour,
                 int32_t raster) override;
  int32_t pixel(int32_t x, int32_t y) override;
  int32_t line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width) override;
  int32_t rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  int32_t arc(int32_t cx, int32_t cy, int32_t r, int32_t start, int32_t sweep,
              int32_t width) override;
  int32_t circle(int32_t cx, int32_t cy, int32_t r) override;
  void clear() override;
  bool dirty() const override { return dirty_; }
  void flush() override;
  std::vector<std::string> calls;   // every call in order
  int32_t flushes = 0;              // flushes of a dirty canvas
 private:
  void add(const std::string& s);
  bool world_;
  bool dirty_ = false;
};

struct BoxRecord {
  std::string title, text;
  int32_t style;   // 0 OK, 1 Yes/No, 2 Yes/No (No default), 3 Yes/No/Cancel
};

struct DialogAnswer {
  int32_t result;                   // 1 OK, 0 Cancel, or another button id
  DialogValues values;              // replaces the dialog's values on OK when not empty
};

class ScriptedShell : public UiPort {
 public:
  ScriptedShell();    // installs itself and resets the input state
  ~ScriptedShell() override;
  ScriptedShell(const ScriptedShell&) = delete;
  ScriptedShell& operator=(const ScriptedShell&) = delete;

  // ---- script ----
  void key(int32_t code);                       // a core key code
  void keys(const std::vector<int32_t>& codes);
  void point(int32_t x, int32_t y);             // cursor moved there, then Enter
  void click(int32_t x, int32_t y);             // cursor moved there, then left click (513)
  void typed(const std::string& text, int32_t result = 2);  // edit-bar value
  void answer_box(int32_t button);              // 1, 2, 6, 7 or 0 (closed)
  void answer_file(const std::string& path);    // chosen path
  void cancel_file();
  void answer_dialog(int32_t result, DialogValues values = {});
  void set_draw_view(DrawTarget* target) { view_ = target; }
  void set_launch_error(int32_t err) { launch_error_ = err; }
  void set_free_bytes(int64_t bytes) { free_bytes_ = bytes; }
  // Virtual clock: milliseconds of the monotonic clock and seconds of the
  // wall clock (time_now) both start at fixed values and move only here.
  void advance_ms(int64_t ms);

  // ---- recordings ----
  std::vector<std::string> status;              // every text shown in pane 0
  std::vector<DialogValues> shown;              // the values each dialog was shown with
  std::vector<std::pair<int32_t, int32_t>> preferences;  // page and code of each sheet opened
  std::vector<BoxRecord> boxes;
  std::vector<std::vector<std::string>> launches;
  std::vector<std::string> file_filters;        // filter of every file dialog
  std::vector<int32_t> dialogs;                 // resource id of every dialog run
  std::vector<std::string> prompts;             // every edit-bar prompt
  std::vector<std::string> presets;             // the value text each prompt showed
  std::vector<int32_t> zooms;                   // every zoom request
  int32_t beeps = 0;
  // Also print every box to standard error as "[box] title: text (after n
  // beeps)", for death tests, whose recordings stay in the child.
  bool echo_boxes = false;
  int32_t wait_depth = 0;                       // current wait-cursor nesting
  std::vector<std::string> backanno;            // "code text text ..." per back-annotation entry

  // ---- UiPort ----
  bool has_frame() override { return true; }
  int32_t message_box(const char* text, const char* title, int32_t style, int32_t icon) override;
  int32_t file_dialog(const char* title, const char* filter, const char* initial_dir,
                      const char* initial_name, std::string& path) override;
  int32_t run_dialog(int32_t id, DialogValues& values) override;
  bool pump(int32_t prompt_mode) override;
  int32_t prompt_value(const char* prompt, std::string& text, int32_t max_len) override;
  void status_pane(const char* text) override { status.emplace_back(text); }
  void beep() override { ++beeps; }
  void show_preferences(int32_t page, int32_t code) override { preferences.emplace_back(page, code); }
  void wait_cursor(int32_t depth) override { wait_depth = depth; }
  void view_zoom(int32_t type) override { zooms.push_back(type); }
  DrawTarget* draw_view() override { return view_; }
  int32_t launch(const std::vector<std::string>& argv, bool wait) override;
  int64_t clock_ms() override { return now_ms_; }
  int64_t free_bytes(const char*) override { return free_bytes_; }
  void backanno_entry(int32_t code, const std::vector<std::string>& texts) override;

 private:
  struct Input {
    int32_t code;          // key code to post
    bool move;             // move the cursor first
    int32_t x, y;
  };
  std::deque<Input> input_;
  std::deque<std::pair<std::string, int32_t>> typed_;
  std::deque<int32_t> box_answers_;
  std::deque<std::pair<bool, std::string>> file_answers_;
  std::deque<DialogAnswer> dialog_answers_;
  DrawTarget* view_ = nullptr;
  int32_t launch_error_ = 0;
  int64_t free_bytes_ = int64_t(1) << 32;
  int64_t now_ms_ = 1000000;
  UiPort* previous_ = nullptr;
};
