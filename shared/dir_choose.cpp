/*
 * Lets the user pick a directory in Qt's own file dialog and keeps the choice as a local 8-bit
 * string. The constructor opens the dialog at the level StartDirectory finds, done stores the
 * selection, and GetDirectory is read afterwards.
 */
#include "shared/dir_choose.h"

#include "shared/paths.h"

std::string CDirChoose::StartDirectory(std::string dir) {
  // Drops one trailing component per round: if only "/a" exists, "/a/b/c" becomes "/a/b", then
  // "/a".
  while (!dir.empty() && !PathValid(dir.c_str())) {
    size_t cut = dir.find_last_of("\\/");
    dir = cut == std::string::npos ? "" : dir.substr(0, cut == 0 ? 1 : cut);  // "/" stays
  }
  try {
    return GetDir(dir.c_str());
  } catch (const CFileException&) {
    return GetDir("");
  }
}

CDirChoose::CDirChoose(const std::string& directory, QWidget* parent)
    : QFileDialog(parent), m_strDirectory(directory) {
  setObjectName("250");
  setWindowTitle("Choose directory");
  setOption(QFileDialog::DontUseNativeDialog, true);
  setOption(QFileDialog::ShowDirsOnly, true);
  setFileMode(QFileDialog::Directory);
  setAcceptMode(QFileDialog::AcceptOpen);
  setDirectory(QString::fromLocal8Bit(StartDirectory(m_strDirectory)));
}

void CDirChoose::done(int result) {
  // Cancelling leaves the start directory in place, so GetDirectory then returns that.
  if (result == QDialog::Accepted) {
    QStringList chosen = selectedFiles();
    if (!chosen.isEmpty()) m_strDirectory = chosen.front().toLocal8Bit().toStdString();
  }
  QFileDialog::done(result);
}

std::string CDirChoose::GetDirectory() {
  if (m_strDirectory.empty() || (m_strDirectory.back() != '/' && m_strDirectory.back() != '\\'))
    m_strDirectory += '/';
  return m_strDirectory;
}
