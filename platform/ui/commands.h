// The command layer: one QAction per command id, shared by menus, tool bars
// and accelerators.
//
// An action's objectName is its id; its text is the menu text with the key
// hint after "\t" ("&Open...\tCtrl+O"); its status text is the string-table
// entry of the id, "prompt\ntooltip": the prompt goes to the prompt sink
// (pane 0 of the status bar) while the pointer is on the item, the tip is
// the tool tip. Handlers and enable/check update handlers are registered by
// id; a command without a handler is disabled. The update pass runs when a
// watched menu is about to show and whenever the event loop goes idle.
#pragma once
#include <QAction>
#include <QObject>
#include <QString>
#include <functional>
#include <map>

class QMenu;

namespace ui {

// What an update handler sets for its command.
struct CommandState {
  bool enabled = true;
  bool checked = false;
  bool checkable = false;  // set by set_check
  void enable(bool on) { enabled = on; }
  void set_check(bool on) {
    checkable = true;
    checked = on;
  }
};

class CommandTable : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<void()>;
  using UpdateHandler = std::function<void(CommandState&)>;

  // parent owns the actions (normally the main window).
  explicit CommandTable(QObject* parent);

  // The action of id, made on first use; a non-empty menu_text sets its
  // text. The status texts come from the current module's string table.
  QAction* action(int id, const QString& menu_text = {});
  QAction* find(int id) const;

  void on(int id, Handler handler);
  void on_update(int id, UpdateHandler handler);
  // Runs id's handler when it has one and is enabled; false otherwise.
  bool run(int id);

  // Runs the update pass before menu shows.
  void watch(QMenu* menu);
  // One update pass over every action.
  void update();

  // Where a hovered action's prompt goes (the status pane).
  void set_prompt_sink(std::function<void(const QString&)> sink) { prompt_ = std::move(sink); }

 private:
  struct Entry {
    QAction* action = nullptr;
    Handler handler;
    UpdateHandler update;
  };
  Entry& entry(int id);
  std::map<int, Entry> entries_;
  std::function<void(const QString&)> prompt_;
};

}  // namespace ui
