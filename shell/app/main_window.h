// Vexon's main window until the main frame takes its place: the title
// "Stravelin", a status bar whose pane 0 shows the core's status line, and
// the edit bar (prompt label 1518, value combo box 61204), hidden except
// while the core asks for a value.
#pragma once
#include <QLabel>
#include <QMainWindow>
#include <functional>

class MainWindow : public QMainWindow {
 public:
  MainWindow();
  QLabel* pane0() const { return pane0_; }
  QWidget* edit_bar() const { return edit_bar_; }
  // Runs when the window accepts a close (the user, SIGTERM, the program).
  std::function<void()> on_close;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  QLabel* pane0_;
  QWidget* edit_bar_;
};
