#include "app/requested_lock.h"

#include <algorithm>
#include <cstdio>

#include "platform/pam/pam_service.h"
#include "platform/report/report.h"

namespace kestavo {

RequestedLock::~RequestedLock() { refuseWaiting("the panel ended before it locked"); }

void RequestedLock::serve(Form1* form) {
    form_ = form;
    held_ = false;
    if (form_ == nullptr) refuseWaiting("the panel ended before it locked");
}

void RequestedLock::request(bool exitChord, LockAnswer answer) {
    if (form_ == nullptr) {
        answer("the panel does not show now");
        return;
    }
    if (form_->lockState().isLocked) {
        if (held_) {
            answer(std::nullopt);
        } else {
            waiting_.push_back(std::move(answer));
        }
        return;
    }
    if (std::string missing = pam::missingService(); !missing.empty()) {
        report::warning("cannot lock as asked: " + missing);
        answer(missing);
        return;
    }
    report::warning("a session locker asked the panel to lock: it locks, and the login password opens it");
    if (!check_) check_.emplace(descriptors_, std::string(pam::kService));
    std::string why;
    if (!form_->LockOnRequest(*check_, exitChord, [this] { check_->endChild(); }, why)) {
        // The child served no check: it ends with the lock that did not begin.
        check_->endChild();
        answer(why);
        form_->TellLockRefused(why);
        return;
    }
    waiting_.push_back(std::move(answer));
}

void RequestedLock::lockHeld(bool held) {
    held_ = held;
    if (!held) return;
    std::vector<LockAnswer> told = std::move(waiting_);
    waiting_.clear();
    for (LockAnswer& answer : told) answer(std::nullopt);
}

void RequestedLock::refuseWaiting(const std::string& why) {
    std::vector<LockAnswer> told = std::move(waiting_);
    waiting_.clear();
    for (LockAnswer& answer : told) answer(why);
}

int askedLockStatus(const posix::AskedLock& asked, LockHandover& handover) {
    using posix::AskedLock;
    switch (asked.outcome) {
    case AskedLock::Held:
        report::notice("the Kestavo that runs already holds the lock now");
        handover.held();
        return 0;
    case AskedLock::Refused: {
        std::string why = asked.why;
        std::replace(why.begin(), why.end(), '\r', ' ');
        report::warning("cannot lock: the Kestavo that runs already could not: " + why);
        return 1;
    }
    case AskedLock::OwnerGone:
        report::warning("cannot lock: the Kestavo that ran already ended before it locked");
        return 1;
    case AskedLock::Unanswered:
        report::warning("cannot lock: the Kestavo that runs already did not answer within " +
                    std::to_string(kAskedLockLimitMs / 1000) + " s");
        return 1;
    case AskedLock::Closed:
        break;
    }
    report::notice("a close signal came before the lock held");
    return 1;
}

}  // namespace kestavo
