#include "libs/records/libfile.h"

#include <cstring>

#include "libs/records/memory.h"

namespace {

constexpr int32_t kSlotExtra = 10;   // used word, data offset, 3 unread bytes, name terminator
constexpr int32_t kNameAt = 9;       // name field within a slot
constexpr int32_t kHeaderOld = 20;   // older layout: directory right after the counts
constexpr int32_t kHeaderNew = 22;   // new layout: counts and directory offset

// The slot read last, shared by every open library.
struct LibEntryBuffer {
  const LibFile* owner;           // library whose slot is held, null when none
  uint16_t used;                  // used word of the slot
  uint32_t data_offset;           // where the entry's text begins
  char name[LIB_MAX_NAME + 1];    // name without trailing blanks
} g_entry;

int16_t le16(const unsigned char* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

uint32_t le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

bool seek(LibFile* lib, long offset, int whence) {
  if (lib->stream) return scan_seek(lib->stream, static_cast<int32_t>(offset), whence) == 0;
  return std::fseek(lib->file, offset, whence == 2 ? SEEK_END : SEEK_SET) == 0;
}

bool read_exact(FILE* f, unsigned char* buf, size_t n) { return std::fread(buf, 1, n, f) == n; }

// Reads slot n into the entry buffer; false when it cannot be read.
bool read_slot(LibFile* lib, int32_t n) {
  int32_t slot = lib->name_size + kSlotExtra;
  unsigned char buf[LIB_MAX_NAME + kSlotExtra];
  lib->current_entry = -1;
  g_entry.owner = nullptr;
  if (!seek(lib, lib->dir_offset + static_cast<long>(n) * slot, 0) || !read_exact(lib->file, buf, slot))
    return false;
  g_entry.used = static_cast<uint16_t>(le16(buf));
  g_entry.data_offset = le32(buf + 2);
  size_t len = strnlen(reinterpret_cast<const char*>(buf + kNameAt), static_cast<size_t>(lib->name_size));
  while (len > 0 && buf[kNameAt + len - 1] == ' ') --len;
  std::memcpy(g_entry.name, buf + kNameAt, len);
  g_entry.name[len] = '\0';
  g_entry.owner = lib;
  lib->current_entry = static_cast<int16_t>(n);
  return true;
}

// The header is sound when the signature is one of the two, the counts are
// not negative, a name fits the entry buffer and the directory lies after
// the header and inside the file.
bool read_header(LibFile* lib) {
  unsigned char head[kHeaderNew];
  if (!seek(lib, 0, 0) || !read_exact(lib->file, head, 16)) return false;
  const char* sig = reinterpret_cast<const char*>(head);
  if (strnlen(sig, 16) == 16) return false;
  if (std::strcmp(sig, LIB_SIGNATURE_OLD) == 0) lib->new_layout = 0;
  else if (std::strcmp(sig, LIB_SIGNATURE) == 0) lib->new_layout = 1;
  else return false;
  int32_t header = lib->new_layout ? kHeaderNew : kHeaderOld;
  if (!read_exact(lib->file, head + 16, static_cast<size_t>(header - 16))) return false;
  lib->entry_count = le16(head + 16);
  lib->name_size = le16(head + 18);
  int32_t dir = lib->new_layout ? le16(head + 20) : kHeaderOld;
  if (lib->entry_count < 0 || lib->name_size < 1 || lib->name_size > LIB_MAX_NAME || dir < header) return false;
  lib->dir_offset = static_cast<uint16_t>(dir);
  if (!seek(lib, 0, 2)) return false;
  long size = std::ftell(lib->file);
  if (size < 0 || size > INT32_MAX) return false;
  lib->file_size = static_cast<int32_t>(size);
  int64_t dir_end = dir + static_cast<int64_t>(lib->entry_count) * (lib->name_size + kSlotExtra);
  return dir_end <= lib->file_size;
}

}  // namespace

LibFile* lib_open(FILE* file, ScanStream* stream) {
  if (!file) return nullptr;
  auto* lib = static_cast<LibFile*>(MEM_ALLOC(sizeof(LibFile)));
  if (!lib) return nullptr;
  lib->tag = LIB_TAG;
  lib->file = file;
  lib->stream = stream;
  if (!read_header(lib)) {
    mem_free(lib);
    return nullptr;
  }
  lib->current_entry = -1;
  lib->first_empty = -1;
  return lib;
}

LibFile* lib_open_stream(ScanStream* stream) { return lib_open(scan_file(stream), stream); }

void lib_close(LibFile* lib) {
  if (!lib) return;
  if (!lib->stream) std::fclose(lib->file);
  if (g_entry.owner == lib) g_entry.owner = nullptr;
  lib->tag = LIB_CLOSED;
  mem_free(lib);
}

int lib_read_entry(LibFile* lib, int32_t n) {
  if (n < 0 || n >= lib->entry_count) return -1;
  if (!read_slot(lib, n)) return -1;
  return g_entry.name[0] ? 0 : -1;
}

const char* lib_entry_name(LibFile* lib, int32_t n) { return lib_read_entry(lib, n) == 0 ? g_entry.name : nullptr; }

int32_t lib_find(LibFile* lib, const char* name) {
  lib->first_empty = -1;
  for (int32_t i = 0; i < lib->entry_count; ++i) {
    if (!read_slot(lib, i)) return -1;
    if (g_entry.used == 0) {
      lib->first_empty = static_cast<int16_t>(i);
      return -1;
    }
    if (std::strcmp(g_entry.name, name) == 0) return i;
  }
  return -1;
}

FILE* lib_seek_entry(LibFile* lib, int32_t n) {
  if (n < 0 || n >= lib->entry_count) return nullptr;
  // The buffer is shared: another library may have read into it since.
  if ((lib->current_entry != n || g_entry.owner != lib) && !read_slot(lib, n)) return nullptr;
  if (g_entry.data_offset > static_cast<uint32_t>(lib->file_size)) return nullptr;
  if (!seek(lib, static_cast<long>(g_entry.data_offset), 0)) return nullptr;
  return lib->file;
}

FILE* lib_open_entry(LibFile* lib, const char* name) {
  int32_t n = lib_find(lib, name);
  return n < 0 ? nullptr : lib_seek_entry(lib, n);
}
