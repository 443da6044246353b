// The cross reference's data: per design variant a part table (one row per
// placed symbol) and a net table (one row per net name, with the sheets it
// lies on), collected from the host's sheets, and their three styles.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "addins/reports/report_frame.h"
#include "addins/reports/report_records.h"
#include "outside/host/host_interfaces.h"

namespace xreflist {

using reports::CNameValue;
using reports::CReportRecord;
using reports::ReportFile;

class CPartRecord : public CReportRecord {
 public:
  std::string itemName;
  std::string refdes;
  std::string package;
  std::string value;
  std::string device;
  std::string sheet;
  std::string tag;

  std::string PreviewText(const std::string& key) const override;
  std::string_view SortText(const std::string& key) const override;
  // The value rule: an empty or "?" value becomes the device.
  void ApplyValueRule();
  void WriteRow(ReportFile& file, int style, const std::vector<std::string>& keys) const;

 private:
  const std::string* FixedText(const std::string& key) const;
};

class CNetRecord : public CReportRecord {
 public:
  std::vector<std::string> sheets;  // upper-cased, each once, first met first
  std::string name;

  void AddSheet(const std::string& sheet);
  std::string GetSheet(size_t i) const { return i < sheets.size() ? sheets[i] : ""; }
  std::string PreviewText(const std::string& key) const override;
  std::string_view SortText(const std::string& key) const override;
  void WriteRow(ReportFile& file, int style, const std::vector<std::string>& keys) const;
};

class CReportData {
 public:
  explicit CReportData(std::string variant = "");

  CPartRecord* GetPart(size_t i) const { return parts_.Get(i); }
  CNetRecord* GetNet(size_t i) const { return nets_.Get(i); }
  size_t PartCount() const { return parts_.size(); }
  size_t NetCount() const { return nets_.size(); }
  CPartRecord* AddPart(std::unique_ptr<CPartRecord> r) { return parts_.Add(std::move(r)); }
  CNetRecord* AddNet(std::unique_ptr<CNetRecord> r);
  // The first net record whose name equals name ignoring case.
  CNetRecord* FindNet(const std::string& name) const;
  void RemoveAll();
  void Sort(const std::vector<std::string>& keys, bool descending) {
    reports::SortRecords(parts_.items, keys, descending);
  }
  void SortNets(const std::vector<std::string>& keys, bool descending) {
    reports::SortRecords(nets_.items, keys, descending);
  }
  void Write(ReportFile& file, int style, const std::vector<std::string>& sort,
             const std::vector<std::string>& netSort);
  void WriteNetHeader(ReportFile& file, int style, const std::vector<std::string>& netSort);

  const std::string& Name() const { return name_; }
  // The two tables as the sort pages see them.
  reports::CRecordTable& PartTable() { return partTable_; }
  reports::CRecordTable& NetTable() { return netTable_; }

 private:
  class Table : public reports::CRecordTable {
   public:
    Table(const std::string& name, std::vector<CObject*>& items) : name_(name), items_(items) {}
    const std::string& VariantName() const override { return name_; }
    std::vector<CObject*>& Records() override { return items_; }

   private:
    const std::string& name_;
    std::vector<CObject*>& items_;
  };

  reports::RecordList<CPartRecord> parts_;
  reports::RecordList<CNetRecord> nets_;
  std::string name_;
  std::unordered_map<std::string, CNetRecord*> netIndex_;  // upper-cased name -> first met
  Table partTable_{name_, parts_.items};
  Table netTable_{name_, nets_.items};
};

// Collects every variant of design into variants (one CReportData each).
void CollectVariants(IHostDesign* design,
                     std::vector<std::unique_ptr<CReportData>>* variants);
void CollectSheet(IHostSheet* sheet, CReportData* data);

extern const char* const kFixedKeys[7];
extern const char* const kNetKeys[2];

}  // namespace xreflist
