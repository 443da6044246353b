// Drag and drop of grid-list rows. The rows travel in the format
// "GridList items": the archive form of an object array of CGridListItem
// (texts and info objects). A drop inserts copies at the row under the
// pointer; a move then deletes the dragged rows from their list.
#pragma once
#include <QPixmap>
#include <QPoint>
#include <Qt>
#include <vector>

#include "platform/sys/win_types.h"

class CGridList;
class CGridListItem;
class QDrag;
class QMimeData;

inline constexpr const char* kGridListFormat = "GridList items";

// Keeps the set of this process's grid lists (their constructor and destructor).
void register_grid_list(const CGridList* list, bool live);

class CGridDropSource {
 public:
  CGridDropSource() = default;
  virtual ~CGridDropSource() = default;
  // The cursors shown while a move, a copy or anything else would happen
  // (null pixmaps keep the system's).
  void SetCursors(const QPixmap& move, const QPixmap& copy, const QPixmap& other);
  // Gives the drag the cursors that are set.
  void GiveFeedback(QDrag* drag) const;

 private:
  QPixmap m_hMoveCursor, m_hCopyCursor, m_hOtherCursor;
};

class CGridDropTarget {
 public:
  CGridDropTarget() = default;
  virtual ~CGridDropTarget() = default;
  // The effect a drop would have: none without the format or from anything
  // but a grid list of this process; Ctrl copies; a drop into the list
  // running the drag, or with Shift, moves; else copy; all within allowed.
  virtual Qt::DropAction OnDragEnter(CGridList* list, const QMimeData* data,
                                     Qt::KeyboardModifiers keys, Qt::DropActions allowed);
  virtual Qt::DropAction OnDragOver(CGridList* list, const QMimeData* data,
                                    Qt::KeyboardModifiers keys, Qt::DropActions allowed);
  virtual bool OnDrop(CGridList* list, const QMimeData* data, Qt::DropAction effect, const QPoint& point);
  virtual void OnDragLeave(CGridList*) {}
  // The dropped rows (the caller owns them); FALSE when the data is not a
  // readable row list of this process.
  int GetItems(const QMimeData* data, std::vector<CGridListItem*>& rows);
};
