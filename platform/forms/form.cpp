/*
 * Keeps a form's geometry, controls, timers and focus, and passes everything that touches the real
 * window on to the Application. Adding a control ties its whole subtree to the form, which is how
 * controls reach the application for measuring and repainting. Changes either report new geometry
 * or invalidate a rectangle; nothing is painted here. Controls and timers are held by address, so
 * they must outlive their use by the form.
 */
#include "platform/forms/form.h"

#include <algorithm>

#include "core/twips.h"
#include "platform/forms/application.h"

namespace kestavo::forms {
namespace {

// Walks depth first, a box before its children, and descends even into a box that takes no focus
// itself.
void collectFocusable(Control& control, std::vector<Control*>& out) {
    if (control.takesFocus()) out.push_back(&control);
    if (PictureBox* box = control.asContainer()) {
        for (Control* child : box->children()) collectFocusable(*child, out);
    }
}

// Reaches children put into a box before the box itself joined a form. A top-level control has a
// null container.
void attachTree(Form& form, Control& control, PictureBox* container) {
    control.attach(&form, container);
    if (PictureBox* box = control.asContainer()) {
        for (Control* child : box->children()) attachTree(form, *child, box);
    }
}

// The system places a window on whole pixels, so that is what the form's
// Left, Top, Width and Height read back: the window's real rectangle.
float onWholePixels(float twips) { return pixelsToTwips(twipsToPixels(twips)); }

}  // namespace

Form::Form(Application& app, std::string name) : Screen(app.screen()), app_(app), name_(std::move(name)) {}

void Form::BackColor(Color value) {
    backColor_ = value;
    invalidate();
}

void Form::Move(float left, float top, float width, float height) {
    left = onWholePixels(left);
    top = onWholePixels(top);
    width = onWholePixels(width);
    height = onWholePixels(height);
    // Compared after rounding, so a move too small to change a pixel sends no notification.
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    app_.formGeometryChanged();
}

PixelRect Form::screenPixelRect() const {
    return {twipsToPixels(left_), twipsToPixels(top_), twipsToPixels(width_), twipsToPixels(height_)};
}

std::intptr_t Form::hWnd() const { return app_.host().windowHandle(); }

void Form::add(Control& control) {
    controls_.push_back(&control);
    attachTree(*this, control, nullptr);
}

void Form::add(Timer& timer) {
    timers_.push_back(&timer);
    timer.attach(&app_);
    app_.timerChanged(timer);
}

std::vector<Control*> Form::focusOrder() const {
    std::vector<Control*> order;
    for (Control* control : controls_) collectFocusable(*control, order);
    // Stable, so controls with equal TabIndex keep the order of the walk.
    std::stable_sort(order.begin(), order.end(),
                     [](const Control* a, const Control* b) { return a->TabIndex() < b->TabIndex(); });
    return order;
}

void Form::SetFocus(Control& control) {
    if (focused_ == &control || !control.takesFocus()) return;
    Control* previous = focused_;
    focused_ = &control;
    // Both boxes are repainted, the one losing the focus and the one gaining it.
    if (previous != nullptr) invalidate(previous->windowPixelBox());
    invalidate(control.windowPixelBox());
}

void Form::invalidate(const PixelRect& windowRect) const { app_.invalidate(windowRect); }

void Form::invalidate() const {
    PixelRect whole = screenPixelRect();
    // The origin is 0, 0 because painting uses window pixels, not screen pixels.
    app_.invalidate({0, 0, whole.width, whole.height});
}

void Form::Unload() { app_.unload(vbFormCode); }

void Form::End() { app_.end(); }

int Form::MsgBox(std::string_view prompt, int style, std::string_view title) {
    return app_.messageBox(prompt, style, title);
}

}  // namespace kestavo::forms
