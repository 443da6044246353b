// The cross reference of a large host design: collecting 50,000 placed
// parts with 100,000 pins on 10,000 nets through the host's interfaces,
// then sorting the part and net tables by the default keys. Aim: under 2 s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "addins/reports/xref_data.h"
#include "outside/host/host_app.h"
#include "outside/host/host_objects.h"

namespace {

// Builds one synthetic schematic in memory, then times a single pass that wraps it as a host
// design, collects its variants and sorts the first one's part and net tables. The design is made
// before the timed loop, so generating it costs the measurement nothing.
std::shared_ptr<host::Design> generated_design() {
  auto d = std::make_shared<host::Design>();
  d->path = "/bench/big.sch";
  d->variants.push_back({"Standard", {}});
  const int kParts = 50000, kNets = 10000, kSheets = 10;
  for (int n = 0; n < kNets; ++n) d->nets.push_back({"N" + std::to_string(n), n + 1, {}, {}});
  for (int s = 0; s < kSheets; ++s) d->sheets.push_back({});
  for (int p = 0; p < kParts; ++p) {
    std::string ref = "R" + std::to_string(p);
    d->parts.push_back({ref, "0805", std::to_string(p % 97) + "k", "RES", 1, ""});
    // Parts are dealt round the sheets in turn, 5,000 to each. The sheets must all exist by now,
    // since this indexes them directly.
    host::Sheet& sheet = d->sheets[static_cast<size_t>(p % kSheets)];
    sheet.name = "Sheet" + std::to_string(p % kSheets);
    host::Symbol sym;
    sym.part = ref;
    sym.tag = "T" + std::to_string(p);
    sym.attributes.push_back({"Tolerance", "5%"});
    for (int k = 0; k < 2; ++k) {
      host::Pin pin;
      // Consecutive pins take consecutive nets, wrapping at 10,000: part 4999 gets N9998 and
      // N9999, part 5000 starts again at N0. Each net so ends up with 10 pins.
      pin.net = "N" + std::to_string((p * 2 + k) % kNets);
      pin.number.value = std::to_string(k + 1);
      sym.pins.push_back(pin);
    }
    sheet.symbols.push_back(std::move(sym));
  }
  return d;
}

void BM_CrossReference(benchmark::State& state) {
  auto design = generated_design();
  auto log = std::make_shared<host::CallLog>();
  log->enabled = false;
  const std::vector<std::string> sort = {"Item name", "Refdes", "KT_DEVICE", "KT_VALUE",
                                         "KT_PKGTYPE", "Tag", "Sheet"};
  const std::vector<std::string> netSort = {"Net name", "Sheet"};
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    ComPtr<IHostDesign> d = ComPtr<IHostDesign>::adopt(host::make_design(design, log));
    // Declared after the design pointer, so the collected data is destroyed before that pointer at
    // the end of each pass.
    std::vector<std::unique_ptr<xreflist::CReportData>> variants;
    xreflist::CollectVariants(d.get(), &variants);
    variants[0]->Sort(sort, false);
    variants[0]->SortNets(netSort, false);
    // Read before printing, so the printed seconds leave out the output and the clean-up, which
    // the benchmark's own figure includes.
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("cross reference of %zu parts and %zu nets: %.3f s\n", variants[0]->PartCount(),
                variants[0]->NetCount(), s);
    benchmark::DoNotOptimize(variants);
  }
}
BENCHMARK(BM_CrossReference)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
