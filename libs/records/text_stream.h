// Buffered text streams with a line counter and a token reader that cuts the
// input at a caller-given set of delimiter characters. Every byte of the file
// is data, 0xFF included: only the real end of the file ends a read. Text
// mode drops the CR of a CR LF pair; binary mode hands out every byte.
#pragma once
#include <cstdint>
#include <cstdio>

inline constexpr uint16_t SCAN_TAG = 0xFA0A;
inline constexpr uint16_t SCAN_CLOSED = 0xADDE;
inline constexpr int32_t SCAN_BLOCK = 65536;  // large blocks: tokens are cut in the buffer
inline constexpr int32_t SCAN_TOKEN_KEEP = 255;
inline constexpr int32_t SCAN_PAGE = 4096;
inline constexpr int32_t SCAN_SLACK = 16;  // bytes after a block's NUL that the number scans may load

struct ScanStream {
  uint16_t tag;                        // SCAN_TAG while open, SCAN_CLOSED once closed
  FILE* file;                          // the open file
  unsigned char* buffer;               // the current block of the file, a NUL after it: in room,
                                       // at the start of a page of its own
  unsigned char room[SCAN_BLOCK + SCAN_SLACK + SCAN_PAGE];
  int32_t bytes_read;                  // bytes the last fill put into the buffer
  int32_t position;                    // next byte in the buffer; SCAN_BLOCK: empty
  int32_t line_number;                 // 1 at open, raised by every LF or NUL read
  char last_token[SCAN_TOKEN_KEEP];    // copy of the last token (at most 254 characters): read it
                                       // through scan_last_token, which completes it
  int32_t token_pending;               // 1: the last token is still to be copied from the buffer
  int32_t token_floor, token_end;      // then: it ends at token_end, found back no further than token_floor
  int32_t last_delim;                  // the character that ended the last token
  int32_t binary;                      // 1 for mode "rb", 0 for text mode
  int32_t at_end;                      // the last fill met the end of the file
};

