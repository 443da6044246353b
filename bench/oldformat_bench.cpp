// The old-format import of a generated sheet: 10,000 wires, 10,000 labels
// on them, 5,000 junctions inside them and 2,000 placed parts of a
// four-gate shape (500 packages), read and converted into the host stand-in
// in process, as hostrun runs it. Aim: under 2 s.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "addins/framework/addin_identity.h"
#include "outside/host/host_app.h"
#include "platform/com/creation.h"

// Writes a synthetic sheet to a temporary file, then drives the add-in through its COM entry point
// as a host would: class factory, instance, connect, register commands, run the command by name.
// The host object carries the input path, the canned dialog answers and the output stream, and
// receives the converted design. Connecting and registering happen once, before the timed loop;
// each iteration only resets the host's state and runs the command.
extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out);

namespace {

std::string generate() {
  std::ostringstream f;
  f << "*P MRV\r\n4 60 00000000\r\n-400, -400, 100000, 100000, 25;\r\n*R BENCH.SCH\r\n"
       "*SGATE4\r\n100 80\r\n1,12,0,0,60,0,60,80,0,80,0,0;\r\n0,2,0,20,\r\n0,2,0,60,\r\n"
       "4,0,100,40;\r\n;\r\n0 -10 50 40 35 12 4 REFDES=U\r\n0 -10 50 40 35 12 4 PARTS=4\r\n"
       "0 0 0 20 35 1 4 #=1,4,9,12\r\n0 0 0 60 35 1 4 #=2,5,10,13\r\n"
       "0 0 100 40 35 1 4 #=3,6,8,11\r\n;\r\n";
  // Packages stand 50 to a row, 1000 apart, with their gates 200 apart, named U1A to U1D and so
  // on. Their y stays at or below 9000, well clear of the wires, which start at 100000.
  for (int p = 0; p < 500; ++p)
    for (int g = 0; g < 4; ++g)
      f << "*C " << (p % 50) * 1000 + g * 200 << " " << (p / 50) * 1000 << " 0 GATE4\r\n"
        << "0 -30 50 40 35 12 4 REFDES=U" << p + 1 << static_cast<char>('A' + g) << "\r\n;\r\n";
  // Start of wire i, 100 to a row. Wires are 300 long at a pitch of 400, so neighbours in a row
  // stay 100 apart and do not join.
  auto at = [](int i, int* x, int* y) {
    *x = (i % 100) * 400;
    *y = 100000 + (i / 100) * 50;
  };
  int x, y;
  for (int i = 0; i < 10000; ++i) {
    at(i, &x, &y);
    f << "*LV 1 " << x << " " << y << " " << x + 300 << " " << y << " 0 0 0\r\n";
  }
  for (int i = 0; i < 10000; ++i) {
    at(i, &x, &y);
    f << "*A " << x + 10 << " " << y + 10 << " " << x + 100 << " " << y << " 35 1 128 LABEL=N" << i
      << "\r\n";
  }
  for (int i = 0; i < 5000; ++i) {
    // Every second wire gets a junction at its middle: i = 3 takes wire 6, which starts at x 2400,
    // and lands on x 2550.
    at(2 * i, &x, &y);
    f << "*V " << x + 150 << "\r\n" << y << " 0 0 0;\r\n";
  }
  char name[] = "/tmp/oldformat_bench_XXXXXX";
  int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before its name is returned.
  std::ofstream(name, std::ios::binary) << f.str();
  return name;
}

void Import(benchmark::State& state) {
  static const std::string file = generate();
  // Declared before app, which keeps a pointer to it, so that it is destroyed after app.
  std::ostringstream sink;
  ComPtr<host::HostApp> app = ComPtr<host::HostApp>::adopt(host::host_app_create());
  app->out = &sink;
  ComPtr<IClassFactory> factory;
  ComPtr<IHostAddIn> conn;
  DllGetClassObject(guid_literal(addin_identity().clsid), IID_IClassFactory, factory.out_void());
  if (factory) factory->CreateInstance(nullptr, IID_IHostAddIn, conn.out_void());
  LONG out = 0;
  VARIANT_BOOL ok = 0, registered = 0;
  // A failed class lookup or creation leaves conn null, so this one test covers every earlier
  // step.
  if (!conn || FAILED(conn->ConnectAddIn(app.get(), 1, &out, &ok)) || !ok) {
    state.SkipWithError("oldsheetin did not connect");
    return;
  }
  conn->RegisterCommands(VARIANT_TRUE, &registered);
  app->import_file = file;
  size_t wires = 0;
  for (auto _ : state) {
    // A fresh design for each run keeps the wire count from adding up over the iterations.
    app->design = std::make_shared<host::Design>();
    app->box_answers = {2};  // no package file
    LONG data = 0;
    app->run_method(1, "oldsheetinCommandMethod", &data);
    if (data != 0) state.SkipWithError("the import failed");
    wires = app->design->sheets.empty() ? 0 : app->design->sheets[0].wires.size();
    // Drops the text of this run so that the output does not grow from one iteration to the next.
    sink.str("");
  }
  state.counters["wires"] = static_cast<double>(wires);
  conn->DisconnectAddIn(0);
  app->release_addins();
  std::remove(file.c_str());
}
BENCHMARK(Import)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
