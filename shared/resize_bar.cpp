/*
 * Keeps a dock widget at a remembered size for each kind of place and moves a dialog's controls
 * along with it. Qt's docking signals lead to Placed, which updates the style bits, applies the
 * stored size and calls Changed; a resize by the user reaches resizeEvent, which stores the size
 * and calls Changed as well. Changed passes real differences on to OnSizedOrDocked, where
 * CResizeDialogBar lays out its controls. m_bApplying marks resizes made by the code itself, so
 * that they are not stored as the user's choice. Dialog templates have to be registered before a
 * dialog bar is created from them.
 */
#include "shared/resize_bar.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/sys/resources.h"
#include "platform/ui/control_ids.h"
#include "shared/app_profile.h"
#include "shared/library.h"
#include "shared/resize_dock.h"
#include "shared/resize_frames.h"

namespace {

// Bars built with SZBARF_DLGAUTOCLEAN, in order of construction. Null until the first one and
// again after TidyUp.
std::vector<CResizeControlBar*>* g_allocBars = nullptr;

std::map<std::string, DialogFactory>& templates() {
  // Made on first use, so registering from another file's static initializer works in any order.
  // Numeric ids are keyed as "#" plus the number, so id 12 and the name "#12" are the same entry.
  static std::map<std::string, DialogFactory> t;
  return t;
}

// The application's string first, then the library's.
QString bar_string(uint32_t id) {
  std::string s;
  if (!sys::current_module_state().load_string(id, &s)) s = KTLoadString(id);
  return ui::to_qstring(s);
}

DWORD align_of(Qt::DockWidgetArea area) {
  switch (area) {
    case Qt::LeftDockWidgetArea: return CBRS_ALIGN_LEFT;
    case Qt::TopDockWidgetArea: return CBRS_ALIGN_TOP;
    case Qt::RightDockWidgetArea: return CBRS_ALIGN_RIGHT;
    case Qt::BottomDockWidgetArea: return CBRS_ALIGN_BOTTOM;
    default: return 0;
  }
}

}  // namespace

const QRect CResizeControlBar::rectDefault(QPoint(-0x8000, -0x8000), QSize(0, 0));

CResizeControlBar::CResizeControlBar(int sizeBarStyle) : m_dwSizeBarStyle(static_cast<DWORD>(sizeBarStyle)) {
  // Only the style given here puts the bar on the list; setting the option later through
  // SetSizeDockStyle does not. A listed bar has to come from new, because TidyUp deletes it.
  if (m_dwSizeBarStyle & SZBARF_DLGAUTOCLEAN) {
    if (!g_allocBars) g_allocBars = new std::vector<CResizeControlBar*>;
    g_allocBars->push_back(this);
  }
  // Both signals are needed: one tells of a move between dock areas, the other of a change between
  // docked and floating. Placed asks Qt for the state itself, so their arguments are unused.
  connect(this, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea) { Placed(); });
  connect(this, &QDockWidget::topLevelChanged, this, [this](bool) { Placed(); });
}

CResizeControlBar::~CResizeControlBar() {
  // Looks in the list whatever the current options are, since they may have changed after
  // construction. This also keeps TidyUp from deleting a bar that its parent has already deleted.
  if (g_allocBars) {
    auto it = std::find(g_allocBars->rbegin(), g_allocBars->rend(), this);
    // A reverse iterator's base() is one element past what it points at, so stepping once more
    // gives the forward iterator for this same bar.
    if (it != g_allocBars->rend()) g_allocBars->erase(std::next(it).base());
  }
}

void CResizeControlBar::TidyUp() {
  if (!g_allocBars) return;
  while (!g_allocBars->empty()) delete g_allocBars->back();  // each removes itself
  // The list has to outlive the loop, as each destructor still searches it.
  delete g_allocBars;
  g_allocBars = nullptr;
}

QMainWindow* CResizeControlBar::Frame() const { return qobject_cast<QMainWindow*>(parentWidget()); }

