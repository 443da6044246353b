/*
 * Looks up numbered texts in files of fixed-size records. A file is either kept open and read at
 * each lookup, or loaded whole into a linked list and closed at once. Both ways end in one shared
 * buffer, where escapes are resolved, so a returned text lasts only until the next lookup in any
 * file. Closing frees the list and whatever file is still open.
 */
#include "libs/records/msgfile.h"

#include <cstring>

#include "libs/base/format.h"
#include "libs/records/memory.h"
#include "libs/records/paths.h"

// A loaded text: the link, then the text with its NUL right behind the node.
struct MsgText {
  MsgText* next;
};

namespace {

struct MsgState {
  char buffer[MSG_RECORD_MAX];  // the text of the last lookup, shared by every file
};
MsgState g;

// Every message file is opened here.
FILE* open_binary(const char* path) {
  return path && *path ? path_fopen(path, "rb", nullptr) : nullptr;
}

char* text_of(MsgText* node) {
  return reinterpret_cast<char*>(node + 1);
}

// Appends every message of the open file; false when it holds none or
// memory ran out.
bool load_all(MsgFile* mf) {
  char record[MSG_RECORD_MAX];
  MsgText** tail = &mf->texts;
  // Loading stops at the first record that cannot be read; a last record cut off before its NUL is
  // not kept.
  for (int32_t number = 0; msg_read_record(mf->file, number, record, mf->record_size) == 0;
       ++number) {
    size_t len = std::strlen(record);
    auto* node = static_cast<MsgText*>(MEM_ALLOC(sizeof(MsgText) + len + 1));
    if (!node) return false;
    std::memcpy(text_of(node), record, len + 1);
    *tail = node;
    // The allocator zero-fills, so the new node's link is already null and ends the list.
    tail = &node->next;
  }
  return mf->texts != nullptr;
}

void free_texts(MsgFile* mf) {
  for (MsgText* node = mf->texts; node;) {
    MsgText* next = node->next;
    mem_free(node);
    node = next;
  }
  mf->texts = nullptr;
}

char escaped(char c) {
  switch (c) {
    case 'b': case 'B': return '\b';
    case 'f': case 'F': return '\f';
    case 'n': case 'N': return '\n';
    case 'r': case 'R': return '\r';
    case 't': case 'T': return '\t';
    default: return '\\';
  }
}

// Each backslash pair becomes one character; the scan goes on after it, and
// a backslash at the very end stays.
void resolve_escapes(char* s) {
  // Works in place because the output never gets ahead of the input. An unknown pair such as \q
  // becomes a single backslash and loses its q.
  char* out = s;
  for (const char* in = s; *in;) {
    if (in[0] == '\\' && in[1]) {
      *out++ = escaped(in[1]);
      in += 2;
    } else {
      *out++ = *in++;
    }
  }
  *out = 0;
}

}  // namespace

int msg_read_record(FILE* file, int32_t number, char* buffer, uint16_t record_size) {
  buffer[0] = 0;
  if (!file || record_size < 1) return -1;
  // The first record_size bytes are skipped: with records of 80 bytes, message 0 starts at 80 and
  // message 2 at 240.
  int64_t offset = int64_t{record_size} * (int64_t{number} + 1);
  if (offset < 0 || std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return -1;
  int32_t n = 0;
  // One byte is kept for the NUL, so a text that fills its record loses the last character.
  for (; n < record_size - 1; ++n) {
    int c = std::fgetc(file);
    if (c == EOF) {
      buffer[n] = 0;
      return -1;
    }
    buffer[n] = static_cast<char>(c);
    if (c == 0) return 0;
  }
  buffer[n] = 0;
  return 0;
}

MsgFile* msg_open(const char* path, int keep_open, uint16_t record_size) {
  // With a size of 1 every read would succeed with an empty text, and loading would never end.
  if (record_size < 2 || record_size > MSG_RECORD_MAX) return nullptr;
  FILE* file = open_binary(path);
  if (!file) return nullptr;
  auto* mf = static_cast<MsgFile*>(MEM_ALLOC(sizeof(MsgFile)));
  if (!mf) {
    std::fclose(file);
    return nullptr;
  }
  mf->tag = MSG_FILE_TAG;
  mf->keep_open = keep_open ? 1 : 0;
  mf->record_size = record_size;
  mf->file = file;
  mf->texts = nullptr;
  if (keep_open) return mf;
  bool any = load_all(mf);
  std::fclose(file);
  mf->file = nullptr;
  if (!any) {
    // When memory runs out, the texts loaded so far must go too.
    free_texts(mf);
    mem_free(mf);
    return nullptr;
  }
  return mf;
}

void msg_close(MsgFile* file) {
  if (!file) return;
  if (file->file) std::fclose(file->file);
  file->file = nullptr;
  free_texts(file);
  file->tag = MSG_FILE_CLOSED;
  mem_free(file);
}

const char* msg_text(MsgFile* file, int32_t number) {
  // The placeholder goes in first, so a failed lookup returns it. Records are read into a local
  // array because a failed read may leave partial text.
  string_format(g.buffer, "MSG : %d", number);
  if (file && number >= 0) {
    if (file->keep_open) {
      char record[MSG_RECORD_MAX];
      if (msg_read_record(file->file, number, record, file->record_size) == 0)
        std::strcpy(g.buffer, record);
    } else {
      MsgText* node = file->texts;
      for (int32_t i = 0; node && i < number; ++i) node = node->next;
      if (node) std::strcpy(g.buffer, text_of(node));
    }
  }
  // Stored texts keep their escapes; only the copy in the buffer is changed.
  resolve_escapes(g.buffer);
  return g.buffer;
}
