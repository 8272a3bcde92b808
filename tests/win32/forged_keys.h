#pragma once

#include <windows.h>

#include <string>

namespace kestavo::testing {

// Keys and clicks that another program fakes with messages alone, for the
// hostile test: none of them comes from the keyboard or the mouse.
//
// A forgery's kind says how the messages travel and what they are:
// post-char, post-keydown, post-syskeydown, post-imechar, post-unichar,
// send-char, send-keydown, send-syskeydown, send-imechar. The text goes as
// the kind's messages, one character each, and Enter as the kind's key
// message (WM_KEYDOWN for the character kinds). False for an unknown kind.
bool forgeTyping(HWND panel, const std::string& kind, const std::wstring& text);
// A left click at a client position of the panel, posted or sent.
void forgeClick(HWND panel, bool sent, int x, int y);
// Backspace every 10 ms, posted as WM_KEYDOWN and WM_SYSKEYDOWN and sent
// as WM_KEYDOWN in turn, from when it prints "flooding=1" until the panel
// is unlocked or a minute has passed; then prints how many it forged.
void floodBackspaces(HWND panel);

// The text and Enter through SendInput, as Unicode keys: input that the
// system counts as the keyboard's, as an on-screen keyboard types.
void typeThroughSendInput(const std::wstring& text);

}  // namespace kestavo::testing