// Opens path (through file_open) in mode "rb" when binary is non-zero, else
// "r". Null when it cannot be opened. Close with scan_close.
ScanStream* scan_open(const char* path);
ScanStream* scan_open_mode(const char* path, int binary);
ScanStream* scan_open_ex(const char* path, int binary);
// Closes the file and frees the stream.
void scan_close(ScanStream* stream);
FILE* scan_file(ScanStream* stream);
// The next character (0..255; NUL and LF both read as LF and count a line);
// -1 at the end of the file and at every read after it.
int scan_getc(ScanStream* stream);
// Reads the next token into out (room for n characters with the terminator):
// blanks and tabs before it are skipped, it ends at a character of
// delimiters, trailing blanks and tabs are dropped, and characters beyond
// n - 1 are read and dropped. Without CR or LF among the delimiters line ends
// are skipped like blanks; with one of them the other ends a token too, and a
// CR LF pair counts as one LF delimiter. 0 with a token; -1 when the file
// ends before a delimiter (the token is lost).
int scan_get_token(ScanStream* stream, char* out, const char* delimiters, int32_t n);
// A delimiter set built once for many tokens (scan_get_token builds one per
// call); scan_get_token_set reads as scan_get_token with it and gives the
// token's length through *length (with n > 0).
struct ScanDelims {
  uint64_t bits[4];  // characters that end a token
  uint64_t skips[4];  // characters skipped before a token
};
void scan_delims_make(ScanDelims* set, const char* delimiters);
inline bool scan_delims_has(const ScanDelims& set, int c) { return (set.bits[c >> 6] >> (c & 63)) & 1; }
int scan_get_token_set(ScanStream* stream, char* out, const ScanDelims& set, int32_t n, int32_t* length);
// The next token as scan_get_token_set cuts it (n > 0), when it and its
// delimiter lie wholly in the buffer: 1 with *token pointing into the buffer
// (not terminated) and *length characters, the stream then standing where
// scan_get_token_set would leave it; 0 with nothing read otherwise.
int scan_token_in_buffer(ScanStream* stream, const ScanDelims& set, int32_t n, const char** token, int32_t* length);
// Character classes of a delimiter set for the number scans below: made
// once per set by scan_number_classes (false, the classes of no use, when
// CR or LF is not among the set's delimiters).
inline constexpr uint8_t SCAN_CLASS_SKIP = 1;   // skipped before a token
inline constexpr uint8_t SCAN_CLASS_DELIM = 2;  // ends a token
inline constexpr uint8_t SCAN_CLASS_LF = 4;     // a delimiter that counts a line
inline constexpr uint8_t SCAN_CLASS_CR = 8;     // a delimiter that may be half of CR LF
inline constexpr uint8_t SCAN_CLASS_STOP = 16;  // left to the character loop
bool scan_number_classes(const ScanDelims& set, uint8_t* classes);
// A number field: its set's classes and its number form.
struct ScanNumber {
  const uint8_t* classes;  // 256 entries from scan_number_classes
  int radix;               // 10 or 16
  int is_signed;
};
// The next token as scan_get_token_set cuts it (with room for 255
// characters) when it lies wholly in the buffer and is a plain number: an
// optional '-' (is_signed only) and 1 to 9 decimal digits (radix 10) or 1 to
// 8 hexadecimal ones (radix 16), its delimiter right after it. Empty tokens
// before it are read as scan_get_token_set reads them. 1 with the value, the
// stream then standing where scan_get_token_set would leave it; 0 with
// nothing read otherwise.
int scan_number_in_buffer(ScanStream* stream, const ScanNumber& field, int32_t* value);
// The fast number scan of runs of fields: a class per character of a
// field's set (scan_field_classes), and per field its number form.
inline constexpr uint8_t SCAN_FIELD_SKIP = 1;  // passed before a token: a blank, or a delimiter ending an empty token
inline constexpr uint8_t SCAN_FIELD_END = 2;   // ends a token: one byte, no line
inline constexpr uint8_t SCAN_FIELD_LF = 4;    // LF satisfying the field: ends a token, counts a line
inline constexpr uint8_t SCAN_FIELD_CR = 8;    // CR satisfying the field: with an LF after it one line end
inline constexpr uint8_t SCAN_FIELD_STOP = 16; // left to the other paths: NUL, line ends the field does not take
// The classes of a delimiter set whose line ends (CR and LF, both among
// the delimiters) satisfy a field when line_end_ok; false, the classes of
// no use, when a digit, a sign or a hexadecimal letter is a delimiter or
// skipped.
bool scan_field_classes(const ScanDelims& set, bool line_end_ok, uint8_t* classes);
inline constexpr int SCAN_DEC32 = 0;   // signed decimal, 32 bits
inline constexpr int SCAN_UDEC32 = 1;  // unsigned decimal, 32 bits
inline constexpr int SCAN_HEX32 = 2;   // hexadecimal, 32 bits, no "0x"
inline constexpr int SCAN_DEC64 = 3;   // signed decimal of up to ten digits, 64 bits
struct ScanField {
  const uint8_t* classes;  // 256 entries from scan_field_classes
  int32_t form;            // SCAN_DEC32 ...
  int32_t stop;            // 0, or a delimiter after which no more are read
  int32_t width;           // bytes of the integer the value is stored as: 2, 4 or 8
};
// Up to count number fields in a row, each a token wholly in the buffer as
// scan_get_token_set cuts it: the characters the field skips before it, an
// optional '-' (signed forms) and 1 to 10 decimal digits whose value fits
// the form, or 1 to 8 hexadecimal ones, then one delimiter that satisfies
// the field. Stops at the first field it cannot take (nothing read of it)
// and after one ended by its stop. Returns how many it read, each value
// stored into dst[i] (cut to the field's width), the stream standing after
// the last of them as scan_get_token_set would leave it; 0 when off
// (scan_fast_fields_enable).
int scan_fields_in_buffer(ScanStream* stream, int count, const ScanField* fields, void* const* dst);
// Off: scan_fields_in_buffer reads nothing, the readers take their other
// paths (the tests compare them). Returns the old setting.
bool scan_fast_fields_enable(bool on);
// Many rows of the same 32-bit fields (SCAN_DEC32, SCAN_UDEC32 or
// SCAN_HEX32, width 4, at most SCAN_ROW_FIELDS) read in one call, each row
// as one scan_fields_in_buffer call of all its fields would read it: all of
// them, or up to one ended by its stop. Reading ends after a row ended by
// end_char (-1: none), at max_rows (at most SCAN_ROWS_MAX) rows and before
// the first row that call would not read whole (a line end or a number it
// does not take, the buffer's end). The stream is not moved:
// scan_rows_commit puts it where the row-by-row calls would have left it
// after row i.
inline constexpr int32_t SCAN_ROW_FIELDS = 8;
inline constexpr int32_t SCAN_ROWS_MAX = 64;
struct ScanRows {
  int32_t count;                                // rows read
  int32_t start;                                // where the first began
  int32_t end[SCAN_ROWS_MAX];                   // where each ended, after its delimiter
  int32_t lines[SCAN_ROWS_MAX];                 // lines passed from start to there
  int32_t fields[SCAN_ROWS_MAX];                // fields it read
  uint32_t values[SCAN_ROWS_MAX][SCAN_ROW_FIELDS];
};
// The rows read (rows->count); 0 when off (scan_fast_fields_enable,
// scan_fast_rows_enable) or when a field is not of the forms above.
int scan_rows_in_buffer(ScanStream* stream, int count, const ScanField* fields, int end_char, ScanRows* rows,
                        int32_t max_rows = SCAN_ROWS_MAX);
