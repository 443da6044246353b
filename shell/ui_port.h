// The one doorway from the shell's core services to whatever shows windows:
// boxes, dialogs, waiting for input, the drawing target, sounds, launches.
// The window layer serves it; tests/support scripts it. The default port is
// headless: it answers every question with its default and has no target.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A drawing target in world coordinates (nm) unless world_units() is false,
// in which case the bridge hands it 1/1200 inch. Angles are 1/64 degree.
class DrawTarget {
 public:
  virtual ~DrawTarget() = default;
  virtual bool world_units() const { return true; }
  // Line style, fill, end style, third attribute, RGB-less colour index,
  // raster mode (7 XOR, 13 copy, 12 clear, 15 OR).
  virtual void set_attrs(int32_t style, int32_t fill, int32_t ends, int32_t attr3,
                         int32_t colour, int32_t raster) = 0;
  virtual int32_t pixel(int32_t x, int32_t y) = 0;
  virtual int32_t line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width) = 0;
  virtual int32_t rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
  virtual int32_t arc(int32_t cx, int32_t cy, int32_t r, int32_t start, int32_t sweep,
                      int32_t width) = 0;
  virtual int32_t circle(int32_t cx, int32_t cy, int32_t r) = 0;
  virtual void clear() = 0;
  virtual bool dirty() const = 0;
  virtual void flush() = 0;   // copies the dirty part to the window
};

// Values a modal dialog reads and writes: ints and texts by position, as the
// launcher of each dialog documents.
struct DialogValues {
  std::vector<int32_t> ints;
  std::vector<std::string> texts;
};

class UiPort {
  int32_t autosave_time_ = 300, autosave_on_ = 0;  // without a frame

 public:
  virtual ~UiPort() = default;
  virtual bool has_frame() { return false; }
  // style: 0 OK, 1 Yes/No (Yes default), 2 Yes/No (No default), 3 Yes/No/Cancel.
  // icon: 0 warning, 1 question, 2 error. Returns 1, 2, 6, 7 or 0.
  virtual int32_t message_box(const char* text, const char* title, int32_t style, int32_t icon);
  // 0 with path set; 1 cancelled.
  virtual int32_t file_dialog(const char* title, const char* filter, const char* initial_dir,
                              const char* initial_name, std::string& path);
  // The same for a file to save (the name need not exist).
  virtual int32_t save_file_dialog(const char* title, const char* filter, const char* initial_dir,
                                   const char* initial_name, std::string& path) {
    return file_dialog(title, filter, initial_dir, initial_name, path);
  }
  // A modal dialog by resource id: 1 OK (values updated), 0 Cancel, or the
  // id of another closing button.
  virtual int32_t run_dialog(int32_t id, DialogValues& values);
  // One pass of the input pump: post what arrived into the event queue.
  // false when no more input will come (the window is closing).
  virtual bool pump(int32_t prompt_mode);
  // The same without waiting: what has arrived, if anything (break polling
  // inside long operations). The default is one pass of pump().
  virtual bool poll() { return pump(0); }
  // A wait for a key begins and ends (waits nest: a handler may prompt).
  virtual void wait_begin(int32_t prompt_mode) { (void)prompt_mode; }
  virtual void wait_end() {}
  // Typed value on the edit bar: the text is preset and returned, at most
  // max_len characters; 2 Enter, 1 Escape, 513 left click.
  virtual int32_t prompt_value(const char* prompt, std::string& text, int32_t max_len);
  virtual void status_pane(const char* text);
  virtual void beep() {}
  virtual void wait_cursor(int32_t depth) { (void)depth; }
  virtual void frame_redraw() {}
  virtual void view_zoom(int32_t type) { (void)type; }
  virtual void view_invalidate() {}
  // The preferences sheet on a page (index), with a code preselected (-1 none).
  virtual void show_preferences(int32_t page, int32_t code) {
    (void)page;
    (void)code;
  }
  // The view's mouse mode (2 the zoom window), the cross-hair hidden meanwhile.
  virtual void view_mouse_mode(int32_t mode) { (void)mode; }
  // The frame's auto save: its period in seconds (time) or its switch.
  virtual int32_t autosave_get(bool time) { return time ? autosave_time_ : autosave_on_; }
  virtual void autosave_set(bool time, int32_t value) { (time ? autosave_time_ : autosave_on_) = value; }
  // The document is marked modified and the title refreshed; 0 without a frame.
  virtual int32_t doc_set_modified() { return 0; }
  virtual DrawTarget* draw_view() { return nullptr; }
  // Starts argv (argv[0] the program) without a shell and reaps it: at once
  // when wait is set, else in the background. 0 started, else an errno.
  virtual int32_t launch(const std::vector<std::string>& argv, bool wait);
  // Monotonic milliseconds.
  virtual int64_t clock_ms();
  // Free bytes of the file system holding path; -1 when unknown.
  virtual int64_t free_bytes(const char* path);
  // One back-annotation entry as the shell hands it to the log.
  virtual void backanno_entry(int32_t code, const std::vector<std::string>& texts) {
    (void)code;
    (void)texts;
  }
};

UiPort& ui_port();
// Installs port (null: the headless default) and returns the previous one.
UiPort* ui_port_set(UiPort* port);

// What the edit bar's list offers during the next prompt (prompt_set_list):
// designators, net names or shape names.
std::vector<std::string> editbar_list_entries();

// The drawing bridge's target: t for the bird's-eye view or a preview while
// they draw; null goes back to the view's canvas.
void scr_set_target(DrawTarget* t);
// The board view registers its canvas (null when it goes); the view's
// target, clears and flushes go there before the UI port's draw view.
void scr_set_view_canvas(DrawTarget* canvas);
