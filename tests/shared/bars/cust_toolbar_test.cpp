// The customisable tool bar in a frame: its dialog, resets, stored state in
// the profile and in an archive, and a control that follows its button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "platform/sys/registry.h"
#include "platform/sys/resources.h"
#include "platform/ui/commands.h"
#include "platform/ui/control_ids.h"
#include "shared/app_profile.h"
#include "shared/cust_toolbar.h"
#include "tests/support/qt/qt_harness.h"

namespace {

// Edits a tool bar through its customise dialog and its button array, then checks that the
// arrangement survives in the profile and in an archive. The fixture supplies the bar's layout and
// prompt strings as resources, and Frame builds a window in which the bar is created, given its
// commands and then loaded. A restart is played by destroying one Frame and building another, with
// the profile section carrying the state between them. That section is deleted before and after
// each test, so no stored state passes from one test to the next.
constexpr int kBarId = 59393;
constexpr int kFirst = 40001;
constexpr int kCombo = 40100;
const char* const kSection = "StandardBar";

// Tool bar 128: 21 entries, 17 buttons and 4 separators.
std::vector<uint32_t> standard_ids() {
  std::vector<uint32_t> ids;
  for (int i = 0; i < 17; ++i) {
    ids.push_back(static_cast<uint32_t>(kFirst + i));
    // A 0 entry is a separator. The first follows command 2, so entry 3 is a separator and command
    // 3 sits at entry 4; the index checks further down rest on this shift.
    if (i == 2 || i == 6 || i == 10 || i == 14) ids.push_back(0);
  }
  return ids;
}

class CustToolBarTest : public ::testing::Test {
 protected:
  CustToolBarTest() : state_(&table_), scope_(state_) {
    table_.toolbars[128] = standard_ids();
    for (int i = 0; i < 17; ++i)
      table_.strings[static_cast<uint32_t>(kFirst + i)] = "Prompt " + std::to_string(i) + "\nTip " + std::to_string(i);
    table_.strings[kFirst + 1] = "Open a design\nOpen\nOpen design";
    table_.strings.erase(kFirst + 2);
    DeleteProfileSection(kSection);
  }
  ~CustToolBarTest() override { DeleteProfileSection(kSection); }

  struct Frame {
    QMainWindow window;
    ui::CommandTable* commands = new ui::CommandTable(&window);
    CCustToolBar* bar = new CCustToolBar(&window);
    Frame() {
      window.resize(800, 600);
      for (int i = 0; i < 17; ++i) {
        QAction* a = commands->action(kFirst + i, QString("B%1").arg(i));
        a->setIcon(QApplication::style()->standardIcon(static_cast<QStyle::StandardPixmap>(
            QStyle::SP_DirIcon + i % 12)));
        commands->on(kFirst + i, [] {});
      }
      bar->Create(&window, kBarId);
      bar->SetCommands(commands);
      EXPECT_TRUE(bar->LoadToolBar(128));
      bar->SetFlatLookStyle(true);
      window.show();
    }
    std::vector<int> ids() const {
      std::vector<TBBUTTON> b;
      bar->GetButtons(b);
      std::vector<int> out;
      for (const TBBUTTON& x : b) out.push_back(x.idCommand);
      return out;
    }
  };

  static std::string stored() {
    std::string data;
    // 0xE801 is 59393, the bar's id, so the value name has to change along with kBarId.
    GetProfileBinary(kSection, "ToolBar State(0xE801)", data);
    return data;
  }
  static uint32_t word(const std::string& d, size_t at) {
    // Low byte first, so 15 00 00 00 gives 21. Going through uint8_t keeps bytes above 0x7F from
    // sign-extending over the others, and the top byte is widened to unsigned before its shift
    // into bit 31.
    return static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1]) << 8 |
           static_cast<uint8_t>(d[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d[at + 3])) << 24;
  }

  // The order matters: state_ takes the table's address and scope_ takes state_, and destruction
  // in reverse ends the scope before either goes away.
  sys::ResourceTable table_;
  sys::ModuleState state_;
  sys::ModuleStateScope scope_;
};

