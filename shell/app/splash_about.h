// The splash window shown while Vexon starts, and the About box.
#pragma once
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

// Modeless, without a parent (template 288): bitmap 234, Cancel (2), the
// text 1876 and the progress 1878 (0 to 120). Start-up gives it a close
// delay; once that timer runs a click or key closes it at once.
class CSplashWnd : public QDialog {
 public:
  CSplashWnd();
  bool Create();
  void SetText(const QString& text);
  void StartCloseTimer(int ms);
  // Every event of the program passes here (the application's filter).
  void CheckInput(const QEvent* e);
  void SetPos(int p);
  void Step();
  void SetComplete();
  int Pos() const { return pos_; }
  void DisableCancel();
  bool IsCancelled() const { return cancelled_; }
  bool IsCreated() const { return created_; }
  bool IsClosing() const { return closing_; }

 protected:
  void timerEvent(QTimerEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void OnCancel();
  void Restart(int ms);
  QLabel* text_;
  QProgressBar* progress_;
  QPushButton* cancel_;
  int timer_ = 0;
  int pos_ = 0;
  bool created_ = false, cancelled_ = false, closing_ = false;
};

// "About Vexon" (template 101): version 1862, memory used 1865, available 1866.
class CAboutDlg : public QDialog {
 public:
  explicit CAboutDlg(QWidget* parent);
  static QString VersionText(int major, int minor, int build);
};
