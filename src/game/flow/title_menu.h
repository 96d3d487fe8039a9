// The title panel and the BEGIN/EXIT choice, shared with the rating.
#pragma once

namespace flow {

/// Opens the title panel; returns once BEGIN was chosen, with the idle tune playing.
void TitleMenu();
/// Saves the scene under the panel and puts the panel.
void OpenPanel();
/// Shows the cursor, waits for BEGIN or EXIT and removes the panel; returns only for BEGIN.
void AwaitPanelChoice();
/// musicTrap's handler from BEGIN to the take-off: queues the idle tune again.
void IdleRefill();

}  // namespace flow
