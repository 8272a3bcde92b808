#pragma once

namespace kestavo::win32 {

// One panel per desktop: a named mutex in the session's namespace, held
// for as long as this object lives. Two panels would fight for the
// foreground and the confinement, and one's unlock would end the other's
// screen-saver state.
class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // No other panel of this session holds the mutex. A mutex of that name
    // that this process may not open counts as held: the panel does not
    // run beside something it cannot see.
    bool first() const { return first_; }

private:
    void* mutex_ = nullptr;
    bool first_ = false;
};

}  // namespace kestavo::win32
