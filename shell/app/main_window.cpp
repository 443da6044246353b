/*
 * Builds a plain window with a blank central widget, a hidden edit bar and a stretching status
 * pane, and reports an accepted close.
 */
#include "shell/app/main_window.h"

#include <QCloseEvent>
#include <QStatusBar>

#include "shell/app/edit_bar.h"

MainWindow::MainWindow() {
  setWindowTitle("Stravelin");
  resize(1024, 720);
  auto* central = new QWidget(this);
  central->setAutoFillBackground(true);
  setCentralWidget(central);

  auto* bar = new CEditBar(this);
  addToolBar(Qt::TopToolBarArea, bar);
  bar->hide();
  edit_bar_ = bar;

  pane0_ = new QLabel(this);
  pane0_->setObjectName("pane0");
  // Text that looks like markup is shown literally, not rendered.
  pane0_->setTextFormat(Qt::PlainText);
  pane0_->setMinimumWidth(200);
  statusBar()->addWidget(pane0_, 1);
}

void MainWindow::closeEvent(QCloseEvent* e) {
  e->accept();
  if (on_close) on_close();
}