bool CResizeControlBar::Create(QMainWindow* parent, const char* windowName, UINT id, DWORD style,
                               const QRect& rect) {
  ui::set_id(this, static_cast<int>(id));
  setWindowTitle(QString::fromUtf8(windowName ? windowName : ""));
  m_dwStyle = style;
  if (parent && parentWidget() != parent) setParent(parent);
  QRect r = rect;
  if (rect == rectDefault) {
    const QRect client = parent ? parent->rect() : QRect(0, 0, 0, 0);
    r = client;
    // Right half and bottom quarter of the client area. QRect::right() is left + width - 1, hence
    // the + 1: a client of 800 x 600 gives left 400 and top 450, a rectangle of 400 x 150.
    r.setLeft(client.right() + 1 - (client.right() + 1) / 2);
    r.setTop(client.bottom() + 1 - (client.bottom() + 1) / 4);
  }
  const int w = r.width(), h = r.height();
  // A rectangle of 400 x 150 gives 400 x 150 floating, 400 x 75 docked at the top or bottom, and
  // 112 x 266 docked at a side, with integer division dropping the fractions.
  m_sizeFloat = QSize(w, h);
  m_sizeHorzDock = QSize(w, h / 2);
  m_sizeVertDock = QSize((h / 2) * 3 / 2, w * 2 / 3);
  return true;
}

void CResizeControlBar::EnableDocking(DWORD dockStyle) {
  m_dwDockStyle = dockStyle;
  // Made once and kept, since OnToggleAllowDocking calls this method again each time.
  if (!m_pDockContext) m_pDockContext = new CResizeDockContext(this);
  Qt::DockWidgetAreas areas;
  if (dockStyle & CBRS_ALIGN_LEFT) areas |= Qt::LeftDockWidgetArea;
  if (dockStyle & CBRS_ALIGN_TOP) areas |= Qt::TopDockWidgetArea;
  if (dockStyle & CBRS_ALIGN_RIGHT) areas |= Qt::RightDockWidgetArea;
  if (dockStyle & CBRS_ALIGN_BOTTOM) areas |= Qt::BottomDockWidgetArea;
  setAllowedAreas(areas);
}

QSize CResizeControlBar::CalcFixedLayout(bool, bool horz) const {
  if (IsProbablyFloating()) return m_sizeFloat;
  return horz ? m_sizeHorzDock : m_sizeVertDock;
}

bool CResizeControlBar::IsProbablyFloating() const {
  // A bar without a main window, or one its window has not placed in an area, counts as floating
  // too. The test of Frame() has to come before its use on the next line.
  return isFloating() || !Frame() || (m_dwStyle & CBRS_FLOATING) != 0 ||
         Frame()->dockWidgetArea(const_cast<CResizeControlBar*>(this)) == Qt::NoDockWidgetArea;
}

// The bar style's floating and alignment bits follow where Qt put it.
void CResizeControlBar::Placed() {
  // Clears every place bit first, so that a bar moved from left to top does not keep both. The
  // bits have to be right before ApplySize and Changed, which both decide by them.
  m_dwStyle &= ~(CBRS_ALIGN_ANY | CBRS_FLOATING);
  if (isFloating() || !Frame())
    m_dwStyle |= CBRS_FLOATING;
  else
    m_dwStyle |= align_of(Frame()->dockWidgetArea(this));
  ApplySize();
  Changed();
}

void CResizeControlBar::ApplySize() {
  QMainWindow* frame = Frame();
  m_bApplying = true;
  if (IsProbablyFloating()) {
    resize(m_sizeFloat);
  } else if (frame && (m_dwStyle & CBRS_ORIENT_VERT)) {
    // Qt sizes docks in one direction at a time: the width at the left or right, the height at the
    // top or bottom. The other measure comes from the main window's layout. The minimum of 10
    // keeps a bar with a stored size of 0 from collapsing.
    frame->resizeDocks({this}, {std::max(m_sizeVertDock.width(), 10)}, Qt::Horizontal);
  } else if (frame && (m_dwStyle & CBRS_ORIENT_HORZ)) {
    frame->resizeDocks({this}, {std::max(m_sizeHorzDock.height(), 10)}, Qt::Vertical);
  }
  m_bApplying = false;
}

