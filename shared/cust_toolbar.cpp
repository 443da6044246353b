/*
 * Keeps a toolbar as a list of TBBUTTON records and rebuilds the Qt actions on the bar from it.
 * Loading, the customise dialog, a reset and a stored state end in the record form of SetButtons,
 * which drops commands without an action and calls Rebuild. Edits then pass through
 * OnToolBarChange, which adjusts the controls and saves the state if a section is remembered.
 * GetButtons hands the list out with the live state of the actions merged in. Load the button set
 * before LoadState, because a stored record is matched against the count of that set.
 */
#include "shared/cust_toolbar.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <cstdio>
#include <cstdlib>

#include "platform/sys/resources.h"
#include "platform/ui/commands.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/message_boxes.h"
#include "shared/app_profile.h"

namespace {

// The stored form has fixed offsets that add up to 20 bytes: two 32-bit fields, four single bytes,
// two more 32-bit fields. BuildStateBinary writes the same order, so the two must change together.
constexpr size_t kRecordSize = sizeof(TBBUTTON);

// A state record's buttons; false unless it is 8 + 20 x n bytes long.
bool parse_record(const std::string& data, uint32_t* key, std::vector<TBBUTTON>* buttons) {
  if (data.size() < 8) return false;
  const uint32_t n = ReadLE32(data, 4);
  // The division comes first so that a huge n cannot overflow the product. With 48 bytes and n =
  // 2, 40 / 20 = 2 passes and 8 + 40 matches; with 47 bytes, 39 / 20 = 1 already rejects it.
  if (n > (data.size() - 8) / kRecordSize || data.size() != 8 + n * kRecordSize) return false;
  *key = ReadLE32(data, 0);
  buttons->resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    const size_t at = 8 + i * kRecordSize;
    TBBUTTON& b = (*buttons)[i];
    b.iBitmap = static_cast<int32_t>(ReadLE32(data, at));
    b.idCommand = static_cast<int32_t>(ReadLE32(data, at + 4));
    b.fsState = static_cast<uint8_t>(data[at + 8]);
    b.fsStyle = static_cast<uint8_t>(data[at + 9]);
    b.bReserved[0] = static_cast<uint8_t>(data[at + 10]);
    b.bReserved[1] = static_cast<uint8_t>(data[at + 11]);
    b.dwData = ReadLE32(data, at + 12);
    b.iString = static_cast<int32_t>(ReadLE32(data, at + 16));
  }
  return true;
}

// Also true for the place of a control, which is a separator with a positive command id; Rebuild
// tells the two apart.
bool is_separator(const TBBUTTON& b) { return (b.fsStyle & TBSTYLE_SEP) != 0; }

// The customise dialog: the available buttons (the loaded ones not on the
// bar, and a separator), the bar's buttons, and the buttons that edit them.
// Every change goes to the bar at once.
class CustomizeDialog : public QDialog {
 public:
  explicit CustomizeDialog(CCustToolBar* bar) : QDialog(bar), bar_(bar) {
    setWindowTitle(QStringLiteral("Customize Toolbar"));
    auto* grid = new QGridLayout(this);
    available_ = new QListWidget(this);
    current_ = new QListWidget(this);
    ui::set_id(available_, IDC_CUST_AVAILABLE);
    ui::set_id(current_, IDC_CUST_CURRENT);
    auto label = [this](const char* text, QWidget* buddy) {
      auto* l = new QLabel(QString::fromUtf8(text), this);
      l->setBuddy(buddy);
      return l;
    };
    grid->addWidget(label("A&vailable toolbar buttons:", available_), 0, 0);
    grid->addWidget(label("&Toolbar buttons:", current_), 0, 2);
    grid->addWidget(available_, 1, 0, 2, 1);
    grid->addWidget(current_, 1, 2, 2, 1);
    auto* middle = new QVBoxLayout;
    middle->addWidget(button(IDC_CUST_ADD, "&Add ->", [this] { Add(); }));
    middle->addWidget(button(IDC_CUST_REMOVE, "<- &Remove", [this] { Remove(); }));
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(button(IDC_CUST_CLOSE, "&Close", [this] { accept(); }));
    // The click handler is empty because clicked does not report the keyboard modifiers. The event
    // filter does the reset instead.
    reset_ = button(IDC_CUST_RESET, "R&eset", [] {});
    reset_->installEventFilter(this);
    side->addWidget(reset_);
    side->addWidget(button(IDC_CUST_HELP, "&Help", [this] { bar_->OnCustHelp(); }));
    side->addSpacing(12);
    side->addWidget(button(IDC_CUST_MOVEUP, "Move &Up", [this] { Move(-1); }));
    side->addWidget(button(IDC_CUST_MOVEDOWN, "Move &Down", [this] { Move(1); }));
    side->addStretch();
    grid->addLayout(side, 1, 3, 2, 1);
    Fill(0);
  }

