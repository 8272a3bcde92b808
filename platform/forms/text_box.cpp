#include "platform/forms/classic_look.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/utf8.h"

namespace kestavo::forms {
namespace {

constexpr int kTextInset = 4;

bool isControlCharacter(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

}  // namespace

TextBox::~TextBox() { wipe(text_); }

void TextBox::Text(std::string_view value) {
    replace(0, text_.size(), value);
    caret_ = text_.size();
}

void TextBox::PasswordChar(std::string_view value) {
    passwordChar_ = value;
    invalidate();
}

void TextBox::BackColor(Color value) {
    backColor_ = value;
    invalidate();
}

void TextBox::ForeColor(Color value) {
    foreColor_ = value;
    invalidate();
}

void TextBox::Font(const forms::Font& value) {
    font_ = value;
    invalidate();
}

// Builds the new text in a fresh buffer and wipes the old one, so no
// reallocation leaves a copy of the text behind in freed memory.
void TextBox::replace(std::size_t from, std::size_t to, std::string_view with) {
    std::string next;
    next.reserve(text_.size() - (to - from) + with.size());
    next.append(text_, 0, from);
    next.append(with);
    next.append(text_, to);
    wipe(text_);
    text_.swap(next);
    invalidate();
}

void TextBox::typeText(std::string_view utf8) {
    std::string printable;
    printable.reserve(utf8.size());
    for (char c : utf8) {
        if (!isControlCharacter(c)) printable.push_back(c);
    }
    if (!printable.empty()) {
        replace(caret_, caret_, printable);
        caret_ += printable.size();
    }
    wipe(printable);
}

void TextBox::keyDown(std::int16_t keyCode, std::int16_t) {
    switch (keyCode) {
    case vbKeyBack:
        if (caret_ > 0) {
            std::size_t start = previousCharacter(text_, caret_);
            replace(start, caret_, {});
            caret_ = start;
        }
        break;
    case vbKeyDelete:
        if (caret_ < text_.size()) replace(caret_, nextCharacter(text_, caret_), {});
        break;
    case vbKeyLeft: caret_ = previousCharacter(text_, caret_); break;
    case vbKeyRight: caret_ = nextCharacter(text_, caret_); break;
    case vbKeyHome: caret_ = 0; break;
    case vbKeyEnd: caret_ = text_.size(); break;
    default: return;
    }
    invalidate();
}

std::string TextBox::shownText() const {
    if (passwordChar_.empty()) return text_;
    std::string masked;
    for (std::size_t n = characterCount(text_); n > 0; --n) masked += passwordChar_;
    return masked;
}

void TextBox::paint(Painter& painter, const PixelRect& box) const {
    painter.fillRect(box, backColor_);
    // The sunken 3-D border of a classic edit box.
    frame(painter, box, kEdgeShadow, kEdgeHighlight);
    frame(painter, inset(box, 1), kEdgeDarkShadow, kEdgeLight);

    PixelRect inner = inset(box, 2);
    painter.pushClip(inner);
    std::string shown = shownText();
    TextExtent lineExtent = painter.measure(shown.empty() ? std::string_view("*") : std::string_view(shown), font_);
    int y = inner.y + (inner.height - lineExtent.height) / 2;
    // Keep the caret in view: scroll the text left when it runs past the box.
    std::string beforeCaret = passwordChar_.empty() ? text_.substr(0, caret_) : std::string();
    if (!passwordChar_.empty()) {
        for (std::size_t n = characterCount(std::string_view(text_).substr(0, caret_)); n > 0; --n)
            beforeCaret += passwordChar_;
    }
    int caretX = painter.measure(beforeCaret, font_).width;
    int room = inner.width - 2 * kTextInset;
    int scroll = caretX > room ? caretX - room : 0;
    int x = inner.x + kTextInset - 2 - scroll;
    painter.drawText(shown, font_, foreColor_, x, y);
    if (form() != nullptr && form()->focused() == this) {
        painter.fillRect({x + caretX, y, 1, lineExtent.height}, foreColor_);
    }
    painter.popClip();
    if (passwordChar_.empty()) {
        wipe(shown);
        wipe(beforeCaret);
    }
}

}  // namespace kestavo::forms
