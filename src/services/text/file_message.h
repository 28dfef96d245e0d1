#pragma once
#include <string>

// A file as the program's messages name it: "the trace 'run.csv'" (the name
// as Printable shows it), "the trace to standard output"; without `what`
// (nullptr) just "'run.csv'" or "to standard output".
std::string FileNamed(const char* what, const std::string& path, bool toStdout = false);

// The one line on stderr for a file that cannot be made or written:
// "PROGRAM: cannot ACT FILE: REASON", FILE as FileNamed gives it, e.g.
// "quolbrin: cannot create the keys 'k.keys': No such file or directory".
void SayCannot(const char* program, const char* act, const std::string& file, const std::string& reason);
