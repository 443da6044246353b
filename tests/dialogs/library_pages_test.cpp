// "Libraries" and "Files && paths": the library lists, the directory
// checks, the library question and the directory pending until Apply.
#include <QLineEdit>
#include <filesystem>

#include "core/board/shape_libraries.h"
#include "shell/app_paths.h"
#include "shell/dialogs/library_pages.h"
#include "tests/dialogs/prefs_fixture.h"

namespace fs = std::filesystem;

namespace {
class LibraryPages : public PrefsTest {
 protected:
  void SetUp() override {
    PrefsTest::SetUp();
    // Ends with a slash, because the directory and file names are appended to it directly.
    prog = (fs::current_path() / "prog").string() + "/";
    fs::remove_all(prog);
    for (const char* d : {"SVLIB", "OTHER", "Project"}) fs::create_directories(prog + d);
    // Extensions in both cases and one file that is not a library, for the filter and the sorting
    // of the list.
    for (const char* f : {"SVLIB/std.l55", "SVLIB/SMD.L55", "SVLIB/notes.txt", "OTHER/x.l55"})
      std::ofstream(prog + f) << "";
    // The program directory has to be known before the data names are made absolute against it.
    app_set_program_dir(prog);
    app_data_names_make_absolute();
    shp_lib_dir_set("SVLIB");
    for (int n = 0; n < 31; ++n) shp_lib_slot_set(n, "");
    shp_lib_slot_set(0, "STD.L55");
  }
  void TearDown() override {
    app_data_names_reset();
    shp_lib_dir_set("SVLIB");
    for (int n = 0; n < 31; ++n) shp_lib_slot_set(n, "");
    PrefsTest::TearDown();
  }
  static QLineEdit* Edit(CMyPropSheet* s, int id) { return Control<QLineEdit>(s, id); }
  // The text is set from code, so the page is told of the change by calling OnChange() directly.
  static void Type(CMyPropSheet* s, int id, const char* text) {
    Edit(s, id)->setText(text);
    static_cast<PrefPage*>(s->GetActivePage())->OnChange();
  }
  std::string prog;
};
}  // namespace

TEST_F(LibraryPages, ARelativeDirectoryListsItsLibrariesUnderTheProgramDirectory) {
  // Names are listed in upper case and sorted, whatever their case on disk, and "notes.txt" is
  // left out.
  EXPECT_EQ(CPrefLibraries::LibraryFiles("SVLIB"), (std::vector<std::string>{"SMD.L55", "STD.L55"}));
  Open(6, -1, [](CMyPropSheet* s) {
    Screenshot(s);
    auto* lib1 = Control<QComboBox>(s, 1725);
    // The two libraries and a blank entry for an unused slot.
    EXPECT_EQ(lib1->count(), 3);
    EXPECT_EQ(lib1->currentText(), "STD.L55");
    Control<QComboBox>(s, 1756)->setEditText("ABCDEFGHIJKLMNOPQRSTUVWXY");   // Lib30, 25 characters
    static_cast<PrefPage*>(s->GetActivePage())->OnChange();
    Control<QComboBox>(s, 1728)->setEditText("smd.l55");   // Lib2: the same name in any case counts
    static_cast<PrefPage*>(s->GetActivePage())->OnChange();
    Press(s, ui::IDOK);
  });
  // A slot keeps 19 characters, so A to S remain of the 25 typed. Slots count from 0: Lib30 is
  // slot 29.
  EXPECT_STREQ(shp_lib_slot(29), "ABCDEFGHIJKLMNOPQRS");
  EXPECT_STREQ(shp_lib_slot(1), "smd.l55");
  EXPECT_STREQ(shp_lib_slot(0), "STD.L55");
}

TEST_F(LibraryPages, ANewDirectoryStaysPendingUntilOkAndEmptiesTheSearchOrder) {
  shell.answer_box(6);
  Open(7, -1, [](CMyPropSheet* s) {
    Screenshot(s);
    Type(s, 1001, "OTHER");
    s->SetActivePage(6);   // Yes: "Libraries" refills from OTHER
    // After the Yes the pages already work with OTHER, but the core keeps the old directory until
    // OK.
    EXPECT_STREQ(shp_lib_dir(), "SVLIB");
    auto* lib1 = Control<QComboBox>(s, 1725);
    EXPECT_EQ(lib1->count(), 2);
    EXPECT_EQ(lib1->itemText(1), "X.L55");
    EXPECT_EQ(lib1->currentText(), "");
    Press(s, ui::IDOK);
  });
  EXPECT_STREQ(shp_lib_dir(), "OTHER");
  EXPECT_STREQ(shp_lib_slot(0), "");
  // The change was confirmed when the page was left, so OK must not ask a second time.
  EXPECT_EQ(shell.boxes.size(), 1u);
}

TEST_F(LibraryPages, CancelLeavesDirectoryAndSlotsAsTheyWere) {
  shell.answer_box(6);
  Open(7, -1, [](CMyPropSheet* s) {
    Type(s, 1001, "OTHER");
    s->SetActivePage(6);
    // The Yes had already refilled the page from OTHER, yet neither the directory nor the search
    // order may reach the core.
    Press(s, ui::IDCANCEL);
  });
  EXPECT_STREQ(shp_lib_dir(), "SVLIB");
  EXPECT_STREQ(shp_lib_slot(0), "STD.L55");
}

TEST_F(LibraryPages, NoKeepsTheOldDirectoryAndAMissingOneIsRefused) {
  shell.answer_box(7);
  Open(7, -1, [this](CMyPropSheet* s) {
    Type(s, 1001, "OTHER");
    // No refuses the page change and puts the stored directory back into the field.
    EXPECT_FALSE(s->SetActivePage(6));
    EXPECT_EQ(s->GetActiveIndex(), 7);
    EXPECT_EQ(Edit(s, 1001)->text(), "SVLIB");
    shell.answer_box(6);
    Type(s, 1001, "NOPE");
    Press(s, ui::IDOK);
    // The question answered No, the question for "NOPE" answered Yes, and the message that the
    // directory is missing. The sheet then stays open with the bad name selected.
    ASSERT_EQ(shell.boxes.size(), 3u);
    EXPECT_EQ(shell.boxes[2].text, "Directory 'NOPE' doesn't exist.");
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(Edit(s, 1001)->selectedText(), "NOPE");
    shell.answer_box(6);   // back to the stored directory: asked again
    Type(s, 1001, "SVLIB");
    Type(s, 1002, (prog + "OTHER").c_str());
    Press(s, ui::IDOK);
    // Closes a sheet that OK has left open, so that Open() can return.
    if (s->isVisible()) Press(s, ui::IDCANCEL);
  });
  // An absolute path is taken as typed, and the library directory is still the stored one after
  // the refused names.
  EXPECT_EQ(app_data_name(DataName::Designs), prog + "OTHER");
  EXPECT_STREQ(shp_lib_dir(), "SVLIB");
}
