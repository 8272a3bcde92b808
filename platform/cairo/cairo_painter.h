#pragma once

#include <cairo.h>

#include "platform/cairo/pixel_scale.h"
#include "platform/cairo/text_layout.h"
#include "platform/forms/painter.h"

namespace kestavo::cairo_backend {

// The forms runtime's painter over a cairo context. Coordinates are window
// pixels, drawn in the context's user space at `scale`: each rectangle on
// whole device pixels, pictures stretched to their device size by the
// runtime's one rule, text laid out by pango at the device's pixel size so
// that it stays crisp; measurements stay in window pixels. The context is
// borrowed and must outlive the painter.
class CairoPainter final : public forms::Painter {
public:
    explicit CairoPainter(cairo_t* cr, PixelScale scale = PixelScale());

    CairoPainter(const CairoPainter&) = delete;
    CairoPainter& operator=(const CairoPainter&) = delete;
    ~CairoPainter() override;

    void pushClip(const forms::PixelRect& rect) override;
    void popClip() override;
    void fillRect(const forms::PixelRect& rect, forms::Color color) override;
    void line(int x1, int y1, int x2, int y2, forms::Color color) override;
    void drawPicture(const forms::Picture& picture, const forms::PixelRect& dest) override;
    void drawText(std::string_view utf8, const forms::Font& font, forms::Color color, int x,
                  int y) override;
    forms::TextExtent measure(std::string_view utf8, const forms::Font& font) override;

private:
    void setColor(forms::Color color);
    PangoContext* syncedContext();

    cairo_t* cr_;
    PixelScale scale_;
    ContextPtr context_;
    int clipDepth_ = 0;
};

}  // namespace kestavo::cairo_backend
