// "Libraries" (the thirty library files searched for shapes, in order) and
// "Files && paths" (the directories the program works with). A library
// directory accepted on "Files && paths" stays pending in the sheet until
// Apply: "Libraries" refills from it, and Cancel leaves everything as it was.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "shell/dialogs/pref_page.h"

// The library directory the two pages share while the sheet is open.
struct PendingLibraryDir {
  bool set = false;
  std::string dir;
  // The pending directory, else the core's.
  std::string current() const;
};

class CPrefLibraries : public PrefPage {
 public:
  static constexpr int kSlots = 30;
  explicit CPrefLibraries(std::shared_ptr<PendingLibraryDir> pending);
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnApply() override;
  // The "*.l55" files of a library directory, upper case and sorted (a
  // relative directory lies under the program directory).
  static std::vector<std::string> LibraryFiles(const std::string& dir);

 protected:
  void Exchange(ui::DataExchange& dx) override;
  bool IsChanged() const override;

 private:
  void Fill(const std::string& dir);
  std::shared_ptr<PendingLibraryDir> pending_;
  std::array<std::string, kSlots> members_;
  std::string filled_from_;
};

class CPrefFilePaths : public PrefPage {
 public:
  static constexpr int kRows = 7;
  explicit CPrefFilePaths(std::shared_ptr<PendingLibraryDir> pending);
  bool OnInitDialog() override;
  bool OnKillActive() override;
  bool OnApply() override;
  // Browse for row r (1 to 6).
  void OnBrowse(int row);

 protected:
  void Exchange(ui::DataExchange& dx) override;
  bool IsChanged() const override;

 private:
  static std::array<std::string, kRows> Core();
  bool DirectoryCheck();
  bool LibraryQuestion();
  std::shared_ptr<PendingLibraryDir> pending_;
  std::array<std::string, kRows> members_;
};