TEST_F(CustToolBarTest, RightClickRemovesAButtonAndARestartShowsIt) {
  std::vector<int> after;
  {
    Frame f;
    EXPECT_EQ(f.bar->GetElementCount(), 21);
    EXPECT_EQ(f.bar->actions().size(), 21);
    qt_test::ModalAnswers answers;
    // Queued before the click, since the click returns only when the modal dialog has closed.
    answers.then([&](QWidget* dlg) {
      EXPECT_EQ(dlg->windowTitle(), "Customize Toolbar");
      auto* current = qt_test::find<QListWidget>(IDC_CUST_CURRENT, dlg);
      ASSERT_TRUE(current);
      EXPECT_EQ(current->count(), 21);
      current->setCurrentRow(1);
      qt_test::click(IDC_CUST_REMOVE, dlg);
      qt_test::screenshot(dlg, "dialog");
      qt_test::click(IDC_CUST_CLOSE, dlg);
    });
    QTest::mouseClick(f.bar->widgetForAction(f.bar->actions()[0]), Qt::RightButton);
    ASSERT_EQ(answers.seen.size(), 1u);
    after = f.ids();
    EXPECT_EQ(after.size(), 20u);
    EXPECT_EQ(after[1], kFirst + 2);
    QApplication::processEvents();
    EXPECT_TRUE(f.bar->widgetForAction(f.bar->actions()[0])->isVisible());
    qt_test::screenshot(&f.window, "frame");
    f.bar->SaveState(kSection);  // the frame's close
  }
  const std::string data = stored();
  // Two 32-bit counts, then 20 bytes for each entry. The first count stays at the 21 loaded
  // entries, the second is the 20 now on the bar.
  ASSERT_EQ(data.size(), 8u + 20 * 20);
  EXPECT_EQ(word(data, 0), 21u);
  EXPECT_EQ(word(data, 4), 20u);
  EXPECT_NE(sys::reg_dump(HKEY_CURRENT_USER).find("bin \"ToolBar State(0xE801)\" 1500000014000000"),
            std::string::npos);
  Frame again;
  again.bar->LoadState(kSection, FALSE);
  EXPECT_EQ(again.ids(), after);
}

TEST_F(CustToolBarTest, AStateOfAnotherButtonSetOrLengthIsIgnored) {
  std::string data;
  {
    Frame f;
    data = f.bar->BuildStateBinary();
  }
  std::string other = data;
  // The first count must match the 21 entries the bar was loaded with.
  other[0] = 22;
  std::string truncated = data.substr(0, data.size() - 1);
  std::string short_count = data;
  short_count[4] = 30;  // claims more records than it holds
  for (const std::string& bad : {other, truncated, short_count, std::string("\x15\0\0", 3)}) {
    WriteProfileBinary(kSection, "ToolBar State(0xE801)", bad);
    Frame f;
    // Taken before loading, so a state applied in part would show as a difference.
    const std::vector<int> built = f.ids();
    f.bar->LoadState(kSection, FALSE);
    EXPECT_EQ(f.ids(), built);
    EXPECT_EQ(f.ids().size(), 21u);
  }
}

TEST_F(CustToolBarTest, ResetsHelpAndRememberedSection) {
  {
    Frame f;
    std::vector<TBBUTTON> b;
    f.bar->GetButtons(b);
    // The bar has to start below the full 21, otherwise the two resets in the dialog could not be
    // told apart.
    b.erase(b.begin());
    f.bar->SetButtons(static_cast<int>(b.size()), b.data());
    f.bar->SaveState(kSection);
  }
  Frame f;
  // With TRUE the bar remembers the section and saves a change made in the dialog there without a
  // SaveState call.
  f.bar->LoadState(kSection, TRUE);
  ASSERT_EQ(f.ids().size(), 20u);
  qt_test::ModalAnswers answers;
  std::vector<size_t> sizes;
  answers.then([&](QWidget* dlg) {
    qt_test::find<QListWidget>(IDC_CUST_CURRENT, dlg)->setCurrentRow(0);
    qt_test::click(IDC_CUST_REMOVE, dlg);
    sizes.push_back(f.ids().size());
    sizes.push_back((stored().size() - 8) / 20);  // saved at once
    qt_test::click(IDC_CUST_RESET, dlg);
    sizes.push_back(f.ids().size());
    // The plain reset above returns to the 20 entries the dialog opened with; with Ctrl held it
    // returns to all 21 of the resource.
    QTest::mouseClick(qt_test::find<QPushButton>(IDC_CUST_RESET, dlg), Qt::LeftButton, Qt::ControlModifier);
    sizes.push_back(f.ids().size());
    qt_test::click(IDC_CUST_HELP, dlg);
    qt_test::click(IDC_CUST_CLOSE, dlg);
  });
  // Help opens this box while the first answer is still running, so its answer must be queued
  // beforehand as well.
  answers.then([](QWidget* box) {
    auto* m = qobject_cast<QMessageBox*>(box);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->text(), "Help not implemented!");
    EXPECT_EQ(m->buttons().size(), 1);
    qt_test::click(1, box);
  });
  f.bar->Customize();
  EXPECT_EQ(sizes, (std::vector<size_t>{19, 19, 20, 21}));
  EXPECT_EQ(answers.seen.size(), 2u);
  EXPECT_EQ((stored().size() - 8) / 20, 21u);
}

