// The customisable tool bar: a QToolBar whose buttons are the frame's
// actions by command id, kept as 20-byte button records that the
// customise dialog edits, a reset restores and the profile or an archive
// stores.
//
// The frame's calling order: construct; Create(frame, control id);
// SetCommands(table); LoadToolBar(resource id); SetFlatLookStyle(true);
// LoadState(section, FALSE) after the frame's own bar layout is restored;
// SaveState(section) when the frame saves its settings.
#pragma once
#include <QToolBar>
#include <QPointer>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/sys/object.h"
#include "platform/sys/win_types.h"
#include "platform/ui/commands.h"

class QMainWindow;
class QWidgetAction;

// One button as the tool-bar control keeps it (the 32-bit layout).
struct TBBUTTON {
  int32_t iBitmap = 0;  // image index, or a separator's width
  int32_t idCommand = 0;
  uint8_t fsState = 0;
  uint8_t fsStyle = 0;
  uint8_t bReserved[2] = {0, 0};
  uint32_t dwData = 0;
  int32_t iString = 0;
};
static_assert(sizeof(TBBUTTON) == 20);

inline constexpr uint8_t TBSTATE_CHECKED = 0x01;
inline constexpr uint8_t TBSTATE_PRESSED = 0x02;
inline constexpr uint8_t TBSTATE_ENABLED = 0x04;
inline constexpr uint8_t TBSTATE_WRAP = 0x20;
inline constexpr uint8_t TBSTYLE_BUTTON = 0x00;
inline constexpr uint8_t TBSTYLE_SEP = 0x01;
inline constexpr uint8_t TBSTYLE_CHECK = 0x02;

// Control ids of the customise dialog.
inline constexpr int IDC_CUST_AVAILABLE = 201;
inline constexpr int IDC_CUST_ADD = 202;
inline constexpr int IDC_CUST_CURRENT = 203;
inline constexpr int IDC_CUST_REMOVE = 204;
inline constexpr int IDC_CUST_MOVEUP = 205;
inline constexpr int IDC_CUST_MOVEDOWN = 206;
inline constexpr int IDC_CUST_RESET = 207;
inline constexpr int IDC_CUST_HELP = 9;
inline constexpr int IDC_CUST_CLOSE = 2;

class CCustToolBar : public QToolBar {
  Q_OBJECT

 public:
  explicit CCustToolBar(QWidget* parent = nullptr);
  ~CCustToolBar() override;

  // Names the bar by its control id and docks it at the frame's top.
  bool Create(QMainWindow* frame, int id);
  // The frame's commands: a button's action is the table's action of its id.
  void SetCommands(ui::CommandTable* commands) { m_pCommands = commands; }

  // The tool-bar resource's buttons (the current module's resources), then
  // the loaded buttons are captured. FALSE when there is no such resource.
  virtual int LoadToolBar(UINT id);
  // A name "#128" or "128" stands for that id.
  virtual int LoadToolBar(const char* name);
  // The image strip bitmapId (the tool-bar resource of that id), the
  // buttons ids, then AddControls; TRUE when all three worked.
  virtual int LoadToolBar(const UINT* ids, int count, UINT bitmapId);
  virtual void SaveState(const char* section);
  virtual void LoadState(const char* section, int remember);
  // Hook for bars with child controls; AddControl puts one on a separator.
  virtual int AddControls() { return TRUE; }
  // Replaces every button; the element count stays.
  virtual void SetButtons(int count, const TBBUTTON* buttons);
  // Buttons from command ids (0 a separator); sets the element count.
  virtual int SetButtons(const UINT* ids, int count);
  // The first child window with control id id, else null.
  virtual QWidget* FindWindowA(int id) const;
  virtual void FixControls();
  // Copies of the current button records.
  virtual void GetButtons(std::vector<TBBUTTON>& buttons) const;

  // Sets button index's command id, style and image (a separator's width).
  void SetButtonInfo(int index, int id, uint8_t style, int image);
  // Makes control the child window that sits on the separator button with
  // command id id (add that separator to the bar's ids).
  void AddControl(QWidget* control, int id);

  // The state record: key (element count), n, n records.
  std::string BuildStateBinary() const;
  // Applies a state record; FALSE (nothing changed) unless its length is
  // 8 + 20 x n.
  int ParseStateBinary(const std::string& data);
  void Serialize(CArchive& ar);

  // The customise dialog, modal.
  void Customize();
  void SetFlatLookStyle(bool flat);

  // The customise dialog's notifications.
  void OnBeginAdjust();
  void OnEndAdjust();
  // Available button i (of the loaded ones) and its text; FALSE past the end.
  int OnGetButtonInfo(int i, TBBUTTON& button, std::string& text) const;
  // Ctrl held: the loaded buttons, else those of when the dialog opened.
  int OnReset(bool ctrl);
  void OnToolBarChange();
  void OnCustHelp();

  int GetElementCount() const { return m_nCount; }
  int GetButtonCount() const { return static_cast<int>(m_buttons.size()); }
  const std::vector<TBBUTTON>& LoadedButtons() const { return m_pLoadedButtons; }
  int GetMRUWidth() const { return m_nMRUWidth; }
  void SetMRUWidth(int w) { m_nMRUWidth = w; }
  int WrappedButtons() const;
  // The action of command id, null when the frame has none.
  QAction* ButtonAction(int id) const;
  // The customise dialog's text of command id.
  std::string TextOf(int id) const;

  std::string m_strStateSection;
  int m_nSeparatorWidth = -1;
  bool m_bFlatLook = false;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  QAction* ActionOf(int id, bool create) const;
  TBBUTTON Record(const TBBUTTON& stored) const;
  void Rebuild();
  std::string StateEntry() const;

  QPointer<ui::CommandTable> m_pCommands;
  std::vector<TBBUTTON> m_buttons;
  std::vector<TBBUTTON> m_pLoadedButtons;
  std::vector<TBBUTTON> m_pAdjustButtons;
  std::map<int, QWidgetAction*> m_controls;
  std::vector<QAction*> m_separators;
  int m_nCount = 0;
  int m_nMRUWidth = 0;
};