 protected:
  // Reset reads the Ctrl key of the press that triggers it.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == reset_) {
      if (e->type() == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(e);
        // A release outside the button cancels the press, as it does for an ordinary click.
        if (m->button() == Qt::LeftButton && reset_->rect().contains(m->position().toPoint()))
          Reset(m->modifiers() & Qt::ControlModifier);
      } else if (e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        // A held space bar produces repeated release events; skipping them gives one reset for one
        // press.
        if (k->key() == Qt::Key_Space && !k->isAutoRepeat()) Reset(k->modifiers() & Qt::ControlModifier);
      }
    }
    // The event still goes on to the button, so that it can draw itself released.
    return QDialog::eventFilter(o, e);
  }

 private:
  template <class F>
  QPushButton* button(int id, const char* text, F fn) {
    auto* b = new QPushButton(QString::fromUtf8(text), this);
    ui::set_id(b, id);
    // Push buttons in a QDialog are auto-default, so Enter would otherwise trigger one of these.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, fn);
    return b;
  }

  QListWidgetItem* item(const TBBUTTON& b, const std::string& text) {
    auto* it = new QListWidgetItem;
    if (is_separator(b)) {
      it->setText(QStringLiteral("Separator"));
    } else {
      it->setText(ui::to_qstring(text));
      if (QAction* a = bar_->ButtonAction(b.idCommand)) it->setIcon(a->icon());
    }
    it->setData(Qt::UserRole, b.idCommand);
    return it;
  }

  // Both lists from the bar; row is the current list's selection.
  void Fill(int row) {
    std::vector<TBBUTTON> now;
    bar_->GetButtons(now);
    available_->clear();
    current_->clear();
    TBBUTTON sep;
    sep.fsStyle = TBSTYLE_SEP;
    available_->addItem(item(sep, {}));
    // Row 0 is a separator that stays available however many the bar has. avail_ is filled in step
    // with available_, so a row number indexes both.
    avail_.assign(1, sep);
    TBBUTTON b;
    std::string text;
    for (int i = 0; bar_->OnGetButtonInfo(i, b, text); ++i) {
      // The loaded separators are left out, since row 0 already offers one.
      if (is_separator(b)) continue;
      bool present = false;
      for (const TBBUTTON& n : now) present = present || (!is_separator(n) && n.idCommand == b.idCommand);
      if (present) continue;
      available_->addItem(item(b, text));
      avail_.push_back(b);
    }
    for (const TBBUTTON& n : now) current_->addItem(item(n, bar_->TextOf(n.idCommand)));
    // The clamp handles a removed last row: with four buttons left and row 4 asked for, row 3 is
    // selected. An empty list gives -1, which means no selection.
    current_->setCurrentRow(std::min(row, current_->count() - 1));
    available_->setCurrentRow(0);
  }

  // OnToolBarChange follows SetButtons because it works on the new list and may save it. Fill then
  // reads the bar again instead of trusting buttons, as SetButtons can drop some of them.
  void Apply(std::vector<TBBUTTON> buttons, int row) {
    bar_->SetButtons(static_cast<int>(buttons.size()), buttons.data());
    bar_->OnToolBarChange();
    Fill(row);
  }

  void Add() {
    const int a = available_->currentRow();
    if (a < 0 || a >= static_cast<int>(avail_.size())) return;
    std::vector<TBBUTTON> now;
    bar_->GetButtons(now);
    int at = current_->currentRow();
    // Without a selection the button goes to the end; otherwise it goes before the selected one.
    // Either way the new button is selected afterwards.
    if (at < 0 || at > static_cast<int>(now.size())) at = static_cast<int>(now.size());
    now.insert(now.begin() + at, avail_[static_cast<size_t>(a)]);
    Apply(std::move(now), at);
  }

  void Remove() {
    std::vector<TBBUTTON> now;
    bar_->GetButtons(now);
    const int at = current_->currentRow();
    if (at < 0 || at >= static_cast<int>(now.size())) return;
    now.erase(now.begin() + at);
    // Passing the same row selects the button that moved up into the gap, so repeated removal
    // works down the list.
    Apply(std::move(now), at);
  }

  void Move(int by) {
    std::vector<TBBUTTON> now;
    bar_->GetButtons(now);
    const int at = current_->currentRow(), to = at + by;
    // Moving the first button up gives -1 and moving the last one down gives the list size; both
    // do nothing.
    if (at < 0 || to < 0 || to >= static_cast<int>(now.size())) return;
    std::swap(now[static_cast<size_t>(at)], now[static_cast<size_t>(to)]);
    Apply(std::move(now), to);
  }

  void Reset(bool ctrl) {
    // OnReset applies and announces the change itself, so only the lists need refreshing here, not
    // Apply.
    bar_->OnReset(ctrl);
    Fill(0);
  }

  CCustToolBar* bar_;
  QListWidget* available_;
  QListWidget* current_;
  QPushButton* reset_;
  std::vector<TBBUTTON> avail_;
};

}  // namespace

