// The shape source list that the shape and component dialogs embed: a list
// of source files (a library directory or a design-file directory, with
// "[..]" and "[sub]" entries to walk the directories) and the list of the
// shapes of the chosen file, or of the shapes in memory.
#pragma once
#include <QListWidget>
#include <QPushButton>
#include <cstdint>
#include <string>
#include <vector>

class CShapeSourceList {
 public:
  // Kinds of source.
  static constexpr int32_t kLocal = 0, kLibrary = 1, kDesignFile = 2;

  CShapeSourceList();
  virtual ~CShapeSourceList() = default;
  void SetOwner(QWidget* owner) { owner_ = owner; }
  QWidget* owner() const { return owner_; }

  // The owner's controls: the source list 1355, the shape list 1350 and the
  // show button 1010.
  virtual QListWidget* GetSourceListBox();
  virtual QListWidget* GetShapeListBox();
  virtual QPushButton* GetShowButton();
  // Scans the source of that kind into the lists.
  virtual void SetSourceKind(int32_t kind);
  virtual void OnShapeSelectionChanged() {}

  // Fills the shape list from the file selected in the source list.
  void ListShapesOfSelectedFile();
  // A double click in the source list: a "[..]" or "[name]" entry becomes
  // the directory of the current kind's pattern (true), else false.
  bool DirSelect();

  int32_t kind() const { return kind_; }
  // The pattern of kind 1 or 2 (the library pattern otherwise).
  std::string& pattern(int32_t kind) { return kind == kDesignFile ? ddf_pattern_ : lib_pattern_; }
  // The directory of the kind's pattern joined with entry ("" for kind 0).
  std::string FilePath(int32_t kind, const std::string& entry) const;
  // The source list position selected again after a scan of kind 1 or 2.
  int32_t& remembered_position(int32_t kind) { return positions_[kind == kDesignFile ? 1 : 0]; }

  // The directory part of a path ("" when it has none) and the file part.
  static std::string GetDir(const std::string& path);
  static std::string FileOf(const std::string& path);
  static std::string MakePath(const std::string& dir, const std::string& name);
  // The entries of a directory listing: the files matching wildcard
  // (any case, sorted), then "[..]" (not at the root) and "[sub]" entries.
  static std::vector<std::string> ListDirectory(const std::string& dir, const std::string& wildcard);
  // The shape names of a library or design file ("" entry names nothing).
  static std::vector<std::string> ShapesOfFile(const std::string& path);
  // The shapes in memory in name order, without "BOARD".
  static std::vector<std::string> LocalShapes();

 private:
  QWidget* owner_ = nullptr;
  std::string lib_pattern_, ddf_pattern_;
  int32_t kind_ = kLocal;
  int32_t positions_[2] = {0, 0};
};

// Loads the shape into the shape-editor buffers (kind 0 by name from memory,
// 1 the library entry at position of the file at path, 2 the design file's
// shape at position) and, when that worked, shows it in "Shape preview".
void ShowShapePreview(int32_t kind, int32_t position, const std::string& path, const std::string& name);
