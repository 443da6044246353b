/*
 * Runs the report wizard: one or two sort pages that pick, order and sort the columns of a table,
 * then a page for the output paths. The sort page keeps its column titles in the list's header and
 * not in a separate member; adding, removing or switching variants rebuilds the header through
 * SetColumns and then refills the preview and the combo boxes. The sort keys and the output choice
 * belong to the caller and are edited through references, so they must outlive the pages. Column
 * numbers are of two kinds, the index in the header item and the position on screen, and the
 * user's dragging makes them differ.
 */
#include "addins/reports/report_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

#include "addins/framework/addin_app.h"
#include "platform/ui/control_ids.h"
#include "shared/paths.h"

namespace reports {

using ui::place;
using ui::to_bytes;
using ui::to_qstring;

namespace {

// The entries of a sorted combo box: alphabetical, without regard to case.
void fill_sorted(QComboBox* combo, std::vector<std::pair<std::string, int>> entries) {
  // The sort is stable, so names that differ only in case keep the order they came in.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return compare_nocase(a.first, b.first) < 0;
  });
  combo->clear();
  for (const auto& [text, data] : entries) combo->addItem(to_qstring(text), data);
}

bool contains(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

// --- the sort page ---

CAdvancedSort::CAdvancedSort(const ReportKind& kind, bool net,
                             const std::vector<CRecordTable*>& variants,
                             std::vector<std::string>& keys)
    : CPropertyPage(133, QString::fromUtf8(kind.sortCaption), 260, kind.bomLayout ? 197 : 196),
      kind_(kind),
      net_(net),
      variants_(variants),
      keys_(keys),
      fixed_(net ? kind.fixedNetKeys : kind.fixedKeys) {
  // With no variants current stays null, and the methods that read records test for that.
  current = variants_.empty() ? nullptr : variants_.front();
  // The bom layout narrows the buttons and widens the combo boxes to the left; both forms end at
  // the same right edge, 100 + 150 = 116 + 134 = 250.
  bool b = kind.bomLayout;
  place(this, new QLabel(tr("Drag the headers of the columns to change the column order")), -1,
        10, 10, 240, 10);
  list_ = place(this, new QTreeWidget, 1016, 10, 22, 240, 99);
  list_->setRootIsDecorated(false);
  list_->setColumnCount(0);
  list_->header()->setSectionsMovable(true);
  list_->header()->setSectionsClickable(true);
  list_->header()->setStretchLastSection(false);
  // CRecordTable::Sort orders the rows. Qt's own sorting would rearrange them by cell text, apart
  // from the table.
  list_->setSortingEnabled(false);
  add_ = place(this, new QPushButton(tr("&Add column")), 1018, 10, 129, b ? 80 : 90, 14);
  addCombo_ = place(this, new QComboBox, 1010, b ? 100 : 116, 130, b ? 150 : 134, 12);
  remove_ = place(this, new QPushButton(tr("&Remove column")), 1019, 10, 147, b ? 80 : 90, 14);
  removeCombo_ = place(this, new QComboBox, 1011, b ? 100 : 116, 149, b ? 150 : 134, 12);
  auto* line = place(this, new QFrame, -1, 10, 166, 240, 1);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  auto* variantLabel = place(this, new QLabel(tr("&Variant :")), -1, 10, 174, 40, 8);
  variantCombo_ = place(this, new QComboBox, 1020, 60, 172, 190, 12);
  variantLabel->setBuddy(variantCombo_);

  // The combo boxes use activated, which fires for a user's choice only, so refilling them from
  // code does not call the handlers.
  connect(add_, &QPushButton::clicked, this, [this] { OnAddColumn(); });
  connect(addCombo_, &QComboBox::activated, this, [this] { OnSelendokAddCombo(); });
  connect(remove_, &QPushButton::clicked, this, [this] { OnRemoveColumn(); });
  connect(variantCombo_, &QComboBox::activated, this, [this] { OnSelendokVariant(); });
  connect(list_->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { OnColumnClick(column); });
}

int CAdvancedSort::CurrentIndex() const {
  for (size_t i = 0; i < variants_.size(); ++i)
    if (variants_[i] == current) return static_cast<int>(i);
  // Also the answer when there are no variants, so check the list before using it as an index.
  return 0;
}

bool CAdvancedSort::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  bool any = !addCombo_->currentText().isEmpty();
  add_->setEnabled(any);
  addCombo_->setEnabled(any);
  // The order matters: BuildColumns sets the header, ReadSortKeys reads the titles back from it
  // and sorts the tables, and only then can the preview show sorted rows. The add list needs both
  // the keywords and the titles.
  BuildKeywordList();
  BuildColumns();
  ReadSortKeys();
  FillPreview();
  FillAddCombo();
  FillRemoveCombo();
  FillVariantCombo();
  return true;
}