// Keeps the main window's own toolbar menu away, and leaves the right button to mousePressEvent.
CCustToolBar::CCustToolBar(QWidget* parent) : QToolBar(parent) { setContextMenuPolicy(Qt::PreventContextMenu); }

CCustToolBar::~CCustToolBar() = default;

bool CCustToolBar::Create(QMainWindow* frame, int id) {
  ui::set_id(this, id);
  if (frame) frame->addToolBar(Qt::TopToolBarArea, this);
  return true;
}

QAction* CCustToolBar::ActionOf(int id, bool create) const {
  // Without a command table there are no actions, so SetButtons then keeps only separators.
  if (!m_pCommands) return nullptr;
  return create ? m_pCommands->action(id) : m_pCommands->find(id);
}

QAction* CCustToolBar::ButtonAction(int id) const { return ActionOf(id, false); }

// "Open a drawing\nOpen\nOpen Drawing" gives "Open Drawing"; without the third part it gives
// "Open", and a string with no line break gives an empty text. Separators have id 0 and are not
// looked up.
std::string CCustToolBar::TextOf(int id) const {
  std::string s;
  if (id <= 0 || !sys::current_module_state().load_string(static_cast<uint32_t>(id), &s)) return {};
  // "prompt\ntip\ncustomise text": the third part, else the second.
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    const size_t nl = s.find('\n', from);
    parts.push_back(s.substr(from, nl == std::string::npos ? std::string::npos : nl - from));
    if (nl == std::string::npos) break;
    from = nl + 1;
  }
  if (parts.size() > 2 && !parts[2].empty()) return parts[2];
  return parts.size() > 1 ? parts[1] : std::string();
}

int CCustToolBar::LoadToolBar(UINT id) {
  std::vector<uint32_t> ids;
  const bool ok = sys::current_module_state().load_toolbar(id, &ids);
  if (ok) SetButtons(ids.data(), static_cast<int>(ids.size()));
  // Taken on failure too, so the loaded set matches what the bar holds at that moment. The
  // dialog's available list and a Ctrl reset work from it.
  GetButtons(m_pLoadedButtons);
  return ok ? TRUE : FALSE;
}

int CCustToolBar::LoadToolBar(const char* name) {
  if (!name) return FALSE;
  const char* p = name[0] == '#' ? name + 1 : name;
  char* end = nullptr;
  const unsigned long id = std::strtoul(p, &end, 10);
  // Accepts "#128" and "128" alike. Text with no digits, trailing characters as in "12x", zero and
  // values above 65535 are refused.
  if (end == p || *end || id == 0 || id > 0xFFFF) {
    GetButtons(m_pLoadedButtons);
    return FALSE;
  }
  return LoadToolBar(static_cast<UINT>(id));
}

