/*
 * Turns a design into bill of materials rows and writes them in the classic, comma or HTML style.
 * Collect walks variants, parts, sections and symbol attributes, and FindItem decides whether a
 * part joins an existing row or starts a new one. Records must run before rows are sorted by "#",
 * because it refreshes the count text that SortText hands out. Write fills in missing values just
 * before it prints each row, so grouping still sees the values as the host gave them.
 */
#include "addins/reports/bom_data.h"

#include "addins/reports/host_read.h"

namespace bom {

using namespace reports;

const char* const kFixedKeys[5] = {"#", "KT_VALUE", "KT_DEVICE", "KT_PKGTYPE", "Refdes"};

// Brings a cell to column 24 with tab stops of eight: length 1 gives 30 / 8 = 3 tabs, length 8
// gives 2, length 23 gives 1. From length 24 on no tab is added. The subtraction is signed because
// a size_t would wrap for texts longer than 31.
std::string tab_fill(size_t n) {
  long tabs = (31 - static_cast<long>(n)) / 8;
  return tabs > 0 ? std::string(static_cast<size_t>(tabs), '\t') : std::string();
}

namespace {

std::string joined(const std::vector<std::string>& list) {
  std::string s;
  for (size_t i = 0; i < list.size(); ++i) s += (i ? "," : "") + list[i];
  return s;
}

}  // namespace

// Points into the item, so the result lasts only as long as the item and its text. Null tells the
// caller that the key is "#", "Refdes" or an attribute name.
const std::string* CBomItem::FixedText(const std::string& key) const {
  if (key == "KT_VALUE") return &value;
  if (key == "KT_DEVICE") return &device;
  if (key == "KT_PKGTYPE") return &package;
  return nullptr;
}

std::string CBomItem::PreviewText(const std::string& key) const {
  if (key == "#") return std::to_string(references.size());
  if (key == "Refdes") return joined(references);
  if (const std::string* t = FixedText(key)) return *t;
  return LastValue(key);
}

// Returns views to avoid copies, so the item must stay unchanged while they are in use. The count
// is as old as the last Records call, and "Refdes" sorts by the first reference alone.
std::string_view CBomItem::SortText(const std::string& key) const {
  if (key == "#") return count_;
  if (key == "Refdes")
    return references.empty() ? std::string_view() : std::string_view(references[0]);
  if (const std::string* t = FixedText(key)) return *t;
  return FirstValue(key);
}

// Runs after grouping, so a part with value "?" and one whose value equals the device name keep
// separate rows although both print the same value.
void CBomItem::ApplyValueRule() {
  if (value.empty() || value == "?") value = device;
}

void CBomItem::WriteRow(ReportFile& file, int style, const std::vector<std::string>& keys) const {
  std::string s;
  if (style == kHtml) s = "<TR>\n";
  size_t refdesColumn = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string& key = keys[i];
    if (key == "Refdes") refdesColumn = i;
    const std::string* fixed = FixedText(key);
    // Null also marks an attribute the item lacks: HTML then shows "-", while the other two styles
    // leave the cell empty.
    const CNameValue* a = fixed || key == "#" || key == "Refdes" ? nullptr : FindAttribute(key);
    std::string attr = a ? a->value : "";
    if (style == kClassic) {
      std::string text;
      if (key == "#") {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%3d", static_cast<int>(references.size()));
        text = buf;
      } else if (key == "Refdes") {
        text = GetReference(0);
      } else {
        text = fixed ? *fixed : attr;
      }
      s += text + tab_fill(text.size());
    } else if (style == kComma) {
      if (i) s += ",";
      if (key == "#") s += std::to_string(references.size());
      else if (key == "Refdes") s += comma_cell(joined(references));
      else s += comma_cell(fixed ? *fixed : attr);
    } else {
      s += "<TD WIDTH=200 HEIGHT=16 ALIGN=\"CENTER\">\n";
      if (key == "#") {
        s += std::to_string(references.size());
      } else if (key == "Refdes") {
        s += "<TABLE>\n<TR>";
        // Breaks the list after every five references, so seven make a row of five and a row of
        // two. The comma comes before the break and ends the first row.
        for (size_t r = 0; r < references.size(); ++r) {
          if (r) s += ",";
          if (r && r % 5 == 0) s += "</TR>\n<TR>\n";
          s += html_text(references[r]);
        }
        s += "</TR>\n</TABLE>\n";
      } else {
        s += fixed ? html_text(*fixed) : a ? html_text(attr) : "-";
      }
      s += "\n</TD>\n";
    }
  }
  s += style == kHtml ? "</TR>\n" : "\n";
  // The first reference already stands in the row; the others get a line each, indented three tabs
  // per column before "Refdes". At index 4 that is 12 tabs, matching the 24-column cells of
  // tab_fill.
  if (style == kClassic)
    for (size_t r = 1; r < references.size(); ++r)
      s += std::string(3 * refdesColumn, '\t') + references[r] + "\n";
  file.Put(s);
}

