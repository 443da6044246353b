/*
 * Lists the pins and nets of selected parts in a host design as an HTML page, a comma separated
 * file or both. Run drives it: Collect reads the design into a sorted tree of variants, parts,
 * sections and pins, ReadSettings proposes the paths, the showSheet callback can change them, and
 * then the files are opened, written, closed and shown. The tree and output are shared by these
 * steps, so their order matters. Collecting covers the first half of a 0 to 1000 progress range,
 * writing the second.
 */
#include "addins/pinreport/pin_report.h"

#include <cstdlib>
#include <cstring>

#include "addins/framework/addin_app.h"
#include "addins/reports/host_read.h"
#include "addins/reports/report_records.h"
#include "shared/paths.h"
#include "shared/sorting.h"

namespace pinreport {

using namespace reports;

// Texts of different length are compared by value, so "9" comes before "10", which strcmp would
// reverse. For plain digits of equal length strcmp already gives numeric order. If atol gives 0
// for either text, as for "A1", characters decide.
int ComparePins(const CObject* a, const CObject* b) {
  const std::string& x = static_cast<const CTextPair*>(a)->first;
  const std::string& y = static_cast<const CTextPair*>(b)->first;
  if (x.size() != y.size()) {
    long nx = std::atol(x.c_str()), ny = std::atol(y.c_str());
    if (nx && ny) return nx < ny ? -1 : nx > ny ? 1 : 0;
  }
  return std::strcmp(x.c_str(), y.c_str());
}

namespace {

int compare_sections(const CObject* a, const CObject* b) {
  return std::strcmp(static_cast<const CPinSection*>(a)->name.c_str(),
                     static_cast<const CPinSection*>(b)->name.c_str());
}

int compare_devices(const CObject* a, const CObject* b) {
  return compare_nocase(static_cast<const CPinPart*>(a)->device,
                        static_cast<const CPinPart*>(b)->device);
}

// Sorts owned objects with KTGen's quicksort.
template <class T>
void sort_owned(std::vector<std::unique_ptr<T>>& list,
                int (*compare)(const CObject*, const CObject*)) {
  // QSort works on plain pointers, so ownership is released into objects and handed back slot by
  // slot afterwards. The slots of list are null in between. The upper bound passed is the last
  // index, not the count.
  if (list.size() < 2) return;
  std::vector<CObject*> objects;
  for (auto& p : list) objects.push_back(p.release());
  QSort(objects, 0, static_cast<int>(objects.size()) - 1, compare);
  for (size_t i = 0; i < objects.size(); ++i) list[i].reset(static_cast<T*>(objects[i]));
}

// Leaves its second cell open, so the text that follows must close both that cell and the row.
const char kRow[] = "<TR>\n<TD WIDTH=25></TD>\n<TD WIDTH=75 ALIGN=\"LEFT\">\n";

std::string pair_row(const char* l1, const std::string& v1, const char* l2, const std::string& v2) {
  return std::string(kRow) + l1 + "\n</TD>\n<TD WIDTH=250 ALIGN=\"LEFT\">\n" + v1 +
         "</TD>\n<TD WIDTH=75 ALIGN=\"LEFT\">\n" + l2 + "\n</TD>\n<TD WIDTH=275 ALIGN=\"LEFT\">\n" +
         v2 + "\n</TD>\n</TR>\n";
}

// " %s   %02d:%02d:%02d": the date (taken again) and the local time.
std::string created_text() {
  std::tm now = report_local_time();
  return " " + report_date(now) + "   " + report_clock_text(now);
}

}  // namespace

void CPinPart::Write(ReportFile& file, bool html, const std::string& designFileName) const {
  std::string date = report_date(report_local_time());
  std::string s;
  if (html) {
    s += "<P ALIGN=\"CENTER\">\n<TABLE BORDER CELLSPACING=1 CELLPADDING=1 WIDTH=600>\n"
         "<TR><TD VALIGN=\"TOP\">\n";
    s += "<TABLE WIDTH=600 HEIGHT=50>\n";
    s += pair_row("NAME:", html_text(reference), "ALIAS:", html_text(device));
    s += pair_row("FILE:", html_text(designFileName), "DATE:", date);
    s += "</TABLE>\n<TABLE WIDTH=600>\n<TR><BR></TR>\n</TABLE>\n<TABLE WIDTH=600 HEIGHT=15>\n";
    s += std::string(kRow) +
         "FRAME:\n</TD>\n<TD WIDTH=250 ALIGN=\"LEFT\">\n</TD>\n<TD WIDTH=75 ALIGN=\"LEFT\">\n"
         "</TD>\n<TD WIDTH=275 ALIGN=\"LEFT\">\n</TD>\n</TR>\n";
    s += "</TABLE>\n</TD>\n</TR>\n";
    // Sections stand three to a band, as three 200 wide columns fill the 600 wide table. Seven
    // sections give bands 0 to 2, 3 to 5 and 6 alone, where std::min stops end at 7.
    for (size_t g = 0; g < sections.size(); g += 3) {
      size_t end = std::min(sections.size(), g + 3);
      s += "<TR>\n<TD VALIGN=\"TOP\">\n<TABLE BORDER>";
      for (size_t k = g; k < end; ++k)
        s += "<TD WIDTH=200 HEIGHT=16 ALIGN=\"CENTER\"><B>\n" + html_text(sections[k]->name) +
             "\n</B></TD>\n";
      s += "</TABLE>\n</TD>\n</TR>\n";
      s += "<TR>\n<TD VALIGN=\"TOP\">\n<TABLE BORDER>\n<TR>";
      for (size_t k = g; k < end; ++k) {
        s += "<TD WIDTH=200 HEIGHT=16 ALIGN=\"CENTER\">\n<TABLE BORDER WIDTH=200>\n";
        for (const auto& pin : sections[k]->pins)
          s += "<TR>\n<TD WIDTH=50>\n" + html_text(pin->first) +
               "\n</TD>\n<TD WIDTH=150 ALIGN=\"CENTER\">" + html_text(pin->second) +
               "\n</TD>\n</TR>\n";
        s += "</TABLE>\n</TD>\n";
      }
      s += "</TR>\n</TABLE>\n</TD>\n</TR>\n";
    }
    s += "<TR>\n<TD VALIGN=\"TOP\">\n<TABLE>\n<TD WIDTH=25></TD>\n<TD WIDTH=600>\ncreated on:" +
         created_text() + "\n</TD>\n</TABLE>\n</TD>\n</TR>\n</TABLE>\n</P>\n";
  } else {
    s += "\"Name\"," + comma_cell(reference) + ",\"Alias\"," + comma_cell(device) + ",\"File\"," +
         comma_cell(designFileName) + ",\"Date\"," + comma_cell(date) + "\n";
    // A section takes two columns below, pin number and net, so its name is followed by an empty
    // cell.
    for (const auto& section : sections) s += comma_cell(section->name) + ",\"\",";
    s += "\n";
    size_t rows = 0;
    // The longest section sets the number of rows: with 4 and 2 pins there are 4. The size test in
    // the loop keeps the index valid for the shorter one.
    for (const auto& section : sections) rows = std::max(rows, section->pins.size());
    for (size_t j = 0; j < rows; ++j) {
      for (const auto& section : sections)
        if (j < section->pins.size())
          s += comma_cell(section->pins[j]->first) + "," + comma_cell(section->pins[j]->second) +
               ",";
      s += "\n";
    }
    s += comma_cell("Date = " + created_text()) + "\n\n";
  }
  file.Put(s);
}

CPinReport::CPinReport(IHostApplication* host) : host_(host) {
  if (!host_) return;
  host_->AddRef();
  if (FAILED(host_->GetActiveDesign(&design_))) design_ = nullptr;
}

// Releases the references taken in the constructor. Run may already have closed the files, so
// Close has to accept a file that is not open.
CPinReport::~CPinReport() {
  htmlFile_.Close();
  commaFile_.Close();
  if (design_) design_->Release();
  if (host_) host_->Release();
}

// The host works on a current selection: its Get calls take no index, so each Select must come
// before the reads that depend on it. Parts, symbols and pins that the host cannot deliver are
// skipped.
void CPinReport::Collect() {
  if (!design_) return;
  LONG status = 0;
  LONG n = read_count(design_, &IHostDesign::GetVariantCount);
  for (LONG i = 0; i < n; ++i) {
    variants.push_back(std::make_unique<CPinVariant>());
    CPinVariant* variant = variants.back().get();
    design_->SelectVariant(i, &status);
    variant->name = read_text(design_, &IHostDesign::GetVariantName);
    LONG parts = read_count(design_, &IHostDesign::GetPartCount);
    for (LONG p = 0; p < parts; ++p) {
      design_->SelectPart(p, &status);
      ComPtr<IHostPart> part;
      if (FAILED(design_->GetPart(part.out())) || !part) continue;
      auto pp = std::make_unique<CPinPart>();
      pp->reference = read_text(part.get(), &IHostPart::GetReference);
      pp->shape = upper(read_text(part.get(), &IHostPart::GetShape));
      pp->value = read_text(part.get(), &IHostPart::GetValue);
      pp->device = upper(read_text(part.get(), &IHostPart::GetDevice));
      // One matching attribute on one section selects the whole part. Its sections are therefore
      // all read before the decision, and an unselected pp is freed at the end of the pass.
      bool selected = false;
      LONG sections = read_count(part.get(), &IHostPart::GetSectionCount);
      for (LONG k = 0; k < sections; ++k) {
        part->SelectSection(k, &status);
        ComPtr<IHostSymbol> symbol;
        if (FAILED(part->GetSymbol(symbol.out())) || !symbol) continue;
        auto section = std::make_unique<CPinSection>();
        LONG attributes = read_count(symbol.get(), &IHostSymbol::GetAttributeCount);
        for (LONG a = 0; a < attributes; ++a) {
          symbol->SelectAttribute(a, &status);
          std::string name, value;
          if (read_attribute(symbol.get(), &IHostSymbol::GetAttribute, &name, &value) &&
              !compare_nocase(name, "KT_IN_PINREPORT") && !compare_nocase(value, "TRUE"))
            selected = true;
        }
        LONG pins = read_count(symbol.get(), &IHostSymbol::GetPinCount);
        for (LONG j = 0; j < pins; ++j) {
          symbol->SelectPin(j, &status);
          ComPtr<IHostPin> pin;
          if (FAILED(symbol->GetPin(pin.out())) || !pin) continue;
          auto pair = std::make_unique<CTextPair>();
          read_attribute(pin.get(), &IHostPin::GetNumberAttribute, nullptr, &pair->first);
          ComPtr<IHostNet> net;
          if (SUCCEEDED(pin->GetNet(net.out())) && net)
            pair->second = read_text(net.get(), &IHostNet::GetName);
          else
            pair->second = "---";
          section->pins.push_back(std::move(pair));
        }
        sort_owned(section->pins, ComparePins);
        read_attribute(symbol.get(), &IHostSymbol::GetSection, nullptr, &section->name);
        pp->sections.push_back(std::move(section));
      }
      if (selected) {
        sort_owned(pp->sections, compare_sections);
        variant->parts.push_back(std::move(pp));
      }
    }
    // The loop body runs only when n is above zero, so the division is valid. Four variants give
    // 0, 125, 250 and 375.
    if (host_) host_->ProgressSet(500 * i / n);
    sort_owned(variant->parts, compare_devices);
  }
}

// Sets default paths from the host's program directory and the design's base name: base "amp"
// gives "amp.htm" and "amp.clist" there. It must run before the sheet is shown, which starts from
// these values.
bool CPinReport::ReadSettings() {
  if (!design_) return false;
  std::string path = design_path(design_);
  try {
    std::string drive, dir, name, ext;
    SplitPath(path.c_str(), drive, dir, name, ext);
    designFileName = host_text(BStr(bstr_from_utf8(name + ext)).get());
  } catch (const CFileException&) {
    designFileName.clear();
  }
  std::string directory;
  switch (host_program_directory(&directory)) {
    case HostRegistration::NoClassKey:
      return false;
    case HostRegistration::NotRegistered:
      AfxMessageBox(kHostNotFound, MB_OK);
      return false;
    case HostRegistration::Registered:
      break;
  }
  std::string base = ::design_base_name(path);
  output.htmlPath = directory + base + ".htm";
  output.commaPath = directory + base + ".clist";
  return true;
}

// Choosing no format also returns false. If the second file fails to open, the first stays open
// until Run calls CloseOutputFiles.
bool CPinReport::OpenOutputFiles() {
  if (!output.html && !output.comma) return false;
  if (output.html && !htmlFile_.Open(output.htmlPath)) return false;
  if (output.comma && !commaFile_.Open(output.commaPath)) return false;
  return true;
}

bool CPinReport::WriteReport() {
  size_t n = variants.size();
  auto write = [&](ReportFile& file, bool html) {
    for (size_t i = 0; i < n; ++i) {
      for (const auto& part : variants[i]->parts) part->Write(file, html, designFileName);
      // Continues from Collect's half of the range: four variants give 500, 625, 750 and 875.
      if (host_) host_->ProgressSet(static_cast<LONG>(500 + 500 * i / n));
    }
  };
  if (output.html) {
    htmlFile_.Put(
        "<HTML>\n<HEAD>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
        "charset=windows-1252\">\n");
    htmlFile_.Put(
        "<META NAME=\"Generator\" CONTENT=\"Morvisk\">\n<TITLE>pinreport</TITLE>\n</HEAD>\n"
        "<BODY>\n\n\n");
    write(htmlFile_, true);
    htmlFile_.Put("\n</BODY>\n</HTML>\n");
  }
  if (output.comma) write(commaFile_, false);
  return true;
}

bool CPinReport::CloseOutputFiles() {
  // Both files are closed even when the first Close fails, because the second call stands before
  // the && and is not skipped.
  bool good = htmlFile_.Close();
  return commaFile_.Close() && good;
}

bool CPinReport::Run() {
  if (!host_) return false;
  host_->ProgressStart(0, 1000);
  Collect();
  // The tests run left to right, so the paths are ready before the sheet opens and an empty
  // showSheet is not called. A false result ends the run before a file is opened.
  if (!ReadSettings() || !showSheet || !showSheet(output)) {
    host_->ProgressEnd();
    return false;
  }
  if (!OpenOutputFiles()) {
    host_->ProgressEnd();
    CloseOutputFiles();
    return false;
  }
  WriteReport();
  // Closing comes before the viewers start, so they find finished files; if a close fails, no
  // viewer is started.
  bool written = CloseOutputFiles();
  host_->ProgressEnd();
  if (!written) return false;
  if (output.html) start_html_viewer(output.htmlPath);
  if (output.comma) start_text_viewer(output.commaPath);
  return true;
}

}  // namespace pinreport
