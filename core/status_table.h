#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestavo {

inline constexpr std::uint32_t kStatusRed = 0x000000FF;
inline constexpr std::uint32_t kStatusYellow = 0x0000FFFF;

// What the status line Label2 shows in each state. A row without a colour
// leaves the colour as it was.
struct StatusRow {
    std::string_view caption;
    std::optional<std::uint32_t> foreColor;
    float left;
};

inline constexpr StatusRow kTitleRow{"Kestavo", kStatusYellow, 1665};
inline constexpr StatusRow kLockedRow{"Kestavo - 加锁状态", std::nullopt, 1165};
inline constexpr StatusRow kWrongPasswordRow{"密码错误!!", kStatusRed, 1665};
inline constexpr StatusRow kBlinkOverRow{"Kestavo - 加锁状态", kStatusYellow, 1165};
// While the login password is being checked.
inline constexpr StatusRow kCheckingRow{"Kestavo - 正在验证", kStatusYellow, 1165};

// The two captions of Command1, which carry the lock's mode.
inline constexpr std::string_view kLockCaption = "加锁";
inline constexpr std::string_view kUnlockCaption = "解锁";

}  // namespace kestavo
