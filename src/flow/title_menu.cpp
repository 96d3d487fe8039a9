// Placeholder until the title menu is built: waits, so Esc and the clock can be exercised.
#include "flow/title_menu.h"

#include "platform/machine.h"

namespace flow {

void TitleMenu() {
  platform::EnterPhase("TitleMenu");
  for (;;) platform::PollEvents();
}
void OpenPanel() {}
void AwaitPanelChoice() {}
void IdleRefill() {}

}  // namespace flow
