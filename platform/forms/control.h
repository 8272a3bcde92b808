#pragma once

#include <string>
#include <vector>

#include "platform/forms/events.h"
#include "platform/forms/painter.h"

namespace kestavo::forms {

class Form;
class PictureBox;

// Base of every visible control: a box in twips relative to its container,
// a visibility, a focus order and its mouse event slots. Setters repaint
// what they change.
class Control {
public:
    explicit Control(std::string name) : name_(std::move(name)) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return name_; }

    float Left() const { return left_; }
    float Top() const { return top_; }
    float Width() const { return width_; }
    float Height() const { return height_; }
    void Left(float value) { setBox(value, top_, width_, height_); }
    void Top(float value) { setBox(left_, value, width_, height_); }
    void Width(float value) { setBox(left_, top_, value, height_); }
    void Height(float value) { setBox(left_, top_, width_, value); }
    void Move(float left, float top) { setBox(left, top, width_, height_); }
    void Move(float left, float top, float width, float height) { setBox(left, top, width, height); }

    bool Visible() const { return visible_; }
    void Visible(bool value);

    // Shown in a tip when the pointer rests on the control.
    const std::string& ToolTipText() const { return toolTipText_; }
    void ToolTipText(std::string_view value) { toolTipText_ = value; }

    int TabIndex() const { return tabIndex_; }
    void TabIndex(int value) { tabIndex_ = value; }

    // Windowed controls (text box, button) lie above every image and label.
    virtual bool windowed() const { return false; }
    virtual bool takesFocus() const { return false; }
    virtual PictureBox* asContainer() { return nullptr; }
    virtual const PictureBox* asContainer() const { return nullptr; }

    // The control's box in window pixels: its edges are summed in twips and
    // divided once, relative to the container's pixel origin.
    PixelRect windowPixelBox() const;

    virtual void paint(Painter& painter, const PixelRect& box) const = 0;

    // Keys and typed text reach the focused control after the form.
    virtual void keyDown(std::int16_t /*keyCode*/, std::int16_t /*shift*/) {}
    virtual void typeText(std::string_view /*utf8*/) {}

    MouseHandler onMouseDown;
    MouseHandler onMouseMove;
    MouseHandler onMouseUp;
    ClickHandler onClick;

    void attach(Form* form, PictureBox* container) {
        form_ = form;
        container_ = container;
        attached();
    }
    PictureBox* container() const { return container_; }
    Form* form() const { return form_; }

protected:
    // Called once the control belongs to a form and can measure.
    virtual void attached() {}
    // Repaints the control's box; geometry changes repaint old and new box.
    void invalidate() const;
    void setBox(float left, float top, float width, float height);

private:
    std::string name_;
    float left_ = 0;
    float top_ = 0;
    float width_ = 0;
    float height_ = 0;
    bool visible_ = true;
    int tabIndex_ = 0;
    std::string toolTipText_;
    Form* form_ = nullptr;
    PictureBox* container_ = nullptr;
};

}  // namespace kestavo::forms
