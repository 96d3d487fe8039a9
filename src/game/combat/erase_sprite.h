// Taking an image off the screen.
#pragma once

#include "platform/display.h"

namespace combat {

/// Puts the image at (x, y) by Pset and then by Xor: its whole box becomes colour 0 (the sky).
void EraseSprite(const platform::Image& image, int x, int y);

}  // namespace combat
