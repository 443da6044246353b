// Start-up data files for tests that bring the core up.
#pragma once
#include <string>
#include <vector>

#include "tests/support/temp_home.h"

// The bytes of a message file of 60-byte records: a header record, then
// texts[k] as message k (cut to 59 characters, NUL-padded).
std::string message_file_bytes(const std::vector<std::string>& texts);
// Writes "sv_msg.msg" (msg_texts), "sv_err.msg" (err_texts) and the compiled
// "ibm.fnt" of the build into home and makes home the core's data directory.
void write_startup_files(const TempHome& home, const std::vector<std::string>& msg_texts = {""},
                         const std::vector<std::string>& err_texts = {""});
