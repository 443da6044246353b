/*
 * Builds the main window and routes its commands. The constructor makes the tool bars, docks,
 * panes and view, binds the handlers and loads the menu. A menu item or accelerator arrives at
 * OnCommand, which gives up a selected group where needed and calls the handler from handlers_. A
 * command that comes during a core wait, apart from the function keys, ends the wait and queues in
 * deferred_ until no handler runs. SwitchMenu changes between the board menu 128 and the shape
 * editor's 191, along with accelerators and bars.
 */
#include "shell/app/main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <cstdio>

#include "core/board/core_start.h"
#include "core/board/edit_mode.h"
#include "core/board/groups.h"
#include "core/board/layers.h"
#include "core/board/shape_editor.h"
#include "core/services.h"
#include "platform/sys/resources.h"
#include "platform/ui/control_ids.h"
#include "shared/cust_toolbar.h"
#include "shell/app/input_pump.h"
#include "shell/app/menu_resource.h"
#include "shell/app/route_commands.h"
#include "shell/app/swap_command.h"
#include "shell/app/trace_bar.h"
#include "shell/display_colours.h"
#include "shell/status_panes.h"
#include "shell/view/birds_eye.h"
#include "shell/view/vexon_view.h"

namespace {
CMainFrame* g_frame = nullptr;

// Menu and accelerator commands that leave a selected group alone.
bool gate_exempt(int id) {
  // While a group is selected, an id outside this list and the ranges below makes OnCommand end
  // and free the group first.
  static const int kSingle[] = {32799, 32805, 32871, 32878, 32890, 32907, 32951, 32952, 32967,
                                32970, 32984, 32990, 33068, 57664, 57666, 57668, 59392, 59393};
  if ((id >= 32847 && id <= 32851) || (id >= 32855 && id <= 32860) || (id >= 32927 && id <= 32935))
    return true;
  return std::find(std::begin(kSingle), std::end(kSingle), id) != std::end(kSingle);
}

// The layer menu ids by table position: top, bottom, then the inner layers.
int layer_menu_id(int position) {
  // The inner layers start at 33032 and skip 33041, the bottom layer, and 33043, so ids must be
  // looked up and not computed. A position outside the table gives 0.
  static const int kIds[32] = {33031, 33041, 33032, 33033, 33034, 33035, 33036, 33037,
                               33038, 33039, 33040, 33042, 33044, 33045, 33046, 33047,
                               33048, 33049, 33050, 33051, 33052, 33053, 33054, 33055,
                               33056, 33057, 33058, 33059, 33060, 33061, 33062, 33063};
  return position >= 0 && position < 32 ? kIds[position] : 0;
}

bool is_layer_menu_id(int id) {
  for (int i = 0; i < 32; ++i)
    if (layer_menu_id(i) == id) return true;
  return false;
}

// A button image of our own: the tip's initials on a plain square.
QIcon button_icon(const QString& tip, int id) {
  QPixmap pm(24, 24);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The id fixes the hue, so a button keeps its colour between runs: 32961 * 37 = 1219557, which
  // leaves 237 after division by 360.
  const QColor hue = QColor::fromHsv((id * 37) % 360, 90, 200);
  p.setBrush(hue);
  p.setPen(hue.darker(150));
  p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
  QString letters;
  // Takes the first letters of up to two words: "Zoom in" gives ZI, and a word starting with a
  // sign is passed over.
  for (const QString& w : tip.split(' ', Qt::SkipEmptyParts))
    if (letters.size() < 2 && w[0].isLetterOrNumber()) letters += w[0].toUpper();
  QFont f = p.font();
  f.setPixelSize(10);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::black);
  p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, letters);
  return QIcon(pm);
}
}  // namespace

CMainFrame* main_frame() { return g_frame; }

