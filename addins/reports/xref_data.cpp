/*
 * Collects a design into per-variant tables of parts and nets and writes them in classic, comma or
 * HTML style. CollectVariants walks the variants and their top sheets, and CollectSheet descends
 * from there, adding a part record per included symbol and merging the nets on its pins by name.
 * CReportData owns the records and indexes nets by upper-cased name. Write then prints the parts
 * first and the nets after them, taking columns from the key lists it is given.
 */
#include "addins/reports/xref_data.h"

#include "addins/reports/host_read.h"

namespace xreflist {

using namespace reports;

// These spellings must match the comparisons in FixedText exactly. A key that differs, even in
// case, is looked up among the attributes instead.
const char* const kFixedKeys[7] = {"Item name", "Refdes", "KT_DEVICE", "KT_VALUE",
                                   "KT_PKGTYPE", "Tag", "Sheet"};
const char* const kNetKeys[2] = {"Net name", "Sheet"};

// --- part records ---

const std::string* CPartRecord::FixedText(const std::string& key) const {
  // A null result means the key is no built-in column and the caller turns to the attributes. An
  // empty field still gives a non-null pointer, so an attribute of the same name cannot replace
  // it.
  if (key == "Item name") return &itemName;
  if (key == "Refdes") return &refdes;
  if (key == "KT_DEVICE") return &device;
  if (key == "KT_VALUE") return &value;
  if (key == "KT_PKGTYPE") return &package;
  if (key == "Tag") return &tag;
  if (key == "Sheet") return &sheet;
  return nullptr;
}

std::string CPartRecord::PreviewText(const std::string& key) const {
  if (const std::string* t = FixedText(key)) return *t;
  return LastValue(key);
}

std::string_view CPartRecord::SortText(const std::string& key) const {
  if (const std::string* t = FixedText(key)) return *t;
  return FirstValue(key);
}

void CPartRecord::ApplyValueRule() {
  // The device may be empty too, and then the value stays empty. Applying the rule again changes
  // nothing, so Write can run it each time.
  if (value.empty() || value == "?") value = device;
}

void CPartRecord::WriteRow(ReportFile& file, int style, const std::vector<std::string>& keys) const {
  std::string s;
  if (style == kHtml) s = "<TR>\n";
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string* fixed = FixedText(keys[i]);
    // For a key that is not built in, the first attribute of that name is used. HTML tells a
    // missing attribute, shown as "-", from one present with an empty value; the other styles
    // treat both as empty text.
    const CNameValue* a = fixed ? nullptr : FindAttribute(keys[i]);
    std::string text = fixed ? *fixed : a ? a->value : "";
    if (style == kClassic) s += fill20(text);
    else if (style == kComma) s += (i ? "," : "") + comma_cell(text);
    else
      s += "<TD WIDTH=200 HEIGHT=16 ALIGN=\"CENTER\">\n" +
           (fixed || a ? html_text(text) : std::string("-")) + "\n</TD>\n";
  }
  file.Put(s + (style == kHtml ? "</TR>\n" : "\n"));
}

// --- net records ---

void CNetRecord::AddSheet(const std::string& sheet) {
  // Upper-casing first makes "Main" and "MAIN" one entry.
  std::string name = upper(sheet);
  for (const std::string& s : sheets)
    if (s == name) return;
  sheets.push_back(std::move(name));
}

namespace {

std::string joined(const std::vector<std::string>& list) {
  std::string s;
  for (size_t i = 0; i < list.size(); ++i) s += (i ? "," : "") + list[i];
  return s;
}

}  // namespace

std::string CNetRecord::PreviewText(const std::string& key) const {
  if (key == "Net name") return name;
  if (key == "Sheet") return joined(sheets);
  return LastValue(key);
}

std::string_view CNetRecord::SortText(const std::string& key) const {
  if (key == "Net name") return name;
  // The result is a view, so it must point into the record; a joined list would be a temporary
  // that dies on return. A net on sheets B and A, met in that order, therefore sorts by "B" though
  // its cell shows "B,A".
  if (key == "Sheet") return sheets.empty() ? std::string_view() : std::string_view(sheets[0]);
  return FirstValue(key);
}

