// The sound device: the machine thread renders the shared synthesis, resamples it
// (resampler.h) and hands the samples over a lock-free ring (sample_ring.h) to SDL's audio
// callback (48000 Hz mono, 1024 frames a call); mute, and the fill control that keeps latency
// steady.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "hosts/realtime/sound_sink.h"
#include "hosts/window/gain_ramp.h"
#include "hosts/window/resampler.h"
#include "hosts/window/sample_ring.h"
#include "hosts/window/sound_feed.h"
#include "hosts/window/sound_margin.h"

namespace hosts::window {

class AudioOut final : public realtime::SoundSink {
 public:
  static constexpr int kFrames = 1024;  // samples per callback asked of the device

  AudioOut() = default;
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;
  ~AudioOut() override { Close(); }

  /// Opens the default device (window thread). False when there is none, or SDL's dummy driver
  /// stands in for one: the game then runs silent on the wall clock, which is no error. The
  /// sound libraries' own complaints meanwhile are kept off standard error.
  bool Open();
  /// Fades out (5 ms, 100 ms at most), stops the callback and lets the device go.
  void Close();
  /// Whether a device plays (else nothing is rendered at all).
  bool open() const { return device_ != 0; }

  /// M: silence the output with a short fade (the queue plays on, unheard).
  void ToggleMute() { muted_.store(!muted_.load()); }
  /// Whether the output is silenced, for the title.
  bool muted() const { return muted_.load(); }

  /// Machine thread: queues rendered emulated samples, played at `speedPercent` of real speed.
  void Play(const std::vector<std::int16_t>& samples, int speedPercent) override;
  /// Machine thread: whether samples are coming (false while paused: an empty ring is no fault).
  void SetFlowing(bool on) override { flowing_.store(on); }
  /// Machine thread: until the next moment samples are wanted: shortly before the next callback
  /// is expected (one callback on from the last one), and each quarter of a callback before it.
  double MsUntilWanted() const override;

  /// Callbacks whose samples ran out while the machine was playing.
  long underruns() const { return underruns_.load(); }
  /// Times the ring held samples the device did not want (it had stopped taking) and was cut
  /// back.
  long resyncs() const { return resyncs_.load(); }
  /// Samples left in the ring just after a callback, smoothed.
  int marginAfterCallback() const { return marginAfter_.load(); }
  /// Samples kept in the ring after each callback now.
  int margin() const { return margin_.load(); }
  /// Samples per callback the device took.
  int frames() const { return frames_; }

 private:
  static void Callback(void* self, Uint8* stream, int bytes);
  void Fill(std::int16_t* out, int n);

  SDL_AudioDeviceID device_ = 0;
  int frames_ = kFrames;
  SampleRing ring_;
  Resampler resampler_;
  std::vector<std::int16_t> resampled_;
  std::atomic<bool> muted_{false};
  std::atomic<bool> flowing_{false};
  std::atomic<long> underruns_{0};
  std::atomic<long> resyncs_{0};
  std::atomic<int> margin_{SoundMargin::kStart};
  std::atomic<int> marginAfter_{0};
  std::atomic<std::int64_t> lastCallbackNs_{0};  // steady clock, 0 before the first callback
  std::atomic<bool> closing_{false};             // Close: fade out
  std::atomic<bool> faded_{false};               // the callback has faded out for Close
  // Callback thread only.
  GainRamp ramp_;
  SoundFeed feed_;
  std::int16_t last_ = 0;
  double smoothedMargin_ = 0;
};

}  // namespace hosts::window
