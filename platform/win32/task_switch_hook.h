#pragma once

struct HHOOK__;

namespace kestavo::win32 {

// While installed, withholds the task-switching keys (task_switch_keys.h)
// from the whole desktop: a low-level keyboard hook, which runs before the
// system's own shortcuts and before every hook installed earlier. The
// system calls it through the installing thread's message loop, so that
// thread must keep serving messages. One per process.
class TaskSwitchHook {
public:
    TaskSwitchHook() = default;
    ~TaskSwitchHook() { remove(); }
    TaskSwitchHook(const TaskSwitchHook&) = delete;
    TaskSwitchHook& operator=(const TaskSwitchHook&) = delete;

    // Both may be called again: an installed hook stays, a removed one is gone.
    void install();
    void remove();
    bool installed() const { return hook_ != nullptr; }

private:
    HHOOK__* hook_ = nullptr;
};

}  // namespace kestavo::win32
