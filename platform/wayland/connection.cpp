#include "platform/wayland/connection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "ext-session-lock-v1-client-protocol.h"
#include "fractional-scale-v1-client-protocol.h"
#include "platform/wayland/display_socket.h"
#include "platform/wayland/timed_roundtrip.h"
#include "pointer-constraints-unstable-v1-client-protocol.h"
#include "relative-pointer-unstable-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-input-inhibitor-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "platform/wayland/layer_shell_protocol.h"

namespace kestavo::wayland {
namespace {

// The versions whose events the backend handles; a newer compositor
// speaks the older version with us.
constexpr std::uint32_t kCompositorVersion = 4;  // damage in buffer pixels
constexpr std::uint32_t kSeatVersion = 7;
constexpr std::uint32_t kLayerShellVersion = 4;  // on-demand keyboard focus

template <class T>
T* bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t offered,
        std::uint32_t wanted) {
    // Binding above the offered version is a protocol error that ends the connection, so the lower
    // number wins: offered 6 and wanted 4 binds 4, offered 3 binds 3.
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

void onGlobal(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
    static_cast<Connection*>(data)->announce(name, interface, version);
}
void onGlobalRemove(void* data, wl_registry*, std::uint32_t name) { static_cast<Connection*>(data)->withdraw(name); }

const wl_registry_listener kRegistryListener = {
    .global = onGlobal,
    .global_remove = onGlobalRemove,
};

// libwayland speaks through our prefix from the first call on.
wl_display* connectDisplay() {
    routeLibraryLog();
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        throw std::runtime_error("cannot connect to the Wayland compositor at " + displaySocketPath() + ": " +
                                 std::strerror(errno));
    }
    return display;
}

}  // namespace

Connection::Connection(posix::CloseSignals* signals) : display_(connectDisplay()) {
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // The globals, then what the outputs say about themselves.
    firstRoundtrip(signals);
    firstRoundtrip(signals);
    if (compositor_ == nullptr || shm_ == nullptr) throw std::runtime_error("the compositor offers no wl_compositor or wl_shm");
    if (layerShell_ == nullptr) throw std::runtime_error("the compositor offers no layer shell (zwlr_layer_shell_v1)");
}

void Connection::firstRoundtrip(posix::CloseSignals* signals) {
    switch (roundtripWhileAnswered(display_, signals != nullptr ? signals->fd() : -1)) {
    case Roundtrip::Done: return;
    case Roundtrip::CloseAsked: signals->endBySignal();
    case Roundtrip::Silent:
        throw std::runtime_error("the Wayland compositor at " + displaySocketPath() + " did not answer within " +
                                 std::to_string(kAnswerLimitMs / 1000) + " s");
    case Roundtrip::Failed: fail();
    }
}

