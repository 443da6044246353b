// Resizable docking bars on QDockWidget. A bar keeps three sizes, one for
// each place it can be (floating, docked at the top or bottom, docked left
// or right), applies the one of where it is, and reports every change of
// size or floating state once to OnSizedOrDocked. CResizeDialogBar's
// contents come from a dialog factory registered under a template id or
// name; its controls follow the bar's size.
#pragma once
#include <QDockWidget>
#include <QSize>
#include <functional>
#include <string>
#include <vector>

#include "platform/sys/win_types.h"

class QMainWindow;
class QMenu;
class CResizeDockContext;

// Bar options.
inline constexpr DWORD SZBARF_DESTROY_ON_CLOSE = 0x01;
inline constexpr DWORD SZBARF_DLGAUTOCLEAN = 0x02;  // dynamic: TidyUp deletes it
inline constexpr DWORD SZBARF_CONTEXTMENU = 0x04;
inline constexpr DWORD SZBARF_ALLOW_MDI_FLOAT = 0x10;

// Control-bar style bits.
inline constexpr DWORD CBRS_FLOATING = 0x0001;
inline constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
inline constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
inline constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
inline constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
inline constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
inline constexpr DWORD CBRS_ORIENT_HORZ = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
inline constexpr DWORD CBRS_ORIENT_VERT = CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT;

// The bar's commands and menu items.
inline constexpr int ID_RESIZEBAR_TOGGLE_DOCKING = 2;
inline constexpr int ID_RESIZEBAR_HIDE = 3;
inline constexpr int ID_RESIZEBAR_FLOAT_MDI = 4;

class CResizeControlBar : public QDockWidget {
  Q_OBJECT

 public:
  // The rectangle that asks for the default sizes.
  static const QRect rectDefault;

  explicit CResizeControlBar(int sizeBarStyle = SZBARF_CONTEXTMENU);
  ~CResizeControlBar() override;

  // Names the bar by id, stores style and computes the three sizes from
  // rect (rectDefault: from the parent's client area).
  bool Create(QMainWindow* parent, const char* windowName, UINT id, DWORD style,
              const QRect& rect = rectDefault);
  void SetSizeDockStyle(DWORD style) { m_dwSizeBarStyle = style; }
  DWORD GetSizeDockStyle() const { return m_dwSizeBarStyle; }
  // The sides it may dock to (alignment bits); 0 lets it only float.
  void EnableDocking(DWORD dockStyle);
  DWORD GetDockStyle() const { return m_dwDockStyle; }
  DWORD GetBarStyle() const { return m_dwStyle; }
  void SetBarStyle(DWORD style) { m_dwStyle = style; }

  virtual QSize CalcFixedLayout(bool stretch, bool horz) const;
  bool IsProbablyFloating() const;
  // Runs once per change: bit 0 the size changed, bit 1 the floating state.
  virtual void OnSizedOrDocked(int cx, int cy, bool floating, int changes);
  void SpecialButtonPressed(int id);

  void OnHide();
  void OnToggleAllowDocking();
  void OnFloatAsMDI();
  // The context menu's items, in order (option 0x04).
  void OnAddContextMenuItems(QMenu* menu);

  void SaveState(const char* section) const;
  void LoadState(const char* section);
  // Gives the bar the size of where it is.
  void ApplySize();

  // Deletes every dynamic bar still alive, last first.
  static void TidyUp();
  // True while the bar floats in an MDI child (set by the MDI frame).
  bool m_bInMDIFloat = false;
  // Where it last floated (screen), for floating it again.
  QPoint m_ptMRUFloatPos;
  CResizeDockContext* m_pDockContext = nullptr;

  QSize m_sizeFloat, m_sizeHorzDock, m_sizeVertDock;
  DWORD m_dwSavedDockStyle = 0;
  DWORD m_dwSizeBarStyle;
  int m_nLastWidth = 0xFFFF, m_nLastHeight = 0;
  int m_nLastFloating = 3;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  QMainWindow* Frame() const;

 private:
  void Placed();
  void Changed();
  DWORD m_dwStyle = 0;
  DWORD m_dwDockStyle = 0;
  bool m_bApplying = false;
};

// A factory makes a dialog's contents (controls at fixed places, no layout).
using DialogFactory = std::function<QWidget*(QWidget* parent)>;
void RegisterDialogTemplate(UINT id, DialogFactory factory);
void RegisterDialogTemplate(const char* name, DialogFactory factory);

class CResizeDialogBar : public CResizeControlBar {
  Q_OBJECT

 public:
  struct ResizeControlRec {
    int left, top, right, bottom;  // at creation, in the contents' coordinates
    QWidget* wnd;
    bool fixedWidth = false, fixedHeight = false;
  };

  explicit CResizeDialogBar(int sizeBarStyle = SZBARF_CONTEXTMENU);
  ~CResizeDialogBar() override;
  bool Create(QMainWindow* parent, const char* templateName, UINT barStyle, UINT id);
  bool Create(QMainWindow* parent, UINT templateId, UINT barStyle, UINT id);
  void OnSizedOrDocked(int cx, int cy, bool floating, int changes) override;

  QSize m_sizeTemplate;
  std::vector<ResizeControlRec> m_arrResizeControls;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void MakeResizeControlArray();
  void DestroyResizeControlArray() { m_arrResizeControls.clear(); }
  void ResizeControlsOnWindow(int cx, int cy);

 private:
  bool CreateFrom(QMainWindow* parent, const DialogFactory* factory, UINT barStyle, UINT id);
};
