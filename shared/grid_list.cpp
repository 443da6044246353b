/*
 * Shows rows of texts through a Qt table view while keeping rows, selection and editing in its own
 * vectors. The model reads cells on demand from the list, and the delegate hands painting back to
 * DrawCell. Inserting and deleting rows or columns first closes the open editor, then changes the
 * vectors between the model's begin and end calls. Mouse and keys change the selection, repaint
 * the old and new rows, and then emit the signals. An open editor belongs to the one selected row
 * and the selected column, so EndEditMode has to run before either of them changes.
 */
#include "shared/grid_list.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstring>

SV_IMPLEMENT_SERIAL(CGridListItem, CObject, 1)

void CGridListItem::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_arrTexts;
    ar.WriteObject(m_pInfo);
  } else {
    ar >> m_arrTexts;
    // A row that is loaded twice frees its first info object here. The pointer is nulled before
    // reading, so if ReadObject throws, the destructor does not delete the same object again.
    delete m_pInfo;
    m_pInfo = nullptr;
    m_pInfo = ar.ReadObject(nullptr);
  }
}

CControlInfo::CControlInfo(QWidget* wnd, BYTE kind) : m_pWnd(wnd), m_nKind(kind) {}
CControlInfo::~CControlInfo() = default;

// The rows as a table model; the list paints them through the delegate.
class GridModel : public QAbstractTableModel {
 public:
  explicit GridModel(CGridList* list) : QAbstractTableModel(list), list_(list) {}
  int rowCount(const QModelIndex& parent) const override {
    // A table has no child rows, so Qt gets 0 when it asks below a valid cell.
    return parent.isValid() ? 0 : static_cast<int>(list_->m_arrRows.size());
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(list_->m_arrColumns.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    // GetItemText checks the range again and answers an empty text for a stale index. Latin-1
    // turns each stored byte into exactly one character.
    return QString::fromLatin1(list_->GetItemText(index.row(), index.column()));
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || section < 0 || section >= columnCount({})) return {};
    const CGridList::Column& c = list_->m_arrColumns[section];
    if (role == Qt::DisplayRole) return QString::fromLatin1(c.heading);
    if (role == Qt::TextAlignmentRole)
      return QVariant::fromValue(Qt::Alignment(c.format == 1 ? Qt::AlignRight : c.format == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
  }
  // Cells are enabled but neither selectable nor editable, so Qt's own selection and editing do
  // not compete with the list's.
  Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled; }
  // The begin and end calls of QAbstractItemModel are protected, so the list reaches them through
  // these wrappers. Both first and last are included: one row at 4 is (4, 4).
  void beginRows(int first, int last, bool insert) {
    insert ? beginInsertRows({}, first, last) : beginRemoveRows({}, first, last);
  }
  void endRows(bool insert) { insert ? endInsertRows() : endRemoveRows(); }
  void beginColumns(int first, bool insert) {
    insert ? beginInsertColumns({}, first, first) : beginRemoveColumns({}, first, first);
  }
  void endColumns(bool insert) { insert ? endInsertColumns() : endRemoveColumns(); }
  void beginLayout() { emit layoutAboutToBeChanged(); }
  void endLayout() { emit layoutChanged(); }
  void beginResetAll() { beginResetModel(); }
  void endResetAll() { endResetModel(); }

 private:
  CGridList* list_;
};

namespace {

class GridDelegate : public QStyledItemDelegate {
 public:
  explicit GridDelegate(CGridList* list) : QStyledItemDelegate(list), list_(list) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The state in option, such as Qt's own selected flag, is not used; DrawCell decides from the
    // list's selection.
    list_->DrawCell(p, option.rect, index.row(), index.column());
  }

