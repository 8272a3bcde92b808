#include "platform/cairo/font_setup.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <string_view>

#include "platform/report/report.h"

namespace kestavo::cairo_backend {

// fonts.conf, embedded at build time.
extern const char kFontsConf[];

namespace {

bool isFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// The few calls of fontconfig the search needs, from the library loaded
// for it alone; the program does not link fontconfig, so it maps none of
// it for as long as the faces are where their packages put them.
class Fontconfig {
public:
    Fontconfig() : library_(dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL)) {
        if (library_ == nullptr) return;
        bool all = find(configCreate, "FcConfigCreate") && find(parse, "FcConfigParseAndLoadFromMemory") &&
                   find(buildFonts, "FcConfigBuildFonts") && find(configDestroy, "FcConfigDestroy") &&
                   find(nameParse, "FcNameParse") && find(addString, "FcPatternAddString") &&
                   find(substitute, "FcConfigSubstitute") && find(defaultSubstitute, "FcDefaultSubstitute") &&
                   find(fontMatch, "FcFontMatch") && find(getString, "FcPatternGetString") &&
                   find(getInteger, "FcPatternGetInteger") && find(patternDestroy, "FcPatternDestroy") &&
                   find(fini, "FcFini");
        if (!all) {
            dlclose(library_);
            library_ = nullptr;
        }
    }
    ~Fontconfig() {
        if (library_ == nullptr) return;
        fini();
        dlclose(library_);
    }
    Fontconfig(const Fontconfig&) = delete;
    Fontconfig& operator=(const Fontconfig&) = delete;

    bool loaded() const { return library_ != nullptr; }

    decltype(&FcConfigCreate) configCreate = nullptr;
    decltype(&FcConfigParseAndLoadFromMemory) parse = nullptr;
    decltype(&FcConfigBuildFonts) buildFonts = nullptr;
    decltype(&FcConfigDestroy) configDestroy = nullptr;
    decltype(&FcNameParse) nameParse = nullptr;
    decltype(&FcPatternAddString) addString = nullptr;
    decltype(&FcConfigSubstitute) substitute = nullptr;
    decltype(&FcDefaultSubstitute) defaultSubstitute = nullptr;
    decltype(&FcFontMatch) fontMatch = nullptr;
    decltype(&FcPatternGetString) getString = nullptr;
    decltype(&FcPatternGetInteger) getInteger = nullptr;
    decltype(&FcPatternDestroy) patternDestroy = nullptr;
    decltype(&FcFini) fini = nullptr;

private:
    template <class Function>
    bool find(Function& function, const char* name) {
        function = reinterpret_cast<Function>(dlsym(library_, name));
        return function != nullptr;
    }

    void* library_;
};

const FcChar8* fcText(const char* text) { return reinterpret_cast<const FcChar8*>(text); }

// What the compiled-in configuration, over the system's font folders
// (never the user's files), answers for the family; empty if nothing.
FaceFile matchFace(Fontconfig& fc, const char* family, std::string& name) {
    FcConfig* config = fc.configCreate();
    if (config == nullptr) return {};
    FaceFile found;
    if (fc.parse(config, fcText(kFontsConf), FcTrue) && fc.buildFonts(config)) {
        FcPattern* pattern = fc.nameParse(fcText(family));
        if (pattern != nullptr) {
            fc.addString(pattern, FC_LANG, fcText("zh-cn"));
            fc.substitute(config, pattern, FcMatchPattern);
            fc.defaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            FcPattern* match = fc.fontMatch(config, pattern, &result);
            FcChar8* file = nullptr;
            FcChar8* matchedFamily = nullptr;
            int index = 0;
            if (match != nullptr && fc.getString(match, FC_FILE, 0, &file) == FcResultMatch &&
                isFile(reinterpret_cast<const char*>(file))) {
                found.path = reinterpret_cast<const char*>(file);
                if (fc.getInteger(match, FC_INDEX, 0, &index) == FcResultMatch) found.index = index;
                if (fc.getString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch) {
                    name = reinterpret_cast<const char*>(matchedFamily);
                }
            }
            if (match != nullptr) fc.patternDestroy(match);
            fc.patternDestroy(pattern);
        }
    }
    fc.configDestroy(config);
    return found;
}

// The stand-in for a face missing from `path`, said to the user.
FaceFile standIn(const char* what, const char* family, const std::string& path) {
    Fontconfig fc;
    std::string name;
    FaceFile found = fc.loaded() ? matchFace(fc, family, name) : FaceFile{};
    std::string message = std::string("the panel's ") + what + " face is missing (" + path + "): ";
    if (!fc.loaded()) {
        message += "fontconfig, which could find another, is not installed";
    } else if (found.empty()) {
        message += "no installed font stands in for it";
    } else {
        message += "drawing its texts in " + name + " (" + found.path + ")";
    }
    report::warning(message);
    return found;
}

}  // namespace

PanelFace panelFaceFor(const std::string& family) {
    return family == "楷体_GB2312" || family == "KaiTi_GB2312" ? PanelFace::Kai : PanelFace::Song;
}

PanelFaces findPanelFaces(const std::string& songPath, const std::string& kaiPath) {
    PanelFaces faces;
    faces.song = isFile(songPath) ? FaceFile{songPath} : standIn("Song", "宋体", songPath);
    faces.kai = isFile(kaiPath) ? FaceFile{kaiPath} : standIn("Kai", "楷体_GB2312", kaiPath);
    return faces;
}

const PanelFaces& panelFaces() {
    static const PanelFaces faces = findPanelFaces(KESTAVO_SONG_FACE, KESTAVO_KAI_FACE);
    return faces;
}

}  // namespace kestavo::cairo_backend
