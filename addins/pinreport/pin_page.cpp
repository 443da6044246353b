// pinreport's "Output Files" page (its dialog 130) in a one-page sheet with
// OK and Cancel.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "addins/framework/addin_app.h"
#include "addins/pinreport/pin_report.h"
#include "addins/reports/report_job.h"
#include "platform/ui/property_sheet.h"
#include "shared/paths.h"

namespace pinreport {

namespace {

using ui::place;

// The page edits its own copy in checks_ and edits_, and the caller's PinOutput changes only in
// OnApply. Handlers call UpdateData(true) to pull the controls into that copy before using it, and
// UpdateData(false) to push it back.
class COutputFiles : public ui::CPropertyPage {
 public:
  explicit COutputFiles(PinOutput& stored)
      : CPropertyPage(130, tr("Output Files"), 185, 156), stored_(stored) {
    html_ = place(this, new QCheckBox(tr("&HTML Output")), 1002, 10, 11, 75, 9);
    edit_[0] = place(this, new QLineEdit, 1003, 56, 26, 109, 12);
    browse_[0] = place(this, new QPushButton("..."), 1004, 165, 26, 10, 12);
    label_[0] = place(this, new QLabel(tr("File path :")), 1009, 20, 27, 33, 8);
    comma_ = place(this, new QCheckBox(tr("C&omma separated Output")), 1005, 10, 43, 112, 9);
    edit_[1] = place(this, new QLineEdit, 1006, 55, 58, 109, 12);
    browse_[1] = place(this, new QPushButton("..."), 1007, 165, 58, 10, 12);
    label_[1] = place(this, new QLabel(tr("File path :")), 1008, 19, 59, 33, 8);
    // Index 0 stands for HTML and 1 for comma separated, here and in checks_, edits_, edit_,
    // browse_ and label_.
    QCheckBox* checks[2] = {html_, comma_};
    for (int i = 0; i < 2; ++i) {
      connect(checks[i], &QCheckBox::clicked, this, [this, i] { OnCheck(i); });
      connect(edit_[i], &QLineEdit::textChanged, this, [this] { OnPathChange(); });
      connect(browse_[i], &QPushButton::clicked, this, [this, i] { OnBrowse(i); });
    }
  }

  bool OnInitDialog() override {
    checks_[0] = stored_.html;
    checks_[1] = stored_.comma;
    edits_[0] = stored_.htmlPath;
    edits_[1] = stored_.commaPath;
    // Filling a path box sends textChanged at once. Without loading_ set, OnPathChange would read
    // the page back while it is half filled and replace values in checks_ and edits_ that have not
    // reached their controls yet.
    loading_ = true;
    UpdateData(false);
    loading_ = false;
    return true;
  }

  bool OnApply() override {
    UpdateData(true);
    stored_.html = checks_[0] != 0;
    stored_.comma = checks_[1] != 0;
    // Both paths must be valid, also for a style that is off.
    if (!PathValid(edits_[0].c_str())) {
      AfxMessageBox("The path for the classic style BOM file is invalid", MB_OK);
      return false;
    }
    stored_.htmlPath = edits_[0];
    if (!PathValid(edits_[1].c_str())) {
      AfxMessageBox("The path for the comma separated BOM file is invalid", MB_OK);
      return false;
    }
    stored_.commaPath = edits_[1];
    return true;
  }

 protected:
  void DoDataExchange(ui::DataExchange& dx) override {
    dx.check(1002, checks_[0]);
    dx.text(1003, edits_[0]);
    dx.check(1005, checks_[1]);
    dx.text(1006, edits_[1]);
  }

 private:
  // Compares the working copy with the stored settings; a non-zero check value counts as ticked.
  bool IsChanged() const {
    return (checks_[0] != 0) != stored_.html || (checks_[1] != 0) != stored_.comma ||
           edits_[0] != stored_.htmlPath || edits_[1] != stored_.commaPath;
  }
  void OnCheck(int i) {
    UpdateData(true);
    browse_[i]->setEnabled(checks_[i] != 0);
    label_[i]->setEnabled(checks_[i] != 0);
    if (IsChanged()) SetModified(true);
  }
  void OnPathChange() {
    if (loading_) return;
    UpdateData(true);
    if (IsChanged()) SetModified(true);
  }
  void OnBrowse(int i) {
    // Fetches the current state first, so browsing starts from the path in the box and the refill
    // below does not put old values into the other fields.
    UpdateData(true);
    std::string name = edits_[i];
    if (!reports::BrowseForSave(&name)) return;
    edits_[i] = name;
    // loading_ keeps OnPathChange quiet during the refill, so the test for a change has to be made
    // here afterwards.
    loading_ = true;
    UpdateData(false);
    loading_ = false;
    if (IsChanged()) SetModified(true);
  }

  PinOutput& stored_;
  QCheckBox* html_;
  QCheckBox* comma_;
  QLineEdit* edit_[2];
  QPushButton* browse_[2];
  QLabel* label_[2];
  int32_t checks_[2] = {};
  std::string edits_[2];
  bool loading_ = false;
};

}  // namespace

// Shows the page modally; output is edited through a reference, and true means the sheet was
// closed with OK.
bool RunPinSheet(PinOutput& output) {
  ui::CPropertySheet sheet(QObject::tr("Pin list settings"), addin_main_widget());
  sheet.AddPage(new COutputFiles(output));
  return sheet.DoModal() == ui::IDOK;
}

}  // namespace pinreport
