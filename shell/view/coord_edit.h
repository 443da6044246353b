// Coordinate entry in dialogs: the filtered spin edit with its range check,
// the dialog exchange of a coordinate, and the lists of standard grid sizes.
#pragma once
#include <QAbstractSpinBox>
#include <QComboBox>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/data_exchange.h"

// Mask bits: 1 digits, 2 letters, 4 any other printable character, 8 '.',
// 16 '-', 32 the coordinate characters "IiMm. 0123456789-".
class CFilterSpinEdit : public QAbstractSpinBox {
 public:
  explicit CFilterSpinEdit(QWidget* parent = nullptr);
  // The parent's notice of a rejected input (the control's id); an answer
  // of -1 keeps the beep back.
  std::function<int32_t(int32_t id)> notify_parent;
  virtual void RejectInput();
  QString text_() const;
  void set_text(const QString& t);

 protected:
  int32_t mask_ = 0;
  bool range_check_ = false;
};

class CCoordEdit : public CFilterSpinEdit {
 public:
  explicit CCoordEdit(QWidget* parent = nullptr);
  // Finds the edit of that id in the dialog and starts its range check; 0
  // when there is none (a spin id is kept for the caller's layout only).
  static CCoordEdit* Setup(int32_t edit_id, int32_t spin_id, QWidget* dialog, int32_t mask,
                           int32_t minimum, int32_t maximum);
  void Setup(int32_t mask, int32_t minimum, int32_t maximum);
  void GetCoord(char* letter, int32_t* value) const;
  // 'I' (or not 'M' on a mil board): mil with "I ", else mm with "M ".
  static void FormatWithPrefix(int32_t value, char* buffer, char letter);

  void stepBy(int steps) override;

 protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  bool clamp(const std::string& text);   // true when the text was replaced
  int32_t min_ = 0, max_ = 0;
};

// Loading writes coord_format with its prefix (-1 leaves the text); saving
// reads the text in the board unit unless prefixed, an empty text as 0.
void DDX_Coord(ui::DataExchange& dx, int id, int32_t& value);

class CGridSizeList {
 public:
  void Load();
  void FillCombo(QComboBox* combo, int32_t which);   // 0 the mm list, 1 the mil list
  int32_t GetGrid(int32_t unit);                      // nm; 0 before FillCombo
  void SetGrid(int32_t value, int32_t unit);

 private:
  std::vector<std::string> mm_, mil_;
  QComboBox* combo_ = nullptr;
};
