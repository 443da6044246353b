// Numbered message files: fixed-size records (60 bytes in the core), record
// 0 a header that is never read, message k in record k + 1. A record holds
// one text up to its first NUL; the messages end at the first record whose
// text meets the end of the file before its NUL (so a file of one record or
// less holds none). Backslash escapes in the texts are resolved at lookup.
//
// Texts returned by msg_text live in one buffer shared by every message
// file, valid until the next lookup.
#pragma once
#include <cstdint>
#include <cstdio>

inline constexpr uint16_t MSG_FILE_TAG = 0xDE02;
inline constexpr uint16_t MSG_FILE_CLOSED = 0xADDE;
// Largest record size a message file may have (the shared buffer's size).
inline constexpr uint16_t MSG_RECORD_MAX = 1024;

struct MsgText;

struct MsgFile {
  uint16_t tag;          // MSG_FILE_TAG while open
  uint16_t keep_open;    // 0: texts loaded at open; else each lookup reads the file
  uint16_t record_size;  // bytes per record
  FILE* file;            // keep-open mode: the open file
  MsgText* texts;        // loading mode: the loaded texts in file order
};

// Opens path in binary mode. keep_open 0 loads every message and closes the
// file. Null when the file cannot be opened, holds no message (loading
// mode), or record_size is outside 2..MSG_RECORD_MAX. Free with msg_close.
MsgFile* msg_open(const char* path, int keep_open, uint16_t record_size);
// Closes or frees everything of file (null accepted).
void msg_close(MsgFile* file);
// The text of message number with its escapes resolved, or "MSG : <number>"
// when there is none.
const char* msg_text(MsgFile* file, int32_t number);
// Reads record number + 1 into buffer (record_size bytes): up to the first
// NUL, the end of the file or record_size - 1 characters; always terminated.
// 0 when the text ended at a NUL or the record's limit; -1 when the seek
// failed (buffer empty) or the file ended first.
int msg_read_record(FILE* file, int32_t number, char* buffer, uint16_t record_size);
