#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "app/choose_backend.h"
#include "app/screenshot.h"

namespace {

constexpr const char* kUsage =
    "Usage: kestavo [OPTION]...\n"
    "Shows the Kestavo lock panel. Type a password and press Enter to lock the screen; type\n"
    "the same password and press Enter again to unlock it.\n"
    "\n"
    "The panel runs natively on Wayland when $WAYLAND_DISPLAY names a compositor that offers\n"
    "layer shell (sway, river, Hyprland, labwc, wayfire), else on the X display of $DISPLAY.\n"
    "Under a Wayland compositor without layer shell only Xwayland can serve, and the lock\n"
    "then holds against X programs only.\n"
    "\n"
    "  --backend NAME     run on 'wayland' or 'x11', whatever the environment says\n"
    "  --screenshot FILE  render the panel to a PNG file without a display, and exit\n"
    "      --locked       with --screenshot: the panel locked, covering the screen\n"
    "      --wrong        with --screenshot: locked, just after a wrong password\n"
    "      --hover        with --screenshot: the pointer on the close button\n"
    "      --screen WxH   with --screenshot: the virtual screen's size (default 640x400)\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n";

int usageError(const std::string& message) {
    std::fprintf(stderr, "kestavo: %s\nTry 'kestavo --help' for more information.\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    kestavo::ScreenshotOptions shot;
    std::string backend;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("kestavo %s\n", KESTAVO_VERSION);
            return 0;
        } else if (arg == "--screenshot" && i + 1 < argc) {
            shot.path = argv[++i];
        } else if (arg == "--locked") {
            shot.locked = true;
        } else if (arg == "--wrong") {
            shot.wrongPassword = true;
        } else if (arg == "--hover") {
            shot.hover = true;
        } else if (arg == "--screen" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &shot.screenWidth, &shot.screenHeight) != 2 ||
                shot.screenWidth < 285 || shot.screenHeight < 153 || shot.screenWidth > 16384 ||
                shot.screenHeight > 16384) {
                return usageError(std::string("invalid screen size '") + argv[i] + "'");
            }
        } else if (arg == "--backend" && i + 1 < argc) {
            backend = argv[++i];
            if (backend != "wayland" && backend != "x11") return usageError("invalid backend '" + backend + "'");
        } else if (arg == "--screenshot" || arg == "--screen" || arg == "--backend") {
            return usageError("option '" + arg + "' requires an argument");
        } else {
            return usageError("unrecognized option '" + arg + "'");
        }
    }
    try {
        if (!shot.path.empty()) {
            kestavo::renderScreenshot(shot);
            return 0;
        }
        if (shot.locked || shot.wrongPassword || shot.hover) return usageError("--locked, --wrong and --hover go with --screenshot");
        return kestavo::runPanel(kestavo::chooseBackend(backend));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestavo: %s\n", error.what());
        return 1;
    }
}
