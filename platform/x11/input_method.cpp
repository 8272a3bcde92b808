#include "platform/x11/input_method.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <chrono>
#include <clocale>
#include <cstring>
#include <string>

#include "platform/report/report.h"

namespace kestavo::x11 {
namespace {

// The NAME of "@im=NAME" among the locale modifiers, if any.
std::string methodName(const char* modifiers) {
    const char* at = modifiers != nullptr ? std::strstr(modifiers, "@im=") : nullptr;
    if (at == nullptr) return {};
    std::string name(at + 4);
    return name.substr(0, name.find('@'));
}

// The server that name stands for, if any.
std::string serverName(const std::string& name) { return name == "none" || name == "local" ? std::string() : name; }

// Xlib's own method for a Thai locale checks the order of what is typed,
// which a compose table does not; it serves these names alone.
bool thaiMethod(const std::string& name) {
    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    bool thai = locale != nullptr && std::strncmp(locale, "th", 2) == 0 &&
                (locale[2] == '_' || locale[2] == '.' || locale[2] == '@' || locale[2] == 0);
    return thai && (name.empty() || name == "BasicCheck" || name == "Strict" || name == "Thaicat" ||
                    name == "Passthrough");
}

}  // namespace

InputMethod::InputMethod(Display* display, Window client) : display_(display) {
    std::string method = methodName(XSetLocaleModifiers(""));
    std::string name = serverName(method);
    Server server = name.empty() ? Server::Absent : askServer(name.c_str(), client);
    if (server == Server::Silent) {
        report::warning("the input method '" + name + "' did not answer within " + std::to_string(kAnswerMs) +
                    " ms; keys are read without it");
    }
    // Without a server Xlib would read the locale's compose table itself,
    // into four times the memory the same table takes in xkbcommon.
    if (server != Server::Answers && !(server == Server::Absent && thaiMethod(method))) {
        compose_ = std::make_unique<ComposeKeys>(display_);
        return;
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
// once to its own method, so only an owner that keeps silent is a risk.
InputMethod::Server InputMethod::askServer(const char* name, Window client) {
    std::string selectionName = std::string("@server=") + name;
    Atom selection = XInternAtom(display_, selectionName.c_str(), True);
    Atom locales = XInternAtom(display_, "LOCALES", True);
    if (selection == None || locales == None || XGetSelectionOwner(display_, selection) == None) return Server::Absent;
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
            return Server::Answers;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return Server::Silent;
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left));
        // Reads what came; a closed connection ends the program.
        XEventsQueued(display_, QueuedAfterReading);
    }
}

}  // namespace kestavo::x11