void CResizeControlBar::Changed() {
  const int cx = width(), cy = height();
  const int floating = IsProbablyFloating() ? 1 : 0;
  int changes = 0;
  if (cx != m_nLastWidth || cy != m_nLastHeight) changes |= 1;
  // m_nLastFloating starts at 3, which is neither 0 nor 1, so the first call always reports the
  // floating state.
  if (floating != m_nLastFloating) changes |= 2;
  if (!changes) return;
  // Stored before the callback, so a resize made inside OnSizedOrDocked is compared with the new
  // values and the same change is not reported twice.
  m_nLastWidth = cx;
  m_nLastHeight = cy;
  m_nLastFloating = floating;
  OnSizedOrDocked(cx, cy, floating != 0, changes);
}

void CResizeControlBar::resizeEvent(QResizeEvent* e) {
  QDockWidget::resizeEvent(e);
  // A size the user gives is kept for where the bar is.
  if (isVisible() && !m_bApplying) {
    // Sizes set while hidden or by ApplySize do not get here; otherwise a size raised to the
    // minimum of 10 would replace the stored one.
    if (IsProbablyFloating())
      m_sizeFloat = size();
    else if (m_dwStyle & CBRS_ORIENT_VERT)
      m_sizeVertDock = size();
    else if (m_dwStyle & CBRS_ORIENT_HORZ)
      m_sizeHorzDock = size();
  }
  Changed();
}

void CResizeControlBar::OnSizedOrDocked(int, int, bool, int) {}

void CResizeControlBar::SpecialButtonPressed(int id) {
  if (id == 1) OnHide();
}

void CResizeControlBar::OnHide() { hide(); }

void CResizeControlBar::OnToggleAllowDocking() {
  if (m_dwDockStyle & CBRS_ALIGN_ANY) {
    // Remembers the allowed sides for the way back: 0xF000 is saved and becomes 0, and the next
    // toggle restores 0xF000. The bar is floated before its areas are taken away, and allowing
    // docking again does not dock it by itself.
    m_dwSavedDockStyle = m_dwDockStyle;
    if (!isFloating()) setFloating(true);
    EnableDocking(0);
  } else {
    EnableDocking(m_dwSavedDockStyle);
  }
}

void CResizeControlBar::OnFloatAsMDI() {
  CResizeMDIFrameWnd* frame = nullptr;
  // Climbs all the ancestors, as the MDI frame need not be the direct parent.
  for (QWidget* w = parentWidget(); w && !frame; w = w->parentWidget()) frame = qobject_cast<CResizeMDIFrameWnd*>(w);
  if (!frame) return;
  if (m_bInMDIFloat)
    frame->UnFloatInMDIChild(this, m_ptMRUFloatPos, 0x2000);
  else
    frame->FloatControlBarInMDIChild(this, m_ptMRUFloatPos, 0x2000);
}

void CResizeControlBar::moveEvent(QMoveEvent* e) {
  QDockWidget::moveEvent(e);
  // A floating bar's position is in screen coordinates, a docked one's is relative to its parent,
  // so only the first is worth keeping.
  if (isFloating()) m_ptMRUFloatPos = pos();
}

void CResizeControlBar::OnAddContextMenuItems(QMenu* menu) {
  auto item = [&](int id, bool checked, auto fn) {
    QAction* a = menu->addAction(bar_string(static_cast<uint32_t>(id)));
    ui::set_id(a, id);
    // An item that is not checked is not checkable either, so the menu shows no empty check boxes.
    a->setCheckable(checked);
    a->setChecked(checked);
    connect(a, &QAction::triggered, this, fn);
  };
  if (m_dwSizeBarStyle & SZBARF_ALLOW_MDI_FLOAT) item(ID_RESIZEBAR_FLOAT_MDI, m_bInMDIFloat, [this] { OnFloatAsMDI(); });
  // Offered while docking is allowed or was switched off by the toggle, which leaves a saved
  // style. A bar that never had docking enabled does not get the item.
  if (!m_bInMDIFloat && ((m_dwDockStyle & CBRS_ALIGN_ANY) || m_dwSavedDockStyle))
    item(ID_RESIZEBAR_TOGGLE_DOCKING, (m_dwDockStyle & CBRS_ALIGN_ANY) != 0, [this] { OnToggleAllowDocking(); });
  item(ID_RESIZEBAR_HIDE, false, [this] { OnHide(); });
}

