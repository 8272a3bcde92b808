#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/timer.h"

namespace kestavo::forms {

class Application;

// The primary screen's size in twips.
class ScreenObject {
public:
    ScreenObject(float width, float height) : width_(width), height_(height) {}
    float Width() const { return width_; }
    float Height() const { return height_; }

private:
    float width_;
    float height_;
};

// A borderless top-level window: its Left and Top are screen twips, its
// client area is the whole window.
class Form {
public:
    Form(Application& app, std::string name);
    virtual ~Form() = default;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& name() const { return name_; }

    const std::string& Caption() const { return caption_; }
    void Caption(std::string_view value) { caption_ = value; }
    bool KeyPreview() const { return keyPreview_; }
    void KeyPreview(bool value) { keyPreview_ = value; }
    Color BackColor() const { return backColor_; }
    void BackColor(Color value);
    const PictureRef& Icon() const { return icon_; }
    void Icon(PictureRef value) { icon_ = std::move(value); }

    // Settings the backend honours when it makes the window: 0 is no border
    // and no title bar; the system may neither resize, maximize, minimize
    // nor move a window that says so.
    int BorderStyle() const { return borderStyle_; }
    void BorderStyle(int value) { borderStyle_ = value; }
    bool MaxButton() const { return maxButton_; }
    void MaxButton(bool value) { maxButton_ = value; }
    bool MinButton() const { return minButton_; }
    void MinButton(bool value) { minButton_ = value; }
    bool Moveable() const { return moveable_; }
    void Moveable(bool value) { moveable_ = value; }
    // 2 centres the window on the screen when it is first shown; 0 leaves it.
    int StartUpPosition() const { return startUpPosition_; }
    void StartUpPosition(int value) { startUpPosition_ = value; }

    float Left() const { return left_; }
    float Top() const { return top_; }
    float Width() const { return width_; }
    float Height() const { return height_; }
    void Left(float value) { Move(value, top_, width_, height_); }
    void Top(float value) { Move(left_, value, width_, height_); }
    void Width(float value) { Move(left_, top_, value, height_); }
    void Height(float value) { Move(left_, top_, width_, value); }
    // The window goes to the nearest whole pixels, and so its settings read
    // back whole pixels times TwipsPerPixel.
    void Move(float left, float top, float width, float height);

    // The window's rectangle in screen pixels.
    PixelRect screenPixelRect() const;

    // The native window handle, for the desktop calls.
    std::intptr_t hWnd() const;

    // Top-level controls, in stacking order.
    void add(Control& control);
    void add(Timer& timer);
    const std::vector<Control*>& controls() const { return controls_; }
    const std::vector<Timer*>& timers() const { return timers_; }

    // Every control that can take the focus, in focus order.
    std::vector<Control*> focusOrder() const;
    Control* focused() const { return focused_; }
    void SetFocus(Control& control);

    Application& app() const { return app_; }
    const ScreenObject& Screen;

    ClickHandler onLoad;
    QueryUnloadHandler onQueryUnload;
    KeyHandler onKeyDown;
    MouseHandler onMouseDown;
    MouseHandler onMouseMove;
    // The primary screen changed; a form that covered it covers the new one.
    ClickHandler onScreenChanged;

    void invalidate(const PixelRect& windowRect) const;
    void invalidate() const;

protected:
    // Asks to close the window; QueryUnload may refuse.
    void Unload();
    // Ends the program at once, with no QueryUnload.
    void End();
    // A modal message box; with no title it bears the application's title.
    int MsgBox(std::string_view prompt, int style = vbOKOnly, std::string_view title = {});

private:
    Application& app_;
    std::string name_;
    std::string caption_;
    bool keyPreview_ = false;
    Color backColor_ = 0x00C0C0C0;
    PictureRef icon_ = LoadPicture();
    int borderStyle_ = 2;
    bool maxButton_ = true;
    bool minButton_ = true;
    bool moveable_ = true;
    int startUpPosition_ = 0;
    float left_ = 0;
    float top_ = 0;
    float width_ = 0;
    float height_ = 0;
    std::vector<Control*> controls_;
    std::vector<Timer*> timers_;
    Control* focused_ = nullptr;
};

}  // namespace kestavo::forms