// The order matters: the command table must exist before MakeToolBar asks it for actions, and the
// bars, docks and view before BindCommands and SwitchMenu use them.
CMainFrame::CMainFrame() : commands_(new ui::CommandTable(this)) {
  g_frame = this;
  setObjectName("VEXON32");
  setWindowTitle("Stravelin");
  setDockNestingEnabled(true);
  commands_->set_prompt_sink([this](const QString& s) { pane0()->setText(s); });

  standard_ = MakeToolBar(128, "StandardBar", 59329);
  display_ = MakeToolBar(327, "DisplayBar", 59334);
  shape_edit_ = MakeToolBar(191, "ShapeEditBar", 59335);
  interface_ = MakeToolBar(302, "InterfaceBar", 59332);
  interface_->setMovable(false);

  birdseye_ = new QDockWidget("Birdseye", this);
  ui::set_id(birdseye_, 59330);
  birdseye_body_ = new CBirdsEyeBar(birdseye_);
  birdseye_body_->setMinimumSize(180, 140);
  birdseye_->setWidget(birdseye_body_);
  birdseye_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  addDockWidget(Qt::LeftDockWidgetArea, birdseye_);

  trace_ = new QDockWidget("Trace", this);
  ui::set_id(trace_, 59331);
  trace_body_ = new CTraceBar(trace_);
  trace_->setWidget(trace_body_);
  trace_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  addDockWidget(Qt::LeftDockWidgetArea, trace_);
  splitDockWidget(birdseye_, trace_, Qt::Vertical);

  // Panes 1 to 13: width and initial text; spacers have no border.
  struct Pane {
    int width;
    const char* text;
  } const kPanes[] = {{10, "R"},   {76, "00000"}, {76, "00000"}, {2, nullptr}, {110, "(TOP) BOTTOM"},
                      {2, nullptr}, {80, "[]"},   {2, nullptr},  {45, "NONE"}, {2, nullptr},
                      {120, "00000"}, {2, nullptr}, {30, "[dbu]"}};
  ui::set_id(statusBar(), 59393);
  // Pane 0 goes in first so that an index in panes_ equals the pane number SetPaneTextNow
  // receives.
  panes_.push_back(pane0());
  for (int i = 0; i < 13; ++i) {
    auto* l = new QLabel(kPanes[i].text ? kPanes[i].text : "", this);
    l->setObjectName(QString("pane%1").arg(i + 1));
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignCenter);
    const int w = kPanes[i].width + (kPanes[i].text ? 8 : 0);
    l->setFixedWidth(w);
    if (kPanes[i].text) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusBar()->addPermanentWidget(l);
    panes_.push_back(l);
  }

  view_ = new CVexonView(this);
  setCentralWidget(view_);  // the placeholder is deleted
  view_->end_zoom_window = [this] {
    if (EndZoomWindow() > 0) view_->ZoomBox();
  };
  birdseye_body_->viewer()->SetView(view_);
  view_->window_changed = [this] { birdseye_body_->viewer()->UpdateViewRect(0); };
  status_panes_set_writer([this](int32_t pane, const std::string& t) { SetPaneTextNow(pane, t); });
  status_panes_set_bar_refresh([this](int32_t force, bool layers) {
    if (!trace_->isVisible()) return;
    trace_body_->Refresh(force);
    if (layers) trace_body_->UpdateLayers();
  });
  status_panes_reset();  // this frame's panes are new
  // The idle work: the core's status line back in pane 0.
  idle_timer_ = startTimer(250);

  BindCommands();
  SwitchMenu(128);
  // Must follow SwitchMenu(128), which has just stored the bar's current visibility in this flag.
  shape_bar_was_visible_ = true;  // shown the first time the shape editor opens
  shape_edit_->hide();
  interface_->hide();
  LoadSettings(*this);
  splash_.Create();
  splash_.SetText("Initialising...");
}

CMainFrame::~CMainFrame() {
  // Both callbacks captured this frame and must not be called once it is gone.
  status_panes_set_writer(nullptr);
  status_panes_set_bar_refresh(nullptr);
  if (g_frame == this) g_frame = nullptr;
}