void CResizeControlBar::contextMenuEvent(QContextMenuEvent* e) {
  if (!(m_dwSizeBarStyle & SZBARF_CONTEXTMENU)) {
    QDockWidget::contextMenuEvent(e);
    return;
  }
  QMenu menu(this);
  OnAddContextMenuItems(&menu);
  // Blocks until the menu closes, so a local menu lives long enough for the chosen action to run.
  menu.exec(e->globalPos());
  e->accept();
}

void CResizeControlBar::closeEvent(QCloseEvent* e) {
  QDockWidget::closeEvent(e);
  // Deletion waits for the event loop because this object is still handling its own close event. A
  // docked bar is merely hidden.
  if (isFloating() && (m_dwSizeBarStyle & SZBARF_DESTROY_ON_CLOSE)) deleteLater();
}

namespace {
std::string state_entry(const QObject* bar) {
  char name[40];
  // Uses the low 16 bits of the id: 59392 gives "ResizeControlBar State(0xE800)", 30 characters.
  // Bars saved in one section need different ids, or they overwrite each other's entry.
  std::snprintf(name, sizeof name, "ResizeControlBar State(0x%04X)", static_cast<unsigned>(ui::id_of(bar)) & 0xFFFF);
  return name;
}
}  // namespace

void CResizeControlBar::SaveState(const char* section) const {
  std::string data;
  // Six 32-bit numbers make the 24 bytes that LoadState insists on, and it reads them back in this
  // order. Position and docking side are not part of the state.
  for (const QSize& s : {m_sizeHorzDock, m_sizeVertDock, m_sizeFloat}) {
    AppendLE32(data, static_cast<uint32_t>(s.width()));
    AppendLE32(data, static_cast<uint32_t>(s.height()));
  }
  WriteProfileBinary(section, state_entry(this).c_str(), data);
}

void CResizeControlBar::LoadState(const char* section) {
  std::string data;
  // Anything but 24 bytes is no state of a bar.
  if (!GetProfileBinary(section, state_entry(this).c_str(), data) || data.size() != 24) return;
  m_sizeHorzDock = QSize(static_cast<int>(ReadLE32(data, 0)), static_cast<int>(ReadLE32(data, 4)));
  m_sizeVertDock = QSize(static_cast<int>(ReadLE32(data, 8)), static_cast<int>(ReadLE32(data, 12)));
  m_sizeFloat = QSize(static_cast<int>(ReadLE32(data, 16)), static_cast<int>(ReadLE32(data, 20)));
  if (IsProbablyFloating()) return;  // a floating bar takes its size when it floats again
  // A docked bar with no alignment bits takes the horizontal size.
  const QSize s = (m_dwStyle & CBRS_ORIENT_VERT) ? m_sizeVertDock : m_sizeHorzDock;
  m_bApplying = true;
  resize(std::max(s.width(), 10), std::max(s.height(), 10));
  m_bApplying = false;
  ApplySize();
}

// --- CResizeDialogBar ----------------------------------------------------------

void RegisterDialogTemplate(UINT id, DialogFactory factory) {
  // Registering the same id again replaces the earlier factory.
  templates()["#" + std::to_string(id)] = std::move(factory);
}

void RegisterDialogTemplate(const char* name, DialogFactory factory) { templates()[name] = std::move(factory); }

CResizeDialogBar::CResizeDialogBar(int sizeBarStyle) : CResizeControlBar(sizeBarStyle) {}

CResizeDialogBar::~CResizeDialogBar() { DestroyResizeControlArray(); }

bool CResizeDialogBar::Create(QMainWindow* parent, const char* templateName, UINT barStyle, UINT id) {
  auto it = templates().find(templateName ? templateName : "");
  return CreateFrom(parent, it == templates().end() ? nullptr : &it->second, barStyle, id);
}

bool CResizeDialogBar::Create(QMainWindow* parent, UINT templateId, UINT barStyle, UINT id) {
  return Create(parent, ("#" + std::to_string(templateId)).c_str(), barStyle, id);
}

