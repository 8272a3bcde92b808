#include "platform/forms/painted_area.h"

namespace kestavo::forms {

PixelRect paintedArea(const Application& app) {
    const Form* form = app.form();
    if (form == nullptr) return {};
    PixelRect area{};
    for (const Control* control : form->controls()) {
        if (control->Visible()) area = united(area, control->windowPixelBox());
    }
    return area;
}

}  // namespace kestavo::forms