TEST_F(CustToolBarTest, DialogTextsAndAvailableButtons) {
  Frame f;
  struct Case {
    int index;
    std::string text;
  };
  // Index 1 has three parts, index 2 none; the rest two.
  for (Case c : {Case{0, "Tip 0"}, Case{1, "Open design"}, Case{2, ""}, Case{4, "Tip 3"}}) {
    TBBUTTON b;
    std::string text;
    // In these cases the text is the last newline-separated part of the command's string. Index 4
    // is command 3, because entry 3 is a separator.
    ASSERT_TRUE(f.bar->OnGetButtonInfo(c.index, b, text));
    EXPECT_EQ(text, c.text) << c.index;
  }
  TBBUTTON b;
  std::string text;
  EXPECT_FALSE(f.bar->OnGetButtonInfo(21, b, text));
  // A removed button is offered again, after the separator.
  std::vector<TBBUTTON> now;
  f.bar->GetButtons(now);
  now.erase(now.begin() + 1);
  f.bar->SetButtons(static_cast<int>(now.size()), now.data());
  qt_test::ModalAnswers answers;
  answers.then([&](QWidget* dlg) {
    auto* avail = qt_test::find<QListWidget>(IDC_CUST_AVAILABLE, dlg);
    ASSERT_EQ(avail->count(), 2);
    EXPECT_EQ(avail->item(0)->text(), "Separator");
    EXPECT_EQ(avail->item(1)->text(), "Open design");
    avail->setCurrentRow(1);
    // The new button goes in before the selected row, so it lands at 0, and moving it down
    // restores the order kFirst, kFirst + 1.
    qt_test::find<QListWidget>(IDC_CUST_CURRENT, dlg)->setCurrentRow(0);
    qt_test::click(IDC_CUST_ADD, dlg);
    qt_test::click(IDC_CUST_MOVEDOWN, dlg);
    qt_test::click(IDC_CUST_CLOSE, dlg);
  });
  f.bar->Customize();
  const std::vector<int> ids = f.ids();
  ASSERT_EQ(ids.size(), 21u);
  EXPECT_EQ(ids[0], kFirst);
  EXPECT_EQ(ids[1], kFirst + 1);
}

TEST_F(CustToolBarTest, RecordsStatesWrapWidthAndSeparatorWidth) {
  Frame f;
  f.commands->action(kFirst + 3)->setCheckable(true);
  f.commands->action(kFirst + 3)->setChecked(true);
  f.commands->action(kFirst + 4)->setEnabled(false);
  std::vector<TBBUTTON> b;
  f.bar->GetButtons(b);
  EXPECT_EQ(b[0].iBitmap, 0);
  EXPECT_EQ(b[0].fsState, TBSTATE_ENABLED);
  EXPECT_EQ(b[3].idCommand, 0);
  EXPECT_EQ(b[3].fsStyle, TBSTYLE_SEP);
  EXPECT_EQ(b[4].iBitmap, 3);
  EXPECT_EQ(b[4].fsStyle, TBSTYLE_CHECK);
  EXPECT_EQ(b[4].fsState, TBSTATE_ENABLED | TBSTATE_CHECKED);
  EXPECT_EQ(b[5].fsState, 0);

  // The width is kept only while some button carries the wrap state; with none, the change handler
  // replaces 300 by 0x7FFF.
  f.bar->SetMRUWidth(300);
  f.bar->OnToolBarChange();
  EXPECT_EQ(f.bar->GetMRUWidth(), 0x7FFF);
  b[0].fsState |= TBSTATE_WRAP;
  f.bar->SetButtons(static_cast<int>(b.size()), b.data());
  f.bar->SetMRUWidth(300);
  f.bar->OnToolBarChange();
  EXPECT_EQ(f.bar->GetMRUWidth(), 300);

  WriteProfileInt(kSection, "Separator Width", 0);
  f.bar->LoadState(kSection, FALSE);
  EXPECT_EQ(f.bar->m_nSeparatorWidth, 0);
  f.bar->OnToolBarChange();
  f.bar->GetButtons(b);
  // For a separator iBitmap holds its width instead of an image index.
  EXPECT_EQ(b[3].iBitmap, 0);
  // Read, never written.
  f.bar->SaveState(kSection);
  EXPECT_EQ(GetProfileInt(kSection, "Separator Width", -5), 0);
}

