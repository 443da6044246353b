/*
 * Draws a colour button and a split button by hand, catches Enter in an editable combo box, and
 * lays a progress bar over the right half of a status bar's text pane. The buttons keep their
 * state in members that setters and mouse handlers change and paintEvent reads, so a change has to
 * be followed by a repaint. The status bar takes its progress calls in the order StartProgress,
 * SetCurrentPos, EndProgress.
 */
#include "shared/small_controls.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QtWidgets/qdrawutil.h>
#include <algorithm>

#include "platform/sys/resources.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window_message.h"
#include "shared/library.h"

namespace {

QColor to_qcolor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// A rectangle given by its left, top and exclusive right and bottom.
QRect ltrb(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }

void frame(QPainter& p, const QRect& r, const QPalette& pal, bool sunken) {
  qDrawWinButton(&p, r, pal, sunken);
}

// A 2-pixel etched vertical line: shadow, then highlight.
void etched_line(QPainter& p, int x, int y, int h, const QPalette& pal) {
  p.fillRect(x, y, 1, h, pal.color(QPalette::Dark));
  p.fillRect(x + 1, y, 1, h, pal.color(QPalette::Light));
}

void focus_rect(QPainter& p, QWidget* w, const QRect& r) {
  QStyleOptionFocusRect opt;
  opt.initFrom(w);
  opt.rect = r;
  w->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, w);
}

// Halves round down: an 8 x 11 pixmap centred on (30, 10) starts at (26, 5). A null pixmap draws
// nothing, so a button without images still paints.
void draw_centred(QPainter& p, const QPixmap& pm, QPoint centre) {
  if (!pm.isNull()) p.drawPixmap(centre.x() - pm.width() / 2, centre.y() - pm.height() / 2, pm);
}

// The idle text of the status line: the application's string, else the library's.
QString idle_text() {
  std::string s;
  if (!sys::current_module_state().load_string(0xE001, &s)) s = KTLoadString(0xE001);
  return ui::to_qstring(s);
}

}  // namespace

// --- CColorButton ----------------------------------------------------------

CColorButton::CColorButton(QWidget* parent) : QPushButton(parent) {
  connect(this, &QPushButton::clicked, this, &CColorButton::OnClicked);
}

void CColorButton::SetColor(COLORREF color) {
  m_crColor = color;
  repaint();
}

void CColorButton::OnClicked() {
  QColorDialog dlg(to_qcolor(m_crColor), this);
  if (dlg.exec() != QDialog::Accepted) return;
  const QColor c = dlg.selectedColor();
  // The colour is stored before the message and UpdateData go out, so whoever then asks GetColor
  // gets the new one.
  SetColor(RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue())));
  ui::post_message(m_pMsgWnd, WM_KT_COLOR_CHOSEN, static_cast<uintptr_t>(ui::id_of(this)), 0);
  if (m_pPage) m_pPage->UpdateData(true);
}

void CColorButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  const QRect r = rect();
  const int w = r.width(), h = r.height();
  const int right = w - 1, bottom = h - 1;  // the item rectangle one pixel smaller
  p.fillRect(r, pal.color(QPalette::Button));
  etched_line(p, right - w / 4 + 1, 5, h - 9, pal);
  // The arrow: a filled triangle pointing down, its top edge a wide ending at x.
  auto triangle = [&](QColor color, QPoint at) {
    // The width is made even so that the tip sits in the middle: w = 60 gives 7, then 6, and a tip
    // 3 pixels down. Below w = 40 nothing is left and no arrow is drawn.
    int a = w / 4 - 8;
    if (a % 2) --a;
    if (a <= 0) return;
    const QPoint pts[3] = {at, {at.x() - a, at.y()}, {at.x() - (a + 1) / 2, at.y() + (a + 1) / 2}};
    p.setPen(color);
    p.setBrush(color);
    p.drawPolygon(pts, 3);
  };
  auto swatch = [&](const QRect& s) {
    p.setPen(Qt::black);
    p.setBrush(to_qcolor(m_crColor));
    p.drawRect(s.adjusted(0, 0, -1, -1));
  };
  if (!isEnabled()) {
    frame(p, r, pal, false);
    triangle(QColor(0x80, 0x80, 0x80), {right - 4, 8});
  } else if (isDown()) {
    if (hasFocus()) focus_rect(p, this, ltrb(5, 5, w - 3, h - 3));
    frame(p, r, pal, true);
    triangle(Qt::black, {right - 3, 9});
    swatch(ltrb(6, 6, right - right / 4 - 3, bottom - 3));
  } else {
    if (hasFocus()) focus_rect(p, this, ltrb(4, 4, w - 4, h - 4));
    frame(p, r, pal, false);
    triangle(Qt::black, {right - 4, 8});
    swatch(ltrb(5, 5, right - right / 4 - 4, bottom - 4));
  }
}

