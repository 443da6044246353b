// The grid list: the table of the list dialogs. Rows hold one text per
// column and an info object of the caller's (owned by the row); the list
// paints them itself, keeps its own ordered multi-row selection and a
// selected column, edits the selected cell in place (its own edit box, id
// 2000, or a column's editor of the caller's), sorts by a clicked header,
// searches, can keep the visible area filled with empty rows, and drags
// rows to other grid lists (grid_list_dnd.h).
//
// Notifications are the signals command(id, 1) (selection changed through
// mouse or keys) and notify(id, code): -2 click (and Up/Down), -105 editor
// opened, -106 editor about to close (the cell still old), -101 editor
// closed (the cell final), -3 double click. id is the list's control id (its object name).
#pragma once
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <string>
#include <vector>

#include "platform/sys/object.h"
#include "platform/sys/win_types.h"
#include "shared/grid_list_dnd.h"

class QMimeData;

// One row: archive schema 1, its texts then its info object.
class CGridListItem : public CObject {
  SV_DECLARE_SERIAL(CGridListItem)
 public:
  CGridListItem() = default;
  // Copies the texts, not the info.
  CGridListItem(const CGridListItem& other) : CObject() { Init(other); }
  CGridListItem& operator=(const CGridListItem&) = delete;
  ~CGridListItem() override { delete m_pInfo; }
  void Init(const CGridListItem& other) { m_arrTexts = other.m_arrTexts; }
  void Serialize(CArchive& ar) override;

  std::vector<std::string> m_arrTexts;
  CObject* m_pInfo = nullptr;
};

// The in-place editor of a column: the caller's widget (never deleted by
// the list) and its kind, 0 edit box, 1 combo box, 2 other control.
class CControlInfo : public CObject {
 public:
  CControlInfo(QWidget* wnd = nullptr, BYTE kind = 0);
  ~CControlInfo() override;
  QWidget* m_pWnd;
  BYTE m_nKind;
};

class GridModel;

class CGridList : public QTableView {
  Q_OBJECT

 public:
  // Nonzero when a belongs after b.
  using SortFunction = int (*)(const std::string& a, const std::string& b, int column, int descending);
  enum { kSelChange = 1, kClick = -2, kDblClick = -3, kBeginLabelEdit = -105, kEndLabelEdit = -106, kItemChanged = -101 };

  explicit CGridList(QWidget* parent = nullptr);
  ~CGridList() override;

  // Rows and cells.
  virtual int InsertItem(int index, const std::string& text, CObject* info = nullptr, int sortEmpty = 0);
  virtual void SetItemText(int row, int column, const std::string& text);
  std::string GetItemText(int row, int column) const;
  int GetItemTexts(int row, std::vector<std::string>& out) const;
  CObject* GetItemInfo(int row) const;
  void SetItemInfo(int row, CObject* info);
  CGridListItem* GetGridListItem(UINT row) const;
  int GetItemCount() const { return static_cast<int>(m_arrRows.size()); }
  virtual int DeleteItem(int row);
  virtual int DeleteItems(std::vector<UINT>& rows);
  virtual int DeleteAllItems(int noRefill = FALSE);
  virtual void ClearAllItems();
  void UpdateItem(int row);
  int EnsureVisible(int row, int column, int partialOK);

  // Columns. format 0 left, 1 right, 2 centred.
  virtual int InsertColumn(int column, const char* heading, int format = 0, int width = -1,
                           int subItem = -1, int fitLast = FALSE);
  int DeleteColumn(int column);
  int GetColumnCount() const { return m_nColumnCount; }
  virtual void LastColumnToWindow();
  CRect GetRect(int row, int column) const;

  // Selection, in the order rows were selected.
  virtual void SetSelectedItem(int row, int select);
  int IsSelected(int row) const;
  int GetSelectedItems(std::vector<UINT>& out) const;
  int GetFirstSelectedItem() const { return m_arrSelection.empty() ? -1 : static_cast<int>(m_arrSelection[0]); }
  int GetSelectedItemCount() const { return static_cast<int>(m_arrSelection.size()); }
  virtual void SetSelectedSubItemID(int column);
  int GetSelectedSubItemID() const { return m_nSelectedColumn; }
  void SetSelectionMode(BYTE mode) { m_nSelectionMode = mode; }
  BYTE GetSelectionMode() const { return m_nSelectionMode; }

