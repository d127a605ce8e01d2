#pragma once
// What `junqi --version` and `junqi --verbose` say about the program itself.
#include <string>

// "junqi 1.0.0 (Release, GCC 12.2.0)" and one line per library it was built with.
std::string VersionText();
// The data directories in the order they are searched, as one log line.
std::string DataDirsLine();
