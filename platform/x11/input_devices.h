#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <optional>
#include <utility>
#include <vector>

namespace kestavo::x11 {

// The server's other input devices, for the lock's keyboard grab. The core
// grabs hold the master pair of our client pointer; another master pair
// (`xinput create-master`) or a floating slave would type and point past
// them. While the lock is wanted, each of those is grabbed on the root
// through XInput 2, and the hierarchy is followed at once: a master added
// or a slave reattached or floated is grabbed in the same batch. What they
// type reaches the form like the core keyboard's keys. Another client's
// XInput 2 grab of a slave keyboard floats it past every master's grab and
// cannot be taken back; the panel says so. (Grabbing the slave keyboards
// first would float them for us, but Xephyr of Debian 12 crashes when such
// a slave is let go after the screen was resized.)
class InputDevices {
public:
    // Without XInput 2 there is only the core pair, and nothing to do.
    InputDevices(Display* display, Window root);
    InputDevices(const InputDevices&) = delete;
    InputDevices& operator=(const InputDevices&) = delete;

    // Grabbed from now on, or released.
    void grab();
    void release();

    // True for an XInput event (one of ours to read): a hierarchy change,
    // or the input of a grabbed device, whose keys come back through `key`
    // as core key events of `window`.
    bool observe(XEvent& event, Window window);
    std::optional<XKeyEvent> key() { return std::exchange(key_, std::nullopt); }

    // Takes the grabs still missing; true once all are held.
    bool enforce();
    // The server ended every grab without a word: all are taken again.
    void lost();

    // While grabbed, the core pointer's buttons held as the mouse has them,
    // before the pointer mapping that any client may change, as the button
    // bits of a core state.
    std::optional<unsigned> physicalButtons() const;

private:
    struct Device {
        int id;
        bool keyboard;
        bool held;
    };

    void refresh();
    void keyEvent(const XEvent& cookieEvent, Window window);
    void rawButton(const XIRawEvent& raw);

    Display* display_;
    Window root_;
    int opcode_ = -1;
    // Our client pointer's master, whose pair the core grabs hold.
    int corePointer_ = 0;
    bool wanted_ = false;
    // Said once a lock that another client holds a keyboard.
    bool warned_ = false;
    bool stale_ = true;
    std::vector<Device> devices_;
    std::optional<XKeyEvent> key_;
    unsigned buttons_ = 0;
};

}  // namespace kestavo::x11
