// Small controls of the library: the colour button, the split push button,
// the edit combo box and the status bar with a progress bar. The first three
// report to a message window the application sets (0x40A Enter in the combo
// box, 0x40B colour chosen, 0x40C split-button click; wParam the control id);
// nothing is sent while none is set.
#pragma once
#include <QComboBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>

#include "platform/sys/win_types.h"
#include "platform/ui/dialog.h"

class QLabel;
class QProgressBar;

inline constexpr uint32_t WM_KT_COMBO_ENTER = 0x40A;
inline constexpr uint32_t WM_KT_COLOR_CHOSEN = 0x40B;
inline constexpr uint32_t WM_KT_SPLIT_CLICK = 0x40C;

class CColorButton : public QPushButton {
  Q_OBJECT

 public:
  explicit CColorButton(QWidget* parent = nullptr);
  void SetColor(COLORREF color);
  COLORREF GetColor() const { return m_crColor; }
  void SetPage(ui::PropertyPage* page) { m_pPage = page; }
  void SetMessageWnd(QObject* wnd) { m_pMsgWnd = wnd; }
  void SetMessageWindow(QObject* wnd) { m_pMsgWnd = wnd; }
  // The colour dialog on the current colour; OK stores, repaints and reports.
  void OnClicked();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QPointer<QObject> m_pMsgWnd;
  QPointer<ui::PropertyPage> m_pPage;
  COLORREF m_crColor = 0xFFFFFF;
};

class CSplitPushButton : public QPushButton {
  Q_OBJECT

 public:
  static constexpr int kWidth = 38;
  static constexpr int kSplitX = 22;
  explicit CSplitPushButton(QWidget* parent = nullptr);
  // The main part's images (the caller's, shared).
  void SetBitmaps(const QPixmap& image, const QPixmap& disabledImage);
  void SetCheck(int check);
  int GetCheck() const { return m_nCheck; }
  void SetMessageWindow(QObject* wnd) { m_pMsgWnd = wnd; }
  void SetMessageWnd(QObject* wnd) { m_pMsgWnd = wnd; }
  bool ArrowPressed() const { return m_bArrowPressed; }
  // The drop-down arrows, 8 x 11 pixels: bitmap 151 (normal) and 150 (disabled).
  static QPixmap ArrowBitmap(bool disabled);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent*) override;

 private:
  QPointer<QObject> m_pMsgWnd;
  QPixmap m_hArrowBmp, m_hArrowBmpDisabled;
  QPixmap m_hImage, m_hImageDisabled;
  bool m_bArrowPressed = false;
  int m_nCheck = 0;
};

class CEditComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit CEditComboBox(QWidget* parent = nullptr);
  void SetMessageWnd(QObject* wnd) { m_pMsgWnd = wnd; }
  void SetMessageWindow(QObject* wnd) { m_pMsgWnd = wnd; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // Enter is swallowed; its first key-down reports.
  bool PreTranslateKey(QKeyEvent* e);
  QPointer<QObject> m_pMsgWnd;
};

class CKTStatusBar : public QStatusBar {
  Q_OBJECT

 public:
  explicit CKTStatusBar(QWidget* parent = nullptr);
  void StartProgress(int lower, int upper);
  void SetCurrentPos(int pos);
  void EndProgress();
  // Pane 0's text; empty shows the idle text (string 0xE001).
  void SetTextInfo(const QString& text);
  QString GetTextInfo() const;
  QProgressBar* Progress() const { return m_wndProgress; }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void PlaceProgress();
  QLabel* m_pane0;
  QProgressBar* m_wndProgress;
  int m_nLower = 0;
  int m_nUpper = 100;
};
