// Sound services: the tone generator's queue, the music-macro reader, and the synthesis every
// host plays.
//
//   1. Program side  - Tone, PlayMusic, music variables (what the game calls)
//   2. Machine side  - the queue's events on the emulated clock
//   3. Host side     - rendered samples and inspection
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/costs.h"

namespace platform {

inline constexpr double kTicksPerSecond = 18.2;
inline constexpr int kSoundQueueEntries = 38;

// ---- 1. Program side -------------------------------------------------------------------------

/// Queues a tone of `frequency` Hz for `ticks` clock ticks and returns; waits while the queue is
/// full. A duration of 0 silences at once and empties the queue, music included.
void Tone(int frequency, float ticks);

/// Queues the notes of a music-macro text (MB MN ML T L N P X) and returns; waits while the queue
/// is full. "X" followed by a variable name and ";" plays that variable's text in place.
void PlayMusic(std::string_view text);

/// Makes a text variable known to the music reader under `name`, for "X name;". The text is read
/// through the pointer at play time.
void ShareMusicVariable(std::string_view name, const std::string* text);

// ---- 2. Machine side -------------------------------------------------------------------------

/// The emulated time of the queue's next event (an entry ending), or kNever.
Cycles SoundNextEvent();

/// Plays the queue up to `now`: entries that ended are taken off, the next ones start (reporting
/// musicTrap occurrences and tracing notes at their exact start times).
void SoundAdvance(Cycles now);

// ---- 3. Host side ----------------------------------------------------------------------------

/// Appends the samples (48000 a second, 16-bit mono) from the end of the last render up to
/// emulated time `upTo`.
void RenderSound(Cycles upTo, std::vector<std::int16_t>& out);

/// Entries in the queue now, the one sounding included.
int SoundQueueEntries();

/// Whether RenderSound will be called; a host that never renders turns it off so that no log of
/// played tones is kept. On at start; ResetSound keeps the setting.
void SetSoundRendering(bool on);

/// Back to power-on: queue empty, MN, T120, L4, no variables, synthesis at 0.
void ResetSound();

}  // namespace platform