int CCustToolBar::LoadToolBar(const UINT* ids, int count, UINT bitmapId) {
  std::vector<uint32_t> strip;
  // The strip's own ids are not used: loading it tells whether the resource is there, and ids
  // decides the buttons.
  int ok = sys::current_module_state().load_toolbar(bitmapId, &strip) ? TRUE : FALSE;
  if (ok) ok = SetButtons(ids, count);
  // Runs before the snapshot below, so that changes it makes to the bar belong to the loaded set.
  if (ok) ok = AddControls();
  GetButtons(m_pLoadedButtons);
  return ok ? TRUE : FALSE;
}

int CCustToolBar::SetButtons(const UINT* ids, int count) {
  if (count < 0 || (count > 0 && !ids)) return FALSE;
  std::vector<TBBUTTON> buttons;
  // Counts real buttons only, as separators have no image: ids 10, 0, 11 get image 0, a separator
  // and image 1.
  int image = 0;
  for (int i = 0; i < count; ++i) {
    TBBUTTON b;
    b.fsState = TBSTATE_ENABLED;
    b.idCommand = static_cast<int32_t>(ids[i]);
    if (ids[i] == 0) {
      b.fsStyle = TBSTYLE_SEP;
      // For a separator iBitmap holds a width, not an image index. The flat look is read here, so
      // SetFlatLookStyle affects only sets loaded after it.
      b.iBitmap = m_bFlatLook ? 6 : 8;
    } else {
      b.fsStyle = TBSTYLE_BUTTON;
      b.iBitmap = image++;
      // Asks for the action before the record overload runs, because that one skips a command for
      // which find gives none.
      ActionOf(b.idCommand, true);
    }
    buttons.push_back(b);
  }
  SetButtons(count, buttons.data());
  // This count is the key that LoadState compares. The record overload leaves it alone, so a bar
  // with buttons removed by the user still saves the count of its loaded set.
  m_nCount = count;
  return TRUE;
}

void CCustToolBar::SetButtons(int count, const TBBUTTON* buttons) {
  std::vector<TBBUTTON> kept;
  for (int i = 0; i < count; ++i) {
    const TBBUTTON& b = buttons[i];
    // A button of a command the frame does not have is skipped.
    if (!is_separator(b) && !ActionOf(b.idCommand, false)) continue;
    kept.push_back(b);
  }
  m_buttons = std::move(kept);
  Rebuild();
}

void CCustToolBar::Rebuild() {
  // Command actions are merely detached, as they belong to the command table and may be in use
  // elsewhere. The separators were made by addSeparator for this bar, so they are deleted.
  // actions() returns a copy, which makes removal inside the loop possible.
  for (QAction* a : actions()) removeAction(a);
  for (QAction* s : m_separators) delete s;
  m_separators.clear();
  for (const TBBUTTON& b : m_buttons) {
    if (is_separator(b)) {
      auto c = m_controls.find(b.idCommand);
      // A separator with a positive id that AddControl has registered shows that control; the rest
      // become plain separators.
      if (b.idCommand > 0 && c != m_controls.end())
        addAction(c->second);
      else
        m_separators.push_back(addSeparator());
    } else if (QAction* a = ActionOf(b.idCommand, false)) {
      addAction(a);
    }
  }
}

// The enabled and checked bits and the style come from the action, since the stored ones date from
// the last load. Other state bits, such as the wrap bit, are kept. Without an action the record is
// returned unchanged.
TBBUTTON CCustToolBar::Record(const TBBUTTON& stored) const {
  TBBUTTON b = stored;
  if (is_separator(b)) return b;
  if (QAction* a = ActionOf(b.idCommand, false)) {
    b.fsState = static_cast<uint8_t>(b.fsState & ~(TBSTATE_ENABLED | TBSTATE_CHECKED));
    if (a->isEnabled()) b.fsState |= TBSTATE_ENABLED;
    if (a->isChecked()) b.fsState |= TBSTATE_CHECKED;
    b.fsStyle = a->isCheckable() ? TBSTYLE_CHECK : TBSTYLE_BUTTON;
  }
  return b;
}

