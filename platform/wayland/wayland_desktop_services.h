#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/desktop_services.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/held_pointer.h"
#include "platform/wayland/keyboard_claim.h"
#include "platform/wayland/layer_surface.h"
#include "platform/wayland/output_covers.h"
#include "platform/wayland/seats.h"
#include "platform/wayland/session_lock.h"
#include "platform/wayland/sync_point.h"

struct zwlr_input_inhibitor_v1;
struct zwp_confined_pointer_v1;

namespace kestavo::wayland {

// The lock's system-wide effects on Wayland, each a standing state that
// the compositor keeps. "A screen saver runs" is a session lock where the
// compositor offers ext-session-lock-v1: it then shows our lock surfaces
// alone, the form on the first output's, and gives them all input, its
// own shortcuts withheld too. Elsewhere it is an input inhibitor with
// exclusive keyboard focus on the form's layer surface. Confinement is a
// persistent pointer constraint on the surface the form shows on, with
// the rectangle as its region (the whole output needs none), held by the
// program itself until the compositor says it holds it; topmost is the
// overlay layer. A call whose effect holds sends nothing.
class WaylandDesktopServices final : public DesktopServices {
public:
    WaylandDesktopServices(Connection& connection, Seats& seats);
    ~WaylandDesktopServices() override;
    WaylandDesktopServices(const WaylandDesktopServices&) = delete;
    WaylandDesktopServices& operator=(const WaylandDesktopServices&) = delete;

    void ClipCursor(const ClipRect* rect) override;
    void SetWindowPos(std::intptr_t hWnd, std::intptr_t hWndInsertAfter, std::int32_t X, std::int32_t Y,
                      std::int32_t cx, std::int32_t cy, std::uint32_t uFlags) override;
    void SystemParametersInfoA(std::uint32_t uiAction, std::uint32_t uiParam, void* pvParam,
                               std::uint32_t fWinIni) override;

    // The form's layer surface, or null while it has none.
    void attach(LayerSurface* surface);
    // The colour the lock surfaces show where the form is not.
    void setBackground(forms::Color background) { background_ = background; }
    // The surface was asked to move: the region follows it.
    void surfaceMoved() { constrain(); }
    // The layer and keyboard focus the form's layer surface should have now.
    std::uint32_t layer() const;
    KeyboardFocus keyboardFocus() const { return claim_.wanted(); }
    // Whether the pointer is over the form's surface, and a button
    // pressed on it: the keyboard follows clicks.
    void pointerOver(bool over) { claim_.pointerOver(over); }
    void clicked();

    // The session lock while one is asked for or holds, else null.
    SessionLock* sessionLock() const { return sessionLock_.get(); }
    // The surface the form shows on now (the first output's lock surface
    // while the session is locked), or null while there is none.
    FormSurface* formSurface() const { return formSurface_; }
    // The layer surface shows the form unless a session lock is asked for
    // or holds; it shows it again once the lock is to go, and while a lock
    // that was lost is asked for again (covering the output as without one).
    bool layerSurfaceShows() const;
    // The form's surface is what the session lock and the layer surface
    // say now; told through onFormSurfaceChanged when it changes.
    void followFormSurface();
    std::function<void()> onFormSurfaceChanged;
    // The unlocked panel is painted on its layer surface: the session lock
    // goes now, before its surfaces could show the panel unlocked.
    void releaseSessionLock();
    // Takes over a session lock that a Kestavo which died left behind; it
    // is held until the form's next release.
    void takeOverSessionLock();
    // The lock held on a connection before this one: if the compositor
    // refuses it now, it is a lock lost and asked for again, not one that
    // did not take. Told before the flag is set again.
    void resume() { resumed_ = true; }
    // The compositor refused the session lock before it ever held (another
    // locker holds the session): this lock did not take.
    std::function<void()> onLockRefused;
    // Told when the session lock comes to hold, and when it is let go.
    std::function<void(bool held)> onSessionLockHeld;
    // For a program about to end: an unlock is seen through.
    void settle();
    // Outputs came, went or changed: every one stays covered while locked.
    void followOutputs();
    // Paints the covers of the outputs beyond the first, if any.
    void flushCovers();
    // Reads the cursor theme once a lock that began holds.
    void prepareCursor();
    // Once the locked surface is painted, asks where every keyboard is:
    // without a session lock, another client may keep it.
    void checkKeyboard();

    // A lock is wanted: the screen-saver flag is set.
    bool locking() const { return screenSaver_; }
    // Every effect asked for holds, as far as the compositor has said.
    bool inForce() const;

    // The pointer as the program holds it while the compositor does not.
    HeldPointer& held() { return held_; }

    // A pointer's constraint, one for each seat's pointer.
    struct Confinement {
        WaylandDesktopServices* owner = nullptr;
        wl_pointer* pointer = nullptr;
        zwp_confined_pointer_v1* constraint = nullptr;
        bool active = false;
    };
    // The constraints' events.
    void confined(Confinement& confinement);
    void unconfined(Confinement& confinement);

private:
    // The compositor holds every pointer.
    bool allConfined() const;
    void seatAdded();
    bool coversOutput(const ClipRect& rect) const;
    void constrain();
    void dropConstraint();
    void applySurfaceState();
    void askSessionLock();
    void sessionLockChanged();
    bool sessionLockWanted() const { return screenSaver_ || adopted_; }

    Connection& connection_;
    Seats& seats_;
    forms::Color background_ = 0;
    LayerSurface* layerSurface_ = nullptr;
    FormSurface* formSurface_ = nullptr;
    bool topmost_ = false;
    bool confining_ = false;
    ClipRect rect_{};
    std::vector<std::unique_ptr<Confinement>> constraints_;
    ClipRect constraintRect_{};
    SurfacePoint constraintOrigin_{};
    HeldPointer held_;
    KeyboardClaim claim_;
    bool screenSaver_ = false;
    bool seatWarned_ = false;  // a seat came during this lock, and it was said
    bool cursorDue_ = false;
    zwlr_input_inhibitor_v1* inhibitor_ = nullptr;
    bool keyboardCheckDue_ = false;
    std::unique_ptr<SyncPoint> lockHandled_;
    std::unique_ptr<OutputCovers> covers_;
    std::unique_ptr<SessionLock> sessionLock_;
    bool heldBefore_ = false;  // the session lock held since the flag was set
    bool adopted_ = false;     // taken over from a Kestavo that died
    bool resumed_ = false;     // held on an earlier connection
    bool releasing_ = false;
};

}  // namespace kestavo::wayland
