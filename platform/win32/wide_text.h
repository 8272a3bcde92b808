#pragma once

#include <string>
#include <string_view>

namespace kestavo::win32 {

// Conversions between the runtime's UTF-8 and Windows' UTF-16.
std::wstring toWide(std::string_view utf8);
std::string toUtf8(std::wstring_view utf16);

// Joins the UTF-16 units that WM_CHAR delivers one by one: a high
// surrogate waits for its low half, so a character outside the BMP reaches
// the runtime whole. A lone surrogate is dropped.
class CharJoiner {
public:
    // The UTF-8 text that `unit` completes; empty while a pair is half in.
    std::string feed(wchar_t unit);

private:
    wchar_t pendingHigh_ = 0;
};

}  // namespace kestavo::win32
