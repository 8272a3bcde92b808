#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/twips.h"
#include "platform/forms/application.h"

namespace kestavo::headless {

// A clock that moves only when a test says so.
class ManualClock : public forms::Clock {
public:
    std::int64_t nowMs() const override { return now_; }
    void set(std::int64_t ms) { now_ = ms; }
    const std::int64_t* source() const { return &now_; }

private:
    std::int64_t now_ = 0;
};

// Measures text as a GB2312 bitmap face would: half-width Latin, full-width
// Chinese, one em high. Logic tests need sizes, not glyphs.
class FixedTextMeasurer : public forms::TextMeasurer {
public:
    forms::TextExtent measure(std::string_view utf8, const forms::Font& font) override;
};

// The window as a display would hold it, without any display.
class HeadlessHost : public forms::Host {
public:
    explicit HeadlessHost(forms::Application& app) : app_(app) {}

    std::intptr_t windowHandle() const override { return kWindowHandle; }
    void windowGeometryChanged() override;
    void showWindow() override { shown_ = true; }
    void invalidate(const forms::PixelRect& windowRect) override;
    int messageBox(const forms::MessageBoxRequest& request) override;
    void showTooltip(const forms::Tooltip* tip) override;

    static constexpr std::intptr_t kWindowHandle = 0x10001;

    bool shown() const { return shown_; }
    // Every placement of the window, in screen twips, as it happened.
    struct Placement {
        float left, top, width, height;
    };
    const std::vector<Placement>& placements() const { return placements_; }
    const std::vector<forms::MessageBoxRequest>& messageBoxes() const { return messageBoxes_; }
    // What needs repainting since the last call, in window pixels.
    forms::PixelRect takeDirty();
    // The tip's window as it stands on the screen, in screen pixels, while
    // it shows; the screen is the only monitor.
    struct ShownTip {
        std::string text;
        forms::PixelRect box;
    };
    const std::optional<ShownTip>& tip() const { return tip_; }

private:
    forms::Application& app_;
    bool shown_ = false;
    std::vector<Placement> placements_;
    std::vector<forms::MessageBoxRequest> messageBoxes_;
    forms::PixelRect dirty_{};
    std::optional<ShownTip> tip_;
};

// Runs a form with no display: a virtual clock, a screen of any size, and
// input fed through the runtime's own routing, as a real backend feeds it.
class HeadlessApp {
public:
    // Screen size in twips, so sizes that are no whole pixels can be tried.
    explicit HeadlessApp(float screenWidth = 1920 * TwipsPerPixel, float screenHeight = 1080 * TwipsPerPixel,
                         forms::TextMeasurer* measurer = nullptr);

    forms::Application& app() { return app_; }
    HeadlessHost& host() { return host_; }
    ManualClock& clock() { return clock_; }

    void start(forms::Form& form) { app_.start(form); }
    bool ended() const { return app_.ended(); }

    // Moves the virtual clock on, serving every timer tick on its way.
    void advance(std::int64_t ms);

    // Input at window positions in twips; the buttons held go with each move.
    // The pointer stays where it is on the screen when the window moves, as
    // on a real display: a press or release after a move of the window
    // lands where the pointer now is in the window.
    void moveTo(float x, float y);
    // The same at a screen position in twips.
    void moveOnScreen(double screenX, double screenY);
    void press(std::int16_t button);
    void release(std::int16_t button);
    void clickAt(float x, float y);
    void pressKey(std::int16_t keyCode, std::int16_t shift = 0);
    void type(std::string_view utf8);
    void requestClose(std::int16_t reason) { app_.requestClose(reason); }

    std::int16_t buttonsHeld() const { return buttons_; }

private:
    float windowX() const;
    float windowY() const;
    double formLeft() const;
    double formTop() const;

    ManualClock clock_;
    std::unique_ptr<forms::TextMeasurer> ownMeasurer_;
    forms::Application app_;
    HeadlessHost host_;
    // The pointer, in screen twips; double, so a window position given in
    // single precision comes back exactly.
    double screenX_ = 0;
    double screenY_ = 0;
    std::int16_t buttons_ = 0;
};

}  // namespace kestavo::headless
