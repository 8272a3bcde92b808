#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "core/unlock_check.h"
#include "platform/posix/descriptor_watch.h"

namespace kestavo::pam {

// The login password checked through PAM in a child process that runs
// kestavo-pam-check: PAM's modules, their memory and their delays
// (pam_faildelay's seconds after a failure) stay out of the panel, whose
// loop hears the answer on a socket it polls. The child is started at once,
// and again if it dies; a check it did not answer is refused with a
// message, and the next one goes to the new child.
class PamUnlockCheck final : public UnlockCheck {
public:
    PamUnlockCheck(posix::DescriptorWatch& watch, std::string service);
    ~PamUnlockCheck() override;
    PamUnlockCheck(const PamUnlockCheck&) = delete;
    PamUnlockCheck& operator=(const PamUnlockCheck&) = delete;

    void begin(std::string& attempt, std::function<void(const UnlockAnswer&)> answered) override;
    bool busy() const override { return static_cast<bool>(answered_); }

    // The child's process, or 0 while there is none.
    pid_t child() const { return child_; }
    // Ends the child, which the next check starts again: a panel that
    // locked with the login password once keeps no PAM process after.
    void endChild();

private:
    bool spawn();
    void readable();
    void finish(bool accepted, std::string error = {});

    posix::DescriptorWatch& watch_;
    std::string service_;
    std::string helper_;  // the program the child runs
    pid_t child_ = 0;
    int socket_ = -1;
    std::function<void(const UnlockAnswer&)> answered_;
    UnlockAnswer answer_;
};

}  // namespace kestavo::pam
