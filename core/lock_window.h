#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/clip_rect.h"

namespace kestavo {

// What the lock needs of the window it runs in: the settings it reads and
// writes, named after the controls that hold them, and the three desktop
// calls. Form1 provides it; positions and sizes are twips.
class LockWindow {
public:
    virtual ~LockWindow() = default;

    // Form1
    virtual float formLeft() const = 0;
    virtual float formTop() const = 0;
    virtual void moveForm(float left, float top, float width, float height) = 0;
    // Picture1, the panel
    virtual float panelLeft() const = 0;
    virtual float panelTop() const = 0;
    virtual float panelWidth() const = 0;
    virtual float panelHeight() const = 0;
    virtual void movePanel(float left, float top) = 0;
    // Screen, the primary screen
    virtual float screenWidth() const = 0;
    virtual float screenHeight() const = 0;
    // Command1
    virtual const std::string& commandCaption() const = 0;
    virtual void setCommandCaption(std::string_view caption) = 0;
    // Text1
    virtual const std::string& passwordText() const = 0;
    virtual void clearPasswordText() = 0;
    // Label2
    virtual bool statusVisible() const = 0;
    virtual void setStatusVisible(bool visible) = 0;
    virtual void setStatusCaption(std::string_view caption) = 0;
    virtual void setStatusForeColor(std::uint32_t color) = 0;
    virtual void setStatusLeft(float left) = 0;
    // Timer1 and Error
    virtual void setTimer1Enabled(bool enabled) = 0;
    virtual void setErrorEnabled(bool enabled) = 0;
    // The input taken for the panel alone before a lock begins; false, and
    // the user told why, when another program keeps it.
    virtual bool holdInput() = 0;
    // A session locker's lock: what the login check said, and the lock's end
    // once the login password opened it.
    virtual void tellCheckMessage(std::string_view message) = 0;
    virtual void loginLockOver() = 0;
    // Desktop calls: SetWindowPos topmost, ClipCursor, SystemParametersInfoA.
    virtual void makeTopmost() = 0;
    virtual void clipCursor(const ClipRect& rect) = 0;
    virtual void setScreenSaverRunning(bool running) = 0;
};

}  // namespace kestavo