void CCustToolBar::GetButtons(std::vector<TBBUTTON>& buttons) const {
  buttons.clear();
  for (const TBBUTTON& b : m_buttons) buttons.push_back(Record(b));
}

QWidget* CCustToolBar::FindWindowA(int id) const {
  // Looks at direct children only; AddControl makes its controls children of the bar, so they are
  // found here.
  for (QObject* o : children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && ui::id_of(w) == id) return w;
  }
  return nullptr;
}

// Giving a button the separator style and the id of a control turns it into that control's place,
// with image as its width. An index outside the list is ignored.
void CCustToolBar::SetButtonInfo(int index, int id, uint8_t style, int image) {
  if (index < 0 || index >= static_cast<int>(m_buttons.size())) return;
  TBBUTTON& b = m_buttons[static_cast<size_t>(index)];
  b.idCommand = id;
  b.fsStyle = style;
  b.iBitmap = image;
  Rebuild();
}

void CCustToolBar::AddControl(QWidget* control, int id) {
  ui::set_id(control, id);
  auto* action = new QWidgetAction(this);
  action->setDefaultWidget(control);
  // The bar becomes the parent so that FindWindowA can find the control. It stays hidden unless
  // Rebuild meets a separator with its id.
  control->setParent(this);
  control->hide();
  m_controls[id] = action;
  Rebuild();
}

void CCustToolBar::FixControls() {
  std::vector<int> present;
  for (TBBUTTON& b : m_buttons) {
    // Entries with a positive id are commands or controls and keep their values. The others take
    // the configured separator width; a negative m_nSeparatorWidth leaves them as they are.
    if (b.idCommand > 0)
      present.push_back(b.idCommand);
    else if (b.idCommand <= 0 && m_nSeparatorWidth >= 0) {
      b.fsStyle = TBSTYLE_SEP;
      b.iBitmap = m_nSeparatorWidth;
    }
  }
  // Qt places a control on its separator; one whose button is gone hides.
  for (const TBBUTTON& b : m_pLoadedButtons) {
    bool shown = false;
    for (int id : present) shown = shown || id == b.idCommand;
    auto c = m_controls.find(b.idCommand);
    // Only ids of the loaded set are considered, so a control that was not part of it is not
    // hidden here.
    if (!shown && c != m_controls.end()) c->second->defaultWidget()->hide();
  }
}

int CCustToolBar::WrappedButtons() const {
  for (const TBBUTTON& b : m_buttons)
    if (b.fsState & TBSTATE_WRAP) return TRUE;
  return FALSE;
}

void CCustToolBar::OnToolBarChange() {
  if (!WrappedButtons()) m_nMRUWidth = 0x7FFF;
  // Comes before the save because it can change separator widths in m_buttons, and the saved
  // record should contain them.
  FixControls();
  updateGeometry();
  if (!m_strStateSection.empty()) SaveState(m_strStateSection.c_str());
}

std::string CCustToolBar::StateEntry() const {
  char name[32];
  // The id in the name lets several bars share one section. Only the low 16 bits count: id 171
  // gives "ToolBar State(0x00AB)".
  std::snprintf(name, sizeof name, "ToolBar State(0x%04X)", static_cast<unsigned>(ui::id_of(this)) & 0xFFFF);
  return name;
}

// Eight bytes of header, the key and the number of buttons, then 20 bytes per button: three
// buttons make 68 bytes. The two counts differ once the user has added or removed buttons.
std::string CCustToolBar::BuildStateBinary() const {
  std::vector<TBBUTTON> now;
  GetButtons(now);
  std::string out;
  AppendLE32(out, static_cast<uint32_t>(m_nCount));
  AppendLE32(out, static_cast<uint32_t>(now.size()));
  for (const TBBUTTON& b : now) {
    AppendLE32(out, static_cast<uint32_t>(b.iBitmap));
    AppendLE32(out, static_cast<uint32_t>(b.idCommand));
    out.push_back(static_cast<char>(b.fsState));
    out.push_back(static_cast<char>(b.fsStyle));
    out.push_back(static_cast<char>(b.bReserved[0]));
    out.push_back(static_cast<char>(b.bReserved[1]));
    AppendLE32(out, b.dwData);
    AppendLE32(out, static_cast<uint32_t>(b.iString));
  }
  return out;
}

