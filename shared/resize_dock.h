// The dock areas of a frame as dock bars, and the drag additions of the
// resizable bars. A CResizeDockBar is a view of one area of a QMainWindow
// (ids 0xE81B top, 0xE81E bottom, 0xE81C left, 0xE81D right): its rows are
// the visible docked bars side by side in the area. CResizeDockContext adds
// to Qt's dock dragging: Ctrl held floats the bar where it is dropped, a
// double click toggles docking (not in an MDI float window), and the status
// line shows the application's string 1 while dragging and the idle text
// after.
#pragma once
#include <QObject>
#include <QPointer>
#include <vector>

#include "platform/sys/win_types.h"

class QDockWidget;
class QMainWindow;
class CResizeControlBar;

inline constexpr UINT AFX_IDW_DOCKBAR_TOP = 0xE81B;
inline constexpr UINT AFX_IDW_DOCKBAR_LEFT = 0xE81C;
inline constexpr UINT AFX_IDW_DOCKBAR_RIGHT = 0xE81D;
inline constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 0xE81E;
inline constexpr UINT AFX_IDW_DOCKBAR_FLOAT = 0xE81F;

class CResizeDockBar {
 public:
  CResizeDockBar(QMainWindow* frame, UINT id);
  UINT GetDlgCtrlID() const { return m_nID; }
  // The table's style of the area (alignment and border bits).
  DWORD GetBarStyle() const;
  bool IsBarHorizontal() const;
  // Rows from the frame's edge inwards, each in order along the row.
  std::vector<std::vector<QDockWidget*>> Rows() const;
  // The first docked resizable bar, else null.
  CResizeControlBar* GetFirstControlBar() const;
  // Equal lengths for the resizable bars of every row.
  void TileDockedBars();
  void TileDockedBarsRow(const std::vector<QDockWidget*>& row);

 private:
  QPointer<QMainWindow> m_pFrame;
  UINT m_nID;
};

class CResizeDockContext : public QObject {
  Q_OBJECT

 public:
  explicit CResizeDockContext(CResizeControlBar* bar);
  // A double click: docked floats, floating docks again; a bar in an MDI
  // float window stays.
  void ToggleDocking();
  bool Dragging() const { return m_bDragging; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void StartDrag();
  void EndDrag();
  void ShowStatus(uint32_t id);
  CResizeControlBar* m_pBar;
  bool m_bPressed = false;
  bool m_bDragging = false;
  bool m_bForceFrame = false;
  int m_nSavedAreas = 0;
};
