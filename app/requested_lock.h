#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/lock_handover.h"
#include "panel/form1.h"
#include "platform/pam/pam_unlock_check.h"
#include "platform/posix/descriptor_watch.h"
#include "platform/posix/lock_request.h"

namespace kestavo {

using LockAnswer = posix::LockReply;

// How long a session locker waits for the Kestavo it asked: time for its
// grabs' retries and a busy machine, not for a panel that is stopped.
inline constexpr int kAskedLockLimitMs = 10'000;

// `kestavo --locked` started while this Kestavo runs asks it to lock: the
// panel locks with the login password, a PAM child started for the lock
// and ended after it, and the asker learns once the lock holds. A panel
// locked already answers at once; the emergency chord stays as the asker
// chose. A request can only lock: nothing in it can open a lock.
class RequestedLock {
public:
    explicit RequestedLock(posix::DescriptorWatch& descriptors) : descriptors_(descriptors) {}
    // Those still waiting are refused.
    ~RequestedLock();
    RequestedLock(const RequestedLock&) = delete;
    RequestedLock& operator=(const RequestedLock&) = delete;

    // The form that locks, while it shows; null once it is gone.
    void serve(Form1* form);
    void request(bool exitChord, LockAnswer answer);
    // The loop's word on the lock: every effect holds, or not.
    void lockHeld(bool held);

private:
    void refuseWaiting(const std::string& why);

    posix::DescriptorWatch& descriptors_;
    Form1* form_ = nullptr;
    std::optional<pam::PamUnlockCheck> check_;
    std::vector<LockAnswer> waiting_;
    bool held_ = false;
};

// The asker's end: 0 once the lock holds (said on one line, and told to
// the tool that started it), else 1 with the reason.
int askedLockStatus(const posix::AskedLock& asked, LockHandover& handover);

}  // namespace kestavo
