/*
 * Hosts resizable bars in main windows, lets them float on the desktop or inside an MDI area, and
 * stores and restores their layout. A frame finds its bars by searching its child widgets, while
 * the dock bar views are made on demand by EnableDocking. Saving writes Qt's layout state, then
 * the sizes of each bar; loading goes the same way and needs the bars to exist already. A bar
 * moves into an MDI float window by leaving the frame's dock layout and becoming that window's
 * widget, and UnFloatInMDIChild reverses this.
 */
#include "shared/resize_frames.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <algorithm>
#include <climits>

#include "platform/ui/control_ids.h"
#include "shared/app_profile.h"
#include "shared/resize_bar.h"

namespace {

struct DockRow {
  UINT id;
  DWORD style;
};
// The styles match CResizeDockBar::GetBarStyle. Their bits decide which areas EnableDocking
// creates and TileDockedBars visits.
constexpr DockRow kDockBars[] = {{AFX_IDW_DOCKBAR_TOP, 0x2800},
                                 {AFX_IDW_DOCKBAR_BOTTOM, 0x8200},
                                 {AFX_IDW_DOCKBAR_LEFT, 0x1400},
                                 {AFX_IDW_DOCKBAR_RIGHT, 0x4100}};

// Climbs the parent chain, which works because setWidget makes the bar a descendant of the float
// window. Null means the bar is docked or floats as a window of its own.
CResizeMDIFloatWnd* float_window_of(const QWidget* bar) {
  for (QWidget* w = bar->parentWidget(); w; w = w->parentWidget())
    if (auto* f = qobject_cast<CResizeMDIFloatWnd*>(w)) return f;
  return nullptr;
}

}  // namespace

// --- CResizeFrameWnd --------------------------------------------------------

CResizeFrameWnd::CResizeFrameWnd(QWidget* parent) : QMainWindow(parent) {
  setDockNestingEnabled(true);
}

// The body runs before members and base class are destroyed, so bars that are children of the
// frame still exist here.
CResizeFrameWnd::~CResizeFrameWnd() { CResizeControlBar::TidyUp(); }

void CResizeFrameWnd::EnableDocking(DWORD dockStyle) {
  // The CBRS_ALIGN_ANY mask keeps border bits from selecting an area. Areas already made are left
  // alone, so repeated calls only add areas and pointers from GetDockBar stay valid.
  for (const DockRow& row : kDockBars)
    if ((row.style & dockStyle & CBRS_ALIGN_ANY) && !m_dockBars.count(row.id))
      m_dockBars[row.id] = std::make_unique<CResizeDockBar>(this, row.id);
}

CResizeDockBar* CResizeFrameWnd::GetDockBar(UINT id) const {
  auto it = m_dockBars.find(id);
  return it == m_dockBars.end() ? nullptr : it->second.get();
}

void CResizeFrameWnd::FloatControlBar(CResizeControlBar* bar, QPoint point, DWORD) {
  // Floating comes first: a docked bar is positioned by the layout, and only as a window of its
  // own does it take point as a screen position.
  bar->setFloating(true);
  bar->move(point);
}

void CResizeFrameWnd::TileDockedBars(DWORD dockStyle) {
  for (const DockRow& row : kDockBars)
    if (CResizeDockBar* dock = GetDockBar(row.id); dock && (row.style & dockStyle)) dock->TileDockedBars();
}

std::vector<CResizeControlBar*> CResizeFrameWnd::ResizeBars() const {
  // The search is recursive, so it also reaches bars held by float windows inside the MDI area.
  const QList<CResizeControlBar*> bars = findChildren<CResizeControlBar*>();
  return {bars.begin(), bars.end()};
}

void CResizeFrameWnd::GetFloatingBars(std::vector<QWidget*>& frames) const {
  frames.clear();
  // A bar in an MDI float window is not a window itself, so isFloating is false and it is left
  // out.
  for (QDockWidget* d : findChildren<QDockWidget*>())
    if (d->isFloating() && d->isVisible()) frames.push_back(d);
}

void CResizeFrameWnd::ArrangeFloatingBars(DWORD corner) {
  std::vector<QWidget*> frames;
  GetFloatingBars(frames);
  ArrangeWindows(frames, corner, rect(), this);
}

