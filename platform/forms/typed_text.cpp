#include "platform/forms/typed_text.h"

#include "platform/forms/events.h"

namespace kestavo::forms {

bool isControlCharacter(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

bool typesText(std::string_view utf8, std::int16_t shift) {
    if (utf8.empty() || isControlCharacter(utf8.front())) return false;
    bool ctrl = (shift & vbCtrlMask) != 0;
    bool alt = (shift & vbAltMask) != 0;
    return ctrl == alt;
}

}  // namespace kestavo::forms
