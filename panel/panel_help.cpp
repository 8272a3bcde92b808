#include "panel/panel_help.h"

#include <string_view>
#include <vector>

namespace kestavo {
namespace {

// The chord as words: "left and right".
std::string chordWords(std::int16_t chord) {
    std::vector<std::string_view> names;
    // Button values are bits, so one chord can name several; the words follow the order of these
    // tests.
    if (chord & forms::vbLeftButton) names.push_back("left");
    if (chord & forms::vbRightButton) names.push_back("right");
    if (chord & forms::vbMiddleButton) names.push_back("middle");
    std::string words;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The last name is joined with "and", earlier ones with commas: three buttons give "left,
        // right and middle", a single one stands alone, and a chord of 0 gives an empty string.
        if (i > 0) words += i + 1 == names.size() ? " and " : ", ";
        words += names[i];
    }
    return words;
}

}  // namespace

std::string panelKeysHelp(const PanelSettings& settings) {
    return "Keys on the panel:\n"
           "  Enter       lock with the typed password; unlock with the same one\n"
           "  Esc         close the panel, only while it is unlocked\n"
           "  F1          about Kestavo\n"
           "  Tab         move to the next control (Shift+Tab: back)\n"
           "  Home, End, Left, Right  move in the password box (with Shift: select)\n"
           "  Delete, Backspace       remove the selection or a character\n"
           "A wrong password stays in the box: erase it with Backspace before the next try\n"
           "(at the end of a long one, Shift+Home and then Backspace erase it all).\n"
           "\n"
           "Emergency exit: hold the " +
           chordWords(settings.exitChord) +
           " mouse buttons together and move the\n"
           "pointer over the keys icon. This releases the lock and ends the program at\n"
           "once, without the password, locked or unlocked.\n";
}

}  // namespace kestavo
