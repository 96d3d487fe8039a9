// The tone generator's queue: entries that follow one another on the emulated clock.
//
//   1. Queue state and boundaries  - exact cumulative times rounded to samples
//   2. Program side                - Tone and the wait for room
//   3. Machine side                - next event, advancing, musicTrap, notes traced
#include <cmath>
#include <cstdio>
#include <deque>

#include "platform/event_trap.h"
#include "platform/machine.h"
#include "platform/sound.h"
#include "platform/sound_internal.h"

namespace platform {

namespace {

// ---- 1. Queue state and boundaries -----------------------------------------------------------

struct QueuedEntry {
  sound::Entry entry;
  std::int64_t start = 0;  // samples of emulated time
  std::int64_t end = 0;
  bool sounding = false;  // its start has been processed
};

std::deque<QueuedEntry> queue;

constexpr float kMostTicks = 65535;  // the longest tone the generator takes, about an hour

// A continuous run of the queue: its first sample and the exact nominal time queued since, in
// samples. Every boundary is the run's start plus this sum rounded, so lengths never drift.
std::int64_t runStart = 0;
double runSamples = 0;

std::int64_t CeilSample(Cycles t) {
  return t <= 0 ? 0 : (t + kCyclesPerSample - 1) / kCyclesPerSample;
}

std::int64_t RunBoundary() {
  return runStart + std::llround(runSamples);
}

void TraceNote(const QueuedEntry& q) {
  if (!Tracing()) return;
  char line[64];
  if (q.entry.hz > 0) {
    std::snprintf(line, sizeof line, "note %.2f %.6f", q.entry.hz, q.entry.seconds);
  } else {
    std::snprintf(line, sizeof line, "note 0 %.6f", q.entry.seconds);
  }
  TraceAt(q.start * kCyclesPerSample, line);
}

int CountedNotes() {
  int n = 0;
  for (const QueuedEntry& q : queue) n += q.entry.counted ? 1 : 0;
  return n;
}

void StartHead() {
  QueuedEntry& head = queue.front();
  head.sounding = true;
  TraceNote(head);
  if (head.entry.counted && CountedNotes() == musicTrap.parameter()) musicTrap.Occur();
}

}  // namespace

// ---- 2. Program side -------------------------------------------------------------------------

namespace sound {

void CatchUpQueue() {
  CatchUp();
}

void Enqueue(const Entry& entry) {
  while (static_cast<int>(queue.size()) >= kSoundQueueEntries) {
    // The head may start at this very moment (queued in this call), which WaitUntil would skip.
    const Cycles next = SoundNextEvent();
    if (next <= Now()) {
      SoundAdvance(Now());
    } else {
      WaitUntil(next);
    }
  }
  if (queue.empty()) {
    runStart = CeilSample(Now());
    runSamples = 0;
  }
  QueuedEntry q;
  q.entry = entry;
  q.start = RunBoundary();
  runSamples += entry.seconds * kSampleRate;
  q.end = RunBoundary();
  queue.push_back(q);
  if (entry.hz > 0) ScheduleTone(q.start, q.end, entry.hz);
  Reschedule();
}

}  // namespace sound

void Tone(int frequency, float ticks) {
  sound::CatchUpQueue();
  if (ticks == 0) {
    if (Tracing()) Trace("silence");
    sound::CutTones(CeilSample(Now()));
    queue.clear();
    Reschedule();
    return;
  }
  if (Tracing()) {
    char line[64];
    std::snprintf(line, sizeof line, "tone %d %.6f", frequency, static_cast<double>(ticks));
    Trace(line);
  }
  if (!(ticks > 0 && ticks <= kMostTicks)) {
#ifndef NDEBUG
    std::fprintf(stderr, "Tone: refused a duration of %g ticks\n", static_cast<double>(ticks));
#endif
    return;
  }
  // Frequencies the speaker cannot sound (below 1 Hz) play as silence of the same length.
  sound::Enqueue({.hz = frequency > 0 ? static_cast<double>(frequency) : 0.0,
                  .seconds = static_cast<double>(ticks) / kTicksPerSecond,
                  .counted = true});
}

// ---- 3. Machine side -------------------------------------------------------------------------

Cycles SoundNextEvent() {
  if (queue.empty()) return kNever;
  const QueuedEntry& head = queue.front();
  return (head.sounding ? head.end : head.start) * kCyclesPerSample;
}

void SoundAdvance(Cycles now) {
  while (!queue.empty()) {
    QueuedEntry& head = queue.front();
    if (!head.sounding) {
      if (head.start * kCyclesPerSample > now) break;
      StartHead();
    } else {
      if (head.end * kCyclesPerSample > now) break;
      queue.pop_front();
    }
  }
}

int SoundQueueEntries() {
  return static_cast<int>(queue.size());
}

void ResetSound() {
  queue.clear();
  runStart = 0;
  runSamples = 0;
  sound::ResetMusic();
  sound::ResetSynth();
  Reschedule();
}

}  // namespace platform
