// The ring between the machine thread and the sound device: samples come out in the order they
// went in, across the ring's end; a full ring takes no more and an empty one gives none; a drop
// takes the oldest; and a producer and a consumer on two threads lose or repeat no sample.
#include "hosts/window/sample_ring.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <thread>
#include <vector>

namespace {

using hosts::window::SampleRing;
constexpr std::size_t kCapacity = SampleRing::kCapacity;

std::vector<std::int16_t> Counting(std::size_t n, int from) {
  std::vector<std::int16_t> samples(n);
  for (std::size_t i = 0; i < n; ++i) samples[i] = static_cast<std::int16_t>(from + i);
  return samples;
}

TEST(SampleRing, WhatGoesInComesOutInOrderAsFarAsItFits) {
  struct {
    const char* what;
    std::size_t first, popped, second;  // pushed, popped, pushed again
    std::size_t took, filled;           // the second push took; left in the ring
  } cases[] = {
      {"a few", 10, 4, 5, 5, 11},
      {"full: the rest refused", kCapacity - 3, 0, 10, 3, kCapacity},
      {"full to the sample", kCapacity, 0, 1, 0, kCapacity},
      {"across the ring's end", kCapacity - 2, kCapacity - 5, 100, 100, 103},
      {"emptied, then across the end", kCapacity, kCapacity, kCapacity, kCapacity, kCapacity},
  };
  for (const auto& c : cases) {
    const auto ring = std::make_unique<SampleRing>();  // 32 KiB: not on the stack
    const auto first = Counting(c.first, 0);
    ASSERT_EQ(ring->Push(first.data(), first.size()), c.first) << c.what;
    std::vector<std::int16_t> out(kCapacity);
    ASSERT_EQ(ring->Pop(out.data(), c.popped), c.popped) << c.what;
    const auto second = Counting(c.second, static_cast<int>(c.first));
    EXPECT_EQ(ring->Push(second.data(), second.size()), c.took) << c.what;
    EXPECT_EQ(ring->Filled(), c.filled) << c.what;
    // Everything left, oldest first: the rest of the first push, then what the second took.
    ASSERT_EQ(ring->Pop(out.data(), kCapacity), c.filled) << c.what;
    for (std::size_t i = 0; i < c.filled; ++i)
      ASSERT_EQ(out[i], static_cast<std::int16_t>(c.popped + i)) << c.what << ", sample " << i;
    EXPECT_EQ(ring->Pop(out.data(), 1), 0u) << c.what << ": empty";
  }
}

TEST(SampleRing, ADropTakesTheOldestAndAtMostAll) {
  struct {
    std::size_t filled, dropped, left;
  } cases[] = {{10, 3, 7}, {10, 10, 0}, {10, 50, 0}, {0, 5, 0}};
  for (const auto& c : cases) {
    const auto ring = std::make_unique<SampleRing>();
    const auto in = Counting(c.filled, 100);
    ring->Push(in.data(), in.size());
    ring->Drop(c.dropped);
    EXPECT_EQ(ring->Filled(), c.left) << c.filled << " less " << c.dropped;
    std::int16_t next = 0;
    if (c.left > 0) {
      ASSERT_EQ(ring->Pop(&next, 1), 1u);
      EXPECT_EQ(next, static_cast<std::int16_t>(100 + c.dropped)) << "the oldest left";
    }
  }
}

TEST(SampleRing, TwoThreadsHandOverEverySampleOnce) {
  constexpr int kSamples = 1'000'000;  // the ring filled and emptied many times over
  const auto ring = std::make_unique<SampleRing>();
  std::thread producer([&ring] {
    for (int sent = 0; sent < kSamples;) {
      const auto block = Counting(std::min<std::size_t>(777, kSamples - sent), sent);
      std::size_t pushed = 0;
      while (pushed < block.size()) {
        const std::size_t n = ring->Push(block.data() + pushed, block.size() - pushed);
        if (n == 0) std::this_thread::yield();
        pushed += n;
      }
      sent += static_cast<int>(block.size());
    }
  });
  std::vector<std::int16_t> got;
  got.reserve(kSamples);
  std::vector<std::int16_t> out(1024);
  while (got.size() < static_cast<std::size_t>(kSamples)) {
    const std::size_t n = ring->Pop(out.data(), out.size());
    if (n == 0) std::this_thread::yield();
    got.insert(got.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
  }
  producer.join();
  for (int i = 0; i < kSamples; ++i)
    ASSERT_EQ(got[static_cast<std::size_t>(i)], static_cast<std::int16_t>(i)) << "sample " << i;
}

}  // namespace
