// The samples between the machine thread, which renders them, and the sound device's callback,
// which plays them: a ring of one producer and one consumer that neither side waits on or locks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace hosts::window {

class SampleRing {
 public:
  static constexpr std::size_t kCapacity = 1 << 14;  // samples, about a third of a second

  /// Samples waiting; either side may ask.
  std::size_t Filled() const {
    return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire);
  }
  /// Producer: appends as many of `n` samples as fit; returns how many did.
  std::size_t Push(const std::int16_t* samples, std::size_t n);
  /// Consumer: takes up to `n` samples into `out`; returns how many it took.
  std::size_t Pop(std::int16_t* out, std::size_t n);
  /// Consumer: drops the oldest `n` samples (at most all of them).
  void Drop(std::size_t n);

 private:
  std::int16_t data_[kCapacity] = {};
  std::atomic<std::size_t> head_{0};  // written by the producer
  std::atomic<std::size_t> tail_{0};  // written by the consumer
};

}  // namespace hosts::window
