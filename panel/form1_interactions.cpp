#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/twips.h"
#include "panel/form1.h"

namespace kestavo {
namespace {

float toSingle(double value) {
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
        throw std::overflow_error("Overflow");
    }
    return static_cast<float>(value);
}

std::int32_t toInt32(float value) {
    double rounded = std::nearbyint(static_cast<double>(value));
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() && rounded <= std::numeric_limits<std::int32_t>::max())) {
        throw std::overflow_error("Overflow");
    }
    return roundHalfEven(rounded);
}

}  // namespace

void Form1::Form_KeyDown(std::int16_t& keyCode, std::int16_t) {
    if (keyCode == forms::vbKeyEscape) Unload();
    if (keyCode == forms::vbKeyF1) MsgBox(aboutText(), forms::vbInformation);
}

std::string Form1::aboutText() const {
    std::string text(settings_.aboutRemark);
    text += '\r';
    text += "我的QQ:";
    text += settings_.qqNumber;
    text += '\r';
    text += "网站";
    text += settings_.website;
    return text;
}

void Form1::I_M_MouseDown(std::int16_t button, std::int16_t, float x, float y) {
    if (button != forms::vbLeftButton) return;
    lockState_.dragAnchorX = x;
    lockState_.dragAnchorY = toInt32(y);
}

// Two separate writes, Left first; x and y are relative to I_M, which moves
// with the window, so the pressed point stays under the pointer.
void Form1::I_M_MouseMove(std::int16_t button, std::int16_t, float x, float y) {
    if (lockState_.isLocked || button != forms::vbLeftButton) return;
    Left(Left() - (lockState_.dragAnchorX - x));
    double top = static_cast<double>(Top()) - (static_cast<double>(lockState_.dragAnchorY) - static_cast<double>(y));
    Top(toSingle(top));
}

void Form1::Image10_Click() { Unload(); }

// The very picture object of Itemp, on every move.
void Form1::Image10_MouseMove() { Image10.Picture(Itemp.Picture()); }

void Form1::ResetCloseButton() { Image10.Picture(forms::LoadPicture()); }

// The emergency exit: no password, in either state, and no close request.
void Form1::Image1_MouseMove(std::int16_t button) {
    if (!settings_.exitChordEnabled || button != settings_.exitChord) return;
    lock_.EmergencyExit();  // ReleaseLock, then the record of the exit
    End();
}

}  // namespace kestavo
