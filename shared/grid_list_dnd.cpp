/*
 * Carries rows between the grid lists of one process. The source list archives its selected rows
 * into mime data with a tag naming process and list, runs the drag, and deletes its selection if
 * the result is a move. The receiving list hands enter, move and drop events to its drop target,
 * which checks the tag, picks copy or move, and unpacks the rows for insertion. Insertion comes
 * before that deletion, so a move within one list depends on the selection being shifted in
 * between.
 */
#include "shared/grid_list_dnd.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "shared/grid_list.h"

namespace {

// Which grid lists of this process exist; drag data names its source list
// so that a drop from anywhere else is refused.
const char kSourceFormat[] = "application/x-stravelin-gridlist-source";

std::set<const CGridList*>& live_lists() {
  static std::set<const CGridList*> lists;
  return lists;
}

// The tag reads pid:address, both in decimal. The address alone would not do, since a list in
// another process can have the same one.
QByteArray source_tag(const CGridList* list) {
  return QByteArray::number(static_cast<qlonglong>(getpid())) + ":" +
         QByteArray::number(reinterpret_cast<qulonglong>(list));
}

bool from_this_process(const QMimeData* data) {
  if (!data || !data->hasFormat(kGridListFormat) || !data->hasFormat(kSourceFormat)) return false;
  QList<QByteArray> parts = data->data(kSourceFormat).split(':');
  if (parts.size() != 2 || parts[0].toLongLong() != getpid()) return false;
  // The pointer is rebuilt only to be looked up in the set, not dereferenced, so the tag of a list
  // already unregistered is simply refused.
  auto* list = reinterpret_cast<const CGridList*>(parts[1].toULongLong());
  return live_lists().count(list) > 0;
}

}  // namespace

void register_grid_list(const CGridList* list, bool live) {
  if (live)
    live_lists().insert(list);
  else
    live_lists().erase(list);
}

void CGridDropSource::SetCursors(const QPixmap& move, const QPixmap& copy, const QPixmap& other) {
  m_hMoveCursor = move;
  m_hCopyCursor = copy;
  m_hOtherCursor = other;
}

void CGridDropSource::GiveFeedback(QDrag* drag) const {
  if (!m_hMoveCursor.isNull()) drag->setDragCursor(m_hMoveCursor, Qt::MoveAction);
  if (!m_hCopyCursor.isNull()) drag->setDragCursor(m_hCopyCursor, Qt::CopyAction);
  if (!m_hOtherCursor.isNull()) drag->setDragCursor(m_hOtherCursor, Qt::IgnoreAction);
}

Qt::DropAction CGridDropTarget::OnDragEnter(CGridList* list, const QMimeData* data,
                                            Qt::KeyboardModifiers keys, Qt::DropActions allowed) {
  return OnDragOver(list, data, keys, allowed);
}

Qt::DropAction CGridDropTarget::OnDragOver(CGridList* list, const QMimeData* data,
                                           Qt::KeyboardModifiers keys, Qt::DropActions allowed) {
  if (!from_this_process(data)) return Qt::IgnoreAction;
  // Ctrl wins over Shift, so Ctrl+Shift copies. The choice is then masked with allowed, without
  // falling back to the other effect: Shift on a copy-only drag gives IgnoreAction.
  Qt::DropAction effect = Qt::CopyAction;
  if (!(keys & Qt::ControlModifier) && (list->IsDragging() || (keys & Qt::ShiftModifier)))
    effect = Qt::MoveAction;
  return allowed & effect ? effect : Qt::IgnoreAction;
}

bool CGridDropTarget::OnDrop(CGridList* list, const QMimeData* data, Qt::DropAction, const QPoint& point) {
  if (!from_this_process(data)) return false;
  std::vector<CGridListItem*> rows;
  if (!GetItems(data, rows)) return false;
  list->DragInsertItems(rows, CPoint(point.x(), point.y()));
  for (CGridListItem* r : rows) delete r;
  return true;
}

int CGridDropTarget::GetItems(const QMimeData* data, std::vector<CGridListItem*>& rows) {
  for (CGridListItem* r : rows) delete r;
  rows.clear();
  if (!from_this_process(data)) return FALSE;
  QByteArray bytes = data->data(kGridListFormat);
  std::string buf(bytes.constData(), static_cast<size_t>(bytes.size()));
  if (buf.empty()) return TRUE;
  CArchive ar(&buf, CArchive::load);
  try {
    ar.ReadObjectArray(rows, &CGridListItem::classCGridListItem);
  } catch (const ArchiveError&) {
    for (CGridListItem* r : rows) delete r;
    rows.clear();
    return FALSE;
  }
  // DragInsertItems dereferences each row, so null entries must not reach it.
  std::erase(rows, nullptr);
  return TRUE;
}

// ---- the list's side

int CGridList::SetDragDropMode(BYTE mode, BYTE type) {
  setAcceptDrops(mode != 0 && (type == 1 || type == 3));
  m_nDragDropMode = mode;
  m_nDragDropType = type;
  return TRUE;
}

