/*
 * Stores a control's id as decimal text in its objectName and finds the control by that text,
 * gives standard buttons their result ids, and converts between byte strings and QString.
 */
#include "platform/ui/control_ids.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QStringDecoder>

namespace ui {

void set_id(QObject* o, int id) { o->setObjectName(QString::number(id)); }

int id_of(const QObject* o) {
  bool ok = false;
  int id = o->objectName().toInt(&ok);
  return ok ? id : -1;
}

QWidget* find_control(const QWidget* parent, int id) {
  return parent ? parent->findChild<QWidget*>(QString::number(id)) : nullptr;
}

namespace {
// QMessageBox and QDialogButtonBox use the same numbers for their standard buttons, so one switch
// on an int serves both. Buttons that give -1 keep their names.
int result_id(int standard_button) {
  switch (standard_button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return -1;
  }
}
}  // namespace

void name_buttons(QMessageBox* box) {
  for (QAbstractButton* b : box->buttons())
    if (int id = result_id(box->standardButton(b)); id > 0) set_id(b, id);
}

void name_buttons(QDialogButtonBox* box) {
  for (QAbstractButton* b : box->buttons())
    if (int id = result_id(box->standardButton(b)); id > 0) set_id(b, id);
}

QString to_qstring(std::string_view bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // The decoding happens when s is built, so the error flag must be read after that. A lone byte
  // E9 is an error and becomes Latin-1 "é"; Stateless makes a sequence cut off at the end an error
  // too.
  if (!utf8.hasError()) return s;
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string to_bytes(const QString& text) { return text.toStdString(); }

}  // namespace ui
