// CVexonApp: start-up and shut-down of the whole program, the command line,
// the file-open and help commands, and the core's way to mark the document
// modified.
#pragma once
#include <memory>
#include <string>

#include "shell/app/qt_ui_port.h"

class CMainFrame;
class CVexonDoc;
class SingleInstance;

// The command line: switches act at once; a file name is kept to open.
class CVexonCommandLineInfo {
 public:
  // param without its leading '/' or '-' when flag is set.
  void ParseParam(const char* param, bool flag, bool last);
  std::string file_name;      // the design to open ("" none)
  std::string project_dir;    // /D: the project base directory ("" none)
  bool help_ids = false;      // /!: help requests show their context id
  bool project_next = false;  // a bare /D takes the next parameter
};

// Splits argv as the framework does and hands each parameter to info.
void ParseCommandLine(int argc, char** argv, CVexonCommandLineInfo& info);

// The UI port of the program: the Qt port with the document and the
// production-class dialog.
class VexonUiPort : public QtUiPort {
 public:
  using QtUiPort::QtUiPort;
  int32_t doc_set_modified() override;
  int32_t save_file_dialog(const char* title, const char* filter, const char* initial_dir,
                           const char* initial_name, std::string& path) override;
  void view_invalidate() override;
  void view_zoom(int32_t type) override;
};

class CVexonApp {
 public:
  CVexonApp();
  ~CVexonApp();
  // Start-up in order; false ends the program (status in *status).
  bool InitInstance(int argc, char** argv, int* status);
  int ExitInstance();
  void OnFileOpen();
  CVexonDoc* OpenDocumentFile(const std::string& path);
  void WinHelp(unsigned long data, unsigned command);
  void SetHelpFilePath();
  const std::string& HelpFilePath() const { return help_path_; }
  void ReadWindowPlacement();
  CMainFrame* frame() const { return frame_.get(); }
  CVexonDoc* doc() const { return doc_.get(); }
  static CVexonApp* Instance();

 private:
  CVexonCommandLineInfo cmd_;
  std::unique_ptr<SingleInstance> instance_;
  std::unique_ptr<CVexonDoc> doc_;
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<VexonUiPort> port_;
  std::string help_path_;
};
