#pragma once

#include <string>

namespace kestavo::pam {

// The program that checks the login password in a process of its own,
// kestavo-pam-check: it links nothing but PAM and the C library, so the
// child keeps none of the panel's libraries, memory or descriptors. It is
// looked for beside the program (a build tree), then where an install
// puts it, ../libexec/kestavo/ from the program's folder. Empty if it is
// in neither place.
std::string findHelper();
// Words for the user when it is missing: "" when it is there.
std::string missingHelper();

// In a process just forked: runs the helper with `socket` as its
// descriptor 3, nothing else of the panel's open, and the service's name
// as its argument.
[[noreturn]] void execChild(int socket, const std::string& helper, const std::string& service);

}  // namespace kestavo::pam
