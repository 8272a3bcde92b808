#include "panel/skin/skin.h"

#include "platform/forms/picture_codec.h"

namespace kestavo::skin {
namespace {

// One decoded picture per embedded file, made at its first use. The files
// are part of the build, so a decoding error here means a broken build.
template <std::span<const std::uint8_t> (*Bytes)()>
forms::PictureRef decodedOnce() {
    static const forms::PictureRef picture = forms::decodePicture(Bytes());
    return picture;
}

}  // namespace

forms::PictureRef keysIcon() { return decodedOnce<keys_ico>(); }
forms::PictureRef titleLeft() { return decodedOnce<title_left_bmp>(); }
forms::PictureRef titleMiddle() { return decodedOnce<title_middle_bmp>(); }
forms::PictureRef titleRight() { return decodedOnce<title_right_bmp>(); }
forms::PictureRef closeHover() { return decodedOnce<close_hover_bmp>(); }
forms::PictureRef bottomLeft() { return decodedOnce<bottom_left_bmp>(); }
forms::PictureRef bottomMiddle() { return decodedOnce<bottom_middle_bmp>(); }
forms::PictureRef bottomRight() { return decodedOnce<bottom_right_bmp>(); }
forms::PictureRef edgeLeft() { return decodedOnce<edge_left_bmp>(); }
forms::PictureRef edgeRight() { return decodedOnce<edge_right_bmp>(); }

}  // namespace kestavo::skin
