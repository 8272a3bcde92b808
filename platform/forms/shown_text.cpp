/*
 * Measures and cuts out the visible slice of an edit field's text. The constructor's single
 * measurement gives the line height and the mask width; unmasked characters are then measured one
 * at a time as viewStart walks outward from the caret. The text, password character, font and
 * measurer are held by view or reference, so they must outlive the object.
 */
#include "platform/forms/shown_text.h"

#include <algorithm>

#include "platform/forms/utf8.h"

namespace kestavo::forms {

ShownText::ShownText(std::string_view text, std::string_view passwordChar, const Font& font, TextMeasurer& measurer)
    : text_(text), passwordChar_(passwordChar), font_(font), measurer_(measurer) {
    TextExtent cell = measurer_.measure(masked() ? passwordChar_ : std::string_view("*"), font_);
    maskWidth_ = cell.width;
    lineHeight_ = cell.height;
}

int ShownText::width(std::size_t at) const {
    if (masked()) return maskWidth_;
    return measurer_.measure(text_.substr(at, nextCharacter(text_, at) - at), font_).width;
}

std::string ShownText::glyphs(std::size_t from, std::size_t to) const {
    if (!masked()) return std::string(text_.substr(from, to - from));
    std::string stars;
    for (std::size_t at = from; at < to; at = nextCharacter(text_, at)) stars += passwordChar_;
    return stars;
}

std::size_t ShownText::viewStart(std::size_t start, std::size_t caret, int room) const {
    start = std::min(start, caret);
    // The caret beyond the right edge: the view ends at it.
    int used = 0;
    // With characters 10 wide, room 35, start 0 and the caret at byte 10, three characters fit and
    // the fourth makes 40, so byte 7 is returned.
    for (std::size_t at = caret; at > start;) {
        std::size_t previous = previousCharacter(text_, at);
        used += width(previous);
        if (used > room) return at;
        at = previous;
    }
    int shown = used;
    // Once this overruns the room, the loop below cannot move the start back.
    for (std::size_t at = caret; at < text_.size() && shown <= room; at = nextCharacter(text_, at)) shown += width(at);
    while (start > 0) {
        std::size_t previous = previousCharacter(text_, start);
        int more = width(previous);
        if (shown + more > room) break;
        shown += more;
        start = previous;
    }
    return start;
}

}  // namespace kestavo::forms
