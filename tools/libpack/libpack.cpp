// libpack: packs readable entry texts into a library file (".L55").
//
//   libpack [--old] [--name-size N] [--slots K] [--dir-offset D] OUT ENTRY...
//
// ENTRY is NAME=FILE, or FILE alone for an entry named after the file's stem.
// Each entry's text is the file's bytes as they are. --old writes the older
// signature "Korvanti-LIB" (directory at 20); the default "Korvanti LIB"
// stores the directory offset D (default 22, right after the header). N is
// the name field size (default 20), K the number of directory slots (default:
// one per entry; the rest stay empty). The output is written to OUT.tmp and
// renamed, so a failed run leaves no half-written library.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Entry {
  std::string name;
  std::string text;
};

int fail(const std::string& text) {
  std::fprintf(stderr, "libpack: %s\n", text.c_str());
  return 1;
}

void put16(std::string& out, int32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool number_arg(const char* text, long low, long high, long* out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (!*text || *end || v < low || v > high) return false;
  *out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool old_layout = false;
  long name_size = 20, slots = -1, dir_offset = 22;
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
    std::string opt = argv[i];
    if (opt == "--old") {
      old_layout = true;
      continue;
    }
    if (i + 1 >= argc) return fail("missing value after " + opt);
    const char* value = argv[++i];
    bool ok = opt == "--name-size"    ? number_arg(value, 1, 255, &name_size)
              : opt == "--slots"      ? number_arg(value, 0, 32767, &slots)
              : opt == "--dir-offset" ? number_arg(value, 22, 32767, &dir_offset)
                                      : false;
    if (!ok) return fail("bad option " + opt + " " + value);
  }
  if (i >= argc) return fail("usage: libpack [--old] [--name-size N] [--slots K] [--dir-offset D] OUT ENTRY...");
  std::string out_path = argv[i++];

  std::vector<Entry> entries;
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    size_t eq = arg.find('=');
    std::string file = eq == std::string::npos ? arg : arg.substr(eq + 1);
    std::string name = eq == std::string::npos ? std::filesystem::path(file).stem().string() : arg.substr(0, eq);
    if (name.empty() || static_cast<long>(name.size()) > name_size)
      return fail("entry name '" + name + "' is empty or longer than the name size");
    if (name.find('\0') != std::string::npos || name.back() == ' ') return fail("bad entry name '" + name + "'");
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot read " + file);
    entries.push_back({name, std::string(std::istreambuf_iterator<char>(in), {})});
  }
  if (slots < 0) slots = static_cast<long>(entries.size());
  if (slots < static_cast<long>(entries.size())) return fail("fewer slots than entries");

  long dir = old_layout ? 20 : dir_offset;
  long slot_size = name_size + 10;
  std::string out(old_layout ? "Korvanti-LIB" : "Korvanti LIB");
  out.resize(16, '\0');
  put16(out, static_cast<int32_t>(slots));
  put16(out, static_cast<int32_t>(name_size));
  if (!old_layout) put16(out, static_cast<int32_t>(dir));
  out.resize(static_cast<size_t>(dir), '\0');

  int64_t data_at = dir + static_cast<int64_t>(slots) * slot_size;
  for (long s = 0; s < slots; ++s) {
    std::string slot;
    if (s < static_cast<long>(entries.size())) {
      const Entry& e = entries[static_cast<size_t>(s)];
      if (data_at > INT32_MAX) return fail("library too large");
      put16(slot, 1);
      put32(slot, static_cast<uint32_t>(data_at));
      slot.append(3, '\0');
      slot += e.name;
      slot.resize(static_cast<size_t>(9 + name_size), ' ');
      data_at += static_cast<int64_t>(e.text.size());
    }
    slot.resize(static_cast<size_t>(slot_size), '\0');
    out += slot;
  }
  for (const Entry& e : entries) out += e.text;
  if (out.size() > static_cast<size_t>(INT32_MAX)) return fail("library too large");

  std::string tmp = out_path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    f.close();
    if (!f) {
      std::filesystem::remove(tmp);
      return fail("cannot write " + out_path);
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, out_path, ec);
  if (ec) {
    std::filesystem::remove(tmp);
    return fail("cannot write " + out_path + ": " + ec.message());
  }
  return 0;
}
