#include "platform/x11/input_devices.h"

#include <X11/extensions/XInput2.h>

#include <utility>

#include "platform/report/report.h"

namespace kestavo::x11 {
namespace {

struct EventMask {
    explicit EventMask(std::initializer_list<int> events) {
        // XISetMask, spelled out without its narrowing.
        for (int event : events) bits[event >> 3] = static_cast<unsigned char>(bits[event >> 3] | (1 << (event & 7)));
        mask.deviceid = XIAllDevices;
        mask.mask_len = sizeof bits;
        mask.mask = bits;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask{};
};

bool hasKeys(const XIDeviceInfo& info) {
    for (int i = 0; i < info.num_classes; ++i) {
        if (info.classes[i]->type == XIKeyClass) return true;
    }
    return false;
}

}  // namespace

InputDevices::InputDevices(Display* display, Window root) : display_(display), root_(root) {
    int event = 0;
    int error = 0;
    if (!XQueryExtension(display_, "XInputExtension", &opcode_, &event, &error)) {
        opcode_ = -1;
        return;
    }
    // From 2.1 on, raw events come whatever grabs there are.
    int major = 2;
    int minor = 1;
    if (XIQueryVersion(display_, &major, &minor) != Success) {
        opcode_ = -1;
        return;
    }
    EventMask hierarchy{XI_HierarchyChanged};
    XISelectEvents(display_, root_, &hierarchy.mask, 1);
    // Until a core request needs it the server names no client pointer;
    // the one it would pick, the first master pointer, is made ours now.
    if (!XIGetClientPointer(display_, None, &corePointer_) || corePointer_ == 0) {
        int count = 0;
        XIDeviceInfo* masters = XIQueryDevice(display_, XIAllMasterDevices, &count);
        for (int i = 0; i < count && corePointer_ == 0; ++i) {
            if (masters[i].use == XIMasterPointer) corePointer_ = masters[i].deviceid;
        }
        if (masters != nullptr) XIFreeDeviceInfo(masters);
        XISetClientPointer(display_, None, corePointer_);
    }
}

// Locked, a raw key press asks for the hierarchy again: it comes even from
// a slave keyboard that another client's grab floated, which no hierarchy
// event tells of. Raw button events tell which of the mouse's own buttons
// are held, before the pointer mapping.
void InputDevices::grab() {
    wanted_ = true;
    warned_ = false;
    buttons_ = 0;
    if (opcode_ < 0) return;
    EventMask events{XI_HierarchyChanged, XI_RawKeyPress, XI_RawButtonPress, XI_RawButtonRelease};
    XISelectEvents(display_, root_, &events.mask, 1);
}

void InputDevices::release() {
    wanted_ = false;
    if (opcode_ >= 0) {
        EventMask hierarchy{XI_HierarchyChanged};
        XISelectEvents(display_, root_, &hierarchy.mask, 1);
    }
    for (Device& device : devices_) {
        if (device.held) XIUngrabDevice(display_, device.id, CurrentTime);
        device.held = false;
    }
}

// Every device but the core pair: other masters and floating slaves. Those
// that stay keep what they held; one that stays but no longer counts (a
// slave attached again) is let go, or its master would never see it.
void InputDevices::refresh() {
    stale_ = false;
    int count = 0;
    XIDeviceInfo* infos = XIQueryDevice(display_, XIAllDevices, &count);
    int coreKeyboard = 0;
    for (int i = 0; i < count; ++i) {
        if (infos[i].deviceid == corePointer_) coreKeyboard = infos[i].attachment;
    }
    std::vector<Device> now;
    for (int i = 0; i < count; ++i) {
        const XIDeviceInfo& info = infos[i];
        bool master = info.use == XIMasterKeyboard || info.use == XIMasterPointer;
        bool counts = (master || info.use == XIFloatingSlave) && info.deviceid != corePointer_ &&
                      info.deviceid != coreKeyboard;
        bool held = false;
        for (const Device& before : devices_) held = held || (before.id == info.deviceid && before.held);
        if (counts) {
            now.push_back({info.deviceid, info.use == XIMasterKeyboard || (!master && hasKeys(info)), held});
        } else if (held) {
            XIUngrabDevice(display_, info.deviceid, CurrentTime);
        }
    }
    if (infos != nullptr) XIFreeDeviceInfo(infos);
    devices_ = std::move(now);
}

bool InputDevices::enforce() {
    if (opcode_ < 0 || !wanted_) return true;
    if (stale_) refresh();
    bool all = true;
    for (Device& device : devices_) {
        if (device.held) continue;
        // A keyboard's keys come to us; a pointer's input goes nowhere.
        EventMask mask = device.keyboard ? EventMask{XI_KeyPress, XI_KeyRelease} : EventMask{};
        int result = XIGrabDevice(display_, device.id, root_, CurrentTime, None, XIGrabModeAsync, XIGrabModeAsync,
                                  True, &mask.mask);
        device.held = result == GrabSuccess;
        all = all && device.held;
        // Another client's grab of a slave keyboard floats it, and only that
        // client gets its keys until it lets go; nothing can take it back.
        // Once let go the slave is attached again, with no event for it: the
        // hierarchy is read again before the next try, which must not float
        // an attached slave.
        if (!device.held) stale_ = true;
        if (device.keyboard && result == AlreadyGrabbed && !warned_) {
            warned_ = true;
            report::warning("another X client holds a keyboard while the panel is locked: it may read what is typed "
                        "there, the password too");
        }
    }
    return all;
}

bool InputDevices::observe(XEvent& event, Window window) {
    if (opcode_ < 0 || event.type != GenericEvent || event.xcookie.extension != opcode_) return false;
    if (!XGetEventData(display_, &event.xcookie)) return true;
    switch (event.xcookie.evtype) {
    case XI_HierarchyChanged:
    case XI_RawKeyPress:
        stale_ = true;
        break;
    case XI_RawButtonPress:
    case XI_RawButtonRelease:
        rawButton(*static_cast<const XIRawEvent*>(event.xcookie.data));
        break;
    case XI_KeyPress:
    case XI_KeyRelease:
        keyEvent(event, window);
        break;
    default:
        break;
    }
    XFreeEventData(display_, &event.xcookie);
    return true;
}

void InputDevices::lost() {
    for (Device& device : devices_) device.held = false;
    stale_ = true;
}

// The core pointer's master reports every button of its slaves as they
// are, mapped to nothing or not.
void InputDevices::rawButton(const XIRawEvent& raw) {
    if (raw.deviceid != corePointer_ || raw.detail < 1 || raw.detail > 5) return;
    unsigned bit = Button1Mask << (raw.detail - 1);
    buttons_ = raw.evtype == XI_RawButtonPress ? buttons_ | bit : buttons_ & ~bit;
}

std::optional<unsigned> InputDevices::physicalButtons() const {
    if (opcode_ < 0 || !wanted_) return std::nullopt;
    return buttons_;
}

void InputDevices::keyEvent(const XEvent& cookieEvent, Window window) {
    const auto& e = *static_cast<const XIDeviceEvent*>(cookieEvent.xcookie.data);
    XKeyEvent key{};
    key.type = e.evtype == XI_KeyRelease ? KeyRelease : KeyPress;
    key.serial = e.serial;
    key.display = display_;
    key.window = window;
    key.root = e.root;
    key.time = e.time;
    key.x_root = static_cast<int>(e.root_x);
    key.y_root = static_cast<int>(e.root_y);
    key.state = static_cast<unsigned>(e.mods.effective) | (static_cast<unsigned>(e.group.effective) << 13);
    key.keycode = static_cast<unsigned>(e.detail);
    key.same_screen = True;
    key_ = key;
}

}  // namespace kestavo::x11
