#pragma once

struct HHOOK__;
struct HWND__;

namespace kestavo::win32 {

// Refuses every minimize and maximize of one window before anything
// changes: a CBT hook of the window's own thread, which carries out
// ShowWindow on the window for every program. A window manager under Wine
// then never hears of a minimize that the window would undo. One per
// process, created on the window's thread.
class MinMaxRefusal {
public:
    explicit MinMaxRefusal(HWND__* window);
    ~MinMaxRefusal();
    MinMaxRefusal(const MinMaxRefusal&) = delete;
    MinMaxRefusal& operator=(const MinMaxRefusal&) = delete;

private:
    HHOOK__* hook_ = nullptr;
};

}  // namespace kestavo::win32
