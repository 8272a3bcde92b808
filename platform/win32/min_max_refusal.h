#pragma once

struct HHOOK__;

namespace kestavo::win32 {

// Refuses every minimize and maximize of this thread's windows (the form
// and the covers of the other monitors) before anything changes: a CBT
// hook of the thread, which carries out ShowWindow on its windows for
// every program. A window manager under Wine then never hears of a
// minimize that the window would undo. One per thread, made on it.
class MinMaxRefusal {
public:
    MinMaxRefusal();
    ~MinMaxRefusal();
    MinMaxRefusal(const MinMaxRefusal&) = delete;
    MinMaxRefusal& operator=(const MinMaxRefusal&) = delete;

private:
    HHOOK__* hook_ = nullptr;
};

}  // namespace kestavo::win32