QMimeData* CGridList::CreateDragData() const {
  if (m_arrSelection.empty()) return nullptr;
  std::vector<CGridListItem*> rows;
  for (UINT r : m_arrSelection)
    if (r < m_arrRows.size()) rows.push_back(m_arrRows[r]);
  std::string buf;
  CArchive ar(&buf, CArchive::store);
  ar.WriteObjectArray(rows);
  auto* data = new QMimeData;
  data->setData(kGridListFormat, QByteArray(buf.data(), static_cast<qsizetype>(buf.size())));
  data->setData(kSourceFormat, source_tag(this));
  return data;
}

void CGridList::StartDragDrop(CPoint) {
  QMimeData* data = CreateDragData();
  if (!data) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  CGridDropSource source;
  source.GiveFeedback(drag);
  Qt::DropActions allowed = m_nDragDropMode == 2 ? Qt::CopyAction
                            : m_nDragDropMode == 3 ? Qt::MoveAction
                                                   : Qt::CopyAction | Qt::MoveAction;
  // Set just for the run, so that a drop into this same list can be told from one into another
  // list, which copies by default.
  m_bDragging = TRUE;
  Qt::DropAction result = s_runDrag(drag, allowed);
  m_bDragging = FALSE;
  drag->deleteLater();
  DragFinished(result);
}

void CGridList::DragFinished(Qt::DropAction result) {
  if (result != Qt::IgnoreAction) m_nPendingRow = -1;  // the drag took the click
  if (result == Qt::MoveAction) {
    // A copy is passed, so changes to m_arrSelection during the deletion do not alter the rows
    // being worked through.
    std::vector<UINT> rows = m_arrSelection;
    DeleteItems(rows);
  } else if (result == Qt::IgnoreAction) {
    // The click that started the drag completes.
    QPointF at(m_lastPos);
    // Posted, not sent, so the release is handled after this call has returned; the event queue
    // then owns and deletes the event.
    QCoreApplication::postEvent(viewport(), new QMouseEvent(QEvent::MouseButtonRelease, at, viewport()->mapToGlobal(at),
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  }
}

void CGridList::DragInsertItems(std::vector<CGridListItem*>& rows, const CPoint& point) {
  int at = RowAt(QPoint(point.x, point.y));
  if (at < 0) at = GetItemCount();
  UINT n = static_cast<UINT>(rows.size());
  // Keeps the selection on the same rows: with 1 and 4 selected and two rows dropped at 2, it
  // becomes 1 and 6. After a move within the list, DragFinished deletes by these indexes.
  for (UINT& s : m_arrSelection)
    if (static_cast<int>(s) >= at) s += n;
  // Going from last to first at a fixed index keeps the order: of A, B, C, C goes in first, then B
  // and A push it down.
  for (size_t i = rows.size(); i-- > 0;) {
    CGridListItem* r = rows[i];
    std::string first = r->m_arrTexts.empty() ? "" : r->m_arrTexts[0];
    int row = InsertItem(at, first, r->m_pInfo, FALSE);
    // The info object went to the list with InsertItem, so the temporary row must let go of it
    // before OnDrop deletes the row.
    r->m_pInfo = nullptr;
    // Column 0 is already set by InsertItem. Texts beyond this list's columns are dropped.
    int texts = std::min(static_cast<int>(r->m_arrTexts.size()), m_nColumnCount);
    for (int c = 1; c < texts; ++c) SetItemText(row, c, r->m_arrTexts[c]);
  }
  if (m_bAutoEmptySort) AllEmptySort();
}

// Enter and over give the same answer; over also lets Qt scroll near the edges.
void CGridList::AnswerDrag(QDragMoveEvent* e, bool enter) {
  if (!acceptDrops()) return e->ignore();  // not registered as a drop target
  // The base class may set an answer on the event itself, so it runs first and the answer below
  // has the last word.
  if (!enter) QTableView::dragMoveEvent(e);
  Qt::DropAction a = enter ? m_dropTarget.OnDragEnter(this, e->mimeData(), e->modifiers(), e->possibleActions())
                           : m_dropTarget.OnDragOver(this, e->mimeData(), e->modifiers(), e->possibleActions());
  if (a == Qt::IgnoreAction) return e->ignore();
  e->setDropAction(a);
  e->accept();
}

void CGridList::dragEnterEvent(QDragEnterEvent* e) { AnswerDrag(e, true); }

void CGridList::dragMoveEvent(QDragMoveEvent* e) { AnswerDrag(e, false); }

void CGridList::dragLeaveEvent(QDragLeaveEvent* e) {
  m_dropTarget.OnDragLeave(this);
  QTableView::dragLeaveEvent(e);
}

void CGridList::dropEvent(QDropEvent* e) {
  if (!acceptDrops()) return e->ignore();
  // The effect is worked out afresh, since the keys may have changed after the last move event.
  Qt::DropAction a = m_dropTarget.OnDragOver(this, e->mimeData(), e->modifiers(), e->possibleActions());
  if (a == Qt::IgnoreAction || !m_dropTarget.OnDrop(this, e->mimeData(), a, e->position().toPoint())) {
    e->ignore();
    return;
  }
  e->setDropAction(a);
  e->accept();
}