CCustToolBar* CMainFrame::MakeToolBar(int resource, const char* section, int control_id) {
  // The buttons are the frame's actions: our own images on those without one.
  std::vector<uint32_t> buttons;
  sys::app_module_state().load_toolbar(static_cast<uint32_t>(resource), &buttons);
  for (uint32_t id : buttons) {
    if (id == 0) continue;
    QAction* a = commands_->action(static_cast<int>(id));
    if (a->icon().isNull()) a->setIcon(button_icon(a->toolTip(), static_cast<int>(id)));
  }
  auto* bar = new CCustToolBar(this);
  bar->setWindowTitle(section);
  bar->Create(this, control_id);
  bar->SetCommands(commands_);
  bar->LoadToolBar(static_cast<UINT>(resource));
  bar->SetFlatLookStyle(true);
  bar->setIconSize(QSize(24, 24));
  bar->setFixedHeight(30 + 6);
  // SaveBarStates and RestoreBars walk this list, so a bar made another way would not be saved.
  bar_sections_.emplace_back(bar, section);
  return bar;
}

void CMainFrame::SaveBarStates() {
  for (const auto& [bar, section] : bar_sections_) bar->SaveState(section);
}

void CMainFrame::OnMenu(int id, std::function<void()> handler) {
  handlers_[id] = std::move(handler);
  // The action calls OnCommand and not the handler, so each trigger passes the wait and group
  // checks there.
  commands_->on(id, [this, id] { OnCommand(id); });
}

void CMainFrame::OnButton(int id, std::function<void()> handler) {
  // Buttons skip those checks, as their action runs the handler directly. It is stored as well, so
  // OnCommand can still find it by id.
  handlers_[id] = handler;
  commands_->on(id, std::move(handler));
}

void CMainFrame::OnCommand(int id) {
  // A command while a core command waits ends the wait as Escape and runs
  // once that command has returned; the function keys are the waiting
  // command's own.
  if (input_pump_waiting() && (id < 32927 || id > 32935)) {
    input_pump_abort();
    deferred_.push_back(id);
    // running_ tells whose wait it is. Above 0 a handler of this frame is on the call stack, and
    // the loop at the end of its OnCommand call picks the command up. At 0 no such loop is due, so
    // a timer has to do it.
    if (running_ == 0) RunDeferredLater();
    return;
  }
  if (!gate_exempt(id) && core_interaction_state() == 3) {
    grp_end();
    grp_free();
  }
  auto it = handlers_.find(id);
  if (it != handlers_.end() && it->second) {
    auto h = it->second;  // a handler may replace itself
    // Counts nested handlers, since a handler can run the event loop and so start another command;
    // only the outermost one brings it back to 0 and drains the queue.
    ++running_;
    h();
    --running_;
  }
  while (running_ == 0 && !deferred_.empty()) {
    const int next = deferred_.front();
    // Removed before it runs, because the OnCommand call below walks the same queue and would
    // otherwise run it again.
    deferred_.erase(deferred_.begin());
    OnCommand(next);
  }
}

// The wait was not a command's of this frame: the deferred commands run once
// no wait is left.
void CMainFrame::RunDeferredLater() {
  QTimer::singleShot(50, this, [this] {
    // Looks again every 50 ms while a wait remains. If a handler is running when the wait has
    // ended, that handler's OnCommand call drains the queue instead.
    if (input_pump_waiting()) return RunDeferredLater();
    while (running_ == 0 && !deferred_.empty()) {
      const int next = deferred_.front();
      deferred_.erase(deferred_.begin());
      OnCommand(next);
    }
  });
}

void CMainFrame::PostCommand(int id) {
  // Runs from the event loop instead of inside the caller, and passes OnCommand's checks like a
  // menu command.
  QTimer::singleShot(0, this, [this, id] { OnCommand(id); });
}

void CMainFrame::Toggle(int id, QWidget* bar) {
  OnMenu(id, [bar] { bar->setVisible(!bar->isVisible()); });
  commands_->on_update(id, [bar](ui::CommandState& s) { s.set_check(bar->isVisible()); });
}

