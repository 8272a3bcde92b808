#include "platform/x11/display_scale.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace kestavo::x11 {
namespace {

constexpr double kDesignDpi = 96;
constexpr double kSteps = 120;

std::optional<double> number(const char* text) {
    if (text == nullptr || *text == '\0') return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text, &end);
    while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
    if (end == text || (end != nullptr && *end != '\0') || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> resourceDpi(const char* resources) {
    if (resources == nullptr) return std::nullopt;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (database == nullptr) return std::nullopt;
    char* type = nullptr;
    XrmValue value{};
    std::optional<double> dpi;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
        dpi = number(value.addr);
    }
    XrmDestroyDatabase(database);
    return dpi;
}

}  // namespace

double displayScale(const char* gdkScale, const char* resources) {
    std::optional<double> scale = number(gdkScale);
    if (!scale) {
        std::optional<double> dpi = resourceDpi(resources);
        if (dpi) scale = *dpi / kDesignDpi;
    }
    if (!scale) return 1;
    return std::clamp(std::round(*scale * kSteps) / kSteps, 1.0, 4.0);
}

}  // namespace kestavo::x11
