#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/forms/control.h"
#include "platform/forms/font.h"
#include "platform/forms/picture.h"
#include "platform/forms/secret_text.h"

namespace kestavo::forms {

// A container with a background colour and a persistent image that Line
// draws into; what is drawn there survives every repaint and move.
class PictureBox : public Control {
public:
    using Control::Control;

    Color BackColor() const { return backColor_; }
    void BackColor(Color value);

    // Inner coordinates are twips, so the scale is the box itself.
    float ScaleWidth() const { return Width(); }
    float ScaleHeight() const { return Height(); }

    // A plain line from (x1, y1) to (x2, y2) in the box's scale.
    void Line(float x1, float y1, float x2, float y2, Color color);

    struct Stroke {
        float x1, y1, x2, y2;
        Color color;
    };
    const std::vector<Stroke>& persistentImage() const { return persistentImage_; }

    // Children are added in stacking order: the first lies in front.
    void add(Control& child);
    const std::vector<Control*>& children() const { return children_; }

    bool takesFocus() const override { return true; }
    PictureBox* asContainer() override { return this; }
    const PictureBox* asContainer() const override { return this; }
    void paint(Painter& painter, const PixelRect& box) const override;

private:
    Color backColor_ = 0x00C0C0C0;
    std::vector<Stroke> persistentImage_;
    std::vector<Control*> children_;
};

class CommandButton : public Control {
public:
    using Control::Control;

    const std::string& Caption() const { return caption_; }
    void Caption(std::string_view value);
    bool Default() const { return default_; }
    void Default(bool value);
    const forms::Font& Font() const { return font_; }
    void Font(const forms::Font& value);

    // Held down by the mouse: drawn sunken.
    void pressed(bool value);
    bool pressed() const { return pressed_; }

    bool windowed() const override { return true; }
    bool takesFocus() const override { return true; }
    void keyDown(std::int16_t keyCode, std::int16_t shift) override;
    void paint(Painter& painter, const PixelRect& box) const override;

private:
    std::string caption_;
    bool default_ = false;
    bool pressed_ = false;
    forms::Font font_;
};

// A one-line text box that edits like the system's edit control: Home,
// End, Left and Right move the caret, Shift with them selects, Delete and
// BackSpace remove the selection and typing replaces it. The text is a
// secret as often as not: no buffer that held it is left unwiped.
class TextBox : public Control {
public:
    using Control::Control;

    const std::string& Text() const { return text_.str(); }
    // Puts the caret at the end, with nothing selected.
    void Text(std::string_view value);
    const std::string& PasswordChar() const { return passwordChar_; }
    void PasswordChar(std::string_view value);
    Color BackColor() const { return backColor_; }
    void BackColor(Color value);
    Color ForeColor() const { return foreColor_; }
    void ForeColor(Color value);
    const forms::Font& Font() const { return font_; }
    void Font(const forms::Font& value);

    // Byte offsets into Text, always on a character's start: the caret, the
    // selection (from the anchor to the caret, either way round) and the
    // first character in view.
    std::size_t caret() const { return caret_; }
    std::size_t selectionStart() const { return std::min(anchor_, caret_); }
    std::size_t selectionEnd() const { return std::max(anchor_, caret_); }
    std::size_t firstShown() const { return firstShown_; }

    bool windowed() const override { return true; }
    bool takesFocus() const override { return true; }
    void keyDown(std::int16_t keyCode, std::int16_t shift) override;
    void typeText(std::string_view utf8) override;
    void paint(Painter& painter, const PixelRect& box) const override;

private:
    bool hasSelection() const { return anchor_ != caret_; }
    void moveCaret(std::size_t to, bool select);
    void removeSelection();
    void remove(std::size_t from, std::size_t to);
    void insertAtCaret(std::string_view piece);
    void scrollToCaret();

    SecretText text_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    std::size_t firstShown_ = 0;
    std::string passwordChar_;
    Color backColor_ = 0x00FFFFFF;
    Color foreColor_ = 0x00000000;
    forms::Font font_;
};

class Label : public Control {
public:
    using Control::Control;

    const std::string& Caption() const { return caption_; }
    void Caption(std::string_view value);
    Color ForeColor() const { return foreColor_; }
    void ForeColor(Color value);
    bool AutoSize() const { return autoSize_; }
    void AutoSize(bool value);
    // 0: transparent, whatever lies beneath shows around the letters.
    int BackStyle() const { return backStyle_; }
    void BackStyle(int value);
    Color BackColor() const { return backColor_; }
    void BackColor(Color value);
    const forms::Font& Font() const { return font_; }
    void Font(const forms::Font& value);

    // Refits an AutoSize label once it can measure, and after each change.
    void fitToCaption();
    void paint(Painter& painter, const PixelRect& box) const override;

protected:
    void attached() override { fitToCaption(); }

private:
    std::string caption_;
    Color foreColor_ = 0x00000000;
    Color backColor_ = 0x00C0C0C0;
    bool autoSize_ = false;
    int backStyle_ = 1;
    forms::Font font_;
};

class Image : public Control {
public:
    using Control::Control;

    // The very picture object assigned, never a copy.
    const PictureRef& Picture() const { return picture_; }
    void Picture(PictureRef value);
    bool Stretch() const { return stretch_; }
    void Stretch(bool value);
    void paint(Painter& painter, const PixelRect& box) const override;

private:
    PictureRef picture_ = LoadPicture();
    bool stretch_ = false;
};

}  // namespace kestavo::forms
