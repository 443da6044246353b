// CVexonDoc: the one document. It holds no design data: new, open and save
// call the core's clear, load and save, keep the path name, title and
// modified flag, and keep the design-manager and back-annotation logs
// current.
#pragma once
#include <functional>
#include <string>

// Set while start-up makes the first, untitled design.
extern int32_t app_starting;

class CVexonDoc {
 public:
  CVexonDoc();
  ~CVexonDoc();
  static CVexonDoc* Instance();

  int IsModified() const { return modified_ ? 1 : 0; }
  void SetModifiedFlag(int flag);
  void DeleteContents();
  // true while DeleteContents clears the design (not a change of the user's).
  bool Clearing() const { return clearing_; }
  bool OnNewDocument();
  bool OnOpenDocument(const std::string& name);
  bool OnSaveDocument(const std::string& name);
  // name empty: the save dialog asks one. replace: the document takes the name.
  bool DoSave(const std::string& name, bool replace);
  // The save-changes question; true lets the design go.
  bool SaveModified();
  const std::string& GetPathName() const { return path_name_; }
  void SetPathName(const std::string& path, bool add_to_recent = true);
  // The file name of the path name; "Untitled" without one.
  std::string GetTitle() const;
  void SetTitle(const std::string& title) { title_ = title; }

  // What the frame does for the document: rebuild the layer menu, refresh
  // the title, redraw and zoom the view.
  std::function<void()> on_layers_changed;
  std::function<void()> on_title_changed;
  std::function<void()> on_redraw;

 private:
  std::string path_name_;
  std::string title_;
  bool modified_ = false;
  bool clearing_ = false;
};

// The recent-file list (4 entries, newest first) under the application key.
void recent_files_add(const std::string& path);
std::vector<std::string> recent_files();
