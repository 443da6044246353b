// CMainFrame: the one main window. It owns the menus (board menu 128 and
// shape-editor menu 191) and the accelerators, the four tool bars, the dock
// bars, the 14-pane status bar; it loads the settings tree when it is made
// and saves it when it closes, runs auto save, and is the gate every menu
// and accelerator command passes: a selected group ends first unless the
// command is exempt.
#pragma once
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <functional>
#include <map>
#include <vector>

#include "platform/ui/commands.h"
#include "shell/app/main_window.h"
#include "shell/app/settings_tree.h"
#include "shell/app/splash_about.h"

struct MenuNode;
class CVexonView;
class CCustToolBar;
class CBirdsEyeBar;
class CTraceBar;

class CMainFrame : public MainWindow, public SettingsHost {
 public:
  CMainFrame();
  ~CMainFrame() override;

  ui::CommandTable& commands() { return *commands_; }
  // A menu or accelerator command: the gate, then its handler.
  void OnCommand(int id);
  // The command runs from the event loop (as a posted message).
  void PostCommand(int id);
  // Handlers: a menu command passes the gate; a tool-bar button's own
  // command does not.
  void OnMenu(int id, std::function<void()> handler);
  void OnButton(int id, std::function<void()> handler);

  void SwitchMenu(int id);
  int MenuId() const { return menu_id_; }
  void LeaveShapeEditor();
  void BuildLayerMenu();
  int EndZoomWindow();
  void RestoreBars();
  void InitDialogBars();
  void OnUpdateFrameTitle();
  // The view the core draws into: the board view, the central widget.
  QWidget* GetDrawView();
  CVexonView* view() const { return view_; }
  CBirdsEyeBar* birdseye_body() const { return birdseye_body_; }
  // Pane i's text, repainted at once.
  void SetPaneTextNow(int pane, const std::string& text);
  // After a New or an open: the whole design in the view and the bird's eye.
  void ZoomToDesign();
  void RedrawView(int flag);
  void RedrawNow();
  // The Options sheet on page (code: the pad or via code pages 12 and 13
  // preselect, or -1); OK remembers the page it closed on.
  void ShowPreferences(int page, int code);

  // The handler patterns of the frame's commands (command_patterns.cpp).
  using CoreEntry = int32_t (*)();
  using CoreEnd = void (*)();
  // Alias: the button posts the menu command, which then passes the gate.
  void Alias(int button, int command);
  // Mode loop: a refused begin does nothing; otherwise the entry once, or
  // while it returns non-zero, a repaint after each success, then the end.
  void ModeLoop(CoreEntry begin, CoreEntry entry, CoreEnd end, bool repeat);
  // Dialog: constructed, run modally, destroyed.
  template <class Dialog>
  static int32_t RunDialog() {
    Dialog d;
    return d.DoModal();
  }
  // Pick and reopen: while run() ends with pick_id and pick() chose
  // something, run again; the last result.
  static int32_t PickAndReopen(const std::function<int32_t()>& run, int32_t pick_id,
                               const std::function<bool()>& pick);
  // The route preparation before a design is routed: 0 go on, 1 class
  // dialog cancelled, 2 placement not accepted, 3 rule errors not accepted.
  int PrepareRouting(int message);
  // The view's world window, saved on entering the shape editor and given
  // back when it is left.
  void SaveViewWindow();
  void RestoreViewWindow();  // and rescales the view to it

  // The document's part of the title: its name and modified flag.
  std::function<QString()> document_title;
  std::function<bool()> document_modified;
  // Asked by the close: true lets the window close (the document's
  // save-changes question).
  std::function<bool()> can_close;

  // SettingsHost
  int32_t IsAutoSaveOn() override { return auto_save_on_; }
  void SetAutoSaveOn(int32_t on) override;
  int32_t GetAutoSaveTime() override { return auto_save_time_; }
  void SetAutoSaveTime(int32_t seconds) override;
  int32_t GetLastPreferencePage() override { return last_page_; }
  void SetLastPreferencePage(int32_t page) override { last_page_ = page; }
  std::string BarState() override;
  std::string WindowPlacement() override;
  int AutoSaveTimer() const { return auto_save_timer_; }

  CCustToolBar* standard_bar() const { return standard_; }
  CCustToolBar* shape_edit_bar() const { return shape_edit_; }
  CCustToolBar* display_bar() const { return display_; }
  CCustToolBar* interface_bar() const { return interface_; }
  QDockWidget* trace_bar() const { return trace_; }
  CTraceBar* trace_body() const { return trace_body_; }
  QDockWidget* birdseye_bar() const { return birdseye_; }
  QLabel* pane(int i) const { return panes_[i]; }
  QMenu* view_menu() const;
  CSplashWnd* splash() { return &splash_; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void timerEvent(QTimerEvent* e) override;

 private:
  CCustToolBar* MakeToolBar(int resource, const char* section, int control_id);
  void SaveBarStates();
  void AddMenu(QWidget* parent, const MenuNode& node);
  void BuildAccelerators(int id);
  void BindCommands();
  void Toggle(int id, QWidget* bar);
  void RunDeferredLater();
  void BindFrameCommands();  // the menu families (frame_commands.h)

  ui::CommandTable* commands_;
  CVexonView* view_;
  CBirdsEyeBar* birdseye_body_ = nullptr;
  CTraceBar* trace_body_ = nullptr;
  int idle_timer_ = 0;
  std::map<int, std::function<void()>> handlers_;
  CCustToolBar *standard_, *shape_edit_, *display_, *interface_;
  std::vector<std::pair<CCustToolBar*, const char*>> bar_sections_;
  QDockWidget *trace_, *birdseye_;
  std::vector<QLabel*> panes_;
  CSplashWnd splash_;
  std::vector<QAction*> accels_;
  int menu_id_ = 0;
  int zoom_window_ = 0;
  int last_page_ = 1;
  int auto_save_time_ = 300;
  int auto_save_on_ = 0;
  int auto_save_timer_ = 0;
  bool trace_was_visible_ = true, standard_was_visible_ = true, shape_bar_was_visible_ = true;
  bool exiting_ = false;  // Exit closes also from the shape editor
  int running_ = 0;                // command handlers on the stack
  std::vector<int> deferred_;      // commands chosen while a core command waited
  int32_t saved_window_[4] = {0, 0, 0, 0};  // left, top, right, bottom
  bool window_saved_ = false;
};

// The one frame while it lives.
CMainFrame* main_frame();