bool CAdvancedSort::OnSetActive() {
  CPropertyPage::OnSetActive();
  if (GetSheet())
    GetSheet()->SetWizardButtons(net_ ? ui::PSWIZB_BACK | ui::PSWIZB_NEXT : ui::PSWIZB_NEXT);
  return true;
}

// Fixed keys come first, then the attribute names of the current variant's records in the order
// they are first met, each once. The comparison respects case. The cast relies on the table
// holding only CReportRecord objects.
void CAdvancedSort::BuildKeywordList() {
  keywords = fixed_;
  if (!current) return;
  std::vector<CObject*>& records = current->Records();
  for (CObject* o : records)
    for (const CNameValue& a : static_cast<CReportRecord*>(o)->attributes)
      if (!a.name.empty() && !contains(keywords, a.name)) keywords.push_back(a.name);
}

// The titles come in index order, which dragging does not change; use StoreColumnOrder's walk for
// the order on screen.
std::vector<std::string> CAdvancedSort::TitlesByIndex() const {
  std::vector<std::string> titles;
  QTreeWidgetItem* h = list_->headerItem();
  for (int i = 0; i < list_->columnCount(); ++i) titles.push_back(to_bytes(h->text(i)));
  return titles;
}

void CAdvancedSort::BuildColumns() {
  ClearPreview();
  QFontMetrics fm(list_->font());
  std::vector<int> widths, order;
  for (const std::string& k : keys_) {
    order.push_back(static_cast<int>(widths.size()));
    // The two extra digits only add room beside the title; the title itself is the bare key.
    widths.push_back(fm.horizontalAdvance(to_qstring(k + "88")));
  }
  SetColumns(keys_, widths, order);
}

// Drops repeated titles from the keys and sorts every variant ascending, so a variant chosen later
// is already in order.
void CAdvancedSort::ReadSortKeys() {
  std::vector<std::string> keys;
  for (const std::string& t : TitlesByIndex())
    if (!contains(keys, t)) keys.push_back(t);
  keys_ = keys;
  // The first column counts as clicked already, so a first click on it turns the order to
  // descending.
  lastClicked = 0;
  descending = false;
  for (CRecordTable* v : variants_) v->Sort(keys_, false);
}

// Removes the rows but leaves the header item, so the titles can still be read afterwards.
void CAdvancedSort::ClearPreview() { list_->clear(); }

// Appends rows without clearing, so the caller must have emptied the list. Cells are laid out by
// column index, and the header puts them in display order. The list takes ownership of the items.
void CAdvancedSort::FillPreview() {
  if (!current) return;
  std::vector<std::string> titles = TitlesByIndex();
  QList<QTreeWidgetItem*> rows;
  for (CObject* o : current->Records()) {
    auto* r = static_cast<CReportRecord*>(o);
    QStringList cells;
    for (const std::string& t : titles) cells << to_qstring(r->PreviewText(t));
    rows << new QTreeWidgetItem(cells);
  }
  list_->addTopLevelItems(rows);
}

// Offers the keywords that have no column yet. When none is left, the button and the box are
// disabled together.
void CAdvancedSort::FillAddCombo() {
  std::vector<std::string> titles = TitlesByIndex();
  std::vector<std::pair<std::string, int>> entries;
  for (const std::string& k : keywords)
    if (!contains(titles, k)) entries.push_back({k, 0});
  fill_sorted(addCombo_, entries);
  bool any = addCombo_->count() > 0;
  if (any) addCombo_->setCurrentIndex(0);
  add_->setEnabled(any);
  addCombo_->setEnabled(any);
}

