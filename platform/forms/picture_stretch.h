#pragma once

#include "platform/forms/picture.h"

namespace kestavo::forms {

// How a picture is stretched or squeezed into a box of another size: each
// destination pixel shows the source pixel under its centre, so source
// index = floor((dest + 1/2) * sourceSize / destSize). Every painter
// stretches through this one rule, so every backend shows the same pixels.
int stretchSource(int dest, int destSize, int sourceSize);

// The picture at width x height by that rule, on both axes.
Picture stretchPicture(const Picture& picture, int width, int height);

}  // namespace kestavo::forms
