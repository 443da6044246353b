#include "libs/records/text_stream.h"

#include <cstring>

#include "libs/records/file_open.h"
#include "libs/records/memory.h"

namespace {

// Next raw byte of the file, or -1 at its end; fills the buffer as needed.
int raw_next(ScanStream* s) {
  if (s->position >= s->bytes_read) {
    if (s->at_end) return -1;
    size_t got = std::fread(s->buffer, 1, SCAN_BLOCK, s->file);
    s->bytes_read = static_cast<int32_t>(got);
    s->position = 0;
    if (got < static_cast<size_t>(SCAN_BLOCK)) s->at_end = 1;
    if (got == 0) return -1;
  }
  return s->buffer[s->position++];
}

// Puts back the byte raw_next just returned (it is still in the buffer).
void raw_unread(ScanStream* s) { --s->position; }

void drop_buffer(ScanStream* s) {
  s->bytes_read = 0;
  s->position = SCAN_BLOCK;
  s->at_end = 0;
}

}  // namespace

ScanStream* scan_open(const char* path) { return scan_open_ex(path, 0); }

ScanStream* scan_open_mode(const char* path, int binary) { return scan_open_ex(path, binary); }

ScanStream* scan_open_ex(const char* path, int binary) {
  // The C library's text mode changes nothing on Linux; CR LF is handled here.
  FILE* f = file_open(path, "rb");
  if (!f) return nullptr;
  auto* s = static_cast<ScanStream*>(MEM_ALLOC(sizeof(ScanStream)));
  if (!s) {
    std::fclose(f);
    return nullptr;
  }
  s->tag = SCAN_TAG;
  s->file = f;
  s->line_number = 1;
  s->last_token[0] = '\0';
  s->binary = binary ? 1 : 0;
  drop_buffer(s);
  return s;
}

void scan_close(ScanStream* stream) {
  if (!stream) return;
  std::fclose(stream->file);
  stream->tag = SCAN_CLOSED;
  mem_free(stream);
}

FILE* scan_file(ScanStream* stream) { return stream->file; }

int scan_getc(ScanStream* stream) {
  int c = raw_next(stream);
  if (c == '\r' && !stream->binary) {
    int next = raw_next(stream);
    if (next == '\n') c = '\n';
    else if (next >= 0) raw_unread(stream);
  }
  if (c == '\0' || c == '\n') {
    ++stream->line_number;
    return '\n';
  }
  return c;
}

void scan_delims_make(ScanDelims* set, const char* delimiters) {
  *set = ScanDelims{};
  auto add = [](uint64_t* bits, unsigned char c) { bits[c >> 6] |= uint64_t{1} << (c & 63); };
  add(set->skips, ' ');
  add(set->skips, '\t');
  for (const char* p = delimiters; *p; ++p) add(set->bits, static_cast<unsigned char>(*p));
  bool line_ends = scan_delims_has(*set, '\r') || scan_delims_has(*set, '\n');
  add(line_ends ? set->bits : set->skips, '\r');
  add(line_ends ? set->bits : set->skips, '\n');
}

int scan_get_token(ScanStream* stream, char* out, const char* delimiters, int32_t n) {
  ScanDelims set;
  scan_delims_make(&set, delimiters);
  int32_t length;
  return scan_get_token_set(stream, out, set, n, &length);
}

int scan_get_token_set(ScanStream* stream, char* out, const ScanDelims& set, int32_t n, int32_t* length) {
  // Bytes other than line ends and NUL come straight from the buffer.
  auto next = [stream]() {
    if (stream->position < stream->bytes_read) {
      int c = stream->buffer[stream->position];
      if (c != '\r' && c != '\n' && c != '\0') {
        ++stream->position;
        return c;
      }
    }
    return scan_getc(stream);
  };
  int c;
  do {
    c = next();
    if (c < 0) return -1;
  } while ((set.skips[c >> 6] >> (c & 63)) & 1);

  int32_t stored = 0;
  for (;; c = next()) {
    if (c < 0) return -1;
    if (stored < n) out[stored++] = static_cast<char>(c);
    if (scan_delims_has(set, c)) break;
  }
  // A binary CR LF pair ends the token once, with LF as its delimiter; a lone
  // CR keeps the character after it.
  if (c == '\r' && stream->binary) {
    int after = raw_next(stream);
    if (after < 0) return -1;
    if (after == '\n') {
      ++stream->line_number;
      c = after;
    } else {
      raw_unread(stream);
    }
  }
  int32_t len = 0;
  if (n > 0) {
    len = stored - 1;
    out[len] = '\0';
    while (len > 0 && (out[len - 1] == ' ' || out[len - 1] == '\t')) out[--len] = '\0';
  }
  stream->last_delim = c;
  int32_t keep = len > SCAN_TOKEN_KEEP - 1 ? SCAN_TOKEN_KEEP - 1 : len;
  std::memcpy(stream->last_token, out, static_cast<size_t>(keep));
  stream->last_token[keep] = '\0';
  *length = len;
  return 0;
}

int scan_last_delim(const ScanStream* stream) { return stream->last_delim; }

int32_t scan_line_number(const ScanStream* stream) { return stream->line_number; }

int scan_seek(ScanStream* stream, int32_t offset, int whence) {
  long off = offset;
  if (whence == 1 && stream->position < stream->bytes_read) off -= stream->bytes_read - stream->position;
  int origin = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
  int result = std::fseek(stream->file, off, origin);
  drop_buffer(stream);
  return result;
}
