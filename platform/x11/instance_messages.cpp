#include "platform/x11/instance_messages.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <chrono>

#include "platform/x11/single_instance.h"

namespace kestavo::x11 {
namespace {

constexpr long kWanted = 1;
constexpr long kHeld = 2;
constexpr std::string_view kHeldAnswer = "held";

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }
Atom lockedAtom(Display* display) { return atom(display, "KESTAVO_LOCKED"); }
Atom requestAtom(Display* display) { return atom(display, "KESTAVO_LOCK_REQUEST"); }
Atom answerAtom(Display* display) { return atom(display, "KESTAVO_LOCK_ANSWER"); }
Atom boxAtom(Display* display) { return atom(display, "KESTAVO_BOX"); }

void sendToOwner(Connection& connection, Atom type, long first, long second) {
    Window owner = displayOwner(connection);
    if (owner == None) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = owner;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    XSendEvent(connection.display(), owner, False, NoEventMask, &event);
    XFlush(connection.display());
}

std::string textProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, XA_STRING, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_STRING && format == 8 && data != nullptr) {
        text.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) XFree(data);
    return text;
}

// Another client's keyboard grab fails while a lock holds it. (Only the
// keyboard: a pointer grab that fails lifts the holder's confinement.)
bool keyboardHeldElsewhere(Connection& connection) {
    Display* display = connection.display();
    int status = XGrabKeyboard(display, connection.root(), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (status == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
    XSync(display, False);
    return status == AlreadyGrabbed;
}

using posix::AskedLock;

}  // namespace

Window displayOwner(Connection& connection) {
    return XGetSelectionOwner(connection.display(), displaySelection(connection));
}

void recordOwnerLock(Connection& connection, bool wanted, bool held) {
    Display* display = connection.display();
    Window owner = displayOwner(connection);
    if (owner == None) return;
    if (wanted) {
        long state = held ? kHeld : kWanted;
        XChangeProperty(display, owner, lockedAtom(display), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&state), 1);
    } else {
        XDeleteProperty(display, owner, lockedAtom(display));
    }
}

OwnerLock ownerLock(Connection& connection) {
    Display* display = connection.display();
    Window owner = displayOwner(connection);
    if (owner == None) return OwnerLock::Unlocked;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long state = 0;
    if (XGetWindowProperty(display, owner, lockedAtom(display), 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 1) {
        state = *reinterpret_cast<long*>(data);
    }
    if (data != nullptr) XFree(data);
    return state == kHeld ? OwnerLock::Held : state == kWanted ? OwnerLock::Wanted : OwnerLock::Unlocked;
}

bool ownerHoldsLock(Connection& connection) {
    return ownerLock(connection) == OwnerLock::Held && keyboardHeldElsewhere(connection);
}

bool ownerLockOver(Connection& connection, const XEvent& event, Window owner) {
    return event.type == PropertyNotify && event.xproperty.window == owner &&
           event.xproperty.atom == lockedAtom(connection.display()) && event.xproperty.state == PropertyDelete;
}

std::optional<LockRequest> lockRequestIn(Connection& connection, const XClientMessageEvent& message) {
    if (message.message_type != requestAtom(connection.display()) || message.format != 32) return std::nullopt;
    return LockRequest{static_cast<Window>(message.data.l[0]), message.data.l[1] != 0};
}

// A property of the asker's window: it may be gone by now, which the
// connection reports and nothing else minds.
void answerLockRequest(Connection& connection, Window asker, const std::optional<std::string>& refusal) {
    Display* display = connection.display();
    std::string text = refusal ? "refused " + *refusal : std::string(kHeldAnswer);
    XChangeProperty(display, asker, answerAtom(display), XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    XFlush(display);
}

posix::AskedLock askOwnerToLock(Connection& connection, bool exitChord, posix::CloseSignals& signals, int limitMs) {
    Display* display = connection.display();
    Window owner = displayOwner(connection);
    if (owner == None) return {AskedLock::OwnerGone, {}};
    Window asker = XCreateWindow(display, connection.root(), 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, nullptr);
    XSelectInput(display, asker, PropertyChangeMask);
    // The owner's end shows as its window's.
    XSelectInput(display, owner, StructureNotifyMask);
    sendToOwner(connection, requestAtom(display), static_cast<long>(asker), exitChord ? 1 : 0);
    XSync(display, False);
    // Gone before the request was sent, the owner hears nothing.
    if (displayOwner(connection) != owner) return {AskedLock::OwnerGone, {}};
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    bool answeredHeld = false;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == DestroyNotify && event.xdestroywindow.window == owner) return {AskedLock::OwnerGone, {}};
            if (event.type != PropertyNotify || event.xproperty.window != asker ||
                event.xproperty.atom != answerAtom(display) || event.xproperty.state != PropertyNewValue) {
                continue;
            }
            std::string answer = textProperty(display, asker, answerAtom(display));
            if (answer.starts_with("refused ")) return {AskedLock::Refused, answer.substr(8)};
            answeredHeld = answer == kHeldAnswer;
        }
        // Believed once the keyboard is seen held.
        if (answeredHeld && keyboardHeldElsewhere(connection)) return {AskedLock::Held, {}};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return {AskedLock::Unanswered, {}};
        pollfd fds[2] = {{connection.fd(), POLLIN, 0}, {signals.fd(), POLLIN, 0}};
        // A held answer whose grab is not seen yet is looked at again soon.
        poll(fds, 2, answeredHeld ? 20 : static_cast<int>(left));
        if ((fds[1].revents & POLLIN) && signals.drain()) return {AskedLock::Closed, {}};
    }
}

void announceBox(Connection& connection, Window box) {
    sendToOwner(connection, boxAtom(connection.display()), static_cast<long>(box), 0);
}

std::optional<Window> boxAnnounced(Connection& connection, const XClientMessageEvent& message) {
    if (message.message_type != boxAtom(connection.display()) || message.format != 32) return std::nullopt;
    return static_cast<Window>(message.data.l[0]);
}

}  // namespace kestavo::x11
