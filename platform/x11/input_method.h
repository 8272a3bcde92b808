#pragma once

#include <X11/Xlib.h>

#include <memory>

#include "platform/x11/compose_keys.h"

namespace kestavo::x11 {

// The input method of the form's window, opened so that it cannot stop the
// panel: Xlib waits without end for the server that XMODIFIERS names, so
// that server is first asked for its locales with a limit of a second. One
// that does not answer is passed over: keys then come through xkb and the
// locale's compose table, as without a server, and a warning says so once
// (stderr and the system log). Without a server, the compose table is
// xkbcommon's and no XIM is opened, except for a Thai locale, whose
// Xlib method does more than compose.
class InputMethod {
public:
    static constexpr int kAnswerMs = 1000;

    InputMethod(Display* display, Window client);
    ~InputMethod();
    InputMethod(const InputMethod&) = delete;
    InputMethod& operator=(const InputMethod&) = delete;

    // The server's input context; null without a server (or when even the
    // locale's own method cannot be opened).
    XIC context() const { return context_; }
    // The compose table used instead of a server; null with a server.
    ComposeKeys* compose() const { return compose_.get(); }

private:
    enum class Server { Absent, Answers, Silent };
    Server askServer(const char* name, Window client);

    Display* display_;
    XIM method_ = nullptr;
    XIC context_ = nullptr;
    std::unique_ptr<ComposeKeys> compose_;
};

}  // namespace kestavo::x11