  // Appearance and modes.
  void SetColor(COLORREF text, COLORREF back);
  void GetColor(COLORREF& text, COLORREF& back) const;
  void SetSelColor(COLORREF selText, COLORREF selBack, COLORREF columnText, COLORREF columnBack);
  void GetSelColor(COLORREF& selText, COLORREF& selBack, COLORREF& columnText, COLORREF& columnBack) const;
  void SetRasterMode(BYTE horizontal, BYTE vertical);
  BYTE GetRasterModeHor() const { return m_nRasterHor; }
  BYTE GetRasterModeVer() const { return m_nRasterVer; }
  void SetEditMode(BYTE mode) { m_nEditMode = mode; }
  BYTE GetEditMode() const { return m_nEditMode; }
  void SetSortMode(BYTE mode) { m_nSortMode = mode; }
  BYTE GetSortMode() const { return m_nSortMode; }
  void SetSortFunction(SortFunction fn) { m_pfnSort = fn; }
  int GetLastSortedColumn() const { return m_nLastSortedColumn; }
  void SetAutoEmptySort(int on) { m_bAutoEmptySort = on; }
  int IsAutoEmptySort() const { return m_bAutoEmptySort; }
  void SetFullFill(int on);
  int IsFullFill() const { return m_bFullFill; }
  int IsEditing() const { return m_pEditWnd != nullptr; }
  QWidget* GetEditWnd() const { return m_pEditWnd; }
  int IsDragging() const { return m_bDragging; }
  static int DefaultSort(const std::string& a, const std::string& b, int column, int descending);

  // In-place editors.
  virtual void AddControlInfo(CControlInfo* info);
  virtual void InsertControlInfo(UINT column, CControlInfo* info);
  void SetControlInfo(UINT column, CControlInfo* info);
  CControlInfo* GetControlInfo(UINT column) const;
  void RemoveAllControlInfo();
  virtual void StartEditMode();
  virtual void EndEditMode(int keepText);

  // Search: the first row from startRow on whose cell matches, -1 when none.
  virtual int Finder(int column, int startRow, const std::string& text, int exact, int caseSensitive);
  int FindExact(int column, int startRow, const std::string& text, int caseSensitive) {
    return Finder(column, startRow, text, TRUE, caseSensitive);
  }
  int Find(int column, int startRow, const std::string& text, int caseSensitive) {
    return Finder(column, startRow, text, FALSE, caseSensitive);
  }
  void Sort(int column, int descending);

  // Drag and drop: mode 0 off, 1 copy or move, 2 copy, 3 move; type 0 none,
  // 1 source and target, 2 source, 3 target.
  int SetDragDropMode(BYTE mode, BYTE type);
  BYTE GetDragDropMode() const { return m_nDragDropMode; }
  BYTE GetDragDropType() const { return m_nDragDropType; }
  // Inserts dropped rows (their info objects move over) at the row under
  // point (viewport coordinates), or at the end.
  virtual void DragInsertItems(std::vector<CGridListItem*>& rows, const CPoint& point);
  // The selected rows as drag data ("GridList items"); null when none.
  QMimeData* CreateDragData() const;
  // How a drag this list started ended.
  void DragFinished(Qt::DropAction result);
  // Runs a started drag; replaced by tests, where no drag manager runs.
  static std::function<Qt::DropAction(QDrag*, Qt::DropActions)> s_runDrag;

  // Paints one cell (the delegate's job).
  void DrawCell(QPainter* painter, const QRect& rect, int row, int column) const;
  int ControlId() const { return objectName().toInt(); }

 signals:
  void command(int id, int code);
  void notify(int id, int code);

 protected:
  void StartDragDrop(CPoint point);
  void CheckForFull();
  void AllEmptySort();
  void OnColumnclick(int column);
  int RowsPerPage() const;

  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dragLeaveEvent(QDragLeaveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend class GridModel;
  friend class CGridDropTarget;
  struct Column {
    std::string heading;
    int format;
  };
  void Notify(int code) { emit notify(ControlId(), code); }
  void Command() { emit command(ControlId(), kSelChange); }
  void RepaintRows(const std::vector<UINT>& rows);
  void PruneSelection();
  void MoveEditor(int dRow, int dColumn);
  void AnswerDrag(QDragMoveEvent* e, bool enter);
  void CheckEditorCell();
  void PlaceEditor();
  int RowAt(const QPoint& p) const;

  std::vector<CGridListItem*> m_arrRows;
  std::vector<UINT> m_arrSelection;
  int m_nSelectedColumn = -1;
  int m_nCurrentRow = -1;
  int m_nAnchorRow = -1;
  QWidget* m_pEditWnd = nullptr;
  CRect m_rectEdit;
  std::vector<CControlInfo*> m_arrControlInfo;
  int m_bOwnEditor = FALSE;
  COLORREF m_crBack, m_crText, m_crSelBack, m_crSelText, m_crSelColumnBack, m_crSelColumnText;
  BYTE m_nRasterHor = 0, m_nRasterVer = 0;
  BYTE m_nEditMode = 0;
  BYTE m_nSelectionMode = 2;
  CGridDropTarget m_dropTarget;
  BYTE m_nDragDropMode = 0, m_nDragDropType = 0;
  int m_bFullFill = FALSE;
  int m_nColumnCount = 0;
  BYTE m_nSortMode = 0;
  int m_nLastSortedColumn = -1;
  int m_bSortDescending = FALSE;
  int m_nPendingRow = -1;
  int m_bAutoEmptySort = TRUE;
  int m_bDragging = FALSE;
  SortFunction m_pfnSort = &CGridList::DefaultSort;

  std::vector<Column> m_arrColumns;
  GridModel* m_model;
  QPoint m_dragStart;
  QPoint m_lastPos;
  bool m_bDragArmed = false;
};
