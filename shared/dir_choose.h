// The directory chooser: a modal dialog, "Choose directory", in which the
// user picks a directory, opening at the deepest existing level of the
// start directory (the current directory for an empty one).
#pragma once
#include <QFileDialog>
#include <string>

class CDirChoose : public QFileDialog {
  Q_OBJECT

 public:
  CDirChoose(const std::string& directory, QWidget* parent = nullptr);
  ~CDirChoose() override = default;
  // The chosen directory with a separator at its end.
  std::string GetDirectory();
  // Where the dialog opens for a start directory.
  static std::string StartDirectory(std::string directory);

 protected:
  void done(int result) override;

 private:
  std::string m_strDirectory;
};