// Packs windows greedily, largest area first. The bands split the area's height, counted from the
// chosen corner, and each records how far placed windows reach in from the side. A window goes
// where that reach is smallest. The caller's vector is left sorted by size.
void CResizeFrameWnd::ArrangeWindows(std::vector<QWidget*>& windows, DWORD corner, const QRect& area,
                                     QWidget* areaWindow) {
  const int W = area.width(), H = area.height();
  if (windows.empty() || H == 0) return;
  // Starts as one empty band over the full height; every placement takes away as much height as it
  // adds, so the heights keep summing to H.
  std::vector<CWndSpaceElt> bands{CWndSpaceElt(H, 0)};
  std::stable_sort(windows.begin(), windows.end(), [](QWidget* a, QWidget* b) {
    return static_cast<int64_t>(a->width()) * a->height() > static_cast<int64_t>(b->width()) * b->height();
  });
  // Example for a 200 x 100 area and corner 0x1: a 50 x 60 window goes to (0, 0), leaving bands of
  // height 60 with extent 50 and height 40 with extent 0. A 40 x 40 window then finds extent 50 at
  // the first band and 0 at the second, and goes to (0, 60).
  for (QWidget* win : windows) {
    const int w = win->width(), h = win->height();
    int best = INT_MAX, best_start = -1, best_y = 0, y = 0;
    for (size_t s = 0; s < bands.size(); ++s) {
      int sum = 0, extent = 0;
      // Joins bands from s on until they are as high as the window; the widest of them decides the
      // extent. It gives up as soon as this start cannot beat the best one.
      for (size_t j = s; j < bands.size() && sum < h; ++j) {
        extent = std::max<int>(extent, bands[j].m_nExtent);
        sum += bands[j].m_nHeight;
        if (extent >= best) break;
      }
      // The strict comparison lets the earliest start win a tie, which is the one nearest the
      // corner.
      if (sum >= h && extent < best) {
        best = extent;
        best_start = static_cast<int>(s);
        best_y = y;
      }
      y += bands[s].m_nHeight;
    }
    // No run of bands is high enough, or the best one already reaches past the area: the window
    // stays where it is and takes no space.
    if (best_start < 0 || W < best) continue;
    // best and best_y are distances from the corner, so for right or bottom corners they are
    // mirrored using the window's own size.
    const int x = (corner & 0x5) ? best : W - w - best;
    const int top = (corner & 0x3) ? best_y : H - h - best_y;
    // Top-level windows and those of another parent take screen positions.
    QPoint at = area.topLeft() + QPoint(x, top);
    if (win->isWindow() || win->parentWidget() != areaWindow) {
      at = areaWindow->mapToGlobal(at);
      if (!win->isWindow() && win->parentWidget()) at = win->parentWidget()->mapFromGlobal(at);
    }
    if (win->pos() != at) win->move(at);
    // The bands the window covers give up its height.
    int remaining = h;
    size_t j = static_cast<size_t>(best_start);
    while (remaining > 0 && j < bands.size()) {
      if (bands[j].m_nHeight <= remaining) {
        remaining -= bands[j].m_nHeight;
        bands.erase(bands.begin() + static_cast<std::ptrdiff_t>(j));
      } else {
        bands[j].m_nHeight = static_cast<uint16_t>(bands[j].m_nHeight - remaining);
        remaining = 0;
      }
    }
    // Erased bands began at best_start and a shortened one now sits there, so inserting at that
    // index keeps the bands in order.
    bands.insert(bands.begin() + best_start, CWndSpaceElt(h, w + best));
  }
}

void CResizeFrameWnd::DestroyDynamicBars() {
  std::vector<CResizeControlBar*> bars = ResizeBars();
  for (auto it = bars.rbegin(); it != bars.rend(); ++it)
    if ((*it)->GetSizeDockStyle() & SZBARF_DLGAUTOCLEAN) delete *it;
}