TEST_F(CustToolBarTest, AButtonOfAnUnknownCommandIsSkipped) {
  Frame f;
  std::vector<TBBUTTON> b;
  f.bar->GetButtons(b);
  b[0].idCommand = 49999;
  f.bar->SetButtons(static_cast<int>(b.size()), b.data());
  // The entry is dropped and not left as a gap, and the entries after it are still set.
  EXPECT_EQ(f.ids().size(), 20u);
  EXPECT_EQ(f.ids()[0], kFirst + 1);
}

TEST_F(CustToolBarTest, ArchiveRoundTripAndShortArchive) {
  std::string buffer;
  std::vector<int> want;
  {
    Frame f;
    std::vector<TBBUTTON> b;
    f.bar->GetButtons(b);
    std::swap(b[0], b[1]);
    f.bar->SetButtons(static_cast<int>(b.size()), b.data());
    want = f.ids();
    CArchive ar(&buffer, CArchive::store);
    f.bar->Serialize(ar);
  }
  // A 16-bit length, which does not count itself, then the same layout as in the profile: 2 + 8 +
  // 420 = 430 bytes.
  ASSERT_EQ(buffer.size(), 2u + 8 + 21 * 20);
  EXPECT_EQ(static_cast<uint8_t>(buffer[0]) | static_cast<uint8_t>(buffer[1]) << 8, 8 + 21 * 20);
  Frame f;
  // The length word promises 428 bytes and 98 follow. The bar then keeps its built order, and the
  // same bar can still load the whole archive afterwards.
  std::string cut = buffer.substr(0, 100);
  CArchive short_ar(&cut, CArchive::load);
  f.bar->Serialize(short_ar);
  EXPECT_EQ(f.ids()[0], kFirst);
  CArchive ar(&buffer, CArchive::load);
  f.bar->Serialize(ar);
  EXPECT_EQ(f.ids(), want);
}

// A bar with a combo box on the separator after its third button.
class ComboBar : public CCustToolBar {
 public:
  using CCustToolBar::CCustToolBar;
  QComboBox* combo = nullptr;
  int AddControls() override {
    // Gives the separator the combo's id and a width of 80, so that kCombo ties the control to its
    // place on the bar.
    SetButtonInfo(3, kCombo, TBSTYLE_SEP, 80);
    combo = new QComboBox;
    combo->addItems({"Top", "Bottom"});
    AddControl(combo, kCombo);
    return TRUE;
  }
};

TEST_F(CustToolBarTest, AControlFollowsItsButton) {
  QMainWindow window;
  auto* commands = new ui::CommandTable(&window);
  for (int i = 0; i < 17; ++i) {
    commands->action(kFirst + i, QString("B%1").arg(i));
    commands->on(kFirst + i, [] {});
  }
  auto* bar = new ComboBar(&window);
  bar->Create(&window, kBarId);
  bar->SetCommands(commands);
  const std::vector<uint32_t> ids = standard_ids();
  const std::vector<UINT> uids(ids.begin(), ids.end());
  EXPECT_FALSE(bar->LoadToolBar(uids.data(), static_cast<int>(uids.size()), 999));  // no image strip
  EXPECT_TRUE(bar->LoadToolBar(uids.data(), static_cast<int>(uids.size()), 128));
  window.resize(800, 200);
  window.show();
  EXPECT_EQ(bar->FindWindowA(kCombo), bar->combo);
  EXPECT_TRUE(bar->combo->isVisible());
  qt_test::screenshot(&window, "control");
  std::vector<TBBUTTON> b;
  bar->GetButtons(b);
  // Entry 3 is the combo's place. Taking it away hides the control without destroying it, so the
  // pointer stays usable below.
  b.erase(b.begin() + 3);
  bar->SetButtons(static_cast<int>(b.size()), b.data());
  bar->OnToolBarChange();
  QApplication::processEvents();
  EXPECT_FALSE(bar->combo->isVisible());
  bar->OnReset(true);
  QApplication::processEvents();
  EXPECT_TRUE(bar->combo->isVisible());
  // The combo was made without a parent, so this shows that the bar has adopted it.
  EXPECT_EQ(bar->combo->parentWidget(), bar);
}

}  // namespace