void CMainFrame::BindCommands() {
  // Tool-bar buttons that stand for a menu command post it, so it passes the gate.
  const int kAliases[][2] = {{32961, 32821}, {32962, 32822}, {33080, 32823}, {32963, 32829},
                             {32964, 32830}, {33081, 32831}, {33082, 32855}, {33083, 32856},
                             {32975, 32910}, {32976, 32911}, {32977, 32912}, {32978, 32919},
                             {32979, 32920}, {32980, 32921}, {32955, 32773}, {32960, 32774},
                             {33079, 32775}, {33002, 33068}, {32956, 57600}, {32957, 57601},
                             {32958, 57603}, {32959, 57607}};
  for (const auto& a : kAliases) Alias(a[0], a[1]);
  BindFrameCommands();
  Toggle(59392, standard_);
  Toggle(32788, shape_edit_);
  Toggle(32787, display_);
  Toggle(32890, trace_);
  Toggle(32907, birdseye_);
  Toggle(59393, statusBar());
  // Core and view each get the mouse mode, so they are set together; the 2 in zoom_window_ marks
  // the zoom as pending until EndZoomWindow takes it back.
  OnMenu(32849, [this] {
    view_set_mouse_mode(2);
    view_->SetMouseMode(2);
    zoom_window_ = 2;
  });
  // The view's own commands, the function keys and the layer toggles.
  for (int id : {32850, 32847, 32848, 32851, 57607, 57608, 32923})
    OnMenu(id, [this, id] { view_->Command(id); });
  for (int id = 32927; id <= 32935; ++id) OnMenu(id, [this, id] { view_->FunctionKey(id); });
  for (int id = 33031; id <= 33063; ++id) {
    // An id that stands for no layer gets neither a handler nor a check mark.
    if (!layer_of_command(id)) continue;
    OnMenu(id, [this, id] { view_->ToggleLayer(layer_of_command(id)); });
    commands_->on_update(id, [id](ui::CommandState& s) {
      const int32_t layer = layer_of_command(id);
      s.enable(layer_exists(layer));
      s.set_check(layer_shown(layer));
    });
  }
  OnMenu(32909, [this] { LeaveShapeEditor(); });
  OnMenu(32795, swap_command);
  bind_route_commands(*this);
  OnMenu(33029, [this] { PostCommand(57669); });
  for (int id : {32987, 32988}) {
    OnMenu(id, [id] { board_unit_set(id == 32987 ? 1 : 0); });
  }
  OnMenu(57664, [this] {
    CAboutDlg about(this);
    about.exec();
  });
  OnMenu(57665, [this] {
    // Tells closeEvent that the program is to end; without it an open shape editor would only be
    // left.
    exiting_ = true;
    close();
  });
}

QMenu* CMainFrame::view_menu() const {
  // Found by position, so the view menu must stay second in the bar; null when there are fewer
  // than two menus.
  QList<QAction*> tops = menuBar()->actions();
  return tops.size() > 1 ? tops[1]->menu() : nullptr;
}

void CMainFrame::AddMenu(QWidget* parent, const MenuNode& node) {
  auto add = [parent](QAction* a) { parent->addAction(a); };
  switch (node.kind) {
    case MenuNode::Separator: {
      if (auto* m = qobject_cast<QMenu*>(parent)) m->addSeparator();
      break;
    }
    case MenuNode::Item:
      add(commands_->action(node.id, QString::fromStdString(node.text)));
      break;
    case MenuNode::Popup: {
      auto* m = new QMenu(QString::fromStdString(node.text), parent);
      commands_->watch(m);
      for (const MenuNode& c : node.children) AddMenu(m, c);
      if (auto* bar = qobject_cast<QMenuBar*>(parent)) bar->addMenu(m);
      else if (auto* up = qobject_cast<QMenu*>(parent)) up->addMenu(m);
      break;
    }
  }
}

void CMainFrame::BuildAccelerators(int id) {
  // The keys belong to one menu, so those of the previous one go first; a menu without a table
  // ends up with none.
  for (QAction* a : accels_) {
    removeAction(a);
    delete a;
  }
  accels_.clear();
  auto it = vexon_menus().accels.find(id);
  if (it == vexon_menus().accels.end()) return;
  for (const auto& [key, command] : it->second) {
    // The key runs the command's action when it is enabled; own QActions,
    // so the menu items keep their texts' hints.
    auto* a = new QAction(this);
    a->setShortcut(QKeySequence(QString::fromStdString(key)));
    a->setShortcutContext(Qt::WindowShortcut);
    const int c = command;
    connect(a, &QAction::triggered, this, [this, c] {
      // Enabled states may be stale when no menu has been opened, so they are worked out before
      // the test.
      commands_->update();
      QAction* target = commands_->find(c);
      if (target && target->isEnabled()) OnCommand(c);
    });
    addAction(a);
    accels_.push_back(a);
  }
}

