#pragma once

#include <memory>

#include "core/password_seal.h"

namespace kestavo {

// The platform's own keyed-hash seal (libsodium on Linux, CNG on Windows).
std::unique_ptr<PasswordSeal> makePasswordSeal();

}  // namespace kestavo
