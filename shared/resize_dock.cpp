/*
 * Presents one dock area of a main window as rows of bars and adds behaviour to the mouse dragging
 * of a resizable bar. CResizeDockBar keeps no list of its own: each query reads the frame's
 * current dock widgets, groups them by position, and the tiling works on those rows.
 * CResizeDockContext watches its bar's mouse events as an event filter, moving from press to drag
 * to release through its flags, while Qt goes on doing the actual dragging. The allowed areas
 * saved when a drag starts are what a Ctrl drag puts back later.
 */
#include "shared/resize_dock.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QStatusBar>
#include <algorithm>
#include <map>

#include "platform/sys/resources.h"
#include "platform/ui/control_ids.h"
#include "shared/library.h"
#include "shared/resize_bar.h"
#include "shared/small_controls.h"

namespace {

Qt::DockWidgetArea area_of(UINT id) {
  switch (id) {
    case AFX_IDW_DOCKBAR_TOP: return Qt::TopDockWidgetArea;
    case AFX_IDW_DOCKBAR_BOTTOM: return Qt::BottomDockWidgetArea;
    case AFX_IDW_DOCKBAR_LEFT: return Qt::LeftDockWidgetArea;
    case AFX_IDW_DOCKBAR_RIGHT: return Qt::RightDockWidgetArea;
    default: return Qt::NoDockWidgetArea;
  }
}

}  // namespace

CResizeDockBar::CResizeDockBar(QMainWindow* frame, UINT id) : m_pFrame(frame), m_nID(id) {}

// These values are repeated in kDockBars in resize_frames.cpp, where areas are picked by the same
// bits, so both places must change together. An unknown id gives 0 and therefore counts as not
// horizontal.
DWORD CResizeDockBar::GetBarStyle() const {
  switch (m_nID) {
    case AFX_IDW_DOCKBAR_TOP: return 0x2800;
    case AFX_IDW_DOCKBAR_BOTTOM: return 0x8200;
    case AFX_IDW_DOCKBAR_LEFT: return 0x1400;
    case AFX_IDW_DOCKBAR_RIGHT: return 0x4100;
    default: return 0;
  }
}

bool CResizeDockBar::IsBarHorizontal() const { return (GetBarStyle() & CBRS_ORIENT_HORZ) != 0; }

std::vector<std::vector<QDockWidget*>> CResizeDockBar::Rows() const {
  std::vector<std::vector<QDockWidget*>> rows;
  if (!m_pFrame) return rows;
  const Qt::DockWidgetArea area = area_of(m_nID);
  const bool horz = IsBarHorizontal();
  // Bars of one row share their top (horizontal areas) or left edge.
  std::map<int, std::vector<QDockWidget*>> by_band;
  for (QDockWidget* d : m_pFrame->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
    // isHidden asks about the bar itself, so bars that are invisible only because the frame is not
    // shown yet still count.
    if (d->isFloating() || d->isHidden() || m_pFrame->dockWidgetArea(d) != area) continue;
    // The key is the exact pixel edge: bars whose edges differ by one pixel land in different
    // rows.
    by_band[horz ? d->geometry().top() : d->geometry().left()].push_back(d);
  }
  // The map yields bands by ascending coordinate. For the bottom area, rows at top 500 and 540
  // come out as 500, 540; the reversal below puts 540, the one nearest the frame's edge, first.
  for (auto& [band, bars] : by_band) {
    std::sort(bars.begin(), bars.end(), [horz](QDockWidget* a, QDockWidget* b) {
      return horz ? a->x() < b->x() : a->y() < b->y();
    });
    rows.push_back(bars);
  }
  // From the frame's edge inwards.
  if (area == Qt::BottomDockWidgetArea || area == Qt::RightDockWidgetArea) std::reverse(rows.begin(), rows.end());
  return rows;
}

CResizeControlBar* CResizeDockBar::GetFirstControlBar() const {
  for (const auto& row : Rows())
    for (QDockWidget* d : row)
      if (auto* bar = qobject_cast<CResizeControlBar*>(d)) return bar;
  return nullptr;
}

