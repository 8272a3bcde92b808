#include "platform/wayland/connection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "pointer-constraints-unstable-v1-client-protocol.h"
#include "relative-pointer-unstable-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-input-inhibitor-unstable-v1-client-protocol.h"
#include "platform/wayland/layer_shell_protocol.h"

namespace kestavo::wayland {
namespace {

// The versions whose events the backend handles; a newer compositor
// speaks the older version with us.
constexpr std::uint32_t kCompositorVersion = 4;  // damage in buffer pixels
constexpr std::uint32_t kSeatVersion = 7;
constexpr std::uint32_t kOutputVersion = 3;
constexpr std::uint32_t kLayerShellVersion = 4;  // on-demand keyboard focus

template <class T>
T* bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t offered,
        std::uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

void outputGeometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    const char*, const char*, std::int32_t transform) {
    static_cast<Output*>(data)->transform = transform;
}

void outputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    auto* output = static_cast<Output*>(data);
    output->modeWidth = width;
    output->modeHeight = height;
    output->described = true;
}

void outputDone(void*, wl_output*) {}

void outputScale(void* data, wl_output*, std::int32_t factor) { static_cast<Output*>(data)->scale = std::max(1, factor); }

const wl_output_listener kOutputListener = {outputGeometry, outputMode, outputDone, outputScale, nullptr, nullptr};

const wl_registry_listener kRegistryListener = {
    [](void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
        static_cast<Connection*>(data)->announce(name, interface, version);
    },
    [](void* data, wl_registry*, std::uint32_t name) { static_cast<Connection*>(data)->withdraw(name); },
};

bool rotated(std::int32_t transform) {
    return transform == WL_OUTPUT_TRANSFORM_90 || transform == WL_OUTPUT_TRANSFORM_270 ||
           transform == WL_OUTPUT_TRANSFORM_FLIPPED_90 || transform == WL_OUTPUT_TRANSFORM_FLIPPED_270;
}

}  // namespace

int Output::width() const { return (rotated(transform) ? modeHeight : modeWidth) / scale; }
int Output::height() const { return (rotated(transform) ? modeWidth : modeHeight) / scale; }

Connection::Connection() : display_(wl_display_connect(nullptr)) {
    if (display_ == nullptr) {
        throw std::runtime_error(std::string("cannot connect to the Wayland compositor: ") + std::strerror(errno));
    }
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // The globals, then what the outputs say about themselves.
    roundtrip();
    roundtrip();
    if (compositor_ == nullptr || shm_ == nullptr) throw std::runtime_error("the compositor offers no wl_compositor or wl_shm");
    if (layerShell_ == nullptr) throw std::runtime_error("the compositor offers no layer shell (zwlr_layer_shell_v1)");
}

Connection::~Connection() {
    for (auto& output : outputs_) {
        if (wl_output_get_version(output->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
            wl_output_release(output->output);
        } else {
            wl_output_destroy(output->output);
        }
    }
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
    } else if (id == wl_seat_interface.name && seatName_ == 0) {
        seatName_ = name;
        seatVersion_ = version;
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
    } else if (id == wl_output_interface.name) {
        addOutput(name, version);
    }
}

void Connection::addOutput(std::uint32_t name, std::uint32_t version) {
    auto output = std::make_unique<Output>();
    output->name = name;
    output->output = bind<wl_output>(registry_, name, wl_output_interface, version, kOutputVersion);
    wl_output_add_listener(output->output, &kOutputListener, output.get());
    outputs_.push_back(std::move(output));
    if (onOutputsChanged) onOutputsChanged();
}

void Connection::withdraw(std::uint32_t name) {
    auto at = std::find_if(outputs_.begin(), outputs_.end(), [&](const auto& o) { return o->name == name; });
    if (at == outputs_.end()) return;
    wl_output_destroy((*at)->output);
    outputs_.erase(at);
    if (onOutputsChanged) onOutputsChanged();
}

wl_seat* Connection::bindSeat() const {
    if (seatName_ == 0) return nullptr;
    return bind<wl_seat>(registry_, seatName_, wl_seat_interface, seatVersion_, kSeatVersion);
}

const Output* Connection::firstOutput() const {
    for (const auto& output : outputs_) {
        if (output->described) return output.get();
    }
    return nullptr;
}

void Connection::roundtrip() {
    if (wl_display_roundtrip(display_) < 0) fail();
}

void Connection::fail() const {
    int error = wl_display_get_error(display_);
    if (error == EPROTO) {
        const wl_interface* interface = nullptr;
        std::uint32_t id = 0;
        std::uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
        throw std::runtime_error("the Wayland compositor ended the connection: protocol error " +
                                 std::to_string(code) + " on " + (interface ? interface->name : "an object"));
    }
    throw std::runtime_error(std::string("lost the connection to the Wayland compositor: ") +
                             std::strerror(error != 0 ? error : EPIPE));
}

}  // namespace kestavo::wayland
