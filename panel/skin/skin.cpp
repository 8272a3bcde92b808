#include "panel/skin/skin.h"

#include "panel/skin/skin_source.h"
#include "platform/forms/picture_codec.h"

namespace kestavo::skin {
namespace {

// One decoded picture per file, made at its first use. The files are part
// of the build, so a decoding error here means a broken build.
template <SkinFile File>
forms::PictureRef decodedOnce() {
    static const forms::PictureRef picture = forms::decodePicture(skinFileBytes(File));
    return picture;
}

}  // namespace

forms::PictureRef keysIcon() { return decodedOnce<SkinFile::KeysIcon>(); }
forms::PictureRef titleLeft() { return decodedOnce<SkinFile::TitleLeft>(); }
forms::PictureRef titleMiddle() { return decodedOnce<SkinFile::TitleMiddle>(); }
forms::PictureRef titleRight() { return decodedOnce<SkinFile::TitleRight>(); }
forms::PictureRef closeHover() { return decodedOnce<SkinFile::CloseHover>(); }
forms::PictureRef bottomLeft() { return decodedOnce<SkinFile::BottomLeft>(); }
forms::PictureRef bottomMiddle() { return decodedOnce<SkinFile::BottomMiddle>(); }
forms::PictureRef bottomRight() { return decodedOnce<SkinFile::BottomRight>(); }
forms::PictureRef edgeLeft() { return decodedOnce<SkinFile::EdgeLeft>(); }
forms::PictureRef edgeRight() { return decodedOnce<SkinFile::EdgeRight>(); }

}  // namespace kestavo::skin
