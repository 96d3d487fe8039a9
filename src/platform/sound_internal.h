// What the three halves of the sound device tell each other: the music reader hands entries to the
// queue, the queue hands the tones it schedules to the synthesis.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sound {

/// One entry of the queue as its producer describes it.
struct Entry {
  double hz = 0;         // 0 for a silence (a pause or an articulation rest)
  double seconds = 0;    // nominal length
  bool counted = false;  // tones and pauses are counted notes; articulation rests are not
};

/// Puts one entry at the end of the queue, first waiting (on the emulated clock) for room.
void Enqueue(const Entry& entry);

/// Brings the queue up to the current emulated time; Tone and PlayMusic start with it.
void CatchUpQueue();

// ---- The music reader ------------------------------------------------------------------------

/// What persists from one music text to the next.
struct MusicState {
  bool legato = false;  // ML; MN (normal) at power-on
  int tempo = 120;      // quarter notes a minute
  int length = 4;       // L n in force: notes last 1/n of a whole note
};

/// The outcome of reading a text: the entries it queues and the state it leaves, or an error.
struct MusicParse {
  std::vector<Entry> entries;
  MusicState after;
  std::string error;  // empty when the text was accepted
};

/// Reads a music-macro text (with its X references) from `state` without queuing anything.
MusicParse ReadMusic(std::string_view text, const MusicState& state);

/// Frequency of note n: note 1 is C at 65.406 Hz, one equal-tempered semitone a step.
double NoteHz(int n);

/// Back to power-on: MN, T120, L4, no shared variables.
void ResetMusic();

// ---- The synthesis ---------------------------------------------------------------------------

/// A tone the queue has scheduled, in samples of emulated time: [start, end).
void ScheduleTone(std::int64_t start, std::int64_t end, double hz);

/// Ends every scheduled tone at sample `at` at the latest and drops those starting later.
void CutTones(std::int64_t at);

/// Back to power-on: nothing scheduled, oscillator silent, next sample rendered is sample 0.
void ResetSynth();

}  // namespace platform::sound
