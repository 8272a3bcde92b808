#pragma once

#include <string>

namespace kestavo::cairo_backend {

// The panel's two faces: Song for "宋体" and every name but the Kai ones,
// Kai for "楷体_GB2312".
enum class PanelFace { Song, Kai };

// Which face draws a family name of the forms runtime. Debian has no
// simplified FangSong face, and a name the system does not know ends in
// its default Chinese face: both draw in Song.
PanelFace panelFaceFor(const std::string& family);

// A face in a font file: its path and its index in the file. Empty when no
// file holds it.
struct FaceFile {
    std::string path;
    long index = 0;
    bool empty() const { return path.empty(); }
};

struct PanelFaces {
    FaceFile song;
    FaceFile kai;
    const FaceFile& operator[](PanelFace face) const { return face == PanelFace::Kai ? kai : song; }
};

// The faces at the paths given, where the font packages put them. Each
// one missing is said as a warning and looked up, in its stead,
// among the system's fonts by the font configuration compiled into the
// program, with fontconfig loaded for that alone and let go at once.
// What is found neither way stays empty: its texts are drawn in the
// other face, or as boxes.
PanelFaces findPanelFaces(const std::string& songPath, const std::string& kaiPath);

// findPanelFaces at the paths the build names, once per process.
const PanelFaces& panelFaces();

}  // namespace kestavo::cairo_backend
