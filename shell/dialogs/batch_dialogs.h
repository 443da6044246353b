// The batch router's dialogs: the pass list with its settings (kept in the
// setup file of the project directory) and the results of the last run.
#pragma once
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

class CGridList;

class CBatchSettingsDlg : public ui::Dialog {
 public:
  CBatchSettingsDlg(const std::string& project_dir, QWidget* parent = nullptr);
  CGridList* list() const { return list_; }
  int32_t pass_count() const { return count_; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnOK() override;

 private:
  void Load();
  bool Save();
  void AppendRow();
  void UpdateEnables();
  void OnAdd();
  void OnUpdate();
  void OnRemove();
  void OnRemoveAll();
  void OnRun();
  void OnListClick();
  std::string dir_;
  CGridList* list_ = nullptr;
  int32_t count_ = 0;
  // the controls' values (check boxes 0/1, lists by index)
  int32_t class_index_ = -1, autoplace_ = 0, route_ = 0, optimize_ = 0, mirroring_ = -1, rotation_ = -1;
  uint32_t expansion_ = 0, passes_ = 0;
  int32_t subgrid_ = 0, gridless_ = 0, ongrid_ = 0, pin_corners_ = 0, router_cleanup_ = -1,
          optimizer_cleanup_ = -1, smd_via_ = 0;
  void ToPass();
  void FromPass();
};

class CBatchResultsDlg : public ui::Dialog {
 public:
  CBatchResultsDlg(const std::string& project_dir, QWidget* parent = nullptr);
  CGridList* list() const { return list_; }
  int32_t chosen() const { return chosen_; }

 protected:
  bool OnInitDialog() override;

 private:
  void Choose();
  std::string dir_;
  CGridList* list_ = nullptr;
  int32_t chosen_ = -1;
};
