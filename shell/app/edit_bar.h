// CEditBar: the dialog bar (template 196) on which the core's value prompts
// appear: prompt label 1518 and the value combo box 61204. Hidden except
// during a prompt; the combo box is enabled only then.
#pragma once
#include <QComboBox>
#include <QLabel>
#include <QToolBar>
#include <cstdint>

// 1 while the value field has the keyboard focus: the view leaves keys alone.
extern int32_t editbar_focus;

class CEditBar : public QToolBar {
 public:
  explicit CEditBar(QWidget* parent);
  void InitControls();
  QLabel* label() const { return label_; }
  QComboBox* combo() const { return combo_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void SelectionEnded(int index);

  QLabel* label_;
  QComboBox* combo_;
};