int CCustToolBar::ParseStateBinary(const std::string& data) {
  uint32_t key = 0;
  std::vector<TBBUTTON> buttons;
  // The whole record is decoded before the bar changes, so a malformed one leaves the buttons
  // alone. The key is not compared here; LoadState does that first, while Serialize accepts a
  // record of any set.
  if (!parse_record(data, &key, &buttons)) return FALSE;
  SetButtons(static_cast<int>(buttons.size()), buttons.data());
  OnToolBarChange();
  return TRUE;
}

void CCustToolBar::SaveState(const char* section) {
  WriteProfileBinary(section, StateEntry().c_str(), BuildStateBinary());
}

void CCustToolBar::LoadState(const char* section, int remember) {
  // Read before the record is applied, because ParseStateBinary leads to FixControls, which uses
  // this width.
  m_nSeparatorWidth = GetProfileInt(section, "Separator Width", m_nSeparatorWidth);
  // Set even when no usable record exists, so that the first change by the user is saved to this
  // section.
  if (remember) m_strStateSection = section;
  std::string data;
  uint32_t key = 0;
  std::vector<TBBUTTON> buttons;
  // A record of another button set, or one of a wrong length, is ignored.
  if (!GetProfileBinary(section, StateEntry().c_str(), data) || !parse_record(data, &key, &buttons) ||
      key != static_cast<uint32_t>(m_nCount))
    return;
  ParseStateBinary(data);
}

void CCustToolBar::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    const std::string data = BuildStateBinary();
    // The 16-bit length has room for 3276 buttons, as 8 + 3276 x 20 = 65528.
    ar << static_cast<uint16_t>(data.size() & 0xFFFF);
    ar.Write(data.data(), data.size() & 0xFFFF);
    return;
  }
  try {
    uint16_t n = 0;
    ar >> n;
    std::string data(n, '\0');
    // Reads into a local string, so a short archive throws before the bar is touched.
    ar.Read(data.data(), n);
    ParseStateBinary(data);
  } catch (const ArchiveError&) {
    // A short archive leaves the buttons as they are.
  }
}

void CCustToolBar::Customize() {
  // Records the buttons for a plain Reset before the dialog can change them. The inner block
  // destroys the dialog before OnEndAdjust discards that record.
  OnBeginAdjust();
  {
    CustomizeDialog dlg(this);
    dlg.exec();
  }
  OnEndAdjust();
}

void CCustToolBar::SetFlatLookStyle(bool flat) { m_bFlatLook = flat; }

void CCustToolBar::OnBeginAdjust() { GetButtons(m_pAdjustButtons); }

void CCustToolBar::OnEndAdjust() { m_pAdjustButtons.clear(); }

int CCustToolBar::OnGetButtonInfo(int i, TBBUTTON& button, std::string& text) const {
  // FALSE past the last button is what ends the dialog's loop, which counts up from 0.
  if (i < 0 || i >= static_cast<int>(m_pLoadedButtons.size())) return FALSE;
  button = m_pLoadedButtons[static_cast<size_t>(i)];
  text = TextOf(button.idCommand);
  return TRUE;
}

int CCustToolBar::OnReset(bool ctrl) {
  // With Ctrl the bar returns to its loaded set, otherwise to its state when customising began.
  // The second list is empty outside Customize, so a plain reset there would clear the bar.
  const std::vector<TBBUTTON> to = ctrl ? m_pLoadedButtons : m_pAdjustButtons;
  SetButtons(static_cast<int>(to.size()), to.data());
  OnToolBarChange();
  return TRUE;
}

void CCustToolBar::OnCustHelp() { ui::message_box(this, "Help not implemented!", "", 0); }

void CCustToolBar::mousePressEvent(QMouseEvent* e) {
  QToolBar::mousePressEvent(e);
  // Customize runs a modal dialog and returns when it closes, so the base class handles the press
  // first.
  if (e->button() == Qt::RightButton) Customize();
}

// Accepting the event stops it from travelling up to the main window.
void CCustToolBar::contextMenuEvent(QContextMenuEvent* e) { e->accept(); }