// --- CSplitPushButton --------------------------------------------------------

CSplitPushButton::CSplitPushButton(QWidget* parent)
    : QPushButton(parent), m_hArrowBmp(ArrowBitmap(false)), m_hArrowBmpDisabled(ArrowBitmap(true)) {
  // paintEvent and the mouse test rely on the constants kWidth and kSplitX, so the button must not
  // take another width.
  setFixedWidth(kWidth);
}

QPixmap CSplitPushButton::ArrowBitmap(bool disabled) {
  QImage img(8, 11, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  // A triangle of widths 7, 5, 3, 1 from row 4; the disabled one grey with
  // a white shadow one pixel down and right.
  auto draw = [&](int dx, int dy, QRgb c) {
    for (int row = 0; row < 4; ++row)
      for (int x = row; x < 7 - row; ++x) img.setPixel(x + dx, 4 + row + dy, c);
  };
  if (disabled) {
    // The shadow comes first; drawn second, it would cover part of the grey triangle.
    draw(1, 1, qRgb(255, 255, 255));
    draw(0, 0, qRgb(0x80, 0x80, 0x80));
  } else {
    draw(0, 0, qRgb(0, 0, 0));
  }
  return QPixmap::fromImage(img);
}

void CSplitPushButton::SetBitmaps(const QPixmap& image, const QPixmap& disabledImage) {
  m_hImage = image;
  m_hImageDisabled = disabledImage;
  update();
}

// Only this method changes the check state: a click leaves it alone, so the receiver of the click
// message has to set it. Any non-zero value is painted as checked.
void CSplitPushButton::SetCheck(int check) {
  if (check == m_nCheck) return;
  m_nCheck = check;
  repaint();
}

void CSplitPushButton::mousePressEvent(QMouseEvent* e) {
  // Set before the base handler, which marks the button down and repaints using this flag. x 22
  // still belongs to the main part; the arrow starts at 23.
  if (e->button() == Qt::LeftButton && e->position().toPoint().x() > kSplitX) m_bArrowPressed = true;
  QPushButton::mousePressEvent(e);
}

// The part reported is the one where the press began: pressing at x 30 and releasing at x 5 still
// gives 1. A release outside the button sends nothing but clears the flag too, so the next press
// starts afresh.
void CSplitPushButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    if (rect().contains(e->position().toPoint()) && m_pMsgWnd)
      ui::send_message(m_pMsgWnd, WM_KT_SPLIT_CLICK, static_cast<uintptr_t>(ui::id_of(this)),
                       m_bArrowPressed ? 1 : 0);
    m_bArrowPressed = false;
  }
  QPushButton::mouseReleaseEvent(e);
}

void CSplitPushButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  const int h = height();
  p.fillRect(rect(), pal.color(QPalette::Button));
  const QRect whole(0, 0, kWidth, h), main(0, 0, kSplitX, h), arrow(kSplitX, 0, kWidth - kSplitX, h);
  auto plain = [&] {
    frame(p, whole, pal, false);
    etched_line(p, kSplitX, 3, h - 6, pal);
  };
  const QPoint up_main(12, 10), down_main(13, 11), up_arrow(30, 10), down_arrow(31, 11);
  if (!isEnabled()) {
    plain();
    draw_centred(p, m_hImageDisabled, up_main);
    draw_centred(p, m_hArrowBmpDisabled, up_arrow);
    return;
  }
  const bool pressed = isDown();
  const bool checked = m_nCheck != 0;
  // A press on the arrow sinks that part alone and leaves the main part showing its check state; a
  // press elsewhere looks the same as being checked.
  if (pressed && m_bArrowPressed) {
    frame(p, main, pal, checked);
    frame(p, arrow, pal, true);
    draw_centred(p, m_hImage, checked ? down_main : up_main);
    draw_centred(p, m_hArrowBmp, down_arrow);
  } else if (pressed || checked) {
    frame(p, main, pal, true);
    frame(p, arrow, pal, false);
    draw_centred(p, m_hImage, down_main);
    draw_centred(p, m_hArrowBmp, up_arrow);
  } else {
    plain();
    draw_centred(p, m_hImage, up_main);
    draw_centred(p, m_hArrowBmp, up_arrow);
  }
}