bool CResizeDialogBar::CreateFrom(QMainWindow* parent, const DialogFactory* factory, UINT barStyle, UINT id) {
  SetBarStyle(barStyle);
  // An unknown template and an empty std::function both end here, after the bar style has been set
  // but before anything is created.
  if (!factory || !*factory) return false;
  if (parent && parentWidget() != parent) setParent(parent);
  QWidget* contents = (*factory)(this);
  if (!contents) return false;
  ui::set_id(this, static_cast<int>(id));
  // WA_Resized is set once a widget has been given an explicit size; a factory that gave none gets
  // the size hint.
  if (!contents->testAttribute(Qt::WA_Resized)) contents->resize(contents->sizeHint());
  // Taken before setWidget, after which the dock's own layout may resize the contents.
  m_sizeTemplate = contents->size();
  setWidget(contents);
  m_sizeFloat = m_sizeHorzDock = m_sizeVertDock = m_sizeTemplate;
  // Has to follow setWidget, because it finds the contents through widget(), and to precede the
  // filter, which lays out from these records.
  MakeResizeControlArray();
  contents->installEventFilter(this);
  return true;
}

void CResizeDialogBar::MakeResizeControlArray() {
  DestroyResizeControlArray();
  QWidget* contents = widget();
  if (!contents) return;
  const QRect client = contents->rect();
  // Record 0 is the contents themselves, the reference that later sizes are compared with, and has
  // no widget. Right and bottom are one past the last pixel throughout.
  m_arrResizeControls.push_back({client.left(), client.top(), client.right() + 1, client.bottom() + 1, nullptr});
  const QObjectList kids = contents->children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {  // from the top of the z-order
    auto* w = qobject_cast<QWidget*>(*it);
    if (!w || w->isWindow()) continue;
    const QRect g = w->geometry();
    bool fixed_h = false, fixed_w = false;
    // Edits and combo boxes stretch in width alone; buttons, group boxes and labels keep both
    // measures; other controls stretch both ways. The records hold plain pointers, so the array
    // has to be rebuilt when the set of controls changes.
    if (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w)) {
      fixed_h = true;
    } else if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w) || qobject_cast<QLabel*>(w)) {
      fixed_h = fixed_w = true;
    }
    m_arrResizeControls.push_back({g.left(), g.top(), g.right() + 1, g.bottom() + 1, w, fixed_w, fixed_h});
  }
}

void CResizeDialogBar::ResizeControlsOnWindow(int cx, int cy) {
  if (m_arrResizeControls.empty() || cx == 0 || cy == 0 || !widget()) return;
  const QRect c = widget()->rect();
  const int cl = c.left(), ct = c.top(), cr = c.right() + 1, cb = c.bottom() + 1;
  const ResizeControlRec& o = m_arrResizeControls[0];
  for (size_t i = 1; i < m_arrResizeControls.size(); ++i) {
    const ResizeControlRec& r = m_arrResizeControls[i];
    const int x = r.left + (cl - o.left), y = r.top + (ct - o.top);
    // Works from the recorded places each time, so repeated resizing does not add up errors. With
    // contents grown from 200 to 260 wide, a stretching control at 10 to 190 now ends at 250,
    // while a fixed one at 10 to 60 stays 50 wide.
    const int right = r.fixedWidth ? x + (r.right - r.left) : r.right + (cr - o.right);
    const int bottom = r.fixedHeight ? y + (r.bottom - r.top) : r.bottom + (cb - o.bottom);
    r.wnd->setGeometry(x, y, right - x, bottom - y);
  }
}

void CResizeDialogBar::OnSizedOrDocked(int cx, int cy, bool floating, int changes) {
  CResizeControlBar::OnSizedOrDocked(cx, cy, floating, changes);
  // Passes the size of the contents, as cx and cy also cover the bar's title and frame.
  if (cx && cy && widget()) ResizeControlsOnWindow(widget()->width(), widget()->height());
}

bool CResizeDialogBar::eventFilter(QObject* o, QEvent* e) {
  // The dock's layout can resize the contents after the bar has reported its own change, so the
  // controls are laid out again here. The event then goes on as usual.
  if (o == widget() && e->type() == QEvent::Resize) ResizeControlsOnWindow(widget()->width(), widget()->height());
  return CResizeControlBar::eventFilter(o, e);
}