void CMainFrame::SwitchMenu(int id) {
  QMenuBar* bar = new QMenuBar(this);
  auto it = vexon_menus().menus.find(id);
  if (it != vexon_menus().menus.end())
    for (const MenuNode& n : it->second) AddMenu(bar, n);
  setMenuBar(bar);  // the old bar is deleted
  BuildAccelerators(id);
  menu_id_ = id;
  // Each direction stores what the other restores: going to 191 records the trace and standard
  // bars, going back to 128 records the shape edit bar. Asking for 191 twice in a row would record
  // the first two as hidden, and they would stay hidden on return.
  if (id == 191) {
    trace_was_visible_ = trace_->isVisible();
    standard_was_visible_ = standard_->isVisible();
    trace_->hide();
    standard_->hide();
    display_->show();
    interface_->hide();
    shape_edit_->setVisible(shape_bar_was_visible_);
  } else if (id == 128) {
    shape_bar_was_visible_ = shape_edit_->isVisible();
    shape_edit_->hide();
    trace_->setVisible(trace_was_visible_);
    standard_->setVisible(standard_was_visible_);
    display_->show();
    interface_->hide();
    BuildLayerMenu();
  }
}

void CMainFrame::BuildLayerMenu() {
  QMenu* view = view_menu();
  if (!view) return;
  for (QAction* a : view->actions())
    if (is_layer_menu_id(ui::id_of(a))) view->removeAction(a);
  const int32_t count = lay_count();
  // With four layers the entries are 33031 with hint T, 33032 with 1, 33033 with 2 and 33041 with
  // B. Position 10 gets the hint 0, and inner layers beyond it have none. A single layer counts as
  // top.
  for (int32_t i = 0; i < count; ++i) {
    char name[64];
    if (lay_pos_name(i, name, sizeof name) < 0) break;
    QString text = ui::to_qstring(name);
    int id;
    if (i == 0) text += "\tT", id = layer_menu_id(0);
    else if (i == count - 1) text += "\tB", id = layer_menu_id(1);
    else if (i <= 10) text += QString("\t%1").arg(i % 10), id = layer_menu_id(i + 1);
    else id = layer_menu_id(i + 1);
    view->addAction(commands_->action(id, text));
  }
}

void CMainFrame::LeaveShapeEditor() {
  if (!shp_edit_active()) return;
  SwitchMenu(128);
  shp_edit_commit();
  shp_edit_close();
  edit_mode_set_end(nullptr);
  RestoreViewWindow();
  RedrawNow();
}

int CMainFrame::EndZoomWindow() {
  // When idle, zoom_window_ is 0 and this gives -2; a pending zoom gives 1 once. The view's
  // callback zooms only on a result above 0.
  if (zoom_window_ != 2) return zoom_window_ - 2;
  zoom_window_ = 0;
  view_set_mouse_mode(0);
  view_->SetMouseMode(0);
  return 1;
}

void CMainFrame::RestoreBars() {
  std::string state;
  // The window layout is restored first, then each bar's own saved state; an invalid or empty
  // layout is skipped.
  if (SettingsBarLayoutValid(&state) && !state.empty())
    restoreState(QByteArray(state.data(), static_cast<qsizetype>(state.size())));
  for (const auto& [bar, section] : bar_sections_) bar->LoadState(section, FALSE);
}

void CMainFrame::InitDialogBars() { trace_body_->InitControls(); }

void CMainFrame::OnUpdateFrameTitle() {
  if (!document_title) return;
  const bool modified = document_modified && document_modified();
  // The three-argument arg fills all places in one pass, so a "%3" inside the title is not
  // replaced again. A changed board reads "Stravelin - board *".
  setWindowTitle(QString("%1 - %2%3").arg("Stravelin", document_title(), modified ? " *" : ""));
}