void CResizeFrameWnd::SaveSizeBarState(const char* section) {
  // Must precede saveState and SaveBarSizes, so that the deleted bars appear in neither. Saving
  // therefore changes the live frame.
  DestroyDynamicBars();
  const QByteArray state = saveState();
  WriteProfileBinary(section, "BarState", std::string(state.constData(), static_cast<size_t>(state.size())));
  SaveBarSizes(section, true);
  WriteProfileInt(section, "Version", 2);
}

void CResizeFrameWnd::LoadSizeBarState(const char* section) {
  // A missing version reads as 0 and is treated like a different one: the whole section is dropped
  // and the bars keep their present layout.
  if (GetProfileInt(section, "Version", 0) != 2) {
    DeleteProfileSection(section);
    return;
  }
  std::string state;
  if (GetProfileBinary(section, "BarState", state))
    restoreState(QByteArray(state.data(), static_cast<qsizetype>(state.size())));
  // Sizes come after restoreState, so ApplySize works on bars already in their restored places.
  SaveBarSizes(section, false);
}

// Writes or reads one entry per bar: three sizes of 8 bytes at offsets 0, 8 and 16, then a 4-byte
// MDI flag at 24, 28 bytes in all. Both branches must keep the same order.
void CResizeFrameWnd::SaveBarSizes(const char* section, bool save) {
  std::vector<CResizeControlBar*> to_mdi;
  for (CResizeControlBar* bar : ResizeBars()) {
    const std::string entry = "BarSize_" + std::to_string(ui::id_of(bar));
    if (save) {
      std::string data;
      for (const QSize& s : {bar->m_sizeFloat, bar->m_sizeHorzDock, bar->m_sizeVertDock}) {
        AppendLE32(data, static_cast<uint32_t>(s.width()));
        AppendLE32(data, static_cast<uint32_t>(s.height()));
      }
      AppendLE32(data, static_cast<uint32_t>(float_window_of(bar) ? 1 : 0));
      WriteProfileBinary(section, entry.c_str(), data);
      continue;
    }
    std::string data;
    // Anything but 28 bytes leaves the bar as it is.
    if (!GetProfileBinary(section, entry.c_str(), data) || data.size() != 28) continue;
    bar->m_sizeFloat = QSize(static_cast<int>(ReadLE32(data, 0)), static_cast<int>(ReadLE32(data, 4)));
    bar->m_sizeHorzDock = QSize(static_cast<int>(ReadLE32(data, 8)), static_cast<int>(ReadLE32(data, 12)));
    bar->m_sizeVertDock = QSize(static_cast<int>(ReadLE32(data, 16)), static_cast<int>(ReadLE32(data, 20)));
    // Qt's layout state does not hold a bar that floated in an MDI child:
    // the flag alone brings it back there.
    if (static_cast<int>(ReadLE32(data, 24)) == 1)
      to_mdi.push_back(bar);
    else
      bar->ApplySize();
  }
  // Done after the loop, when all sizes are read, since it moves bars to other parents. In a plain
  // CResizeFrameWnd the hook does nothing.
  for (CResizeControlBar* bar : to_mdi) FloatInMDIAfterLoad(bar);
}

// --- CResizeMDIFloatWnd ----------------------------------------------------

CResizeMDIFloatWnd::CResizeMDIFloatWnd(QWidget* parent) : QMdiSubWindow(parent) {}

bool CResizeMDIFloatWnd::Create(CResizeControlBar* bar) {
  m_bCreating = true;
  m_pBar = bar;
  // Takes the bar out of the frame's dock layout before it gets a new parent. Qt hides a removed
  // dock widget, hence the show() below.
  if (auto* frame = qobject_cast<QMainWindow*>(bar->parentWidget())) frame->removeDockWidget(bar);
  setWidget(bar);
  bar->m_bInMDIFloat = true;
  bar->show();
  // RecalcLayout returns early while the flag is set, so it must be cleared before the call.
  m_bCreating = false;
  RecalcLayout();
  return true;
}

void CResizeMDIFloatWnd::RecalcLayout() {
  if (m_bCreating || !m_pBar) return;
  setWindowTitle(m_pBar->windowTitle());
  // Takes the larger value in each direction: a saved 80 x 200 with a minimum of 120 x 60 gives
  // 120 x 200.
  resize(m_pBar->m_sizeFloat.expandedTo(minimumSizeHint()));
}

