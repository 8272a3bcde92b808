#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/close_signals.h"
#include "platform/posix/descriptor_watch.h"

namespace kestavo::posix {

// What became of a session locker's request to the Kestavo that runs
// already: the lock holds, it was refused (and why), the other one ended
// first, it did not answer in time, or a close signal came meanwhile.
struct AskedLock {
    enum Outcome { Held, Refused, OwnerGone, Unanswered, Closed } outcome;
    std::string why;
};

// Told once: no refusal once the lock holds, else why it cannot.
using LockReply = std::function<void(const std::optional<std::string>& refusal)>;

// Requests to lock, on a Unix socket at `path` (beside the display's
// instance lock, in the user's runtime folder, mode 0600): a line "lock"
// or "lock exit-chord", answered by "held" or "refused WHY". Only the
// user's own programs are heard. The socket is made afresh and removed at
// the end; one left by a Kestavo that was killed is replaced.
class LockRequestServer {
public:
    LockRequestServer(DescriptorWatch& watch, std::string path, std::function<void(bool exitChord, LockReply)> asked);
    ~LockRequestServer();
    LockRequestServer(const LockRequestServer&) = delete;
    LockRequestServer& operator=(const LockRequestServer&) = delete;

private:
    struct Asker {
        int fd;
        std::string line;
        bool told = false;
    };
    void accept();
    void readable(const std::shared_ptr<Asker>& asker);
    void close(Asker& asker);

    DescriptorWatch& watch_;
    std::string path_;
    std::function<void(bool, LockReply)> asked_;
    int listening_ = -1;
    std::vector<std::shared_ptr<Asker>> askers_;
};

// Sends the request to the socket at `path` and waits for the answer.
AskedLock askToLock(const std::string& path, bool exitChord, CloseSignals& signals, int limitMs);

}  // namespace kestavo::posix