 private:
  CGridList* list_;
};

QColor qcolor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF colorref(const QColor& c) {
  return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

// Changes only a to z. Accented Latin-1 letters stay as they are, so a search that ignores case
// still tells them apart.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The editor's text, whatever kind of editor it is.
QString editor_text(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  // Other controls are read through a Qt property named "text"; a widget without one yields an
  // empty string.
  return w->property("text").toString();
}

}  // namespace

// exec returns only when the drag is over, and its result tells which action the target took. Copy
// is the action proposed by default.
std::function<Qt::DropAction(QDrag*, Qt::DropActions)> CGridList::s_runDrag =
    [](QDrag* drag, Qt::DropActions allowed) { return drag->exec(allowed, Qt::CopyAction); };

CGridList::CGridList(QWidget* parent) : QTableView(parent), m_model(new GridModel(this)) {
  const QPalette& pal = palette();
  m_crBack = colorref(pal.color(QPalette::Base));
  m_crText = colorref(pal.color(QPalette::Text));
  // The selected column starts in the same colours as the rest of the selected row, so it stands
  // out only after SetSelColor.
  m_crSelBack = m_crSelColumnBack = colorref(pal.color(QPalette::Highlight));
  m_crSelText = m_crSelColumnText = colorref(pal.color(QPalette::HighlightedText));
  setModel(m_model);
  setItemDelegate(new GridDelegate(this));
  // Selected rows are kept in m_arrSelection, in the order they were chosen, so Qt's selection is
  // turned off.
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setWordWrap(false);
  // Scroll bar values are pixels in this mode; the steps of 20 in mouseMoveEvent count on it.
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setAcceptDrops(false);
  setAutoScroll(true);  // Qt scrolls while a drag hovers near an edge
  verticalHeader()->hide();
  // All rows keep one height, which lets RowsPerPage divide the viewport height by the default
  // section size.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CGridList::OnColumnclick);
  // A column that gets wider or narrower moves cells, so an editor that no longer fits its cell is
  // closed.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, &CGridList::CheckEditorCell);
  register_grid_list(this, true);
}

CGridList::~CGridList() {
  register_grid_list(this, false);
  // A caller's editor is only hidden, since it outlives the list. The list's own edit box is a
  // child of the viewport and is destroyed with it.
  if (m_pEditWnd && !m_bOwnEditor) m_pEditWnd->hide();
  m_pEditWnd = nullptr;
  for (CGridListItem* r : m_arrRows) delete r;
  m_arrRows.clear();
}

// ---- rows and cells

int CGridList::InsertItem(int index, const std::string& text, CObject* info, int sortEmpty) {
  // The editor's text is stored by row number, so it goes back to its cell before the rows shift.
  EndEditMode(TRUE);
  auto* row = new CGridListItem;
  // Each row holds exactly m_nColumnCount texts; code that indexes m_arrTexts relies on this.
  // Without columns the given text is dropped.
  row->m_arrTexts.assign(m_nColumnCount, "");
  if (m_nColumnCount > 0) row->m_arrTexts[0] = text;
  row->m_pInfo = info;
  // An index out of range is pulled to the nearest end: with 3 rows, 99 appends at 3 and -5
  // inserts at 0.
  int at = std::clamp(index, 0, GetItemCount());
  m_model->beginRows(at, at, true);
  m_arrRows.insert(m_arrRows.begin() + at, row);
  m_model->endRows(true);
  // Blank rows go to the end here. The returned index is the place of insertion, taken before this
  // pass.
  if (sortEmpty) AllEmptySort();
  return at;
}

void CGridList::SetItemText(int row, int column, const std::string& text) {
  if (row < 0 || row >= GetItemCount() || column < 0 || column >= m_nColumnCount) return;
  m_arrRows[row]->m_arrTexts[column] = text;
  UpdateItem(row);
}

std::string CGridList::GetItemText(int row, int column) const {
  if (row < 0 || row >= GetItemCount() || column < 0 || column >= m_nColumnCount) return "";
  return m_arrRows[row]->m_arrTexts[column];
}

int CGridList::GetItemTexts(int row, std::vector<std::string>& out) const {
  if (row < 0 || row >= GetItemCount()) return FALSE;
  // The texts are appended to out, which is not cleared first.
  for (int c = 0; c < m_nColumnCount; ++c) out.push_back(m_arrRows[row]->m_arrTexts[c]);
  return TRUE;
}

CObject* CGridList::GetItemInfo(int row) const {
  return row < 0 || row >= GetItemCount() ? nullptr : m_arrRows[row]->m_pInfo;
}

void CGridList::SetItemInfo(int row, CObject* info) {
  // The former info object is not freed, so a caller can take it back by setting null. The row
  // deletes whichever object it holds when it is destroyed.
  if (row >= 0 && row < GetItemCount()) m_arrRows[row]->m_pInfo = info;
}

CGridListItem* CGridList::GetGridListItem(UINT row) const {
  // A negative row becomes a very large UINT and fails this same test.
  return row < m_arrRows.size() ? m_arrRows[row] : nullptr;
}

void CGridList::PruneSelection() {
  std::erase_if(m_arrSelection, [&](UINT r) { return r >= m_arrRows.size(); });
}

int CGridList::DeleteItem(int row) {
  EndEditMode(TRUE);
  if (row < 0 || row >= GetItemCount()) return FALSE;
  m_model->beginRows(row, row, false);
  // Deleting the row also deletes its info object.
  delete m_arrRows[row];
  m_arrRows.erase(m_arrRows.begin() + row);
  m_model->endRows(false);
  std::erase(m_arrSelection, static_cast<UINT>(row));
  PruneSelection();
  CheckForFull();
  return TRUE;
}

int CGridList::DeleteItems(std::vector<UINT>& rows) {
  EndEditMode(TRUE);
  // The highest row goes first so that the remaining numbers stay valid: for rows 1 and 3, erasing
  // 3 leaves row 1 in place. The caller's vector stays sorted this way.
  std::sort(rows.begin(), rows.end(), std::greater<UINT>());
  for (UINT r : rows) {
    if (r >= m_arrRows.size()) return FALSE;
    m_model->beginRows(r, r, false);
    delete m_arrRows[r];
    m_arrRows.erase(m_arrRows.begin() + r);
    m_model->endRows(false);
  }
  CheckForFull();
  m_arrSelection.clear();
  viewport()->update();
  return TRUE;
}

int CGridList::DeleteAllItems(int noRefill) {
  // This has to precede clearing the selection, because EndEditMode does nothing unless exactly
  // one row is selected.
  EndEditMode(TRUE);
  m_arrSelection.clear();
  m_model->beginResetAll();
  for (CGridListItem* r : m_arrRows) delete r;
  m_arrRows.clear();
  m_model->endResetAll();
  // In full-fill mode the emptied list gets a page of blank rows again, unless the caller
  // declines.
  if (!noRefill) CheckForFull();
  return TRUE;
}

void CGridList::ClearAllItems() {
  // The info pointers are detached first so that deleting the rows leaves the objects alive, for
  // callers that hold them elsewhere.
  for (CGridListItem* r : m_arrRows) r->m_pInfo = nullptr;
  DeleteAllItems(TRUE);
}

void CGridList::UpdateItem(int row) {
  if (row < 0 || row >= GetItemCount()) return;
  emit m_model->dataChanged(m_model->index(row, 0), m_model->index(row, std::max(0, m_nColumnCount - 1)));
  viewport()->update(visualRect(m_model->index(row, 0)).united(visualRect(m_model->index(row, m_nColumnCount - 1))));
}

int CGridList::EnsureVisible(int row, int column, int partialOK) {
  if (row < 0 || row >= GetItemCount()) return FALSE;
  int col = std::clamp(column, 0, std::max(0, m_nColumnCount - 1));
  scrollTo(m_model->index(row, col), partialOK ? QAbstractItemView::EnsureVisible : QAbstractItemView::EnsureVisible);
  return TRUE;
}

// ---- columns

int CGridList::InsertColumn(int column, const char* heading, int format, int width, int, int fitLast) {
  EndEditMode(TRUE);
  int at = std::clamp(column, 0, m_nColumnCount);
  m_model->beginColumns(at, true);
  // The count, the texts of each row and m_arrColumns have to change together before endColumns,
  // since the view may then ask for any cell.
  ++m_nColumnCount;
  for (CGridListItem* r : m_arrRows) r->m_arrTexts.insert(r->m_arrTexts.begin() + at, "");
  m_arrColumns.insert(m_arrColumns.begin() + at, Column{heading ? heading : "", format});
  m_model->endColumns(true);
  // The header knows the new section only after endColumns. A negative width keeps the header's
  // default.
  if (width >= 0) horizontalHeader()->resizeSection(at, width);
  if (fitLast) LastColumnToWindow();
  return at;
}

int CGridList::DeleteColumn(int column) {
  EndEditMode(TRUE);
  if (column < 0 || column >= m_nColumnCount) return FALSE;
  m_model->beginColumns(column, false);
  for (CGridListItem* r : m_arrRows) r->m_arrTexts.erase(r->m_arrTexts.begin() + column);
  m_arrColumns.erase(m_arrColumns.begin() + column);
  --m_nColumnCount;
  m_model->endColumns(false);
  return TRUE;
}

// The stretch belongs to whichever column is last, so it passes on when columns are added later.
void CGridList::LastColumnToWindow() { horizontalHeader()->setStretchLastSection(true); }

CRect CGridList::GetRect(int row, int column) const {
  if (m_nColumnCount == 0) return CRect();
  int col = std::min(column, m_nColumnCount - 1);
  QRect r = visualRect(m_model->index(row, std::max(col, 0)));
  // QRect's right and bottom lie inside the rectangle, CRect's lie just outside. A cell with left
  // 10 and width 50 has right() 59 and gives 60, so Width() is 50 again.
  return CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

// ---- selection

int CGridList::IsSelected(int row) const {
  return std::find(m_arrSelection.begin(), m_arrSelection.end(), static_cast<UINT>(row)) != m_arrSelection.end();
}

void CGridList::SetSelectedItem(int row, int select) {
  // Row -1 means all rows. They are added from the top down, so row 0 becomes the first selected
  // item.
  if (row == -1) {
    m_arrSelection.clear();
    if (select)
      for (int r = 0; r < GetItemCount(); ++r) m_arrSelection.push_back(static_cast<UINT>(r));
    viewport()->repaint();
    return;
  }
  if (row < 0 || row >= GetItemCount()) return;
  if (select) {
    // A row is entered only once; the tests for exactly one selected row depend on this.
    if (!IsSelected(row)) m_arrSelection.push_back(static_cast<UINT>(row));
  } else {
    std::erase(m_arrSelection, static_cast<UINT>(row));
  }
  UpdateItem(row);
}

int CGridList::GetSelectedItems(std::vector<UINT>& out) const {
  // With no selection, out keeps what it held.
  if (m_arrSelection.empty()) return FALSE;
  out = m_arrSelection;
  return TRUE;
}

void CGridList::SetSelectedSubItemID(int column) {
  RepaintRows(m_arrSelection);
  // A column out of range leaves the former one selected.
  if (column >= 0 && column < m_nColumnCount) m_nSelectedColumn = column;
  RepaintRows(m_arrSelection);
}

void CGridList::RepaintRows(const std::vector<UINT>& rows) {
  for (UINT r : rows) UpdateItem(static_cast<int>(r));
}

// ---- appearance

void CGridList::SetColor(COLORREF text, COLORREF back) {
  m_crText = text;
  m_crBack = back;
  viewport()->update();
}

void CGridList::GetColor(COLORREF& text, COLORREF& back) const {
  text = m_crText;
  back = m_crBack;
}

void CGridList::SetSelColor(COLORREF selText, COLORREF selBack, COLORREF columnText, COLORREF columnBack) {
  m_crSelText = selText;
  m_crSelBack = selBack;
  m_crSelColumnText = columnText;
  m_crSelColumnBack = columnBack;
  viewport()->update();
}

void CGridList::GetSelColor(COLORREF& selText, COLORREF& selBack, COLORREF& columnText,
                            COLORREF& columnBack) const {
  selText = m_crSelText;
  selBack = m_crSelBack;
  columnText = m_crSelColumnText;
  columnBack = m_crSelColumnBack;
}

void CGridList::SetRasterMode(BYTE horizontal, BYTE vertical) {
  m_nRasterHor = horizontal;
  m_nRasterVer = vertical;
  viewport()->repaint();
}

void CGridList::DrawCell(QPainter* p, const QRect& rect, int row, int column) const {
  if (row < 0 || row >= GetItemCount()) return;
  // While an editor is open no row is painted as selected, so the editor stands out.
  bool selected = IsSelected(row) && !m_pEditWnd;
  // The painter is shared with the other cells, so the clip, pen and font set below are put back
  // at the end.
  p->save();
  p->fillRect(rect, qcolor(selected ? m_crSelBack : m_crBack));
  // The fill is one pixel smaller on each side, so the row's selection colour remains as a frame
  // around the selected cell.
  if (selected && column == m_nSelectedColumn) p->fillRect(rect.adjusted(1, 1, -1, -1), qcolor(m_crSelColumnBack));
  const QPalette& pal = palette();
  QColor light = pal.color(QPalette::Light), shadow = pal.color(QPalette::Dark), grey(127, 127, 127);
  int top = rect.top(), bottom = rect.bottom(), left = rect.left(), right = rect.right();
  if (m_nRasterHor == 1) {
    p->setPen(grey);
    // Dots start at an even coordinate so that the pattern runs on across neighbouring cells: left
    // 7 starts at 8, and left 8 also starts at 8.
    for (int x = left + (left & 1); x <= right; x += 2) {
      p->drawPoint(x, top);
      p->drawPoint(x, bottom);
    }
    // Vertical grid lines stand at the right edges of cells, so only the first column needs a left
    // edge of its own.
    if (column == 0)
      for (int y = top + (top & 1); y <= bottom; y += 2) p->drawPoint(left, y);
  } else if (m_nRasterHor == 2 || m_nRasterHor == 3) {
    // Modes 2 and 3 draw the same two lines with the colours swapped. Mode 2 has the dark line at
    // the top and the light one just above the bottom edge.
    p->setPen(m_nRasterHor == 2 ? light : shadow);
    p->drawLine(left, bottom - 1, right, bottom - 1);
    p->setPen(m_nRasterHor == 2 ? shadow : light);
    p->drawLine(left, top, right, top);
  }
  if (m_nRasterVer == 1) {
    p->setPen(grey);
    for (int y = top + (top & 1); y <= bottom; y += 2) p->drawPoint(right, y);
  } else if (m_nRasterVer == 2 || m_nRasterVer == 3) {
    p->setPen(m_nRasterVer == 2 ? shadow : light);
    p->drawLine(right, top, right, bottom);
    p->setPen(m_nRasterVer == 2 ? light : shadow);
    p->drawLine(right - 1, top, right - 1, bottom);
  }
  COLORREF text = !selected ? m_crText : column == m_nSelectedColumn ? m_crSelColumnText : m_crSelText;
  int format = column < static_cast<int>(m_arrColumns.size()) ? m_arrColumns[column].format : 0;
  // Text stays a pixel inside the left and right edges: with left 0 and width 100 it may use 1 to
  // 98. The clip cuts longer texts there.
  QRect cell(left + 1, top, rect.width() - 2, rect.height() - 1);
  p->setClipRect(cell);
  p->setPen(qcolor(text));
  p->setFont(font());
  Qt::Alignment align = (format == 1 ? Qt::AlignRight : format == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop;
  p->drawText(cell, static_cast<int>(align | Qt::TextSingleLine), QString::fromLatin1(m_arrRows[row]->m_arrTexts[column]));
  p->restore();
}

// ---- editors

void CGridList::AddControlInfo(CControlInfo* info) {
  EndEditMode(TRUE);
  // The position in this vector is the column number, so the third info added serves column 2. The
  // list keeps the pointer and does not delete the object.
  m_arrControlInfo.push_back(info);
}

void CGridList::InsertControlInfo(UINT column, CControlInfo* info) {
  EndEditMode(TRUE);
  size_t at = std::min<size_t>(column, m_arrControlInfo.size());
  m_arrControlInfo.insert(m_arrControlInfo.begin() + at, info);
}

void CGridList::SetControlInfo(UINT column, CControlInfo* info) {
  // Skipped columns are filled with null, which makes StartEditMode create its own edit box for
  // them.
  if (column >= m_arrControlInfo.size()) m_arrControlInfo.resize(column + 1, nullptr);
  m_arrControlInfo[column] = info;
}

CControlInfo* CGridList::GetControlInfo(UINT column) const {
  return column < m_arrControlInfo.size() ? m_arrControlInfo[column] : nullptr;
}

void CGridList::RemoveAllControlInfo() { m_arrControlInfo.clear(); }

// Puts the open editor on its cell, in its parent's coordinates.
void CGridList::PlaceEditor() {
  QRect cell(m_rectEdit.left, m_rectEdit.top, m_rectEdit.Width(), m_rectEdit.Height());
  QWidget* parent = m_pEditWnd->parentWidget();
  // A caller's editor may have another parent than the viewport, so the position goes through
  // screen coordinates.
  QPoint at = parent && parent != viewport() ? parent->mapFromGlobal(viewport()->mapToGlobal(cell.topLeft())) : cell.topLeft();
  // A caller's kind 1 editor that is not a QComboBox gets 200 pixels below the cell: a cell 18
  // high gives an editor 218 high.
  int extra = !m_bOwnEditor && GetControlInfo(m_nSelectedColumn) && GetControlInfo(m_nSelectedColumn)->m_nKind == 1 ? 200 : 0;
  if (qobject_cast<QComboBox*>(m_pEditWnd)) extra = 0;  // the combo's own list drops down
  m_pEditWnd->setGeometry(at.x(), at.y(), cell.width(), cell.height() + extra);
}

void CGridList::StartEditMode() {
  if (m_arrSelection.size() != 1 || m_pEditWnd) return;
  int col = m_nSelectedColumn;
  // Mode 2 allows editing in any column, mode 1 only in column 0.
  if (!(m_nEditMode == 2 || (m_nEditMode == 1 && col == 0)) || col < 0 || col >= m_nColumnCount) return;
  int row = static_cast<int>(m_arrSelection[0]);
  if (row >= GetItemCount()) return;
  // Kept so that CheckEditorCell can later tell whether the cell has moved or changed its size.
  m_rectEdit = GetRect(row, col);
  QString text = QString::fromLatin1(m_arrRows[row]->m_arrTexts[col]);
  CControlInfo* info = GetControlInfo(static_cast<UINT>(col));
  if (info) {
    // An info without a widget makes its column read-only, while a column without an info gets the
    // list's own edit box.
    if (!info->m_pWnd) return;
    m_bOwnEditor = FALSE;
    m_pEditWnd = info->m_pWnd;
  } else {
    m_bOwnEditor = TRUE;
    auto* edit = new QLineEdit(viewport());
    edit->setObjectName("2000");
    edit->setFrame(true);
    m_pEditWnd = edit;
  }
  PlaceEditor();
  m_pEditWnd->setFont(font());
  if (auto* e = qobject_cast<QLineEdit*>(m_pEditWnd)) {
    e->setText(text);
  } else if (auto* c = qobject_cast<QComboBox*>(m_pEditWnd)) {
    int i = -1;
    for (int k = 0; k < c->count() && i < 0; ++k)
      if (c->itemText(k).startsWith(text)) i = k;
    if (i >= 0) c->setCurrentIndex(i);
    // This comes after setCurrentIndex, which replaces the edit text. A cell text that matches no
    // item is thus still shown.
    if (c->isEditable()) c->setEditText(text);
  }
  m_pEditWnd->installEventFilter(this);
  // In an editable combo box the keys go to its inner line edit, so that needs the filter too.
  if (auto* c = qobject_cast<QComboBox*>(m_pEditWnd); c && c->lineEdit()) c->lineEdit()->installEventFilter(this);
  m_pEditWnd->show();
  m_pEditWnd->raise();
  m_pEditWnd->setFocus(Qt::OtherFocusReason);
  if (auto* e = qobject_cast<QLineEdit*>(m_pEditWnd)) e->selectAll();
  UpdateItem(row);
  // Sent last, so that a handler finds the editor visible, filled and available through
  // GetEditWnd.
  Notify(kBeginLabelEdit);
}

void CGridList::EndEditMode(int keepText) {
  if (!m_pEditWnd || m_arrSelection.size() != 1) return;
  // The row, the column and the editor are still in place here, so a handler can read or change
  // the editor's text before it is stored.
  Notify(kEndLabelEdit);
  QWidget* editor = m_pEditWnd;
  int row = static_cast<int>(m_arrSelection[0]);
  if (keepText && row < GetItemCount() && m_nSelectedColumn >= 0 && m_nSelectedColumn < m_nColumnCount)
    m_arrRows[row]->m_arrTexts[m_nSelectedColumn] = editor_text(editor).toLatin1().toStdString();
  // A caller's editor is used again later, so the filters come off now.
  editor->removeEventFilter(this);
  if (auto* c = qobject_cast<QComboBox*>(editor); c && c->lineEdit()) c->lineEdit()->removeEventFilter(this);
  // Nulled before the editor is hidden, so that a nested call of EndEditMode returns at once. The
  // row can also be painted as selected again.
  m_pEditWnd = nullptr;
  // Asked before hide, which takes the focus away from the editor.
  bool had_focus = editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget());
  editor->hide();
  // The call may come from this editor's own key event through eventFilter, so deletion waits
  // until that event is done.
  if (m_bOwnEditor) editor->deleteLater();
  if (had_focus) setFocus(Qt::OtherFocusReason);
  UpdateItem(row);
  // Sent even when the text was discarded, as after Escape.
  Notify(kItemChanged);
}

void CGridList::MoveEditor(int dRow, int dColumn) {
  EndEditMode(TRUE);
  if (m_arrSelection.size() != 1) return;
  int row = static_cast<int>(m_arrSelection[0]), col = m_nSelectedColumn;
  // Sideways moves wrap between rows. With 3 columns, left from row 2 column 0 goes to row 1
  // column 2, and right from there goes back. At the first and last cell the editor stays.
  if (dColumn < 0) {
    if (col > 0) --col;
    else if (row > 0) --row, col = m_nColumnCount - 1;
  } else if (dColumn > 0) {
    if (col < m_nColumnCount - 1) ++col;
    else if (row < GetItemCount() - 1) ++row, col = 0;
  }
  row = std::clamp(row + dRow, 0, std::max(0, GetItemCount() - 1));
  // Overwriting the entry keeps the selection at one row, which StartEditMode requires.
  m_arrSelection[0] = static_cast<UINT>(row);
  m_nSelectedColumn = col;
  m_nCurrentRow = row;
  // Scrolling closes an open editor (scrollContentsBy), so the cell is brought into view before
  // the new one opens.
  EnsureVisible(row, col, FALSE);
  viewport()->update();
  StartEditMode();
}

bool CGridList::eventFilter(QObject* watched, QEvent* e) {
  if (m_pEditWnd && e->type() == QEvent::KeyPress &&
      (watched == m_pEditWnd || m_pEditWnd->isAncestorOf(qobject_cast<QWidget*>(watched)))) {
    auto* k = static_cast<QKeyEvent*>(e);
    bool ctrl = k->modifiers() & Qt::ControlModifier;
    switch (k->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        EndEditMode(TRUE);
        // Returning true stops the key here, so the editor does not handle it as well.
        return true;
      case Qt::Key_Escape:
        EndEditMode(FALSE);
        return true;
      case Qt::Key_Left:
        // Without Ctrl the arrows go on to the editor, which moves its cursor or its choice.
        if (ctrl) return MoveEditor(0, -1), true;
        break;
      case Qt::Key_Right:
        if (ctrl) return MoveEditor(0, 1), true;
        break;
      case Qt::Key_Up:
        if (ctrl) return MoveEditor(-1, 0), true;
        break;
      case Qt::Key_Down:
        if (ctrl) return MoveEditor(1, 0), true;
        break;
      default:
        break;
    }
  }
  return QTableView::eventFilter(watched, e);
}

// ---- search and sorting

int CGridList::Finder(int column, int startRow, const std::string& text, int exact, int caseSensitive) {
  // A negative start searches from the top. To find the next match, pass the last result plus 1.
  int start = std::max(startRow, 0);
  if (m_arrRows.empty() || start >= GetItemCount() || column < 0 || column >= m_nColumnCount) return -1;
  std::string wanted = caseSensitive ? text : upper(text);
  for (int r = start; r < GetItemCount(); ++r) {
    const std::string& cell = m_arrRows[r]->m_arrTexts[column];
    std::string c = caseSensitive ? cell : upper(cell);
    if (exact ? c == wanted : c.find(wanted) != std::string::npos) return r;
  }
  return -1;
}

// Blank texts go last in both directions, because these two tests ignore descending. Equal texts
// give 0, as Sort needs. Texts are compared byte by byte, not as numbers: ascending, "10" comes
// before "9".
int CGridList::DefaultSort(const std::string& a, const std::string& b, int, int descending) {
  if (a.empty() && !b.empty()) return 1;
  if (!a.empty() && b.empty()) return 0;
  int c = a.compare(b);  // bytes as unsigned characters
  return descending ? c < 0 : c > 0;
}

void CGridList::Sort(int column, int descending) {
  if (m_arrRows.empty() || !m_pfnSort || column < 0 || column >= m_nColumnCount) return;
  EndEditMode(TRUE);
  m_model->beginLayout();
  auto cell = [&](int r) -> const std::string& { return m_arrRows[r]->m_arrTexts[column]; };
  // A quicksort that swaps row pointers, so texts and info move together; equal rows may change
  // their order. For c, a, b the pivot a gives a, c, b, then the loop sorts the right part with
  // pivot c to a, b, c.
  std::function<void(int, int)> sort = [&](int lo, int hi) {
    while (lo < hi) {
      std::string pivot = cell((lo + hi) / 2);
      int i = lo, j = hi;
      // The limits i < hi and j > lo keep both scans inside the range even if a caller's sort
      // function is inconsistent.
      while (i <= j) {
        while (i < hi && m_pfnSort(pivot, cell(i), column, descending)) ++i;
        while (j > lo && m_pfnSort(cell(j), pivot, column, descending)) --j;
        if (i <= j) std::swap(m_arrRows[i++], m_arrRows[j--]);
      }
      // Only the left part recurses; the right part is handled by the next turn of the loop.
      if (lo < j) sort(lo, j);
      lo = i;
    }
  };
  sort(0, GetItemCount() - 1);
  m_model->endLayout();
  viewport()->repaint();
}

void CGridList::OnColumnclick(int column) {
  if (m_nSortMode == 0) return;
  EndEditMode(TRUE);
  // Mode 1 sorts by the first column only, mode 2 by any column.
  if (column != 0 && m_nSortMode != 2) return;
  // The first click on a column sorts ascending, and each further click on it flips the direction.
  // Another column starts ascending again.
  m_bSortDescending = column == m_nLastSortedColumn && !m_bSortDescending;
  m_nLastSortedColumn = column;
  Sort(column, m_bSortDescending);
}

// ---- empty rows

int CGridList::RowsPerPage() const {
  int h = verticalHeader()->defaultSectionSize();
  // Counts whole rows only: 205 pixels at 20 per row give 10.
  return h > 0 ? viewport()->height() / h : 0;
}

void CGridList::SetFullFill(int on) {
  m_bFullFill = on;
  // Switching the mode off leaves the blank rows already present.
  if (!on) return;
  for (int n = RowsPerPage(); n > 0; --n) InsertItem(0, "", nullptr, FALSE);
}

void CGridList::CheckForFull() {
  // Deleting rows ends up here. With 3 rows left and room for 10, it appends 7 blank ones and
  // scrolls back to the top.
  if (!m_bFullFill) return;
  while (GetItemCount() < RowsPerPage()) InsertItem(GetItemCount(), "", nullptr, FALSE);
  if (GetItemCount() > 0) scrollTo(m_model->index(0, 0));
}

void CGridList::AllEmptySort() {
  EndEditMode(TRUE);
  m_model->beginLayout();
  // Going upwards, a row moved to the end does not disturb the rows still to be checked. From
  // blank, A, blank, B, row 2 moves first and then row 0, giving A, B, blank, blank. Rows with
  // text keep their order.
  for (int r = GetItemCount() - 2; r >= 0; --r) {
    const std::vector<std::string>& t = m_arrRows[r]->m_arrTexts;
    // Only the texts count, so a row with an info object but no text is blank too.
    if (!t.empty() && std::all_of(t.begin(), t.end(), [](const std::string& s) { return s.empty(); })) {
      CGridListItem* row = m_arrRows[r];
      m_arrRows.erase(m_arrRows.begin() + r);
      m_arrRows.push_back(row);
    }
  }
  m_model->endLayout();
  viewport()->update();
}

// ---- mouse and keys

int CGridList::RowAt(const QPoint& p) const {
  // Only the height matters, so a press to the right of the last column still finds its row.
  int r = rowAt(p.y());
  return r >= 0 && r < GetItemCount() ? r : -1;
}

void CGridList::mousePressEvent(QMouseEvent* e) {
  m_bDragArmed = false;
  if (e->button() != Qt::LeftButton || m_nSelectionMode == 0) return;
  setFocus(Qt::MouseFocusReason);
  // The pending row is a selected row that was pressed without Ctrl or Shift. Whether it becomes
  // the only selection is settled on release.
  m_nPendingRow = -1;
  QPoint pos = e->position().toPoint();
  m_lastPos = pos;
  int row = RowAt(pos);
  if (row < 0) return;
  int column = columnAt(pos.x());
  m_nCurrentRow = row;
  std::vector<UINT> old = m_arrSelection;
  // Stores the text while m_arrSelection still names the row being edited.
  EndEditMode(TRUE);
  // Pressing the cell that is already selected on its own opens the editor.
  if (m_arrSelection.size() == 1 && static_cast<int>(m_arrSelection[0]) == row && column == m_nSelectedColumn &&
      m_nEditMode != 0)
    StartEditMode();
  bool ctrl = e->modifiers() & Qt::ControlModifier, shift = e->modifiers() & Qt::ShiftModifier;
  bool changed = true;
  if (m_nSelectionMode == 1) {
    m_arrSelection.assign(1, static_cast<UINT>(row));
    m_nAnchorRow = row;
  } else if (ctrl) {
    // Ctrl toggles one row and makes it the start of the next Shift range.
    m_nAnchorRow = row;
    if (IsSelected(row))
      std::erase(m_arrSelection, static_cast<UINT>(row));
    else
      m_arrSelection.push_back(static_cast<UINT>(row));
  } else if (shift) {
    changed = false;
    if (m_nAnchorRow < 0) m_nAnchorRow = row;
    // With the anchor at row 2, Shift on row 5 selects 2 to 5, and Shift on row 1 afterwards
    // leaves 1 and 2.
    int lo = std::min(m_nAnchorRow, row), hi = std::max(m_nAnchorRow, row);
    for (int r = 0; r < GetItemCount(); ++r) SetSelectedItem(r, r >= lo && r <= hi);
  } else {
    m_nAnchorRow = row;
    // Several selected rows stay selected on the press, so that they can be dragged together.
    if (IsSelected(row))
      m_nPendingRow = row;
    else
      m_arrSelection.assign(1, static_cast<UINT>(row));
  }
  // An open editor writes to the selected column, so the column must not change under it.
  if (!m_pEditWnd) m_nSelectedColumn = column;
  RepaintRows(old);
  RepaintRows(m_arrSelection);
  // For a pending row the selection has not changed yet; mouseReleaseEvent sends the command.
  if (changed && !(m_nPendingRow >= 0 && !ctrl && m_nSelectionMode != 1)) Command();
  Notify(kClick);
  bool source = m_nDragDropMode != 0 && (m_nDragDropType == 1 || m_nDragDropType == 2);
  if (source && !m_pEditWnd) {
    m_dragStart = pos;
    m_bDragArmed = true;
  }
}

void CGridList::mouseReleaseEvent(QMouseEvent* e) {
  m_bDragArmed = false;
  if (e->button() == Qt::LeftButton && m_nPendingRow >= 0) {
    // Released on the same row, the press was a plain click, so the selection shrinks to that row.
    if (RowAt(e->position().toPoint()) == m_nPendingRow) {
      std::vector<UINT> old = m_arrSelection;
      m_arrSelection.assign(1, static_cast<UINT>(m_nPendingRow));
      m_nPendingRow = -1;
      Command();
      RepaintRows(old);
    }
  }
}

// The second press of a double click is not a click: the list only tells.
void CGridList::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) Notify(kDblClick);
}

