#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/forms/painter.h"
#include "platform/posix/close_signals.h"

#include "platform/wayland/output.h"

struct zwlr_layer_shell_v1;
struct zwlr_input_inhibit_manager_v1;
struct zwp_pointer_constraints_v1;
struct zwp_relative_pointer_manager_v1;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct ext_session_lock_manager_v1;
struct zxdg_output_manager_v1;

namespace kestavo::wayland {

// A seat as the registry names it.
struct SeatGlobal {
    std::uint32_t name = 0;
    std::uint32_t version = 0;
};

// A connection that worked is lost: the compositor closed it, or ended it
// for a protocol error. The message says why.
class ConnectionLost : public std::runtime_error {
public:
    ConnectionLost(const std::string& why, bool protocolError) : std::runtime_error(why), protocolError_(protocolError) {}
    // The compositor said the program broke the protocol; otherwise it
    // closed the socket unasked, as for a client that fell behind its events.
    bool protocolError() const { return protocolError_; }

private:
    bool protocolError_;
};

// The connection to the compositor on $WAYLAND_DISPLAY and the globals the
// backend uses. Every call that meets a broken connection throws
// ConnectionLost with a message that says why; one that cannot be made
// throws std::runtime_error, naming the socket when there is none to
// connect to.
class Connection {
public:
    // Throws when there is no compositor, it does not answer, or it lacks
    // what the panel needs. A close signal that comes while it waits for
    // the compositor's first answers ends the program.
    explicit Connection(posix::CloseSignals* signals = nullptr);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    wl_display* display() const { return display_; }
    int fd() const { return wl_display_get_fd(display_); }

    wl_compositor* compositor() const { return compositor_; }
    wl_subcompositor* subcompositor() const { return subcompositor_; }
    wl_shm* shm() const { return shm_; }
    // Every seat announced so far, and told of those that come and go.
    const std::vector<SeatGlobal>& seats() const { return seats_; }
    std::function<void(std::uint32_t name, std::uint32_t version)> onSeatAnnounced;
    std::function<void(std::uint32_t name)> onSeatWithdrawn;
    // Binds a seat: its listener must be added before the next dispatch,
    // which brings its capabilities.
    wl_seat* bindSeat(std::uint32_t name, std::uint32_t version) const;
    zwlr_layer_shell_v1* layerShell() const { return layerShell_; }
    std::uint32_t layerShellVersion() const { return layerShellVersion_; }
    zwlr_input_inhibit_manager_v1* inhibitManager() const { return inhibitManager_; }
    zwp_pointer_constraints_v1* pointerConstraints() const { return pointerConstraints_; }
    zwp_relative_pointer_manager_v1* relativePointers() const { return relativePointers_; }
    wp_viewporter* viewporter() const { return viewporter_; }
    wp_fractional_scale_manager_v1* fractionalScales() const { return fractionalScales_; }
    ext_session_lock_manager_v1* sessionLocks() const { return sessionLocks_; }

    // The first output that is still there and described, or null.
    const Output* firstOutput() const;
    // Every output the compositor has described, in the order announced.
    std::vector<const Output*> outputs() const;
    // Called when an output comes, goes, or is described anew.
    std::function<void()> onOutputsChanged;

    // Waits until the compositor has handled every request sent so far.
    void roundtrip();
    // Throws the message for a connection that has failed.
    [[noreturn]] void fail() const;

    // The registry's events.
    void announce(std::uint32_t name, const char* interface, std::uint32_t version);
    void withdraw(std::uint32_t name);

private:
    void firstRoundtrip(posix::CloseSignals* signals);
    void addOutput(std::uint32_t name, std::uint32_t version);
    void outputsChanged();

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_subcompositor* subcompositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    std::vector<SeatGlobal> seats_;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    std::uint32_t layerShellVersion_ = 0;
    zwlr_input_inhibit_manager_v1* inhibitManager_ = nullptr;
    zwp_pointer_constraints_v1* pointerConstraints_ = nullptr;
    zwp_relative_pointer_manager_v1* relativePointers_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    wp_fractional_scale_manager_v1* fractionalScales_ = nullptr;
    ext_session_lock_manager_v1* sessionLocks_ = nullptr;
    zxdg_output_manager_v1* xdgOutputs_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
};

}  // namespace kestavo::wayland
