// Core services of the shell. No window can show a question yet, so every
// question counts as closed without an answer.
#include "core/services.h"

int ask_yn_msg(int32_t /*n*/, char* /*answer*/) { return 1; }
