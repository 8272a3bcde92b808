#pragma once

#include <cstdint>
#include <span>

namespace kestavo::skin {

// The ten skin files, in the order of their resource numbers on Windows.
enum class SkinFile {
    KeysIcon,
    TitleLeft,
    TitleMiddle,
    TitleRight,
    CloseHover,
    BottomLeft,
    BottomMiddle,
    BottomRight,
    EdgeLeft,
    EdgeRight,
};

// A file's bytes as the program carries them: compiled into its data on
// Linux, resources of the program file on Windows.
std::span<const std::uint8_t> skinFileBytes(SkinFile file);

}  // namespace kestavo::skin