// Shares out only the length the resizable bars already occupy; other bars in the row add to the
// thickness but get no new length.
void CResizeDockBar::TileDockedBarsRow(const std::vector<QDockWidget*>& row) {
  const bool horz = IsBarHorizontal();
  QList<QDockWidget*> bars;
  int space = 0, thickness = 0;
  for (QDockWidget* d : row) {
    thickness = std::max(thickness, horz ? d->height() : d->width());
    if (qobject_cast<CResizeControlBar*>(d)) {
      bars.append(d);
      space += horz ? d->width() : d->height();
    }
  }
  if (bars.isEmpty()) return;
  const int count = static_cast<int>(bars.size());
  const int each = space / count;
  QList<int> lengths;
  for (int k = 0; k < count; ++k) {
    // The last bar takes the rounding remainder so the lengths add up to space: 301 over 3 bars
    // gives 100, 100 and 101.
    const int len = k == count - 1 ? space - (count - 1) * each : each;
    lengths.append(len);
    // The cast holds because only bars that passed the qobject_cast above were appended.
    auto* bar = static_cast<CResizeControlBar*>(bars[k]);
    if (horz)
      bar->m_sizeHorzDock = QSize(len, thickness);
    else
      bar->m_sizeVertDock = QSize(thickness, len);
  }
  m_pFrame->resizeDocks(bars, lengths, horz ? Qt::Horizontal : Qt::Vertical);
}

void CResizeDockBar::TileDockedBars() {
  if (!m_pFrame) return;
  // Rows() is evaluated once, so the grouping is a snapshot taken before any resizing shifts the
  // bars.
  for (const auto& row : Rows()) TileDockedBarsRow(row);
}

// --- CResizeDockContext ----------------------------------------------------------

CResizeDockContext::CResizeDockContext(CResizeControlBar* bar) : QObject(bar), m_pBar(bar) {
  // As a child of the bar, the context is destroyed with it, so m_pBar stays valid for the
  // context's whole life.
  bar->installEventFilter(this);
}

void CResizeDockContext::ToggleDocking() {
  if (m_pBar->m_bInMDIFloat) return;
  m_pBar->setFloating(!m_pBar->isFloating());
}

void CResizeDockContext::ShowStatus(uint32_t id) {
  QWidget* top = m_pBar->window();
  auto* frame = qobject_cast<QMainWindow*>(top);
  // A floating bar is its own window, so the first cast fails and the frame is found through the
  // parent instead.
  if (!frame) frame = qobject_cast<QMainWindow*>(m_pBar->parentWidget());
  if (!frame) return;
  std::string s;
  if (!sys::current_module_state().load_string(id, &s)) s = KTLoadString(id);
  for (QStatusBar* status : frame->findChildren<QStatusBar*>(Qt::FindDirectChildrenOnly)) {
    if (auto* kt = qobject_cast<CKTStatusBar*>(status))
      kt->SetTextInfo(ui::to_qstring(s));
    else
      status->showMessage(ui::to_qstring(s));
  }
}

void CResizeDockContext::StartDrag() {
  m_bDragging = true;
  m_bForceFrame = false;
  // Must be read before Ctrl handling changes the allowed areas, as this is the only record of the
  // original value.
  m_nSavedAreas = static_cast<int>(m_pBar->allowedAreas());
  if (m_pBar->GetDockStyle() & CBRS_ALIGN_ANY) ShowStatus(1);
}

void CResizeDockContext::EndDrag() {
  m_bDragging = false;
  // Still set only if Ctrl was down at the last move. The areas must be restored here, or the bar
  // would keep NoDockWidgetArea and could not be docked by later drags.
  if (m_bForceFrame) {
    m_pBar->setAllowedAreas(static_cast<Qt::DockWidgetAreas>(m_nSavedAreas));
    if (!m_pBar->isFloating()) m_pBar->setFloating(true);
  }
  m_bForceFrame = false;
  ShowStatus(0xE001);
}

// Returns false for nearly everything so that the bar still gets the event and Qt's dragging
// works; only the double click in an MDI float window is swallowed.
bool CResizeDockContext::eventFilter(QObject* o, QEvent* e) {
  if (o != m_pBar) return false;
  switch (e->type()) {
    case QEvent::MouseButtonDblClick:
      // A bar in an MDI float window keeps its place.
      if (m_pBar->m_bInMDIFloat) return true;
      break;
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && !m_pBar->m_bInMDIFloat) m_bPressed = true;
      break;
    case QEvent::MouseMove: {
      if (!m_bPressed) break;
      auto* m = static_cast<QMouseEvent*>(e);
      // The drag begins with the first move after a left press, so a plain click never touches the
      // status line.
      if (!m_bDragging) StartDrag();
      // Ctrl held: no dock area takes the bar.
      const bool ctrl = (m->modifiers() & Qt::ControlModifier) != 0;
      // Acts only when the Ctrl state changes, so pressing or releasing Ctrl in mid-drag switches
      // the areas once each time.
      if (ctrl != m_bForceFrame) {
        m_bForceFrame = ctrl;
        m_pBar->setAllowedAreas(ctrl ? Qt::NoDockWidgetArea : static_cast<Qt::DockWidgetAreas>(m_nSavedAreas));
      }
      break;
    }
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) break;
      m_bPressed = false;
      if (m_bDragging) EndDrag();
      break;
    default:
      break;
  }
  return false;
}
