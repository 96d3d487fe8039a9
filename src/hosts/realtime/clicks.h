// The one rule for the mouse buttons in real time. The program sees the buttons only when it
// reads the mouse, so a click whose press and release both fall between two reads is held down
// for the next read only. Presses meanwhile merge into it and nothing queues: a release after a
// read has seen the click takes the button up at once, so firing ends with the clicks.
#pragma once

#include <functional>
#include <utility>

namespace hosts::realtime {

/// The place of a driver button bit (button::kLeft, kRight, kMiddle) in a table of three; -1
/// for anything else.
int ButtonIndex(int bit);

class Clicks {
 public:
  /// Where every change of a button in the driver goes, at the moment it happens: the bit and
  /// whether it went down.
  using Change = std::function<void(int bit, bool down)>;

  explicit Clicks(Change change) : change_(std::move(change)) {}

  /// The player pressed the button `bit`.
  void Press(int bit);
  /// The player let the button `bit` go.
  void Release(int bit);
  /// The program is about to read the mouse: the held clicks that a read has seen go up first.
  void BeforeMouseRead();

  /// Whether the driver has the button down now.
  bool down(int bit) const;

 private:
  /// One button as the driver shows it to the program.
  struct Button {
    bool down = false;        // down in the driver
    bool releaseDue = false;  // up on the mouse, held down until a mouse read has seen it
    long readsAtPress = 0;    // mouse reads counted when it went down
  };

  Change change_;
  Button buttons_[3];
  long reads_ = 0;
};

}  // namespace hosts::realtime
