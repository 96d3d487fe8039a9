// The sample ring. Implements: the producer's and the consumer's counts, each written by its own
// side alone and read by the other with acquire, so that a sample is whole before it is counted.
#include "hosts/window/sample_ring.h"

#include <algorithm>

namespace hosts::window {

std::size_t SampleRing::Push(const std::int16_t* samples, std::size_t n) {
  const std::size_t head = head_.load(std::memory_order_relaxed);
  const std::size_t tail = tail_.load(std::memory_order_acquire);
  n = std::min(n, kCapacity - (head - tail));
  for (std::size_t i = 0; i < n; ++i) data_[(head + i) % kCapacity] = samples[i];
  head_.store(head + n, std::memory_order_release);
  return n;
}

std::size_t SampleRing::Pop(std::int16_t* out, std::size_t n) {
  const std::size_t tail = tail_.load(std::memory_order_relaxed);
  const std::size_t head = head_.load(std::memory_order_acquire);
  n = std::min(n, head - tail);
  for (std::size_t i = 0; i < n; ++i) out[i] = data_[(tail + i) % kCapacity];
  tail_.store(tail + n, std::memory_order_release);
  return n;
}

void SampleRing::Drop(std::size_t n) {
  const std::size_t tail = tail_.load(std::memory_order_relaxed);
  const std::size_t head = head_.load(std::memory_order_acquire);
  tail_.store(tail + std::min(n, head - tail), std::memory_order_release);
}

}  // namespace hosts::window
