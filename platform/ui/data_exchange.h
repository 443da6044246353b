// Dialog data exchange: moves values between a dialog's members and its
// controls (found by id) in both directions, and validates while saving.
//
//   void DoDataExchange(ui::DataExchange& dx) override {
//     dx.integer(1001, count_);
//     dx.range(1001, count_, 1, 99);
//     dx.text(1002, name_, 20);
//     dx.check(1003, keep_);
//   }
//
// Loading (save() false) writes the members into the controls; saving reads
// the controls back. A field that fails while saving shows its box (parent:
// the dialog), gets the focus with its text selected, and fails the whole
// exchange: later fields are skipped and failed() is true.
#pragma once
#include <QWidget>
#include <cstdint>
#include <string>

namespace ui {

// The text of a string-table entry of the current module; "" when missing.
std::string load_string(uint32_t id);

// String-table ids of the exchange's own messages.
inline constexpr uint32_t kParseInt = 61712, kParseIntRange = 61714, kParseStringSize = 61716,
                          kParseUnsigned = 61719;

class DataExchange {
 public:
  DataExchange(QWidget* dialog, bool save) : dialog_(dialog), save_(save) {}
  bool save() const { return save_; }
  bool failed() const { return failed_; }
  QWidget* dialog() const { return dialog_; }

  // A line edit, an editable combo box or a spin box holding a decimal number.
  void integer(int id, int32_t& value);
  void unsigned_int(int id, uint32_t& value);
  // A line edit, combo box, plain-text edit or label; max_length limits the
  // control (loading) and fails a longer text (saving); -1 for no limit.
  void text(int id, std::string& value, int max_length = -1);
  // A check box: 0 off, 1 on, 2 partly (tri-state boxes).
  void check(int id, int32_t& value);
  // A radio group: the buttons with ids first, first + 1, ... while they
  // exist; the value is the index of the checked one, -1 for none.
  void radio(int first_id, int32_t& value);
  // A combo box's or list's current index, -1 for none.
  void combo_index(int id, int32_t& value);
  // Saving only: a value outside min..max fails with the range message.
  void range(int id, int32_t value, int32_t min, int32_t max);
  void range(int id, uint32_t value, uint32_t min, uint32_t max);

  // Fails the exchange at control id with message (saving only; a no-op
  // once failed). For the dialogs' own checks, e.g. string 61583 filled in.
  void fail(int id, const std::string& message);

 private:
  QWidget* control(int id);
  QWidget* dialog_;
  bool save_;
  bool failed_ = false;
};

}  // namespace ui
