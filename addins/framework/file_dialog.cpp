#include "addins/framework/file_dialog.h"

#include <QApplication>
#include <QFileDialog>

#include "addins/framework/addin_app.h"

namespace {

// The dialog's file-name buffer holds 256 characters with its terminator.
constexpr size_t kNameBuffer = 256;

// "text|pattern|...||" as Qt's name filters, "text (patterns)".
QStringList name_filters(const char* filter) {
  QStringList parts = QString::fromUtf8(filter ? filter : "").split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    QString patterns = QString(parts[i + 1]).replace(';', ' ');
    filters << (parts[i].endsWith("(" + patterns + ")") ? parts[i]
                                                        : parts[i] + " (" + patterns + ")");
  }
  return filters;
}

}  // namespace

bool file_dialog(bool save, const char* title, const std::string& directory, const char* filter,
                 LONG flags, std::string* name) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  // Names of files are UTF-8, the file system's form.
  QFileDialog dialog(addin_main_widget(), QString::fromUtf8(title ? title : ""),
                     QString::fromStdString(directory));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(flags & OFN_OVERWRITEPROMPT));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  QStringList filters = name_filters(filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (!name->empty()) dialog.selectFile(QString::fromStdString(*name));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  std::string taken = dialog.selectedFiles().front().toStdString();
  // A name the buffer cannot hold is refused by the dialog, as a Cancel.
  if (taken.empty() || taken.size() >= kNameBuffer) return false;
  *name = taken;
  return true;
}
