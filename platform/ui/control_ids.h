// Control ids: every control's objectName is its decimal id, so dialogs,
// tests and scripts find it by number. Box and dialog buttons carry the
// result ids 1 OK, 2 Cancel, 6 Yes, 7 No.
#pragma once
#include <QWidget>
#include <string>
#include <string_view>

class QMessageBox;
class QDialogButtonBox;

namespace ui {

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Gives o the id (its objectName becomes the decimal number).
void set_id(QObject* o, int id);
// The id of o; -1 when its objectName is not a number.
int id_of(const QObject* o);
// The control with id among parent's descendants; null when none.
QWidget* find_control(const QWidget* parent, int id);
template <class T>
T* control(const QWidget* parent, int id) {
  return qobject_cast<T*>(find_control(parent, id));
}

// Names the standard buttons of a box or button box by their result ids
// (OK 1, Cancel 2, Yes 6, No 7).
void name_buttons(QMessageBox* box);
void name_buttons(QDialogButtonBox* box);

// Texts between the system's byte strings and Qt: UTF-8 when the bytes are
// valid UTF-8, else Latin-1, so names typed or read from files show as they
// are; back to bytes as UTF-8.
QString to_qstring(std::string_view bytes);
std::string to_bytes(const QString& text);

}  // namespace ui