void CAdvancedSort::FillRemoveCombo() {
  std::vector<std::pair<std::string, int>> entries;
  std::vector<std::string> seen;
  for (const std::string& t : TitlesByIndex())
    if (!contains(seen, t)) {
      seen.push_back(t);
      entries.push_back({t, 0});
    }
  fill_sorted(removeCombo_, entries);
  bool any = removeCombo_->count() > 0;
  if (any) removeCombo_->setCurrentIndex(0);
  remove_->setEnabled(any);
  removeCombo_->setEnabled(any);
}

// Sorting by name loses the position in variants_, so each entry carries it as data. Variants "B"
// and "a" are listed as a (1), B (0); with "B" current, findData(0) selects the second entry.
void CAdvancedSort::FillVariantCombo() {
  std::vector<std::pair<std::string, int>> entries;
  for (size_t i = 0; i < variants_.size(); ++i)
    entries.push_back({variants_[i]->VariantName(), static_cast<int>(i)});
  fill_sorted(variantCombo_, entries);
  int at = variantCombo_->findData(CurrentIndex());
  variantCombo_->setCurrentIndex(at);
}

// The three vectors describe the same columns: titles and widths by index, order as the index to
// show at each position. They must be equally long.
void CAdvancedSort::SetColumns(const std::vector<std::string>& titles,
                               const std::vector<int>& widths, const std::vector<int>& order) {
  list_->setColumnCount(0);
  list_->header()->reset();
  QStringList labels;
  for (const std::string& t : titles) labels << to_qstring(t);
  list_->setColumnCount(static_cast<int>(labels.size()));
  list_->setHeaderLabels(labels);
  QHeaderView* h = list_->header();
  for (int i = 0; i < labels.size(); ++i) h->resizeSection(i, widths[static_cast<size_t>(i)]);
  // Filled from the left: the section for position v comes from v or further right, so places
  // already settled do not move. For order {2, 0, 1}, index 2 moves to the front and the other two
  // then already stand right.
  for (int v = 0; v < static_cast<int>(order.size()); ++v)
    h->moveSection(h->visualIndex(order[static_cast<size_t>(v)]), v);
}

// The columns' widths by index and their indexes in display order.
void CAdvancedSort::ReadColumns(std::vector<int>* widths, std::vector<int>* order) const {
  // Both results are appended, so pass empty vectors.
  QHeaderView* h = list_->header();
  for (int i = 0; i < list_->columnCount(); ++i) widths->push_back(h->sectionSize(i));
  for (int v = 0; v < h->count(); ++v) order->push_back(h->logicalIndex(v));
}

// The new column becomes index 0 and is also shown first. The old indexes move up by one: with A
// and B shown as B, A the order {1, 0} becomes {0, 2, 1}, which shows the new column, then B, then
// A.
void CAdvancedSort::InsertKeywordColumn(const std::string& key, int width) {
  std::vector<std::string> titles = TitlesByIndex();
  std::vector<int> widths, order;
  ReadColumns(&widths, &order);
  titles.insert(titles.begin(), key);
  widths.insert(widths.begin(), width);
  for (int& o : order) ++o;
  order.insert(order.begin(), 0);
  SetColumns(titles, widths, order);
}

void CAdvancedSort::OnAddColumn() {
  if (addCombo_->currentIndex() < 0) return;
  std::string key = to_bytes(addCombo_->currentText());
  ClearPreview();
  InsertKeywordColumn(key, QFontMetrics(list_->font()).horizontalAdvance(to_qstring(key)));
  FillPreview();
  FillAddCombo();
  FillRemoveCombo();
}

void CAdvancedSort::OnSelendokAddCombo() {
  bool any = !addCombo_->currentText().isEmpty();
  add_->setEnabled(any);
  addCombo_->setEnabled(any);
}