QWidget* CMainFrame::GetDrawView() { return view_; }

void CMainFrame::RedrawView(int flag) { view_->RequestRedraw(flag); }

void CMainFrame::SetPaneTextNow(int pane, const std::string& text) {
  if (pane < 0 || pane >= static_cast<int>(panes_.size())) return;
  panes_[pane]->setText(ui::to_qstring(text));
  // repaint draws at once, so the text shows even while the core is busy and no events run.
  panes_[pane]->repaint();
}

void CMainFrame::ZoomToDesign() {
  // A new design may bring another technology and layer pair.
  trace_body_->Refresh(1);
  trace_body_->UpdateLayers();
  birdseye_body_->viewer()->RefreshPicture();
  view_->Zoom(0);
  birdseye_body_->viewer()->update();
}

void CMainFrame::RedrawNow() { repaint(); }

void CMainFrame::SetAutoSaveOn(int32_t on) {
  // An unchanged value leaves the running timer alone, as setting it again would restart the
  // interval. The time is in seconds, so 300 becomes 300000 ms.
  if (on == auto_save_on_) return;
  auto_save_on_ = on;
  if (auto_save_timer_) killTimer(auto_save_timer_);
  auto_save_timer_ = on ? startTimer(auto_save_time_ * 1000) : 0;
}

void CMainFrame::SetAutoSaveTime(int32_t seconds) {
  if (seconds == auto_save_time_) return;
  auto_save_time_ = seconds;
  // While auto save is off the new time is only stored; SetAutoSaveOn uses it later.
  if (!auto_save_on_) return;
  if (auto_save_timer_) killTimer(auto_save_timer_);
  auto_save_timer_ = startTimer(auto_save_time_ * 1000);
}

void CMainFrame::timerEvent(QTimerEvent* e) {
  if (auto_save_timer_ && e->timerId() == auto_save_timer_) PostCommand(57603);
  if (e->timerId() == idle_timer_) {
    std::string idle;
    sys::app_module_state().load_string(57345, &idle);
    const std::string line = status_line_to_restore(ui::to_bytes(pane0()->text()), idle);
    if (!line.empty()) pane0()->setText(ui::to_qstring(line));
  }
  MainWindow::timerEvent(e);
}

std::string CMainFrame::BarState() {
  QByteArray s = saveState();
  return std::string(s.constData(), static_cast<size_t>(s.size()));
}

std::string CMainFrame::WindowPlacement() {
  // The text holds 0, the show state (3 maximised, 2 minimised, 1 otherwise), four times -1, then
  // the unmaximised rectangle. QRect's right and bottom lie on the last pixel, hence the + 1: a
  // normal window at 100,50 of 800 by 600 gives 0,1,-1,-1,-1,-1,100,50,900,650.
  const QRect r = normalGeometry();
  const unsigned show = isMaximized() ? 3 : isMinimized() ? 2 : 1;
  char text[128];
  std::snprintf(text, sizeof text, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", 0u, show, -1, -1, -1, -1,
                r.left(), r.top(), r.right() + 1, r.bottom() + 1);
  return text;
}

void CMainFrame::closeEvent(QCloseEvent* e) {
  // The close box while the shape editor is open only leaves the editor.
  if (shp_edit_active() && !exiting_) {
    LeaveShapeEditor();
    e->ignore();
    return;
  }
  // Cleared here so that a close refused further down does not leave it set for the next use of
  // the close box.
  exiting_ = false;
  LeaveShapeEditor();
  edit_mode_end();
  disp_net_view_end();
  // Saved before can_close is asked, so the settings are written even when the close is then
  // refused.
  SaveSettings(*this);
  SaveBarStates();
  if (can_close && !can_close()) {
    e->ignore();
    return;
  }
  // Set only after can_close has agreed, because a refused close leaves the program running.
  input_set_closing(1);
  if (auto_save_timer_) killTimer(auto_save_timer_);
  auto_save_timer_ = 0;
  MainWindow::closeEvent(e);
}
