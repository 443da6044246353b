/*
 * Plays the user for the core. The script methods fill one queue for each kind of input, and the
 * UI port methods take from the front of the matching queue and record what they were asked,
 * falling back to a fixed answer when the queue is empty. The constructor installs the shell as UI
 * port and puts a virtual wall clock in place; the destructor undoes both. The canvas part turns
 * drawing calls into lines of text that a test can compare.
 */
#include "tests/support/scripted_shell.h"

#include <cstdio>
#include <string>

#include "core/services.h"
#include "libs/base/calendar.h"

namespace {
ScriptedShell* g_current = nullptr;   // the installed shell, for the wall clock
int64_t g_wall = 0;                   // virtual wall clock, seconds

int64_t virtual_wall() { return g_wall; }

// Gives the name and the numbers separated by spaces: "rect" with {0, 0, 10, 5} becomes "rect 0 0
// 10 5".
std::string join(const char* what, std::initializer_list<int32_t> v) {
  std::string s = what;
  for (int32_t x : v) s += " " + std::to_string(x);
  return s;
}
}  // namespace

void RecordingCanvas::add(const std::string& s) {
  calls.push_back(s);
  dirty_ = true;
}

void RecordingCanvas::set_attrs(int32_t style, int32_t fill, int32_t ends, int32_t attr3,
                                int32_t colour, int32_t raster) {
  // Goes to calls directly and not through add(), so a change of attributes alone does not make
  // the canvas dirty.
  calls.push_back("attrs style=" + std::to_string(style) + " fill=" + std::to_string(fill) +
                  " ends=" + std::to_string(ends) + " attr3=" + std::to_string(attr3) +
                  " colour=" + std::to_string(colour) + " raster=" + std::to_string(raster));
}

int32_t RecordingCanvas::pixel(int32_t x, int32_t y) {
  add(join("pixel", {x, y}));
  return 0;
}

int32_t RecordingCanvas::line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width) {
  add(join("line", {x1, y1, x2, y2}) + " w=" + std::to_string(width));
  return 0;
}

int32_t RecordingCanvas::rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  add(join("rect", {x1, y1, x2, y2}));
  return 0;
}

int32_t RecordingCanvas::arc(int32_t cx, int32_t cy, int32_t r, int32_t start, int32_t sweep,
                             int32_t width) {
  add(join("arc", {cx, cy, r, start, sweep}) + " w=" + std::to_string(width));
  return 0;
}

int32_t RecordingCanvas::circle(int32_t cx, int32_t cy, int32_t r) {
  add(join("circle", {cx, cy, r}));
  return 0;
}

// Counts as drawing: add() marks the canvas dirty.
void RecordingCanvas::clear() { add("clear"); }

void RecordingCanvas::flush() {
  ++flushes;
  dirty_ = false;
}

ScriptedShell::ScriptedShell() {
  // The port installed before is kept and put back by the destructor, so nested shells have to end
  // in reverse order of their creation.
  previous_ = ui_port_set(this);
  g_current = this;
  g_wall = 1798200000;   // 2026-12-25 12:00:00 UTC
  time_set_source(virtual_wall);
  // Events, the closing and abort flags and the cursor are held outside this object, so each shell
  // starts by resetting them.
  evq_reset();
  input_set_closing(0);
  input_set_abort(0);
  cursor_set_pos(0, 0);
}

ScriptedShell::~ScriptedShell() {
  time_set_source(nullptr);
  ui_port_set(previous_);
  if (g_current == this) g_current = nullptr;
  input_set_closing(0);
  evq_reset();
}

void ScriptedShell::key(int32_t code) { input_.push_back({code, false, 0, 0}); }

void ScriptedShell::keys(const std::vector<int32_t>& codes) {
  for (int32_t c : codes) key(c);
}

// Both set the move flag, so pump() places the cursor before it posts the code; key() leaves the
// cursor where it is.
void ScriptedShell::point(int32_t x, int32_t y) { input_.push_back({13, true, x, y}); }
void ScriptedShell::click(int32_t x, int32_t y) { input_.push_back({513, true, x, y}); }

