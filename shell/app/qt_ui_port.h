// The UI port over Qt: what the core services ask of windows (boxes, file
// dialogs, prompted values, the status pane, waiting for input, the wait
// cursor, the beep) done with Qt widgets of the main window.
//
// The window gives the port its status pane 0 and its edit bar (a widget
// holding label 1518 and the editable combo box 61204). Message boxes go
// through sys::message_box, whose Qt handler the port installs, so the
// libraries' and add-ins' boxes are the same Qt boxes on the same window.
#pragma once
#include <QLabel>
#include <QMainWindow>
#include <QPointer>

#include "shell/app/input_pump.h"
#include "shell/ui_port.h"

class QtUiPort : public UiPort {
 public:
  QtUiPort(QMainWindow* window, QLabel* pane0, QWidget* edit_bar);
  ~QtUiPort() override;
  QtUiPort(const QtUiPort&) = delete;
  QtUiPort& operator=(const QtUiPort&) = delete;

  // The window is closing: waits and prompts end, pump() says false.
  void window_closing();
  bool closing() const { return closing_; }

  bool has_frame() override { return window_ && !closing_; }
  // Qt's own (not the desktop's) open-file dialog; filter is "text|pattern|"
  // pairs ending in "||".
  int32_t file_dialog(const char* title, const char* filter, const char* initial_dir,
                      const char* initial_name, std::string& path) override;
  // The Qt dialog registered for id (shell/dialogs), modal over the window;
  // ids with no Qt dialog get the headless answer.
  int32_t run_dialog(int32_t id, DialogValues& values) override;
  // One pass of the input pump (the keys and mouse of the board view become
  // core codes), waiting for an event when none is pending.
  bool pump(int32_t prompt_mode) override;
  void wait_begin(int32_t) override { pump_.Begin(); }
  void wait_end() override { pump_.End(); }
  // The events that have arrived, without waiting.
  bool poll() override;
  // The edit bar: the prompt in 1518, the text in 61204 (at most max_len
  // characters) with the list of the prompt's kind, waiting in prompt mode
  // until Enter (2), Escape (1), a left click in the view (513), a pick from
  // the list (2) or the window closing (1).
  int32_t prompt_value(const char* prompt, std::string& text, int32_t max_len) override;
  // Pane 0 shows text, repainted at once (so it shows inside long loops).
  void status_pane(const char* text) override;
  void beep() override;
  void wait_cursor(int32_t depth) override;
  void frame_redraw() override;
  void view_mouse_mode(int32_t mode) override;
  void show_preferences(int32_t page, int32_t code) override;
  int32_t autosave_get(bool time) override;
  void autosave_set(bool time, int32_t value) override;
  // With wait set the window's events run in steps of 250 ms until the
  // program has ended.
  int32_t launch(const std::vector<std::string>& argv, bool wait) override;

 private:
  QPointer<QMainWindow> window_;
  QPointer<QLabel> pane0_;
  QPointer<QWidget> edit_bar_;
  CInputPump pump_;
  int64_t last_poll_ = -1000;         // clock of the last break poll
  int32_t cursors_ = 0;               // override cursors pushed
  bool closing_ = false;
};
