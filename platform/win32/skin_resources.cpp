#include <windows.h>

#include <stdexcept>
#include <string>

#include "panel/skin/skin_source.h"
#include "platform/win32/skin_resource_ids.h"

namespace kestavo::skin {

// Resources are mapped with the program file and live as long as it does.
std::span<const std::uint8_t> skinFileBytes(SkinFile file) {
    const int id = kSkinFirstResource + static_cast<int>(file);
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_RCDATA);
    HGLOBAL loaded = resource != nullptr ? LoadResource(nullptr, resource) : nullptr;
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) {
        throw std::runtime_error("skin resource " + std::to_string(id) + " is missing from the program file");
    }
    return {static_cast<const std::uint8_t*>(bytes), SizeofResource(nullptr, resource)};
}

}  // namespace kestavo::skin