void scan_rows_commit(ScanStream* stream, const ScanRows& rows, int32_t i);
// Off: scan_rows_in_buffer reads nothing (the row-by-row path then reads
// every row). Returns the old setting.
bool scan_fast_rows_enable(bool on);
// Off: the trace element and via rows' coordinates are read a digit at a
// time (scan_rows_wide_enable), and their last fields read anew in every
// row even where they repeat the row before's bytes
// (scan_rows_tails_enable). The same values either way. Return the old
// setting.
bool scan_rows_wide_enable(bool on);
bool scan_rows_tails_enable(bool on);

// A record's fields read in one call, each as the reader of its kind
// would read it after the one before: numbers as scan_fields_in_buffer
// takes them, texts and reals as tokens scan_get_token_set cuts (room for
// 255 characters). Only plain forms are taken: blanks and tabs before a
// field, its token, then its delimiter right after it.
inline constexpr int SCAN_ITEM_TEXT = 0;    // bytes above a blank, for sets of blanks and line ends only
inline constexpr int SCAN_ITEM_DEC32 = 1;   // as SCAN_DEC32, 4 bytes
inline constexpr int SCAN_ITEM_UDEC32 = 2;  // as SCAN_UDEC32, 4 bytes
inline constexpr int SCAN_ITEM_DEC16 = 3;   // as SCAN_DEC32, cut to 2 bytes
inline constexpr int SCAN_ITEM_DEC64 = 4;   // as SCAN_DEC64, 8 bytes
inline constexpr int SCAN_ITEM_REAL = 5;    // an optional '-' and 1 to 9 digits: a double
struct ScanItem {
  int kind;
  int delim;     // ' ', ',', ';' or '\n' (LF, or CR LF)
  int32_t size;  // SCAN_ITEM_TEXT: the room at its destination (at least 1)
};
// A record's items, the numbers from item run_start on read by one
// scan_fields_in_buffer call: made once (scan_record_form) for the many
// reads of the same record.
inline constexpr int SCAN_RECORD_ITEMS = 32;
struct ScanRecordForm {
  int count = 0;
  int run_start = 0;
  ScanItem items[SCAN_RECORD_ITEMS] = {};
  int unrolled = 0;  // a form read by code of its own; 0 for none
};
ScanRecordForm scan_record_form(const ScanItem* items, int count, int run_start);
template <int N>
ScanRecordForm scan_record_form(const ScanItem (&items)[N], int run_start) {
  static_assert(N <= SCAN_RECORD_ITEMS, "too many items for a record");
  return scan_record_form(items, N, run_start);
}
// Where the items ended and what the readers leave: filled by
// scan_record_in_buffer, which moves nothing; scan_record_commit then puts
// the stream (last token included) where the readers' calls would have
// left it.
struct ScanRecord {
  int32_t end;     // after the last delimiter
  int32_t lines;   // lines passed
  int32_t delim;   // the last delimiter
  int32_t floor;   // where the last run of numbers began; -1 when a token ends the record
  int32_t digits;  // the last real's digits; 0 with no real
  int32_t tokens;  // the texts and reals, in order
  int32_t first[SCAN_RECORD_ITEMS], length[SCAN_RECORD_ITEMS];
};
// 1 when every item was read, each value stored into dst[i]; 0 otherwise
// (some values may have been stored), also when off
// (scan_fast_records_enable and the switches above).
int scan_record_in_buffer(ScanStream* stream, const ScanRecordForm& form, void* const* dst, ScanRecord* record);
void scan_record_commit(ScanStream* stream, const ScanRecord& record);
bool scan_fast_records_enable(bool on);
// Off: a component head's or net's numbers are read anew in every record,
// even where their bytes repeat the last record's of the form (which then
// gives its values and what its reading left). Returns the old setting.
bool scan_record_tails_enable(bool on);

// Off: every token is read character by character (the tests compare both
// ways). Returns the old setting.
bool scan_buffer_tokens_enable(bool on);
int scan_last_delim(const ScanStream* stream);
// The last token read (at most 254 characters): the number scan leaves it
// in the buffer, copied here only when asked for or before the buffer is
// refilled.
const char* scan_last_token(ScanStream* stream);
int32_t scan_line_number(const ScanStream* stream);
// fseek with whence 0 (start), 1 (current: counted from what the caller has
// read, not from what the buffer holds) or 2 (end); the buffer is dropped and
// the line number kept. Returns fseek's result.
int scan_seek(ScanStream* stream, int32_t offset, int whence);
