#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/forms/font.h"
#include "platform/forms/painter.h"

namespace kestavo::forms {

// A text box's text as the screen shows it, one character after another:
// each as itself or, in a password box, as the password character, whose
// one measurement serves them all. Only what comes into view is measured,
// so a long text costs no more than a short one.
class ShownText {
public:
    ShownText(std::string_view text, std::string_view passwordChar, const Font& font, TextMeasurer& measurer);

    // The width in pixels of the character that starts at byte `at`.
    int width(std::size_t at) const;
    int lineHeight() const { return lineHeight_; }
    bool masked() const { return !passwordChar_.empty(); }
    // What the characters from byte `from` up to `to` look like.
    std::string glyphs(std::size_t from, std::size_t to) const;

    // The first character of a view `room` pixels wide that shows the caret:
    // moved the least from `start`, then back as far as the text from there
    // to its end still fits, so no room is left empty while text lies hidden.
    std::size_t viewStart(std::size_t start, std::size_t caret, int room) const;

private:
    std::string_view text_;
    std::string_view passwordChar_;
    const Font& font_;
    TextMeasurer& measurer_;
    int maskWidth_ = 0;
    int lineHeight_ = 0;
};

}  // namespace kestavo::forms
