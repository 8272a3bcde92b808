#pragma once

#include <string>

namespace kestavo::forms {

inline constexpr int GB2312_CHARSET = 134;

struct Font {
    std::string family = "宋体";  // the system's default face for Chinese text
    float sizePoints = 9.0f;
    int weight = 400;
    int charset = GB2312_CHARSET;

    bool operator==(const Font&) const = default;
};

}  // namespace kestavo::forms
