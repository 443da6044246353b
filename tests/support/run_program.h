// Runs a program as a child process for a test, from an argument vector.
#pragma once
#include <string>
#include <vector>

// Starts argv[0] (a path, or a bare name looked up along $PATH) and waits
// for it. Its standard output goes to out_file and its standard error to
// err_file (each truncated; "" leaves that stream alone). The exit status,
// or -1 when it could not start or did not exit normally.
int run_program(const std::vector<std::string>& argv, const std::string& out_file,
                const std::string& err_file = "");
