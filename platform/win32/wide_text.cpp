#include "platform/win32/wide_text.h"

#include <windows.h>

#include <climits>
#include <stdexcept>

namespace kestavo::win32 {
namespace {

bool isHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

int checkedLength(std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX)) throw std::length_error("text too long for Windows");
    return static_cast<int>(size);
}

}  // namespace

std::wstring toWide(std::string_view utf8) {
    if (utf8.empty()) return {};
    int length = checkedLength(utf8.size());
    int units = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), units);
    return wide;
}

std::string toUtf8(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    int length = checkedLength(utf16.size());
    int bytes = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

std::string CharJoiner::feed(wchar_t unit) {
    if (isHighSurrogate(unit)) {
        pendingHigh_ = unit;
        return {};
    }
    if (isLowSurrogate(unit)) {
        wchar_t high = pendingHigh_;
        pendingHigh_ = 0;
        if (high == 0) return {};
        const wchar_t pair[] = {high, unit};
        return toUtf8(std::wstring_view(pair, 2));
    }
    pendingHigh_ = 0;
    return toUtf8(std::wstring_view(&unit, 1));
}

}  // namespace kestavo::win32
