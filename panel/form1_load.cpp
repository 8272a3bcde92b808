#include "panel/form1.h"

namespace kestavo {
namespace {

constexpr forms::Color kScanLineGrey = 0x00676767;
constexpr int kScanLineSpacing = 45;  // twips: every third pixel row

}  // namespace

void Form1::Form_Load() {
    Width(Picture1.Width());
    Height(Picture1.Height());
    // The height is read once, before the first line.
    const float scaleHeight = Picture1.ScaleHeight();
    for (int y = 0; static_cast<float>(y) <= scaleHeight; y += kScanLineSpacing) {
        auto row = static_cast<float>(y);
        Picture1.Line(0, row, Picture1.ScaleWidth(), row, kScanLineGrey);
    }
    makeTopmost();
}

void Form1::makeTopmost() { desktop_.SetWindowPos(hWnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

bool Form1::holdInput() {
    std::string why;
    if (desktop_.HoldInput(hWnd(), why)) return true;
    MsgBox(why, forms::vbExclamation);
    return false;
}

void Form1::clipCursor(const ClipRect& rect) { desktop_.ClipCursor(&rect); }

void Form1::setScreenSaverRunning(bool running) {
    // Receives the previous state, which nobody needs.
    std::int32_t previous = 0;
    desktop_.SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? kScreenSaverRunning : 0, &previous, 0);
}

}  // namespace kestavo