Connection::~Connection() {
    // The outputs were made from the registry and the output manager, so they go before both. The
    // display is closed last because each destroy call above still needs it.
    outputs_.clear();
    if (xdgOutputs_ != nullptr) zxdg_output_manager_v1_destroy(xdgOutputs_);
    if (sessionLocks_ != nullptr) ext_session_lock_manager_v1_destroy(sessionLocks_);
    if (fractionalScales_ != nullptr) wp_fractional_scale_manager_v1_destroy(fractionalScales_);
    if (pointerConstraints_ != nullptr) zwp_pointer_constraints_v1_destroy(pointerConstraints_);
    if (relativePointers_ != nullptr) zwp_relative_pointer_manager_v1_destroy(relativePointers_);
    if (viewporter_ != nullptr) wp_viewporter_destroy(viewporter_);
    if (inhibitManager_ != nullptr) zwlr_input_inhibit_manager_v1_destroy(inhibitManager_);
    if (layerShell_ != nullptr) zwlr_layer_shell_v1_destroy(layerShell_);
    if (shm_ != nullptr) wl_shm_destroy(shm_);
    if (subcompositor_ != nullptr) wl_subcompositor_destroy(subcompositor_);
    if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
    wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

void Connection::announce(std::uint32_t name, const char* interface, std::uint32_t version) {
    wl_registry* registry = registry_;
    std::string_view id = interface;
    if (id == wl_compositor_interface.name && compositor_ == nullptr) {
        compositor_ = bind<wl_compositor>(registry, name, wl_compositor_interface, version, kCompositorVersion);
    } else if (id == wl_subcompositor_interface.name && subcompositor_ == nullptr) {
        subcompositor_ = bind<wl_subcompositor>(registry, name, wl_subcompositor_interface, version, 1);
    } else if (id == wl_shm_interface.name && shm_ == nullptr) {
        shm_ = bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
    } else if (id == wl_seat_interface.name) {
        seats_.push_back({name, version});
        if (onSeatAnnounced) onSeatAnnounced(name, version);
    } else if (id == zwlr_layer_shell_v1_interface.name && layerShell_ == nullptr) {
        layerShellVersion_ = std::min(version, kLayerShellVersion);
        layerShell_ = bind<zwlr_layer_shell_v1>(registry, name, zwlr_layer_shell_v1_interface, version,
                                                kLayerShellVersion);
    } else if (id == zwlr_input_inhibit_manager_v1_interface.name && inhibitManager_ == nullptr) {
        inhibitManager_ = bind<zwlr_input_inhibit_manager_v1>(registry, name, zwlr_input_inhibit_manager_v1_interface,
                                                              version, 1);
    } else if (id == zwp_pointer_constraints_v1_interface.name && pointerConstraints_ == nullptr) {
        pointerConstraints_ =
            bind<zwp_pointer_constraints_v1>(registry, name, zwp_pointer_constraints_v1_interface, version, 1);
    } else if (id == zwp_relative_pointer_manager_v1_interface.name && relativePointers_ == nullptr) {
        relativePointers_ = bind<zwp_relative_pointer_manager_v1>(registry, name,
                                                                  zwp_relative_pointer_manager_v1_interface, version, 1);
    } else if (id == wp_viewporter_interface.name && viewporter_ == nullptr) {
        viewporter_ = bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1);
    } else if (id == wp_fractional_scale_manager_v1_interface.name && fractionalScales_ == nullptr) {
        fractionalScales_ = bind<wp_fractional_scale_manager_v1>(registry, name, wp_fractional_scale_manager_v1_interface,
                                                                 version, 1);
    } else if (id == ext_session_lock_manager_v1_interface.name && sessionLocks_ == nullptr) {
        sessionLocks_ =
            bind<ext_session_lock_manager_v1>(registry, name, ext_session_lock_manager_v1_interface, version, 1);
    } else if (id == zxdg_output_manager_v1_interface.name && xdgOutputs_ == nullptr) {
        xdgOutputs_ = bind<zxdg_output_manager_v1>(registry, name, zxdg_output_manager_v1_interface, version, 3);
        for (auto& output : outputs_) output->describeLogically(xdgOutputs_);
    } else if (id == wl_output_interface.name) {
        addOutput(name, version);
    }
}

void Connection::addOutput(std::uint32_t name, std::uint32_t version) {
    auto output = std::make_unique<Output>(registry_, name, version);
    output->describeLogically(xdgOutputs_);
    // Capturing this is sound because the connection owns its outputs and can be neither copied
    // nor moved.
    output->onDescribed = [this] { outputsChanged(); };
    outputs_.push_back(std::move(output));
    // Reports the new output at once; firstOutput and outputs still pass over it until it counts
    // as described.
    outputsChanged();
}

void Connection::withdraw(std::uint32_t name) {
    auto seat = std::find_if(seats_.begin(), seats_.end(), [&](const SeatGlobal& s) { return s.name == name; });
    if (seat != seats_.end()) {
        seats_.erase(seat);
        if (onSeatWithdrawn) onSeatWithdrawn(name);
        return;
    }
    auto at = std::find_if(outputs_.begin(), outputs_.end(), [&](const auto& o) { return o->name() == name; });
    if (at == outputs_.end()) return;
    outputs_.erase(at);
    outputsChanged();
}

void Connection::outputsChanged() {
    // The callback is a public member that can be set only after construction, so it is empty
    // while the constructor's roundtrips announce the first outputs.
    if (onOutputsChanged) onOutputsChanged();
}

wl_seat* Connection::bindSeat(std::uint32_t name, std::uint32_t version) const {
    return bind<wl_seat>(registry_, name, wl_seat_interface, version, kSeatVersion);
}

const Output* Connection::firstOutput() const {
    for (const auto& output : outputs_) {
        if (output->described()) return output.get();
    }
    return nullptr;
}

std::vector<const Output*> Connection::outputs() const {
    std::vector<const Output*> described;
    for (const auto& output : outputs_) {
        if (output->described()) described.push_back(output.get());
    }
    return described;
}

void Connection::roundtrip() {
    // The wait also dispatches events, so announce, withdraw and the owner's callback may run
    // before this returns.
    if (wl_display_roundtrip(display_) < 0) fail();
}

void Connection::fail() const {
    int error = wl_display_get_error(display_);
    if (error == EPROTO) {
        const wl_interface* interface = nullptr;
        std::uint32_t id = 0;
        std::uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
        throw ConnectionLost("the Wayland compositor ended the connection: protocol error " + std::to_string(code) +
                             " on " + (interface ? interface->name : "an object"),
                             true);
    }
    throw ConnectionLost(std::string("lost the connection to the Wayland compositor: ") +
                         std::strerror(error != 0 ? error : EPIPE),
                         false);
}

}  // namespace kestavo::wayland