// --- CEditComboBox -----------------------------------------------------------

CEditComboBox::CEditComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(8);
  font.setWeight(QFont::Normal);
  setFont(font);
  // setEditable has to come first, since lineEdit() is null before it. Keys can arrive at the line
  // edit or at the combo box itself; the filter covers the first, keyPressEvent the second.
  lineEdit()->installEventFilter(this);
}

// True tells both callers to stop, so Enter reaches neither QComboBox nor a dialog's default
// button. Auto-repeats are swallowed too, but post nothing.
bool CEditComboBox::PreTranslateKey(QKeyEvent* e) {
  if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return false;
  if (!e->isAutoRepeat())
    ui::post_message(m_pMsgWnd, WM_KT_COMBO_ENTER, static_cast<uintptr_t>(ui::id_of(this)), 0);
  return true;
}

bool CEditComboBox::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && PreTranslateKey(static_cast<QKeyEvent*>(e))) return true;
  return QComboBox::eventFilter(watched, e);
}

void CEditComboBox::keyPressEvent(QKeyEvent* e) {
  if (!PreTranslateKey(e)) QComboBox::keyPressEvent(e);
}

// --- CKTStatusBar -------------------------------------------------------------

CKTStatusBar::CKTStatusBar(QWidget* parent)
    : QStatusBar(parent), m_pane0(new QLabel(this)), m_wndProgress(new QProgressBar(this)) {
  addWidget(m_pane0, 1);
  m_wndProgress->setRange(0, 1000);
  m_wndProgress->setTextVisible(false);
  m_wndProgress->hide();
}

void CKTStatusBar::StartProgress(int lower, int upper) {
  m_nLower = lower;
  m_nUpper = upper;
  m_wndProgress->setValue(0);
  PlaceProgress();
  m_wndProgress->show();
}

void CKTStatusBar::SetCurrentPos(int pos) {
  // Worked in 64 bits, since the span and the product with 1000 can exceed an int. In a range of
  // 100 to 300, position 150 gives 50 * 1000 / 200 = 250; positions outside are clamped, and an
  // empty or reversed range stays at 0.
  const int64_t span = static_cast<int64_t>(m_nUpper) - m_nLower;
  int64_t v = 0;
  if (span > 0) v = (std::min<int64_t>(pos, m_nUpper) - m_nLower) * 1000 / span;
  m_wndProgress->setValue(static_cast<int>(std::clamp<int64_t>(v, 0, 1000)));
}

void CKTStatusBar::EndProgress() {
  m_wndProgress->hide();
  SetTextInfo(idle_text());
}

void CKTStatusBar::SetTextInfo(const QString& text) {
  m_pane0->setText(text.isEmpty() ? idle_text() : text);
  // setText only schedules a paint; this one draws the left half at once, so the text changes even
  // while long work keeps the event loop waiting.
  m_pane0->repaint(0, 0, m_pane0->width() / 2 - 1, m_pane0->height());
}

QString CKTStatusBar::GetTextInfo() const { return m_pane0->text(); }

// No layout manages the progress bar, so it is placed by hand on start, show and resize. A pane at
// x 2 and 401 wide puts it at x 202, 200 wide; raise keeps it above the pane.
void CKTStatusBar::PlaceProgress() {
  const int w = m_pane0->width();
  m_wndProgress->setGeometry(m_pane0->x() + w / 2, 4, w / 2, height() - 6);
  m_wndProgress->raise();
}

void CKTStatusBar::resizeEvent(QResizeEvent* e) {
  QStatusBar::resizeEvent(e);
  PlaceProgress();
}

void CKTStatusBar::showEvent(QShowEvent* e) {
  QStatusBar::showEvent(e);
  PlaceProgress();
}
