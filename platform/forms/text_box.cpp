#include "platform/forms/application.h"
#include "platform/forms/classic_look.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/shown_text.h"
#include "platform/forms/typed_text.h"
#include "platform/forms/utf8.h"

namespace kestavo::forms {
namespace {

constexpr int kTextInset = 4;

// The pixels that the text may fill: inside the sunken border, less an
// inset on either side.
int textRoom(const PixelRect& box) { return box.width - 4 - 2 * kTextInset; }

}  // namespace

void TextBox::Text(std::string_view value) {
    text_.assign(value);
    caret_ = anchor_ = text_.size();
    firstShown_ = 0;
    scrollToCaret();
    invalidate();
}

void TextBox::PasswordChar(std::string_view value) {
    passwordChar_ = value;
    scrollToCaret();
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
    scrollToCaret();
    invalidate();
}

// Runs of printable characters go in as they come; a control character
// never enters the text, and replaces no selection.
void TextBox::typeText(std::string_view utf8) {
    bool typed = false;
    std::size_t run = 0;
    for (std::size_t i = 0; i <= utf8.size(); ++i) {
        if (i < utf8.size() && !isControlCharacter(utf8[i])) continue;
        if (i > run) {
            if (!typed) removeSelection();
            insertAtCaret(utf8.substr(run, i - run));
            typed = true;
        }
        run = i + 1;
    }
    if (!typed) return;
    scrollToCaret();
    invalidate();
}

// Left and Right without Shift end a selection at its own edge; with Shift
// every move keeps the anchor and selects up to the caret.
void TextBox::keyDown(std::int16_t keyCode, std::int16_t shift) {
    const std::string& text = text_.str();
    const bool select = (shift & vbShiftMask) != 0;
    switch (keyCode) {
    case vbKeyBack:
        if (hasSelection()) {
            removeSelection();
        } else if (caret_ > 0) {
            remove(previousCharacter(text, caret_), caret_);
        }
        break;
    case vbKeyDelete:
        if (hasSelection()) {
            removeSelection();
        } else if (caret_ < text.size()) {
            remove(caret_, nextCharacter(text, caret_));
        }
        break;
    case vbKeyLeft:
        moveCaret(hasSelection() && !select ? selectionStart() : previousCharacter(text, caret_), select);
        break;
    case vbKeyRight:
        moveCaret(hasSelection() && !select ? selectionEnd() : nextCharacter(text, caret_), select);
        break;
    case vbKeyHome: moveCaret(0, select); break;
    case vbKeyEnd: moveCaret(text.size(), select); break;
    default: return;
    }
    scrollToCaret();
    invalidate();
}

void TextBox::moveCaret(std::size_t to, bool select) {
    caret_ = to;
    if (!select) anchor_ = to;
}

void TextBox::removeSelection() {
    if (hasSelection()) remove(selectionStart(), selectionEnd());
}

void TextBox::remove(std::size_t from, std::size_t to) {
    text_.erase(from, to);
    caret_ = anchor_ = from;
    // The view's first character keeps its place in what is left.
    firstShown_ = firstShown_ >= to ? firstShown_ - (to - from) : std::min(firstShown_, from);
}

void TextBox::insertAtCaret(std::string_view piece) {
    text_.insert(caret_, piece);
    caret_ += piece.size();
    anchor_ = caret_;
}

// The view follows the caret as an edit control's does; nothing is measured
// but what comes into view.
void TextBox::scrollToCaret() {
    if (form() == nullptr) return;
    ShownText shown(text_.str(), passwordChar_, font_, form()->app().measurer());
    firstShown_ = shown.viewStart(firstShown_, caret_, textRoom(windowPixelBox()));
}

// Only the characters in view are drawn, in runs: the selection, while the
// box has the focus, on the highlight colour.
void TextBox::paint(Painter& painter, const PixelRect& box) const {
    painter.fillRect(box, backColor_);
    // The sunken 3-D border of a classic edit box.
    frame(painter, box, kEdgeShadow, kEdgeHighlight);
    frame(painter, inset(box, 1), kEdgeDarkShadow, kEdgeLight);

    PixelRect inner = inset(box, 2);
    painter.pushClip(inner);
    const std::string& text = text_.str();
    ShownText shown(text, passwordChar_, font_, painter);
    const bool focused = form() != nullptr && form()->focused() == this;
    const std::size_t selectedFrom = focused ? selectionStart() : caret_;
    const std::size_t selectedTo = focused ? selectionEnd() : caret_;
    auto selected = [&](std::size_t at) { return at >= selectedFrom && at < selectedTo; };
    const int y = inner.y + (inner.height - shown.lineHeight()) / 2;

    auto drawRun = [&](std::size_t from, std::size_t to, int x, int width, bool highlighted) {
        if (from == to) return;
        if (highlighted) painter.fillRect({x, y, width, shown.lineHeight()}, kHighlight);
        std::string glyphs = shown.glyphs(from, to);
        painter.drawText(glyphs, font_, highlighted ? kHighlightText : foreColor_, x, y);
        if (!shown.masked()) wipe(glyphs);
    };
    std::size_t at = shown.viewStart(firstShown_, caret_, textRoom(box));
    int x = inner.x + kTextInset - 2;
    int caretX = x;
    std::size_t runFrom = at;
    int runX = x;
    bool runSelected = selected(at);
    for (;;) {
        if (at == caret_) caretX = x;
        const bool end = at >= text.size() || x >= inner.right();
        if (end || selected(at) != runSelected) {
            drawRun(runFrom, at, runX, x - runX, runSelected);
            if (end) break;
            runFrom = at;
            runX = x;
            runSelected = selected(at);
        }
        x += shown.width(at);
        at = nextCharacter(text, at);
    }
    // On the highlight, where the selection runs on from the caret, the
    // caret shows in the highlight's text colour.
    if (focused) {
        bool onHighlight = hasSelection() && caret_ == selectionStart();
        painter.fillRect({caretX, y, 1, shown.lineHeight()}, onHighlight ? kHighlightText : foreColor_);
    }
    painter.popClip();
}

}  // namespace kestavo::forms