// With SZBARF_DESTROY_ON_CLOSE the window is deleted, and its bar with it as a child. Otherwise
// the close is refused and the window only hidden, so the bar survives and can be shown again.
void CResizeMDIFloatWnd::closeEvent(QCloseEvent* e) {
  if (m_pBar && (m_pBar->GetSizeDockStyle() & SZBARF_DESTROY_ON_CLOSE)) {
    setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow::closeEvent(e);
    return;
  }
  e->ignore();
  hide();
}

void CResizeMDIFloatWnd::moveEvent(QMoveEvent* e) {
  QMdiSubWindow::moveEvent(e);
  // pos() is relative to the parent, so the parent maps it. The result is a screen position, the
  // form FloatControlBarInMDIChild takes.
  if (m_pBar && parentWidget()) m_pBar->m_ptMRUFloatPos = parentWidget()->mapToGlobal(pos());
}

// --- CResizeMDIFrameWnd ----------------------------------------------------

CResizeMDIFrameWnd::CResizeMDIFrameWnd(QWidget* parent) : CResizeFrameWnd(parent), m_pMdiArea(new QMdiArea(this)) {
  setCentralWidget(m_pMdiArea);
}

CResizeMDIFloatWnd* CResizeMDIFrameWnd::FloatControlBarInMDIChild(CResizeControlBar* bar, QPoint point, DWORD) {
  QWidget* client = m_pMdiArea->viewport();
  QPoint p = client->mapFromGlobal(point);
  // In a client 1000 wide, x = 990 becomes 968. The outer max gives 0 when the client is narrower
  // than 32.
  p.setX(std::max(0, std::min(p.x(), client->width() - 32)));
  p.setY(std::max(0, std::min(p.y(), client->height() - 20)));
  // A bar already floating in the MDI area is only moved; a second window would take the bar away
  // from the first.
  if (CResizeMDIFloatWnd* existing = float_window_of(bar)) {
    existing->move(p);
    return existing;
  }
  auto* sub = new CResizeMDIFloatWnd;
  m_pMdiArea->addSubWindow(sub);
  sub->Create(bar);
  // Follows Create, which sets the bar and the size, so moveEvent has a bar in which to record the
  // position.
  sub->move(p);
  sub->show();
  return sub;
}

void CResizeMDIFrameWnd::UnFloatInMDIChild(CResizeControlBar* bar, QPoint, DWORD) {
  CResizeMDIFloatWnd* sub = float_window_of(bar);
  if (!sub) return;
  // Read while the window still holds the bar, so the bar reappears at the same spot on the
  // screen.
  const QPoint at = sub->mapToGlobal(QPoint(0, 0));
  sub->setWidget(nullptr);
  // The bar must leave the window before that is deleted, or it would be destroyed as its child.
  // It then joins a dock area first, so the frame manages it when it floats.
  bar->setParent(this);
  bar->m_bInMDIFloat = false;
  addDockWidget(Qt::TopDockWidgetArea, bar);
  bar->setFloating(true);
  bar->move(at);
  bar->show();
  sub->deleteLater();
}

void CResizeMDIFrameWnd::ArrangeFloatingBars(DWORD corner) {
  std::vector<QWidget*> frames;
  GetFloatingBars(frames);
  ArrangeWindows(frames, corner, m_pMdiArea->viewport()->rect(), m_pMdiArea->viewport());
  for (QWidget* w : frames)
    if (auto* bar = qobject_cast<CResizeControlBar*>(w)) bar->SetBarStyle(bar->GetBarStyle() & ~CBRS_FLOATING);
}

void CResizeMDIFrameWnd::FloatInMDIAfterLoad(CResizeControlBar* bar) {
  FloatControlBarInMDIChild(bar, bar->m_ptMRUFloatPos, 0x2000);
}

// --- CResizeMDIChildWnd ----------------------------------------------------

CResizeMDIChildWnd::CResizeMDIChildWnd(QWidget* parent) : QMdiSubWindow(parent), m_pFrame(new CResizeFrameWnd) {
  // The frame is created without a parent; setWidget makes it a child, so it is deleted with this
  // window.
  setWidget(m_pFrame);
}