// The result is what prompt_value() will return along with this text.
void ScriptedShell::typed(const std::string& text, int32_t result) {
  typed_.emplace_back(text, result);
}

void ScriptedShell::answer_box(int32_t button) { box_answers_.push_back(button); }
void ScriptedShell::answer_file(const std::string& path) { file_answers_.emplace_back(true, path); }
void ScriptedShell::cancel_file() { file_answers_.emplace_back(false, ""); }

void ScriptedShell::answer_dialog(int32_t result, DialogValues values) {
  dialog_answers_.push_back({result, std::move(values)});
}

void ScriptedShell::advance_ms(int64_t ms) {
  now_ms_ += ms;
  // Computed from the total time, so parts of a second add up: two steps of 500 ms from the start
  // give (1001000 - 1000000) / 1000 = 1 second, where rounding each step would give 0.
  g_wall = (now_ms_ - 1000000) / 1000 + 1798200000;
}

// An unanswered OK box gives OK; an unanswered question counts as closed.
int32_t ScriptedShell::message_box(const char* text, const char* title, int32_t style, int32_t) {
  // Recorded before an answer is looked up, so unanswered boxes are listed too.
  boxes.push_back({title, text, style});
  if (echo_boxes) std::fprintf(stderr, "[box] %s: %s (after %d beeps)\n", title, text, beeps);
  if (!box_answers_.empty()) {
    int32_t b = box_answers_.front();
    box_answers_.pop_front();
    return b;
  }
  return style == 0 ? 1 : 0;
}

int32_t ScriptedShell::file_dialog(const char*, const char* filter, const char*, const char*,
                                   std::string& path) {
  file_filters.emplace_back(filter);
  // Returns 0 for a chosen path and 1 for a cancelled or unanswered dialog; path changes only with
  // 0.
  if (file_answers_.empty()) return 1;
  auto a = file_answers_.front();
  file_answers_.pop_front();
  if (!a.first) return 1;
  path = a.second;
  return 0;
}

// Unanswered dialogs are cancelled.
int32_t ScriptedShell::run_dialog(int32_t id, DialogValues& values) {
  dialogs.push_back(id);
  // Copied before the answer is merged in, so this shows what the dialog was opened with.
  shown.push_back(values);
  if (dialog_answers_.empty()) return 0;
  DialogAnswer a = dialog_answers_.front();
  dialog_answers_.pop_front();
  // Values are handed back only with OK. They are merged by index: the answer {7} over {1, 2, 3}
  // gives {7, 2, 3}, and a longer answer makes the list grow.
  if (a.result == 1) {
    for (size_t i = 0; i < a.values.ints.size(); ++i) {
      if (values.ints.size() <= i) values.ints.resize(i + 1);
      values.ints[i] = a.values.ints[i];
    }
    for (size_t i = 0; i < a.values.texts.size(); ++i) {
      if (values.texts.size() <= i) values.texts.resize(i + 1);
      values.texts[i] = a.values.texts[i];
    }
  }
  return a.result;
}

// One queued input per pass; an empty script closes the window, so a
// command waiting for more input than the test gave ends instead of hanging.
bool ScriptedShell::pump(int32_t) {
  if (input_.empty()) return false;
  Input in = input_.front();
  input_.pop_front();
  // The cursor moves first, so the code that handles the key finds it at the scripted point.
  if (in.move) cursor_set_pos(in.x, in.y);
  evq_post_key(in.code);
  return true;
}

int32_t ScriptedShell::prompt_value(const char* prompt, std::string& text, int32_t) {
  prompts.emplace_back(prompt);
  presets.push_back(text);
  // With nothing queued the result is 1 and text keeps its preset.
  if (typed_.empty()) return 1;
  auto t = typed_.front();
  typed_.pop_front();
  text = t.first;
  return t.second;
}

void ScriptedShell::backanno_entry(int32_t code, const std::vector<std::string>& texts) {
  std::string line = std::to_string(code);
  for (const std::string& t : texts) line += " " + t;
  backanno.push_back(line);
}

int32_t ScriptedShell::launch(const std::vector<std::string>& argv, bool) {
  // No process is started; the call is recorded even when an error is to be returned.
  launches.push_back(argv);
  return launch_error_;
}
