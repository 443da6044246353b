// Frames for resizable bars. CResizeFrameWnd is a QMainWindow with nested
// docks; CResizeMDIFrameWnd adds a QMdiArea in which a bar can float as an
// MDI child (CResizeMDIFloatWnd, titled like its bar); CResizeMDIChildWnd is
// an MDI child holding a CResizeFrameWnd. They save the bar layout (Qt's
// saveState() as the binary value "BarState", bars named by their control
// ids) and every resizable bar's sizes ("BarSize_<id>", 28 bytes) with
// "Version" 2, and arrange floating bars in bands.
#pragma once
#include <QMainWindow>
#include <QMdiSubWindow>
#include <map>
#include <memory>
#include <vector>

#include "platform/sys/object.h"
#include "platform/sys/win_types.h"
#include "shared/resize_bar.h"
#include "shared/resize_dock.h"

class QMdiArea;
class CResizeControlBar;

// One band of an arrangement: its height and how far from the edge it is taken.
class CWndSpaceElt : public CObject {
 public:
  CWndSpaceElt(int height, int extent) : m_nHeight(static_cast<uint16_t>(height)), m_nExtent(static_cast<uint16_t>(extent)) {}
  uint16_t m_nHeight;
  uint16_t m_nExtent;
};

class CResizeFrameWnd : public QMainWindow {
  Q_OBJECT

 public:
  explicit CResizeFrameWnd(QWidget* parent = nullptr);
  ~CResizeFrameWnd() override;

  void EnableDocking(DWORD dockStyle);
  CResizeDockBar* GetDockBar(UINT id) const;
  void FloatControlBar(CResizeControlBar* bar, QPoint point, DWORD style);
  void TileDockedBars(DWORD dockStyle = CBRS_ALIGN_ANY);
  void GetFloatingBars(std::vector<QWidget*>& frames) const;
  virtual void ArrangeFloatingBars(DWORD corner);
  // Places windows in area (width x height) in bands from corner: 0x1 top
  // left, 0x2 top right, 0x4 bottom left, else bottom right.
  void ArrangeWindows(std::vector<QWidget*>& windows, DWORD corner, const QRect& area, QWidget* areaWindow);
  void DestroyDynamicBars();
  void SaveSizeBarState(const char* section);
  void LoadSizeBarState(const char* section);
  std::vector<CResizeControlBar*> ResizeBars() const;

 protected:
  void SaveBarSizes(const char* section, bool save);
  virtual void FloatInMDIAfterLoad(CResizeControlBar*) {}

 private:
  std::map<UINT, std::unique_ptr<CResizeDockBar>> m_dockBars;
};

class CResizeMDIFloatWnd : public QMdiSubWindow {
  Q_OBJECT

 public:
  explicit CResizeMDIFloatWnd(QWidget* parent = nullptr);
  bool Create(CResizeControlBar* bar);
  CResizeControlBar* Bar() const { return m_pBar; }
  void RecalcLayout();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void moveEvent(QMoveEvent* e) override;

 private:
  CResizeControlBar* m_pBar = nullptr;
  bool m_bCreating = false;
};

class CResizeMDIFrameWnd : public CResizeFrameWnd {
  Q_OBJECT

 public:
  explicit CResizeMDIFrameWnd(QWidget* parent = nullptr);
  QMdiArea* MDIClient() const { return m_pMdiArea; }
  // point in frame client coordinates, clamped 32 from the right and 20
  // from the bottom of the MDI area.
  CResizeMDIFloatWnd* FloatControlBarInMDIChild(CResizeControlBar* bar, QPoint point, DWORD style);
  void UnFloatInMDIChild(CResizeControlBar* bar, QPoint point, DWORD style);
  void ArrangeFloatingBars(DWORD corner) override;

 protected:
  void FloatInMDIAfterLoad(CResizeControlBar* bar) override;

 private:
  QMdiArea* m_pMdiArea;
};

class CResizeMDIChildWnd : public QMdiSubWindow {
  Q_OBJECT

 public:
  explicit CResizeMDIChildWnd(QWidget* parent = nullptr);
  // The child's own frame, where its bars dock.
  CResizeFrameWnd* Frame() const { return m_pFrame; }
  void EnableDocking(DWORD dockStyle) { m_pFrame->EnableDocking(dockStyle); }
  void SaveSizeBarState(const char* section) { m_pFrame->SaveSizeBarState(section); }
  void LoadSizeBarState(const char* section) { m_pFrame->LoadSizeBarState(section); }
  void TileDockedBars(DWORD dockStyle = CBRS_ALIGN_ANY) { m_pFrame->TileDockedBars(dockStyle); }
  void ArrangeFloatingBars(DWORD corner) { m_pFrame->ArrangeFloatingBars(corner); }

 private:
  CResizeFrameWnd* m_pFrame;
};
