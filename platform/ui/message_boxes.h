// Message boxes in Qt, by the system's box style words (buttons in the low
// nibble: 0 OK, 1 OK/Cancel, 3 Yes/No/Cancel, 4 Yes/No; icon 0x10 error,
// 0x20 question, 0x30 warning, 0x40 information; 0x100 the second button is
// the default, 0x200 the third). Texts are plain text, never markup.
#pragma once
#include <QWidget>
#include <cstdint>
#include <string>

namespace ui {

// Shows a modal box on parent (null: the window set by
// install_message_box_handler, else the active window); returns the button
// pressed, 1 OK, 2 Cancel, 6 Yes, 7 No, or 0 when it was closed without a
// button. An empty title stands for the default title.
int32_t message_box(QWidget* parent, const std::string& text, const std::string& title,
                    uint32_t style);

// The title of boxes given none (the application's name until set).
void set_default_title(const QString& title);

// Makes sys::message_box (the libraries' and add-ins' boxes) show Qt boxes
// owned by owner (null: the active window).
void install_message_box_handler(QWidget* owner);

}  // namespace ui