// Takes out every column with the chosen title and keeps the widths and display order of the rest.
void CAdvancedSort::OnRemoveColumn() {
  if (removeCombo_->currentIndex() < 0) return;
  QString title = removeCombo_->currentText();
  ClearPreview();
  std::vector<std::string> titles = TitlesByIndex(), kept;
  std::vector<int> widths, order, keptWidths, keptOrder, newIndex;
  ReadColumns(&widths, &order);
  std::string gone = to_bytes(title);
  for (size_t i = 0; i < titles.size(); ++i) {
    // Maps old indexes to new ones, -1 for a removed column. With A, B, C shown as C, A, B,
    // removing A gives {-1, 0, 1}, and the order {2, 0, 1} shrinks to {1, 0}: C, B.
    newIndex.push_back(titles[i] == gone ? -1 : static_cast<int>(kept.size()));
    if (titles[i] == gone) continue;
    kept.push_back(titles[i]);
    keptWidths.push_back(widths[i]);
  }
  for (int o : order)
    if (newIndex[static_cast<size_t>(o)] >= 0) keptOrder.push_back(newIndex[static_cast<size_t>(o)]);
  SetColumns(kept, keptWidths, keptOrder);
  FillPreview();
  FillAddCombo();
  FillRemoveCombo();
}

void CAdvancedSort::OnSelendokVariant() {
  // The data is the index in variants_; the row in the sorted box would name another variant.
  int i = variantCombo_->currentData().toInt();
  if (i < 0 || static_cast<size_t>(i) >= variants_.size() || variants_[static_cast<size_t>(i)] == current)
    return;
  current = variants_[static_cast<size_t>(i)];
  BuildKeywordList();
  BuildColumns();
  FillPreview();
  FillAddCombo();
  FillRemoveCombo();
}

void CAdvancedSort::OnColumnClick(int c) {
  // Only a repeated click on the same column flips the direction; another column starts ascending.
  descending = c == lastClicked && !descending;
  lastClicked = c;
  std::vector<std::string> titles = TitlesByIndex();
  std::vector<std::string> keys;
  // The clicked column becomes the first key and the others follow in index order: clicking the
  // third of A, B, C sorts by C, A, B.
  if (c >= 0 && static_cast<size_t>(c) < titles.size()) keys.push_back(titles[static_cast<size_t>(c)]);
  for (const std::string& t : titles)
    if (!contains(keys, t)) keys.push_back(t);
  keys_ = keys;
  if (current) current->Sort(keys_, descending);
  ClearPreview();
  FillPreview();
}

// Makes the order on screen the key order, leftmost first, replacing the order a header click left
// in keys_. A repeated title counts at its leftmost place. The result is true in each case, so
// this page never holds up Next or Finish.
bool CAdvancedSort::StoreColumnOrder() {
  std::vector<std::string> titles = TitlesByIndex(), keys;
  QHeaderView* h = list_->header();
  for (int v = 0; v < h->count(); ++v) {
    int logical = h->logicalIndex(v);
    if (logical < 0 || static_cast<size_t>(logical) >= titles.size()) continue;
    const std::string& t = titles[static_cast<size_t>(logical)];
    if (!contains(keys, t)) keys.push_back(t);
  }
  keys_ = keys;
  return true;
}

// --- the output files page ---

COutputFiles::COutputFiles(const ReportKind& kind, OutputChoice& choice)
    : CPropertyPage(130, tr("Output Files"), 260, 196), kind_(kind), stored_(choice) {
  // The first four numbers of a row are control ids; the check and edit ids must agree with those
  // in DoDataExchange.
  struct Row {
    int check, label, edit, browse, y, cy_label, check_w;
    const char* text;
  } rows[3] = {{1002, 1009, 1003, 1004, 11, 27, 70, "&Text Output"},
               {1005, 1008, 1006, 1007, 43, 59, 112, "C&omma separated Output"},
               {1010, 1013, 1011, 1012, 77, 93, 76, "&HTML Output"}};
  int edit_y[3] = {26, 58, 90};
  int label_x[3] = {20, 19, 20};
  for (int i = 0; i < 3; ++i) {
    const Row& r = rows[i];
    auto* check = place(this, new QCheckBox(tr(r.text)), r.check, 10, r.y, r.check_w + 30, 9);
    label_[i] = place(this, new QLabel(tr("File path :")), r.label, label_x[i], r.cy_label, 33, 8);
    edit_[i] = place(this, new QLineEdit, r.edit, 55, edit_y[i], 185, 12);
    browse_[i] = place(this, new QPushButton("..."), r.browse, 240, edit_y[i], 10, 12);
    // clicked comes from the user only, but textChanged also fires when code sets the text, which
    // is why OnPathChange tests loading_.
    connect(check, &QCheckBox::clicked, this, [this] { OnOutputCheck(); });
    connect(edit_[i], &QLineEdit::textChanged, this, [this] { OnPathChange(); });
    connect(browse_[i], &QPushButton::clicked, this, [this, i] { OnBrowse(i); });
  }
}

