#pragma once

#include <cstdint>
#include <functional>

namespace kestavo::forms {

// Button masks of the mouse events.
inline constexpr std::int16_t vbLeftButton = 1;
inline constexpr std::int16_t vbRightButton = 2;
inline constexpr std::int16_t vbMiddleButton = 4;

// Shift states of the key and mouse events.
inline constexpr std::int16_t vbShiftMask = 1;
inline constexpr std::int16_t vbCtrlMask = 2;
inline constexpr std::int16_t vbAltMask = 4;

// Virtual-key codes the runtime and the panel know by name.
inline constexpr std::int16_t vbKeyBack = 8;
inline constexpr std::int16_t vbKeyTab = 9;
inline constexpr std::int16_t vbKeyReturn = 13;
inline constexpr std::int16_t vbKeyEscape = 27;
inline constexpr std::int16_t vbKeySpace = 32;
inline constexpr std::int16_t vbKeyEnd = 35;
inline constexpr std::int16_t vbKeyHome = 36;
inline constexpr std::int16_t vbKeyLeft = 37;
inline constexpr std::int16_t vbKeyUp = 38;
inline constexpr std::int16_t vbKeyRight = 39;
inline constexpr std::int16_t vbKeyDown = 40;
inline constexpr std::int16_t vbKeyDelete = 46;
inline constexpr std::int16_t vbKeyF1 = 112;

// Why a close was asked for, as QueryUnload reports it.
inline constexpr std::int16_t vbFormControlMenu = 0;  // the window's own close (window manager, WM_CLOSE)
inline constexpr std::int16_t vbFormCode = 1;         // the program's own unload
inline constexpr std::int16_t vbAppWindows = 2;       // the session is ending
inline constexpr std::int16_t vbAppTaskManager = 3;   // another program ends this one (a signal, a task manager)

// Message box styles and answers.
inline constexpr int vbOKOnly = 0;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
inline constexpr int vbOK = 1;

// Event slots. Mouse positions are twips relative to the control.
using MouseHandler = std::function<void(std::int16_t button, std::int16_t shift, float x, float y)>;
using ClickHandler = std::function<void()>;
using KeyHandler = std::function<void(std::int16_t& keyCode, std::int16_t shift)>;
using QueryUnloadHandler = std::function<void(std::int16_t& cancel, std::int16_t unloadMode)>;

}  // namespace kestavo::forms
