#include "platform/x11/input_method.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <chrono>
#include <cstring>
#include <string>

#include "platform/posix/warning.h"

namespace kestavo::x11 {
namespace {

// The server that "@im=NAME" among the locale modifiers names, if any.
std::string serverName(const char* modifiers) {
    const char* at = modifiers != nullptr ? std::strstr(modifiers, "@im=") : nullptr;
    if (at == nullptr) return {};
    std::string name(at + 4);
    name = name.substr(0, name.find('@'));
    return name == "none" || name == "local" ? std::string() : name;
}

}  // namespace

InputMethod::InputMethod(Display* display, Window client) : display_(display) {
    std::string name = serverName(XSetLocaleModifiers(""));
    if (!name.empty() && !serverAnswers(name.c_str(), client)) {
        posix::warn("the input method '" + name + "' did not answer within " + std::to_string(kAnswerMs) +
                    " ms; keys are read without it");
        XSetLocaleModifiers("@im=none");
    }
    method_ = XOpenIM(display_, nullptr, nullptr, nullptr);
    if (method_ != nullptr) {
        context_ = XCreateIC(method_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, client,
                             XNFocusWindow, client, nullptr);
    }
}

InputMethod::~InputMethod() {
    if (context_ != nullptr) XDestroyIC(context_);
    if (method_ != nullptr) XCloseIM(method_);
}

// What Xlib asks first: the selection "@server=NAME" converted to LOCALES.
// A name no server claims, or no LOCALES atom yet, makes Xlib fall back at
// once, so only an owner that keeps silent is a risk.
bool InputMethod::serverAnswers(const char* name, Window client) {
    std::string selectionName = std::string("@server=") + name;
    Atom selection = XInternAtom(display_, selectionName.c_str(), True);
    Atom locales = XInternAtom(display_, "LOCALES", True);
    if (selection == None || locales == None || XGetSelectionOwner(display_, selection) == None) return true;
    Atom property = XInternAtom(display_, "_KESTAVO_IM_PROBE", False);
    XConvertSelection(display_, selection, locales, property, client, CurrentTime);
    XFlush(display_);
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerMs);
    for (;;) {
        XEvent event;
        if (XCheckTypedWindowEvent(display_, client, SelectionNotify, &event) &&
            event.xselection.selection == selection) {
            if (event.xselection.property != None) XDeleteProperty(display_, client, property);
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left));
        // Reads what came; a closed connection ends the program.
        XEventsQueued(display_, QueuedAfterReading);
    }
}

}  // namespace kestavo::x11
