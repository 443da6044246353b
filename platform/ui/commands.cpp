/*
 * Keeps one action per command id and runs, enables and checks it through handlers registered
 * under that id. The first call to ask for an id's action or register a handler creates its entry,
 * disabled until a command handler arrives. A triggered action goes through run, which consults
 * the update handler again before the command. The update pass copies the update handlers' answers
 * to the actions.
 */
#include "platform/ui/commands.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMenu>
#include <QThread>

#include "platform/ui/control_ids.h"
#include "platform/ui/data_exchange.h"

namespace ui {

// The thread's event dispatcher must exist by now; without one no idle pass is connected.
CommandTable::CommandTable(QObject* parent) : QObject(parent) {
  // The idle pass: the loop is about to wait for the next event.
  if (auto* d = QAbstractEventDispatcher::instance(thread()))
    connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &CommandTable::update);
}

CommandTable::Entry& CommandTable::entry(int id) {
  Entry& e = entries_[id];
  if (!e.action) {
    e.action = new QAction(parent() ? parent() : this);
    set_id(e.action, id);
    e.action->setEnabled(false);
    QString status = to_qstring(load_string(static_cast<uint32_t>(id)));
    // "Open a file\nOpen" gives the prompt "Open a file" and the tip "Open"; without a line break
    // the whole text is the prompt and no tip is set.
    qsizetype nl = status.indexOf('\n');
    QString prompt = nl < 0 ? status : status.left(nl);
    e.action->setStatusTip(prompt);
    if (nl >= 0) e.action->setToolTip(status.mid(nl + 1));
    connect(e.action, &QAction::triggered, this, [this, id] { run(id); });
    connect(e.action, &QAction::hovered, this, [this, id] {
      QAction* a = find(id);
      if (prompt_ && a) prompt_(a->statusTip());
    });
  }
  return e;
}

QAction* CommandTable::action(int id, const QString& menu_text) {
  QAction* a = entry(id).action;
  if (!menu_text.isEmpty()) a->setText(menu_text);
  return a;
}

QAction* CommandTable::find(int id) const {
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : it->second.action;
}

void CommandTable::on(int id, Handler handler) {
  Entry& e = entry(id);
  e.handler = std::move(handler);
  e.action->setEnabled(static_cast<bool>(e.handler));
}

void CommandTable::on_update(int id, UpdateHandler handler) { entry(id).update = std::move(handler); }

bool CommandTable::run(int id) {
  auto it = entries_.find(id);
  if (it == entries_.end() || !it->second.handler) return false;
  Entry& e = it->second;
  // Asked afresh, since the action's enabled state dates from the last update pass.
  if (e.update) {
    CommandState s;
    e.update(s);
    if (!s.enabled) return false;
  }
  Handler h = e.handler;  // the handler may replace itself
  h();
  return true;
}

void CommandTable::watch(QMenu* menu) {
  connect(menu, &QMenu::aboutToShow, this, &CommandTable::update);
}

// Without a command handler the update handler is not asked and the action stays disabled. An
// action made checkable here is not made uncheckable again.
void CommandTable::update() {
  for (auto& [id, e] : entries_) {
    CommandState s;
    s.enabled = static_cast<bool>(e.handler);
    if (e.handler && e.update) e.update(s);
    if (e.action->isEnabled() != s.enabled) e.action->setEnabled(s.enabled);
    if (s.checkable) {
      if (!e.action->isCheckable()) e.action->setCheckable(true);
      if (e.action->isChecked() != s.checked) e.action->setChecked(s.checked);
    }
  }
}

}  // namespace ui
