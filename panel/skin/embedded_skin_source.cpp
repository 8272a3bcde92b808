/*
 * Maps each skin file to the function that returns its bytes as compiled into the program.
 */
#include "panel/skin/skin_source.h"
#include "skin_files.h"

namespace kestavo::skin {

std::span<const std::uint8_t> skinFileBytes(SkinFile file) {
    switch (file) {
    case SkinFile::KeysIcon: return keys_ico();
    case SkinFile::TitleLeft: return title_left_bmp();
    case SkinFile::TitleMiddle: return title_middle_bmp();
    case SkinFile::TitleRight: return title_right_bmp();
    case SkinFile::CloseHover: return close_hover_bmp();
    case SkinFile::BottomLeft: return bottom_left_bmp();
    case SkinFile::BottomMiddle: return bottom_middle_bmp();
    case SkinFile::BottomRight: return bottom_right_bmp();
    case SkinFile::EdgeLeft: return edge_left_bmp();
    case SkinFile::EdgeRight: return edge_right_bmp();
    }
    // Reached only by a value outside the enumerators; without a default label, compilers can warn
    // about an enumerator added without a case.
    return {};
}

}  // namespace kestavo::skin
