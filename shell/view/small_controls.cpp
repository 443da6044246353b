/*
 * Loads numbered bitmaps from the Qt resources and paints a few small controls and a warning
 * dialog. load_bitmap feeds the via-shift button and the framed picture, which own their pixmaps
 * and size themselves to them; the combo box stores bare pointers that its delegate and its closed
 * field read back when painting. The dialog's OK can set the global warning_suppressed, which
 * show_warning tests before it builds a dialog.
 */
#include "shell/view/small_controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QVBoxLayout>

#include "platform/ui/control_ids.h"

// Q_INIT_RESOURCE can't be expanded inside a namespace, so this function has to stay at global
// scope.
static void init_bitmaps() { Q_INIT_RESOURCE(bitmaps); }

uint8_t warning_suppressed = 0;

bool load_bitmap(int32_t id, QPixmap* bitmap) {
  static const bool ready = (init_bitmaps(), true);
  (void)ready;
  QPixmap p;
  if (id <= 0 || !p.load(QStringLiteral(":/bitmaps/%1").arg(id))) return false;
  *bitmap = p;
  return true;
}

int32_t record_name_compare(const char* a, const char* b) {
  auto* x = reinterpret_cast<const unsigned char*>(a);
  auto* y = reinterpret_cast<const unsigned char*>(b);
  for (; *x && *x == *y; ++x, ++y) {
  }
  // The loop stops at the first difference or at the end of a, so a prefix sorts first: "AB"
  // against "ABC" compares 0 with 'C' and gives -1. As unsigned bytes, 0xE9 sorts after 'z'.
  return *x < *y ? -1 : *x > *y ? 1 : 0;
}

namespace {
// A frame one pixel wide inside (l, t) .. (r, b), right and bottom excluded.
void frame_rect(QPainter& p, int l, int t, int r, int b, const QColor& c) {
  p.fillRect(l, t, r - l, 1, c);
  p.fillRect(l, b - 1, r - l, 1, c);
  p.fillRect(l, t, 1, b - t, c);
  p.fillRect(r - 1, t, 1, b - t, c);
}

// The item holds the pixmap's address as an integer, not a copy. An item without that data gives
// 0, hence the null tests in the callers.
const QPixmap* item_bitmap(const QModelIndex& index) {
  return reinterpret_cast<const QPixmap*>(index.data(Qt::UserRole).value<quintptr>());
}

class BitmapItems : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QPixmap* b = item_bitmap(index);
    return QSize(option.rect.width(), (b ? b->height() : 0) + 4);
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!index.isValid()) return;
    p->fillRect(option.rect, option.palette.base());
    if (const QPixmap* b = item_bitmap(index)) p->drawPixmap(option.rect.topLeft() + QPoint(4, 2), *b);
    if (option.state & QStyle::State_Selected) {
      QPen pen(option.palette.text().color(), 1, Qt::DotLine);
      p->setPen(pen);
      // drawRect with a one-pixel pen reaches one pixel past the rectangle's right and bottom, so
      // -2 there and +1 at the left and top leave the same one-pixel margin on each side.
      p->drawRect(option.rect.adjusted(1, 1, -2, -2));
    }
  }
};
}  // namespace

// CBitmapComboBox

CBitmapComboBox::CBitmapComboBox(QWidget* parent) : QComboBox(parent) {
  setItemDelegate(new BitmapItems(this));
}

int CBitmapComboBox::AddBitmap(const QPixmap* bitmap) {
  addItem(QString(), QVariant::fromValue(reinterpret_cast<quintptr>(bitmap)));
  return count() - 1;
}

const QPixmap* CBitmapComboBox::bitmap_at(int index) const {
  return reinterpret_cast<const QPixmap*>(itemData(index).value<quintptr>());
}

void CBitmapComboBox::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  p.drawComplexControl(QStyle::CC_ComboBox, opt);
  QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
  if (const QPixmap* b = currentIndex() >= 0 ? bitmap_at(currentIndex()) : nullptr) {
    p.setClipRect(field);
    p.drawPixmap(field.topLeft() + QPoint(4, 2), *b);
  }
}

// CViaShiftButton

CViaShiftButton::CViaShiftButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::StrongFocus);
}

bool CViaShiftButton::LoadBitmaps(int32_t normal, int32_t s1, int32_t s2, int32_t s3, int32_t s4) {
  for (QPixmap& b : bitmaps_) b = QPixmap();
  // All five bitmaps are cleared by now, but a missing normal one returns before FitToBitmap, so
  // the size and the zones stay as they were.
  if (!load_bitmap(normal, &bitmaps_[0])) return false;
  FitToBitmap();
  bool all = true;
  const int32_t ids[4] = {s1, s2, s3, s4};
  for (int i = 0; i < 4; ++i)
    if (ids[i] != 0 && !load_bitmap(ids[i], &bitmaps_[i + 1])) all = false;
  return all;
}

