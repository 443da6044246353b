// The add-in library's application object: module-wide state and the one
// way every message box of the add-in reaches the user (through the host).
#pragma once

#include <cstdint>
#include <string>

#include "outside/host/host_interfaces.h"

class CCommandHandler;

// Message-box flags as the add-ins pass them.
constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_RETRYCANCEL = 0x5;
constexpr uint32_t MB_ICONHAND = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
constexpr uint32_t MB_ICONINFORMATION = 0x40;
constexpr uint32_t MB_SYSTEMMODAL = 0x1000;
constexpr int32_t IDOK = 1;

class QWidget;

// The window an add-in's dialogs belong to; it is never shown. With a
// window toolkit running it is a hidden widget, the dialogs' parent.
struct HiddenWindow {
  std::string caption;
  uint32_t ex_style = 0;  // WS_EX_TRANSPARENT
  uint32_t style = 0;
  QWidget* widget = nullptr;
};

// The widget of the application's main window; null while there is none.
QWidget* addin_main_widget();
constexpr uint32_t WS_EX_TRANSPARENT = 0x20;

// The flags the host receives for a box requested with `flags`: the
// exclamation icon where no icon is named and the buttons are OK, OK/Cancel,
// Yes/No/Cancel or Yes/No; always system-modal.
uint32_t host_box_flags(uint32_t flags);

class CAddInApp {
 public:
  CCommandHandler* commands = nullptr;  // not counted; null while not connected
  uint8_t disconnected = 1;             // 0 only between a good connect and disconnect
  HiddenWindow* main_window = nullptr;  // the command object's window while it exists

  // Shows text through the host held by the command object; IDOK (and
  // nothing shown) while not connected or when the host gives no answer.
  int32_t DoMessageBox(const std::string& text, uint32_t flags, uint32_t help_id);
  void InitInstance();
  void ExitInstance();
};

// The library's single application object.
CAddInApp& addin_app();

// A framework-style message box of the add-in: goes through DoMessageBox.
int32_t AfxMessageBox(const std::string& text, uint32_t flags = MB_OK, uint32_t help_id = 0);

// The module's instance handle (its load address) and full path.
void* addin_module_instance();
std::string addin_module_path();