CBomItem* CReportVariant::FindItem(const std::string& package, const std::string& value,
                                   const std::string& device) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    CBomItem* item = items_.Get(i);
    if (!compare_nocase(item->package, package) && !compare_nocase(item->value, value) &&
        !compare_nocase(item->device, device))
      return item;
  }
  return nullptr;
}

// AddReference leaves count_ alone, so the counts are rebuilt here. Views taken earlier from
// SortText for "#" must not be used after another call.
std::vector<CObject*>& CReportVariant::Records() {
  for (size_t i = 0; i < items_.size(); ++i) {
    CBomItem* item = items_.Get(i);
    item->count_ = std::to_string(item->references.size());
  }
  return items_.items;
}

void CReportVariant::Write(ReportFile& file, int style, const std::vector<std::string>& sort) {
  if (style == kHtml) WriteHtmlColumns(file, sort);
  for (size_t i = 0; i < items_.size(); ++i) {
    items_.Get(i)->ApplyValueRule();
    items_.Get(i)->WriteRow(file, style, sort);
  }
  if (style == kClassic) file.Put("\nCurrent processed Variant : " + name_ + "\n\n");
  else if (style == kComma) file.Put(name_ + "\n");
  else WriteHtmlTableEnd(file);
}

void Collect(IHostDesign* design, IHostApplication* host,
             std::vector<std::unique_ptr<CReportVariant>>* variants) {
  if (!design) return;
  LONG status = 0;
  LONG n = read_count(design, &IHostDesign::GetVariantCount);
  for (LONG v = 0; v < n; ++v) {
    // The getters take no index and read whatever is selected, so each Select call has to come
    // before the reads that depend on it.
    design->SelectVariant(v, &status);
    variants->push_back(
        std::make_unique<CReportVariant>(read_text(design, &IHostDesign::GetVariantName)));
    CReportVariant* variant = variants->back().get();
    LONG parts = read_count(design, &IHostDesign::GetPartCount);
    for (LONG p = 0; p < parts; ++p) {
      design->SelectPart(p, &status);
      ComPtr<IHostPart> part;
      if (FAILED(design->GetPart(part.out())) || !part) continue;
      std::string reference = read_text(part.get(), &IHostPart::GetReference);
      std::string shape = read_text(part.get(), &IHostPart::GetShape);
      std::string value = read_text(part.get(), &IHostPart::GetValue);
      std::string device = read_text(part.get(), &IHostPart::GetDevice);
      // The raw texts are looked up although package and device are stored in upper case; this
      // works because FindItem ignores case. The value keeps the spelling of the first part in the
      // group.
      CBomItem* item = variant->FindItem(shape, value, device);
      if (!item) {
        auto fresh = std::make_unique<CBomItem>();
        fresh->package = upper(shape);
        fresh->value = value;
        fresh->device = upper(device);
        item = variant->AddItem(std::move(fresh));
      }
      item->AddReference(reference);
      LONG sections = read_count(part.get(), &IHostPart::GetSectionCount);
      for (LONG k = 0; k < sections; ++k) {
        part->SelectSection(k, &status);
        ComPtr<IHostSymbol> symbol;
        ComPtr<IHostPart> placed;
        // The placed part is fetched only as a test: a section whose symbol has none adds no
        // attributes, though its part's reference is already counted.
        if (FAILED(part->GetSymbol(symbol.out())) || !symbol ||
            FAILED(symbol->GetPart(placed.out())) || !placed)
          continue;
        LONG attributes = read_count(symbol.get(), &IHostSymbol::GetAttributeCount);
        for (LONG a = 0; a < attributes; ++a) {
          symbol->SelectAttribute(a, &status);
          CNameValue nv;
          // Attributes of all parts in the group pile up in one list, repeated names included.
          if (read_attribute(symbol.get(), &IHostSymbol::GetAttribute, &nv.name, &nv.value))
            item->attributes.push_back(std::move(nv));
        }
      }
    }
    // Covers the first half of the 0 to 1000 range that CReportJob::Run starts: four variants give
    // 0, 125, 250 and 375. n cannot be zero inside the loop.
    if (host) host->ProgressSet(500 * v / n);
  }
}

}  // namespace bom
