// The click rule. Implements: presses and releases of the three buttons against the count of the
// program's mouse reads, each change of the driver's buttons through the one hook.
#include "hosts/realtime/clicks.h"

#include "platform/mouse_driver.h"

namespace hosts::realtime {

using namespace platform;  // a host speaks the machine's terms throughout

int ButtonIndex(int bit) {
  switch (bit) {
    case button::kLeft:
      return 0;
    case button::kRight:
      return 1;
    case button::kMiddle:
      return 2;
    default:
      return -1;
  }
}

void Clicks::Press(int bit) {
  const int index = ButtonIndex(bit);
  if (index < 0) return;
  Button& b = buttons_[index];
  b.releaseDue = false;
  if (b.down) return;
  b.down = true;
  b.readsAtPress = reads_;
  change_(bit, true);
}

void Clicks::Release(int bit) {
  const int index = ButtonIndex(bit);
  if (index < 0) return;
  Button& b = buttons_[index];
  if (!b.down) return;
  if (reads_ == b.readsAtPress) {
    b.releaseDue = true;
    return;
  }
  b.down = false;
  b.releaseDue = false;
  change_(bit, false);
}

void Clicks::BeforeMouseRead() {
  constexpr int kBits[] = {button::kLeft, button::kRight, button::kMiddle};  // by ButtonIndex
  for (int index = 0; index < 3; ++index) {
    if (buttons_[index].releaseDue) Release(kBits[index]);
  }
  ++reads_;
}

bool Clicks::down(int bit) const {
  const int index = ButtonIndex(bit);
  return index >= 0 && buttons_[index].down;
}

}  // namespace hosts::realtime
