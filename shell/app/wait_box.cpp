/*
 * Shows a modeless busy box whose end is signalled through a flag shared by the caller and the
 * box. Start creates the flag and the controller, then pumps events until the box has painted or
 * gone. Stop only sets the flag, which the box's 500 ms timer finds, while a separate 250 ms timer
 * steps the animation. The box deletes itself on closing, and the controller's QPointer then turns
 * null, which is how ended() knows.
 */
#include "shell/app/wait_box.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <cmath>

#include "platform/ui/control_ids.h"
#include "shell/app/main_frame.h"

namespace {
// Also the number of dots in the ring, so the bright dot ends one round exactly as the strip
// starts again.
constexpr int kFrames = 10;

// Strip 142: a ring of dots with one bright dot going round, one step a frame.
QPixmap busy_strip(int w, int h) {
  QPixmap strip(w * kFrames, h);
  strip.fill(Qt::white);
  QPainter p(&strip);
  p.setRenderHint(QPainter::Antialiasing);
  const double r = std::min(w, h) * 0.32, dot = std::min(w, h) * 0.07;
  for (int f = 0; f < kFrames; ++f) {
    const QPointF c(f * w + w / 2.0, h / 2.0);
    for (int i = 0; i < kFrames; ++i) {
      // The quarter turn taken off puts dot 0 at the top; y grows downwards, so higher numbers run
      // clockwise.
      const double a = 2 * M_PI * i / kFrames - M_PI / 2;
      // Adding kFrames keeps the remainder from going negative: frame 2, dot 9 gives 3, a dot that
      // was bright three frames ago.
      const int age = (f - i + kFrames) % kFrames;  // 0: the bright dot
      p.setPen(Qt::NoPen);
      p.setBrush(QColor::fromHsv(215, age == 0 ? 255 : 60, age == 0 ? 200 : 235 - 4 * age));
      p.drawEllipse(c + QPointF(r * std::cos(a), r * std::sin(a)), dot, dot);
    }
  }
  return strip;
}
}  // namespace

CBusyAnimation::CBusyAnimation(QWidget* parent) : QWidget(parent) {
  ui::set_id(this, 1027);
  setCursor(Qt::ArrowCursor);
}

void CBusyAnimation::Load(int, int frame_w, int frame_h) {
  frame_w_ = frame_w;
  frame_h_ = frame_h;
  strip_ = busy_strip(frame_w, frame_h);
  setFixedSize(frame_w, frame_h);
}

void CBusyAnimation::StartTimer(int ms) { timer_.start(ms, this); }

void CBusyAnimation::Tick() {
  if (strip_.isNull()) return;
  // A strip 1470 wide with frames of 147 gives 9. The null test above also keeps a frame width of
  // 0 out of this division before Load.
  const int last = strip_.width() / frame_w_ - 1;
  frame_ = frame_ >= last ? 0 : frame_ + 1;
  update();
}

void CBusyAnimation::timerEvent(QTimerEvent* e) {
  if (e->timerId() == timer_.timerId()) Tick();
  else QWidget::timerEvent(e);
}

void CBusyAnimation::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (strip_.isNull()) {
    p.fillRect(rect(), palette().button());
    return;
  }
  // frame_ is -1 until the first tick, and the first frame is shown for it.
  p.drawPixmap(0, 0, strip_, frame_w_ * std::max(frame_, 0), 0, frame_w_, frame_h_);
}

// painted points into the controller, so the controller must outlive the box's painting; event is
// shared and has no such limit.
CWaitBoxDlg::CWaitBoxDlg(int template_id, QWidget* parent, const std::string& text, bool show_button,
                         std::shared_ptr<WaitEvent> event, bool* painted)
    : QDialog(parent), event_(std::move(event)), painted_(painted) {
  setObjectName(QString::number(template_id));
  setWindowTitle("Stravelin busy message");
  setAttribute(Qt::WA_DeleteOnClose);
  auto* column = new QVBoxLayout(this);
  auto* label = new QLabel("Calculating...please wait", this);
  ui::set_id(label, 1028);
  label->setTextFormat(Qt::PlainText);
  if (!text.empty()) label->setText(ui::to_qstring(text));
  column->addWidget(label);
  animation_ = new CBusyAnimation(this);
  animation_->Load(142, 147, 91);
  column->addWidget(animation_, 0, Qt::AlignHCenter);
  auto* abort = new QPushButton("Abort", this);
  ui::set_id(abort, 1);
  abort->setVisible(show_button);
  column->addWidget(abort, 0, Qt::AlignHCenter);
  connect(abort, &QPushButton::clicked, this, [this, show_button] {
    if (!show_button) return;
    // Abort sets the same flag as Stop, and accept() closes the box without waiting for the next
    // tick.
    event_->set = true;
    accept();
  });
  animation_->StartTimer(250);
  timer_.start(500, this);
}

void CWaitBoxDlg::timerEvent(QTimerEvent* e) {
  if (e->timerId() != timer_.timerId()) return QDialog::timerEvent(e);
  if (event_->set) accept();
}

void CWaitBoxDlg::paintEvent(QPaintEvent* e) {
  QDialog::paintEvent(e);
  if (painted_) *painted_ = true;
}

void cWaitDlgThread::Run(int template_id, const std::string& text, bool show_button,
                         std::shared_ptr<WaitEvent> event) {
  QWidget* parent = main_frame();
  box_ = new CWaitBoxDlg(template_id, parent, text, show_button, std::move(event), &painted_);
  box_->show();
}

cWaitDialog::~cWaitDialog() {
  // Closes at once, so a box does not stay up when its owner goes without calling Stop.
  if (box()) box()->close();
}

void cWaitDialog::Start(int template_id) {
  event_ = std::make_shared<WaitEvent>();
  thread_ = std::make_unique<cWaitDlgThread>();
  thread_->Run(template_id, text, show_button, event_);
  // The box paints from the event loop; the caller's windows paint meanwhile.
  while (!thread_->painted() && !thread_->ended())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void cWaitDialog::Stop() {
  // The box holds its own reference, so the flag lives on after the reset until the box has read
  // it. A second Stop finds no event and does nothing.
  if (event_) event_->set = true;
  event_.reset();
}
