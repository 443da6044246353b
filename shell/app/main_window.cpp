#include "shell/app/main_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QStatusBar>
#include <QToolBar>

#include "platform/ui/control_ids.h"

MainWindow::MainWindow() {
  setWindowTitle("Stravelin");
  resize(1024, 720);
  auto* central = new QWidget(this);
  central->setAutoFillBackground(true);
  setCentralWidget(central);

  auto* bar = new QToolBar(this);
  bar->setObjectName("196");  // the edit bar's template
  bar->setMovable(false);
  auto* holder = new QWidget(bar);
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(4, 2, 4, 2);
  auto* label = new QLabel(holder);
  ui::set_id(label, 1518);
  label->setTextFormat(Qt::PlainText);
  label->setEnabled(false);
  auto* combo = new QComboBox(holder);
  ui::set_id(combo, 61204);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setMinimumWidth(240);
  combo->setEnabled(false);
  row->addWidget(label);
  row->addWidget(combo, 1);
  bar->addWidget(holder);
  addToolBar(Qt::TopToolBarArea, bar);
  bar->hide();
  edit_bar_ = bar;

  pane0_ = new QLabel(this);
  pane0_->setObjectName("pane0");
  pane0_->setTextFormat(Qt::PlainText);
  pane0_->setMinimumWidth(200);
  statusBar()->addWidget(pane0_, 1);
}

void MainWindow::closeEvent(QCloseEvent* e) {
  e->accept();
  if (on_close) on_close();
}
