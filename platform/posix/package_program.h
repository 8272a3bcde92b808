#pragma once

#include <string>

namespace kestavo::posix {

// A program of the package that the panel runs: looked for beside the
// running program (a build tree, or a program in ../libexec/kestavo/
// itself), then where an install puts it, ../libexec/kestavo/ from the
// running program's folder. Empty if it is in neither place.
std::string findPackageProgram(const char* name);

}  // namespace kestavo::posix
