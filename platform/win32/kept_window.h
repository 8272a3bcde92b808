#pragma once

#include <cstdint>
#include <optional>

#include "platform/forms/painter.h"

struct HWND__;
struct tagSTYLESTRUCT;
struct tagWINDOWPOS;

namespace kestavo::win32 {

// Keeps one window of the lock as the program made it, whatever another
// program does to it: the styles and extended styles it was created with,
// no window region, no owner, enabled (or disabled) as made, shown once
// shown, neither minimized nor maximized, where it was placed. Style
// changes and moves are refused before they happen; anything that came
// past that is put back by `restore`. A window that another program took
// in as its child must be made anew (`lost`): put back, Wine shows it no
// more. Topmost is the desktop services' concern, so it leaves
// WS_EX_TOPMOST as it finds it.
class KeptWindow {
public:
    // A window just made: the styles it has now are the ones it keeps.
    void adopt(HWND__* window);
    HWND__* window() const { return window_; }

    // Where it must stand, in screen pixels.
    void placeAt(const forms::PixelRect& rect) { place_ = rect; }
    // From now on it stays visible.
    void keepShown() { shown_ = true; }
    // A modal box of ours disables its owner while it shows.
    void allowDisabled(bool allowed) { disabledAllowed_ = allowed; }
    // The program takes the window down: nothing is refused any more.
    void release() { released_ = true; }

    // Answers a change about to happen, WM_STYLECHANGING (whatever is
    // asked, the styles stay as made) and WM_WINDOWPOSCHANGING (no hide
    // once shown, no other place or size), and says true: the window
    // procedure returns 0 for it. False for any other message.
    bool answersChanging(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) const;
    // Whether `message` may tell of a change that came past the refusals.
    bool mayTellOfChange(unsigned message, std::uintptr_t wParam) const;

    // Destroyed, or taken in as another window's child: only a window made
    // anew stands as it must.
    bool lost() const;
    // Something differs from how the window must be.
    bool disturbed() const;
    // Puts back every difference but a lost window.
    void restore();

private:
    void refuseStyleChange(std::uintptr_t which, tagSTYLESTRUCT& styles) const;
    void refusePlacement(tagWINDOWPOS& pos) const;
    bool disabledAsWanted() const;

    HWND__* window_ = nullptr;
    std::intptr_t style_ = 0;
    std::intptr_t exStyle_ = 0;
    std::optional<forms::PixelRect> place_;
    bool shown_ = false;
    bool disabledAllowed_ = false;
    bool released_ = false;
};

}  // namespace kestavo::win32
