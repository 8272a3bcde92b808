#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

#include "platform/forms/application.h"
#include "platform/forms/events.h"

namespace kestavo::forms {

// What the loop of every backend that waits for its own events shares:
// running until the program ends, a modal run until a box is dismissed, a
// close asked for from outside (a signal) that waits while a box is up,
// how long a wait may last, and what follows each check of the lock's
// effects. A backend's loop derives from it with its message box's type
// and keeps only its own waiting and reading, one turn of which is step().
template <class Box>
class EventLoopCore {
public:
    explicit EventLoopCore(Application& app) : app_(app) {}
    EventLoopCore(const EventLoopCore&) = delete;
    EventLoopCore& operator=(const EventLoopCore&) = delete;

    // Told when a lock comes to be wanted or not (`wanted`), and whether all
    // its effects hold now.
    std::function<void(bool wanted, bool held)> onLockState;

    // Runs until the program ends; returns its exit status.
    int run() {
        while (!app_.ended()) step();
        return app_.exitStatus();
    }
    // Runs until `box` is dismissed, the program ends or the backend cuts
    // the modal runs short.
    void runModal(Box& box) {
        Box* outer = std::exchange(modal_, &box);
        while (!box.dismissed() && !app_.ended() && !modalCutShort()) step();
        modal_ = outer;
    }

protected:
    ~EventLoopCore() = default;
    // One turn: serve what is due, paint, wait and read.
    virtual void step() = 0;
    // Whether every modal run must end before its box does, as when the
    // backend lost what the box showed on: run()'s next step tells why.
    virtual bool modalCutShort() const { return false; }

    // A close asked for from outside the program: served at the next turn,
    // or once no message box is up.
    void askClose() { closeAsked_ = true; }
    // At the start of each turn: a close asked for while a message box was
    // up waits for its end.
    void serveAskedClose() {
        if (!closeAsked_ || app_.modal()) return;
        closeAsked_ = false;
        app_.requestClose(vbAppTaskManager);
    }
    // How long a wait may last, in milliseconds for poll(): until the
    // runtime's deadline or any of `others`, at once while a close waits,
    // a minute at most; -1 for no end.
    int waitMs(std::initializer_list<std::optional<std::int64_t>> others = {}) const {
        if (closeAsked_ && !app_.modal()) return 0;
        std::optional<std::int64_t> wake = app_.nextDeadline();
        for (std::optional<std::int64_t> due : others) {
            if (due) wake = std::min(wake.value_or(*due), *due);
        }
        if (!wake) return -1;
        return static_cast<int>(std::clamp<std::int64_t>(*wake - app_.now(), 0, 60'000));
    }
    // After each check of the effects: whether a lock is wanted, and
    // whether every effect holds; the runtime paces the tick by `held`.
    void effectsChecked(bool lockWanted, bool held) {
        bool changed = lockWanted != lockWanted_ || (lockWanted && held) != lockHeld_;
        lockWanted_ = lockWanted;
        lockHeld_ = lockWanted && held;
        if (changed && onLockState) onLockState(lockWanted_, lockHeld_);
        app_.effectsHeld(held);
    }
    // A lock is wanted and every effect held, at the last check.
    bool lockHeld() const { return lockHeld_; }

    Application& app_;
    // The message box up now, if any.
    Box* modal_ = nullptr;

private:
    bool closeAsked_ = false;
    bool lockWanted_ = false;
    bool lockHeld_ = false;
};

}  // namespace kestavo::forms
