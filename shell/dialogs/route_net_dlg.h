// "Route net" (dialog 202): the nets to route, chosen in a sorted list as
// the nets to include or to leave out, or "&From screen >>" to point at
// them on the board. The dialog stores its choice in the nets' route marks.
#pragma once
#include <QListWidget>
#include <cstdint>

#include "platform/ui/dialog.h"

class CRouteNetDlg : public ui::Dialog {
 public:
  static constexpr int kFromScreen = 1682;
  explicit CRouteNetDlg(QWidget* parent);
  int32_t sense() const { return sense_; }  // 0 include, 1 exclude

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnOK() override;

 private:
  void StoreMarks(int32_t sense);
  void OnFromScreen();
  QListWidget* list_;
  int32_t sense_ = 0;
  bool has_nets_ = false;
};

// Dialog 202 for the port: 1 OK, 0 Cancel, 1682 from the screen; the marks
// are stored on OK and on 1682.
void register_route_net_dialog();