void CNetRecord::WriteRow(ReportFile& file, int style, const std::vector<std::string>& keys) const {
  std::string s;
  if (style == kHtml) s = "<TR>\n";
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string& key = keys[i];
    bool fixed = key == "Net name" || key == "Sheet";
    const CNameValue* a = fixed ? nullptr : FindAttribute(key);
    std::string text = key == "Net name" ? name : key == "Sheet" ? joined(sheets) : a ? a->value : "";
    // The sheet list is written without fill20, unlike the other classic columns.
    if (style == kClassic) s += key == "Sheet" ? text : fill20(text);
    else if (style == kComma) s += (i ? "," : "") + comma_cell(text);
    else
      s += "<TD WIDTH=200 HEIGHT=16 ALIGN=\"CENTER\">\n" +
           (fixed || a ? html_text(text) : std::string("-")) + "\n</TD>\n";
  }
  file.Put(s + (style == kHtml ? "</TR>\n" : "\n"));
}

// --- one variant ---

CReportData::CReportData(std::string variant) : name_(std::move(variant)) {}

CNetRecord* CReportData::AddNet(std::unique_ptr<CNetRecord> r) {
  CNetRecord* net = nets_.Add(std::move(r));
  // The map stores a plain pointer; the list owns the record, which keeps its address when the
  // list grows.
  netIndex_.emplace(upper(net->name), net);  // the first met keeps the name
  return net;
}

CNetRecord* CReportData::FindNet(const std::string& name) const {
  auto it = netIndex_.find(upper(name));
  return it == netIndex_.end() ? nullptr : it->second;
}

void CReportData::RemoveAll() {
  parts_.RemoveAll();
  nets_.RemoveAll();
  // The index points at the net records just deleted, so it has to be emptied with them.
  netIndex_.clear();
}

void CReportData::WriteNetHeader(ReportFile& file, int style,
                                 const std::vector<std::string>& netSort) {
  // HTML gets nothing here because Write has already put out the net columns for that style.
  if (style == kClassic) {
    file.Put("\nSIGNALS\n\n");
    std::string s;
    for (const std::string& k : netSort) s += fill20(k);
    file.Put(s + "\n");
    WriteClassicRule(file, netSort.size());
  } else if (style == kComma) {
    file.Put("\"SIGNALS\"\n");
    WriteCommaKeys(file, netSort);
  }
}

void CReportData::Write(ReportFile& file, int style, const std::vector<std::string>& sort,
                        const std::vector<std::string>& netSort) {
  if (style == kHtml) WriteHtmlColumns(file, sort);
  for (size_t i = 0; i < parts_.size(); ++i) {
    // This changes the stored record, so the replaced value is what later previews and sorts see.
    parts_.Get(i)->ApplyValueRule();
    parts_.Get(i)->WriteRow(file, style, sort);
  }
  // The part table must be closed before the net columns open the second table; the end of Write
  // closes that one.
  if (style == kHtml) {
    WriteHtmlTableEnd(file);
    WriteHtmlColumns(file, netSort);
  }
  WriteNetHeader(file, style, netSort);
  for (size_t i = 0; i < nets_.size(); ++i) nets_.Get(i)->WriteRow(file, style, netSort);
  if (style == kClassic) file.Put("\nCurrent processed Variant : " + name_ + "\n\n");
  else if (style == kComma) file.Put(name_ + "\n");
  else WriteHtmlTableEnd(file);
}

// --- collection ---

