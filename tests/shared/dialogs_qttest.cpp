// The directory chooser and the empty-field message, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys/files.h"
#include "platform/sys/message_box.h"
#include "shared/dir_choose.h"
#include "shared/strings.h"
#include "tests/platform/temp_home.h"

namespace {

std::vector<std::string> boxes;
int32_t record_box(const std::string& text, const std::string&, uint32_t style) {
  // The suffix brings the icon into the text comparison, so a message with the wrong style would
  // fail too.
  boxes.push_back(text + (style & sys::MB_ICONERROR ? " [error]" : ""));
  return sys::IDOK;
}

class TempDir : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    root = home_;
    std::filesystem::create_directories(root + "/work/docs/parts");
  }
  std::string root;
};

TEST_F(TempDir, ChooserOpensAtTheDeepestExistingLevel) {
  std::string docs = root + "/work/docs";
  CDirChoose chooser(docs + "/missing/deeper", nullptr);
  EXPECT_EQ(chooser.windowTitle(), "Choose directory");
  // absolutePath drops a trailing separator, which lets the dialog's directory be compared with
  // docs as written.
  EXPECT_EQ(QDir(chooser.directory()).absolutePath().toStdString(), docs);
  // Missing levels are dropped from the end: "deeper", then "missing", until docs exists. The
  // result ends in a separator.
  EXPECT_EQ(CDirChoose::StartDirectory(docs + "/missing/deeper"), docs + "/");
  EXPECT_EQ(CDirChoose::StartDirectory(""), sys::current_dir() + "/");
  EXPECT_EQ(CDirChoose::StartDirectory("/no-such-top/level"), "/");
  CDirChoose fresh("", nullptr);
  EXPECT_EQ(QDir(fresh.directory()).absolutePath().toStdString(), sys::current_dir());

  chooser.resize(560, 380);
  chooser.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
  QTest::qWait(50);
  // Saving an image does not create its directory, so it is made first.
  QDir().mkpath(SV_SHOT_DIR);
  chooser.grab().save(QString(SV_SHOT_DIR) + "/dir_choose.png");
  chooser.hide();

  // exec() blocks, so the answer is scheduled beforehand and runs inside the dialog's own event
  // loop.
  QTimer::singleShot(0, &chooser, [&] {
    chooser.selectFile(QString::fromStdString(docs));
    // QFileDialog declares accept() protected, while it is public in QDialog. The call is virtual,
    // so the file dialog's version still runs.
    static_cast<QDialog&>(chooser).accept();  // as the Choose button does
  });
  ASSERT_EQ(chooser.exec(), QDialog::Accepted);
  EXPECT_EQ(chooser.GetDirectory(), docs + "/");
  EXPECT_EQ(chooser.GetDirectory(), docs + "/");  // the separator is added once

  CDirChoose cancelled(docs, nullptr);
  QTimer::singleShot(0, &cancelled, [&] { cancelled.reject(); });
  EXPECT_EQ(cancelled.exec(), QDialog::Rejected);
  EXPECT_EQ(cancelled.GetDirectory(), docs + "/");  // the start directory stays
}

TEST(EmptyStringError, ShowsTheMessageThenSelectsTheField) {
  // This test has no fixture, so it clears the shared list itself and puts the old handler back at
  // the end.
  boxes.clear();
  sys::MessageBoxHandler old = sys::set_message_box_handler(record_box);
  QDialog dlg;
  auto* name = new QLineEdit("abc", &dlg);
  // The control is found by its number, held here as the object name in decimal.
  name->setObjectName("1729");
  auto* other = new QLineEdit(&dlg);
  other->move(0, 30);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  dlg.activateWindow();
  // Focus starts in the other field, so finding it in this one later proves that the function
  // moved it.
  other->setFocus();
  EmptyStringError(&dlg, 1729, "directory name");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "An empty directory name is not allowed. Please enter a valid directory name. [error]");
  EXPECT_TRUE(name->hasFocus());
  EXPECT_EQ(name->selectedText(), "abc");
  // The message appears before any control is needed, and a missing one leaves the focus where it
  // was.
  EmptyStringError(&dlg, 4711, "value");  // no such control: only the message
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(name->hasFocus());
  sys::set_message_box_handler(old);
}

}  // namespace
