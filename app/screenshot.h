#pragma once

#include <string>

namespace kestavo {

// Which view of the panel a screenshot shows.
struct ScreenshotOptions {
    std::string path;
    bool locked = false;        // after a lock, the window covering the screen
    bool wrongPassword = false; // locked, just after a wrong password
    bool hover = false;         // the pointer resting on the close button
    int screenWidth = 640;      // pixels of the virtual screen
    int screenHeight = 400;
    double scale = 1;           // device pixels per pixel, as on a scaled display
};

// Renders the panel through the headless backend into a PNG; no display
// is needed. Throws std::runtime_error on failure.
void renderScreenshot(const ScreenshotOptions& options);

}  // namespace kestavo