// Serves both directions: UpdateData(true) reads the controls into checks_ and edits_,
// UpdateData(false) shows them.
void COutputFiles::DoDataExchange(ui::DataExchange& dx) {
  const int checks[3] = {1002, 1005, 1010}, edits[3] = {1003, 1006, 1011};
  for (int i = 0; i < 3; ++i) {
    dx.check(checks[i], checks_[i]);
    dx.text(edits[i], edits_[i]);
  }
}

bool COutputFiles::OnInitDialog() {
  for (int i = 0; i < 3; ++i) {
    checks_[i] = stored_.flags[i] ? 1 : 0;
    edits_[i] = stored_.paths[i];
  }
  // Without the flag, setting the first path would call OnPathChange, which would read the edits
  // not yet filled over the paths just loaded.
  loading_ = true;
  UpdateData(false);
  loading_ = false;
  EnableControls();
  return true;
}

bool COutputFiles::OnSetActive() {
  CPropertyPage::OnSetActive();
  if (GetSheet()) GetSheet()->SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_FINISH);
  return true;
}

void COutputFiles::EnableControls() {
  for (int i = 0; i < 3; ++i) {
    edit_[i]->setEnabled(checks_[i] != 0);
    label_[i]->setEnabled(checks_[i] != 0);
    browse_[i]->setEnabled(checks_[i] != 0);
  }
}

// Compares with the caller's values, so text typed and then restored does not count as a change.
bool COutputFiles::IsChanged() const {
  for (int i = 0; i < 3; ++i)
    if ((checks_[i] != 0) != stored_.flags[i] || edits_[i] != stored_.paths[i]) return true;
  return false;
}

void COutputFiles::OnOutputCheck() {
  UpdateData(true);
  EnableControls();
  if (IsChanged()) SetModified(true);
}

void COutputFiles::OnPathChange() {
  if (loading_) return;
  UpdateData(true);
  if (IsChanged()) SetModified(true);
}

void COutputFiles::OnBrowse(int style) {
  // Fetches what was typed, both as the dialog's starting name and because UpdateData(false) below
  // rewrites all three rows.
  UpdateData(true);
  std::string name = edits_[style];
  if (!BrowseForSave(&name)) return;
  edits_[style] = name;
  loading_ = true;
  UpdateData(false);
  loading_ = false;
  // OnPathChange was held off by loading_, so the change is reported here.
  if (IsChanged()) SetModified(true);
}

// Checks only the ticked styles, in order, and stops at the first bad path. By then all flags and
// the paths of earlier ticked rows are stored. An unticked style keeps its stored path, whatever
// its edit shows.
bool COutputFiles::ValidatePaths() {
  UpdateData(true);
  for (int i = 0; i < 3; ++i) stored_.flags[i] = checks_[i] != 0;
  for (int i = 0; i < 3; ++i) {
    if (!checks_[i]) continue;
    if (!PathValid(edits_[i].c_str())) {
      AfxMessageBox(kind_.pathMessages[i], MB_OK);
      return false;
    }
    stored_.paths[i] = edits_[i];
  }
  return true;
}

// --- the wizard ---

bool RunReportWizard(ReportWizard& w) {
  ui::CPropertySheet sheet(QString::fromUtf8(w.kind->caption), addin_main_widget());
  // w.kind and w.sort must be set, while a null netSort just leaves out the net page. The sort
  // page has to come first, since its buttons offer no Back.
  auto* sort = new CAdvancedSort(*w.kind, false, w.tables, *w.sort);
  sheet.AddPage(sort);
  if (w.kind->hasNetSort && w.netSort) sheet.AddPage(new CAdvancedSort(*w.kind, true, w.netTables, *w.netSort));
  sheet.AddPage(new COutputFiles(*w.kind, w.output));
  sheet.SetWizardMode();
  if (sheet.DoModal() != ui::ID_WIZFINISH) return false;
  // The variant comes from the first sort page; the net page's own choice is not used. On any
  // other ending chosen keeps its value, though the key vectors may already have been edited.
  w.chosen = sort->CurrentIndex();
  return true;
}

}  // namespace reports
