// The production-class dialog: one of the four built-in classes, whose
// technology files "Class3.tec" to "Class6.tec" lie in the program
// directory. OK only; closing the window chooses nothing.
#pragma once
#include <QWidget>
#include <cstdint>

#include "platform/ui/dialog.h"

class CProductionClassDlg : public ui::Dialog {
 public:
  // preselect: start on the class whose trace-code-1 width range holds the
  // current width (else 4M); the template is 331 for every caller.
  CProductionClassDlg(uint8_t preselect, int template_id, QWidget* parent);
  void set_preselect(bool on) { preselect_ = on; }
  int32_t class_index() const { return index_; }
  // "Class3.tec" .. "Class6.tec" for index 0 .. 3.
  static const char* ClassFile(int32_t index);

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  int32_t index_ = 1;
  bool preselect_;
};

// Dialog 331 for the port: ints in [preselect flag] (absent: off), out
// [class index] on OK.
void register_production_class_dialog();