void CollectSheet(IHostSheet* sheet, CReportData* data) {
  // The host works with a current selection: each Select call must come before the reads that
  // depend on it. The sheet must not be null, which both callers check.
  LONG status = 0;
  LONG symbols = read_count(sheet, &IHostSheet::GetSymbolCount);
  for (LONG i = 0; i < symbols; ++i) {
    sheet->SelectSymbol(i, &status);
    ComPtr<IHostSymbol> symbol;
    sheet->GetSymbol(symbol.out());
    std::string sheetName = read_text(sheet, &IHostSheet::GetName);
    std::string tag = read_text(sheet, &IHostSheet::GetSymbolTag);
    ComPtr<IHostPart> part;
    if (!symbol || FAILED(symbol->GetPart(part.out())) || !part) continue;
    // Starts at 1 so that a call that leaves it untouched keeps the part. An excluded part is
    // skipped before its pins are read, so a net that only such parts touch does not appear.
    LONG include = 1;
    part->GetIncludeFlag(&include);
    if (!include) continue;

    auto rec = std::make_unique<CPartRecord>();
    rec->itemName = read_text(part.get(), &IHostPart::GetReference);
    rec->refdes = rec->itemName;
    // Only parts with several sections get the section appended: item "U1" with section "A" has
    // refdes "U1A", while its item name stays "U1".
    if (read_count(part.get(), &IHostPart::GetSectionCount) > 1) {
      std::string section;
      if (read_attribute(symbol.get(), &IHostSymbol::GetSection, nullptr, &section))
        rec->refdes += section;
    }
    rec->package = upper(read_text(part.get(), &IHostPart::GetShape));
    rec->value = read_text(part.get(), &IHostPart::GetValue);
    rec->device = upper(read_text(part.get(), &IHostPart::GetDevice));
    rec->sheet = sheetName;
    rec->tag = tag;
    // Ownership passes to the table here and rec becomes null, so the rest of the loop uses the
    // returned pointer.
    CPartRecord* record = data->AddPart(std::move(rec));

    LONG pins = read_count(symbol.get(), &IHostSymbol::GetPinCount);
    for (LONG j = 0; j < pins; ++j) {
      symbol->SelectPin(j, &status);
      ComPtr<IHostPin> pin;
      ComPtr<IHostNet> net;
      if (FAILED(symbol->GetPin(pin.out())) || !pin || FAILED(pin->GetNet(net.out())) || !net)
        continue;
      std::string name = read_text(net.get(), &IHostNet::GetName);
      // Drops names with "$" as first or second character, such as "$1N5" or "N$12". "AB$1" stays,
      // as do names shorter than two characters, including an empty one.
      if (name.size() >= 2 && (name[0] == '$' || name[1] == '$')) continue;
      // The first pin that meets a net fixes its spelling and attributes; later pins, also on
      // other sheets, only add their sheet name.
      CNetRecord* found = data->FindNet(name);
      if (!found) {
        auto n = std::make_unique<CNetRecord>();
        n->name = name;
        LONG count = read_count(net.get(), &IHostNet::GetAttributeCount);
        for (LONG k = 0; k < count; ++k) {
          BStr an, av;
          if (SUCCEEDED(net->GetAttribute(k, an.out(), av.out(), 1)))
            n->attributes.push_back({host_text(an.get()), host_text(av.get())});
        }
        found = data->AddNet(std::move(n));
      }
      found->AddSheet(record->sheet);
    }

    LONG attributes = read_count(symbol.get(), &IHostSymbol::GetAttributeCount);
    for (LONG k = 0; k < attributes; ++k) {
      symbol->SelectAttribute(k, &status);
      CNameValue a;
      if (read_attribute(symbol.get(), &IHostSymbol::GetAttribute, &a.name, &a.value))
        record->attributes.push_back(std::move(a));
    }
  }
  // Sub sheets follow the sheet's own symbols, depth first, which sets the unsorted row order. A
  // sub sheet reached twice adds its parts twice, while its nets merge by name.
  LONG subs = read_count(sheet, &IHostSheet::GetSubSheetCount);
  for (LONG i = 0; i < subs; ++i) {
    sheet->SelectSubSheet(i, &status);
    ComPtr<IHostSheet> sub;
    if (SUCCEEDED(sheet->GetSubSheet(sub.out())) && sub) CollectSheet(sub.get(), data);
  }
}

void CollectVariants(IHostDesign* design, std::vector<std::unique_ptr<CReportData>>* variants) {
  if (!design) return;
  LONG status = 0;
  LONG n = read_count(design, &IHostDesign::GetVariantCount);
  for (LONG v = 0; v < n; ++v) {
    design->SelectVariant(v, &status);
    // Each variant is held by pointer because its two table views refer to its own name and lists,
    // so it must stay put when the vector grows. Results are appended; earlier entries are kept.
    variants->push_back(
        std::make_unique<CReportData>(read_text(design, &IHostDesign::GetVariantName)));
    CReportData* data = variants->back().get();
    LONG sheets = read_count(design, &IHostDesign::GetTopSheetCount);
    for (LONG s = 0; s < sheets; ++s) {
      design->SelectTopSheet(s, &status);
      ComPtr<IHostSheet> sheet;
      if (SUCCEEDED(design->GetTopSheet(sheet.out())) && sheet) CollectSheet(sheet.get(), data);
    }
  }
}

}  // namespace xreflist