void CGridList::mouseMoveEvent(QMouseEvent* e) {
  QPoint pos = e->position().toPoint();
  m_lastPos = pos;
  if (!(e->buttons() & Qt::LeftButton)) return;
  if (m_bDragArmed) {
    QPoint d = pos - m_dragStart;
    if (std::abs(d.x()) > 5 || std::abs(d.y()) > 5) {  // out of the 10 x 10 square
      // Disarmed first, because the drag runs its own event loop and moves arriving meanwhile must
      // not start another.
      m_bDragArmed = false;
      StartDragDrop(CPoint(m_dragStart.x(), m_dragStart.y()));
    }
    return;
  }
  bool source = m_nDragDropMode != 0 && (m_nDragDropType == 1 || m_nDragDropType == 2);
  // Sweeping over rows to select them works only in mode 2 and only if the list is not a drag
  // source, where the same gesture drags.
  if (m_nSelectionMode != 2 || m_pEditWnd || source) return;
  int row = RowAt(pos);
  if (row < 0) return;
  int start = m_arrSelection.empty() ? row : static_cast<int>(m_arrSelection[0]);
  std::vector<UINT> old = m_arrSelection;
  m_arrSelection.clear();
  // Runs from the first selected row towards the mouse, so that row stays first: start 5 and mouse
  // on 3 give 5, 4, 3. The next move therefore extends from the same row.
  for (int r = start;; r += row >= start ? 1 : -1) {
    m_arrSelection.push_back(static_cast<UINT>(r));
    if (r == row) break;
  }
  m_nPendingRow = -1;
  RepaintRows(old);
  RepaintRows(m_arrSelection);
  QScrollBar* bar = verticalScrollBar();
  // Near the edges each mouse move scrolls by 20 pixels: within 25 of the top or 10 of the bottom.
  if (pos.y() < 25) bar->setValue(bar->value() - 20);
  else if (pos.y() > viewport()->height() - 10) bar->setValue(bar->value() + 20);
}

