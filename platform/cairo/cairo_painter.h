#pragma once

#include <cairo.h>

#include "platform/cairo/text_layout.h"
#include "platform/forms/painter.h"

namespace kestavo::cairo_backend {

// The forms runtime's painter over a cairo context, in the context's user
// space (identity for window pixels). The context is borrowed and must
// outlive the painter. Text goes through pango on the program's font map.
class CairoPainter final : public forms::Painter {
public:
    explicit CairoPainter(cairo_t* cr);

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
    ContextPtr context_;
    int clipDepth_ = 0;
};

}  // namespace kestavo::cairo_backend