void CViaShiftButton::FitToBitmap() {
  bw_ = bitmaps_[0].width();
  bh_ = bitmaps_[0].height();
  setFixedSize(bw_ + 4, bh_ + 4);
  SetZones(0, 0, bw_, bh_);
}

// The bitmaps are square, so these are the middle lines and the inner half.
void CViaShiftButton::SetZones(int32_t, int32_t, int32_t w, int32_t h) {
  // For a 40 x 40 bitmap both splits are 20 and the centre runs from (10, 10) to (30, 30).
  split_x_ = h / 2;
  split_y_ = h - w / 2;
  centre_[0] = h / 4;
  centre_[1] = w / 4;
  centre_[2] = w - h / 4;
  centre_[3] = h - w / 4;
}

int32_t CViaShiftButton::ZoneAt(int32_t x, int32_t y) const {
  // The centre is tested first and excludes its own border. With a 40 x 40 bitmap (20, 20) gives
  // 0, (35, 5) gives 1, and (10, 20), on the border and on the horizontal split, gives 3.
  if (x > centre_[0] && x < centre_[2] && y > centre_[1] && y < centre_[3]) return 0;
  if (x > split_x_) return y < split_y_ ? 1 : 2;
  return y < split_y_ ? 4 : 3;  // the split line itself counts as left
}

void CViaShiftButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    QPoint at = e->position().toPoint();
    // The state is set before the base class sees the press, so slots on pressed() or clicked()
    // already read the new one. Other buttons leave it alone.
    state_ = ZoneAt(at.x(), at.y());
  }
  QAbstractButton::mousePressEvent(e);
}

void CViaShiftButton::SetState(int32_t state) {
  state_ = state;
  if (isVisible()) repaint();
}

void CViaShiftButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor background = palette().color(QPalette::Button);
  p.fillRect(rect(), background);
  const QPixmap& b = state_ >= 1 && state_ <= 4 && !bitmaps_[state_].isNull() ? bitmaps_[state_]
                                                                              : bitmaps_[0];
  if (!b.isNull()) p.drawPixmap(2, 2, b);
  if (hasFocus()) {
    frame_rect(p, 1, 1, bw_ + 3, bh_ + 3, Qt::black);
    focus_drawn_ = true;
  } else if (focus_drawn_) {
    frame_rect(p, 1, 1, bw_ + 3, bh_ + 3, background);
    focus_drawn_ = false;
  }
}

// CBitmapStatic

CBitmapStatic::CBitmapStatic(QWidget* parent) : QWidget(parent) {}

void CBitmapStatic::ShowBitmap(int32_t id) {
  bitmap_ = QPixmap();
  // An id that doesn't load leaves the pixmap null: the control shrinks to 4 x 4 and paints
  // nothing.
  load_bitmap(id, &bitmap_);
  setFixedSize(bitmap_.width() + 4, bitmap_.height() + 4);
  if (isVisible()) repaint();
}

void CBitmapStatic::paintEvent(QPaintEvent*) {
  if (bitmap_.isNull()) return;
  QPainter p(this);
  int w = bitmap_.width(), h = bitmap_.height();
  frame_rect(p, 1, 1, w + 3, h + 3, palette().color(QPalette::Light));
  // The order makes the relief. This frame is one pixel smaller, so it hides the light one at the
  // top and left; its right and bottom edges lie on the bitmap's last column and row and are
  // covered when the bitmap is drawn.
  frame_rect(p, 1, 1, w + 2, h + 2, palette().color(QPalette::Shadow));
  p.drawPixmap(2, 2, bitmap_);
}

// CWarningDlg

CWarningDlg::CWarningDlg(const std::string& text, QWidget* parent)
    : ui::Dialog(334, parent), text_(text) {
  setWindowTitle("Warning");
  auto* layout = new QVBoxLayout(this);
  auto* frame = new QGroupBox(this);
  auto* inner = new QVBoxLayout(frame);
  auto* label = new QLabel(frame);
  ui::set_id(label, 2023);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setMinimumWidth(320);
  inner->addWidget(label);
  layout->addWidget(frame);
  auto* box = new QCheckBox("Don't ask again for this session", this);
  ui::set_id(box, 2022);
  layout->addWidget(box);
  auto* ok = new QPushButton("&OK", this);
  ui::set_id(ok, ui::IDOK);
  ok->setDefault(true);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
}

void CWarningDlg::DoDataExchange(ui::DataExchange& dx) { dx.check(2022, dont_ask_); }

bool CWarningDlg::OnInitDialog() {
  if (auto* label = ui::control<QLabel>(this, 2023)) label->setText(ui::to_qstring(text_));
  return ui::Dialog::OnInitDialog();
}

void CWarningDlg::OnOK() {
  // UpdateData(true) has to run first, since it brings the check box into dont_ask_; when it
  // fails, the dialog stays open.
  if (!UpdateData(true)) return;
  if (dont_ask_) warning_suppressed = 1;
  EndDialog(ui::IDOK);
}

bool show_warning(const std::string& text, QWidget* parent) {
  if (warning_suppressed) return false;
  CWarningDlg(text, parent).DoModal();
  return true;
}
