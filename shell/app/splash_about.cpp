/*
 * Draws and runs the start-up window and fills the About box. The splash lives between Create,
 * which shows it and installs an application-wide event filter, and the one timer event that hides
 * it and removes the filter. The close delay, a click or key, and Cancel all end in that same
 * timer event. created_ guards the calls in between, so start-up code may go on reporting progress
 * after the splash has closed.
 */
#include "shell/app/splash_about.h"

#include <sys/sysinfo.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "libs/records/memory.h"
#include "platform/ui/control_ids.h"

namespace {
// Bitmap 234, ours: the program's name on a board-green field with traces.
QPixmap splash_bitmap() {
  QPixmap pm(405, 384);
  pm.fill(QColor(18, 70, 40));
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(200, 160, 60), 6, Qt::SolidLine, Qt::RoundCap));
  // Six traces 50 pixels apart, each with its bend 10 further right than the last. The first runs
  // from (20, 40) to (160, 40), down to (210, 80) and on to (385, 80).
  for (int i = 0; i < 6; ++i) {
    const int y = 40 + i * 50;
    p.drawLine(20, y, 160 + i * 10, y);
    p.drawLine(160 + i * 10, y, 210 + i * 10, y + 40);
    p.drawLine(210 + i * 10, y + 40, 385, y + 40);
  }
  p.setBrush(QColor(220, 220, 220));
  p.setPen(Qt::NoPen);
  // Drawn after the traces so that the round pads cover their left ends.
  for (int i = 0; i < 6; ++i) p.drawEllipse(QPoint(20, 40 + i * 50), 9, 9);
  QFont f = p.font();
  f.setPixelSize(44);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 150, 405, 80), Qt::AlignCenter, "Stravelin");
  return pm;
}
}  // namespace

CSplashWnd::CSplashWnd() : QDialog(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
  ui::set_id(this, 288);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 6);
  auto* picture = new QLabel(this);
  ui::set_id(picture, 234);
  picture->setPixmap(splash_bitmap());
  col->addWidget(picture);
  text_ = new QLabel(this);
  ui::set_id(text_, 1876);
  text_->setTextFormat(Qt::PlainText);
  col->addWidget(text_);
  progress_ = new QProgressBar(this);
  ui::set_id(progress_, 1878);
  progress_->setRange(0, 120);
  progress_->setValue(0);
  col->addWidget(progress_);
  cancel_ = new QPushButton("Cancel", this);
  ui::set_id(cancel_, 2);
  col->addWidget(cancel_, 0, Qt::AlignCenter);
  connect(cancel_, &QPushButton::clicked, this, [this] { OnCancel(); });
}

bool CSplashWnd::Create() {
  created_ = true;
  show();
  // Paints at once, since start-up may keep the event loop waiting; SetText does the same for its
  // label.
  repaint();
  qApp->installEventFilter(this);
  return created_;
}

void CSplashWnd::SetText(const QString& text) {
  if (!created_) return;
  text_->setText(text);
  text_->repaint();
}

// Keeps a single timer: the old one is killed first, so a shorter delay replaces a longer one.
// With 0 it fires as soon as the event loop is idle.
void CSplashWnd::Restart(int ms) {
  if (timer_) killTimer(timer_);
  timer_ = startTimer(ms);
}

void CSplashWnd::StartCloseTimer(int ms) {
  if (created_) Restart(ms);
}

void CSplashWnd::CheckInput(const QEvent* e) {
  // Input counts only while a timer runs, so clicks during loading do not close the splash.
  if (!created_ || !timer_) return;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::KeyPress:
      closing_ = true;
      Restart(0);
      break;
    default:
      break;
  }
}

bool CSplashWnd::eventFilter(QObject*, QEvent* e) {
  CheckInput(e);
  // False passes the event on, so the click or key that closes the splash still reaches its
  // target.
  return false;
}

void CSplashWnd::SetPos(int p) {
  // Clamped to the bar's range: 150 becomes 120 and -5 becomes 0. pos_ is kept for Step to count
  // on from.
  if (created_) progress_->setValue(pos_ = std::clamp(p, 0, 120));
}

void CSplashWnd::Step() {
  if (created_ && pos_ < 120) progress_->setValue(++pos_);
}

void CSplashWnd::SetComplete() { SetPos(120); }

void CSplashWnd::DisableCancel() {
  if (created_) cancel_->setEnabled(false);
}

void CSplashWnd::OnCancel() {
  // A second click is ignored; cancelled_ stays set after closing, so start-up can still ask for
  // it.
  if (!created_ || cancelled_) return;
  closing_ = cancelled_ = true;
  Restart(0);
}

void CSplashWnd::timerEvent(QTimerEvent* e) {
  // Timers of the base class are passed on; only the close timer ends the splash.
  if (e->timerId() != timer_) return QDialog::timerEvent(e);
  killTimer(timer_);
  timer_ = 0;
  created_ = false;
  closing_ = true;
  qApp->removeEventFilter(this);
  hide();
}

// The minor number has at least two digits and a zero build is left out: 5, 71, 0 gives "Version
// 5.71", while build 12 would add ".0012".
QString CAboutDlg::VersionText(int major, int minor, int build) {
  QString v = QString::asprintf("Version %d.%02d", major, minor);
  if (build) v += QString::asprintf(".%04d", build);
  return v;
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  ui::set_id(this, 101);
  setWindowTitle("About Vexon");
  auto* col = new QVBoxLayout(this);
  auto* icon = new QLabel(this);
  ui::set_id(icon, 128);
  icon->setPixmap(windowIcon().pixmap(32, 32));
  col->addWidget(icon);
  auto add = [&](int id, const QString& text) {
    auto* l = new QLabel(text, this);
    ui::set_id(l, id);
    col->addWidget(l);
  };
  add(1862, VersionText(5, 71, 0));
  // Adding 512 rounds to the nearest KB: 1535 bytes show as 1, 1536 as 2.
  add(1865, QString::asprintf("%lld KB", static_cast<long long>((mem_total() + 512) / 1024)));
  struct sysinfo si {};
  // Free memory plus free swap, scaled by the kernel's unit; it stays 0 if sysinfo fails.
  long long avail = 0;
  if (sysinfo(&si) == 0)
    avail = (static_cast<long long>(si.freeswap) + static_cast<long long>(si.freeram)) * si.mem_unit;
  add(1866, QString::asprintf("%lld KB", (avail + 512) / 1024));
  auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  ui::name_buttons(ok);
  connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
  col->addWidget(ok);
}