void CGridList::keyPressEvent(QKeyEvent* e) {
  int key = e->key();
  bool shift = e->modifiers() & Qt::ShiftModifier;
  if (key == Qt::Key_Down || key == Qt::Key_Up) {
    int row = m_nCurrentRow;
    // Before any row is current the value is -1, so Down goes to row 0.
    if (key == Qt::Key_Down) row = std::min(row + 1, GetItemCount() - 1);
    else row = std::max(row - 1, 0);
    // At the first or last row nothing changes, so no signal is sent.
    if (row != m_nCurrentRow && row >= 0) {
      m_nCurrentRow = row;
      EnsureVisible(row, std::max(m_nSelectedColumn, 0), FALSE);
      std::vector<UINT> old = m_arrSelection;
      if (!shift || m_nSelectionMode == 1) {
        m_arrSelection.assign(1, static_cast<UINT>(row));
      } else {
        if (m_nAnchorRow < 0) m_nAnchorRow = row;
        int lo = std::min(m_nAnchorRow, row), hi = std::max(m_nAnchorRow, row);
        for (int r = 0; r < GetItemCount(); ++r) SetSelectedItem(r, r >= lo && r <= hi);
      }
      RepaintRows(old);
      RepaintRows(m_arrSelection);
      Command();
      Notify(kClick);
    }
  }
  if (key != Qt::Key_Shift && key != Qt::Key_Control && !shift) {
    if (m_arrSelection.size() > 1 && static_cast<int>(m_arrSelection[0]) != m_nCurrentRow) {
      std::vector<UINT> old = m_arrSelection;
      m_arrSelection.clear();
      RepaintRows(old);
    }
    // After a key without Shift the anchor follows the current row, so the next Shift range starts
    // there.
    m_nAnchorRow = m_nCurrentRow;
  }
  // Up and Down are kept from QTableView, which would move its own current cell.
  if (key != Qt::Key_Down && key != Qt::Key_Up) QTableView::keyPressEvent(e);
}

void CGridList::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  if (m_pEditWnd) EndEditMode(TRUE);  // the cell has moved
}

void CGridList::resizeEvent(QResizeEvent* e) {
  // The base class lays out first, so the check below compares the cell's new rectangle.
  QTableView::resizeEvent(e);
  CheckEditorCell();
}

// An editor whose cell has moved or changed its size closes, keeping its text.
void CGridList::CheckEditorCell() {
  if (m_pEditWnd && m_arrSelection.size() == 1 &&
      !(GetRect(static_cast<int>(m_arrSelection[0]), m_nSelectedColumn) == m_rectEdit))
    EndEditMode(TRUE);
}
