#pragma once

#include "platform/forms/application.h"

namespace kestavo::forms {

// The part of the form's window that shows more than its BackColor: its
// visible controls, as one rectangle in window pixels (the tip has a
// window of its own). A backend may show the rest as the back colour
// alone, without painting it.
PixelRect paintedArea(const Application& app);

}  // namespace kestavo::forms
