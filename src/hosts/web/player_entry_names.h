// The names of the numbers and words the page's script and the player's rules' entry
// (player_rules_entry.cpp) pass between them: the kinds of event, the keys, the mod bits, the
// flags, the asks and a gamepad's bits the entry takes, the Gamepad API's standard mapping it
// reads a gamepad by, and the words its answers say the mouse and the pause in.
// The entry reads and writes them from these tables, and korvelin-page-constants writes the same
// tables into the page's korvelin-constants.js, so that the two cannot disagree.
#pragma once

#include <cstdint>
#include <iterator>
#include <utility>

#include "hosts/realtime/player_rules.h"

namespace hosts::web {

template <class T>
struct Named {
  const char* name;  // as the page's script names it
  T value;
};

/// Bits of the entry's `flags`.
namespace entry_flag {
inline constexpr int kDown = 1;      // Key, TouchButton: down, else up
inline constexpr int kRepeat = 2;    // Key: the keyboard's own repeat
inline constexpr int kOver = 4;      // Motion: the pointer is over the picture
inline constexpr int kReplay = 8;    // Begin: the program replays a flight
inline constexpr int kMore = 16;     // Poll: another gamepad's Poll follows, the pads taken as one
inline constexpr int kEscHeld = 32;  // Key: the page's keyboard lock holds Esc (fullscreen)
}  // namespace entry_flag

using PlayerKind = realtime::PlayerEvent::Kind;
inline constexpr Named<PlayerKind> kPlayerEvents[] = {
    {"Begin", PlayerKind::Begin},
    {"End", PlayerKind::End},
    {"Close", PlayerKind::Close},
    {"Press", PlayerKind::Press},
    {"Release", PlayerKind::Release},
    {"Motion", PlayerKind::Motion},
    {"TouchDown", PlayerKind::TouchDown},
    {"TouchDrag", PlayerKind::TouchDrag},
    {"TouchButton", PlayerKind::TouchButton},
    {"TouchSeen", PlayerKind::TouchSeen},
    {"Key", PlayerKind::Key},
    {"Ask", PlayerKind::Ask},
    {"FocusLost", PlayerKind::FocusLost},
    {"FocusGained", PlayerKind::FocusGained},
    {"Hidden", PlayerKind::Hidden},
    {"Shown", PlayerKind::Shown},
    {"CaptureGranted", PlayerKind::CaptureGranted},
    {"CaptureLost", PlayerKind::CaptureLost},
    {"FullscreenChanged", PlayerKind::FullscreenChanged},
    {"FullscreenRefused", PlayerKind::FullscreenRefused},
    {"TitleMenu", PlayerKind::TitleMenu},
    {"ScaleShown", PlayerKind::ScaleShown},
    {"PadAdded", PlayerKind::PadAdded},
    {"PadRemoved", PlayerKind::PadRemoved},
    {"Poll", PlayerKind::Poll},
    {"Phase", PlayerKind::Phase},
    {"LogbookRows", PlayerKind::LogbookRows},
    {"Choices", PlayerKind::Choices},
};
static_assert(std::size(kPlayerEvents) == static_cast<int>(PlayerKind::Choices) + 1);

using realtime::Key;
inline constexpr Named<Key> kPlayerKeys[] = {
    {"Other", Key::Other},
    {"Esc", Key::Esc},
    {"F1", Key::F1},
    {"Question", Key::Question},
    {"P", Key::P},
    {"Pause", Key::Pause},
    {"M", Key::M},
    {"F", Key::F},
    {"Enter", Key::Enter},
    {"F5", Key::F5},
    {"F10", Key::F10},
    {"PageUp", Key::PageUp},
    {"PageDown", Key::PageDown},
    {"LeftShift", Key::LeftShift},
    {"RightShift", Key::RightShift},
    {"Space", Key::Space},
    {"Up", Key::Up},
    {"Down", Key::Down},
    {"Left", Key::Left},
    {"Right", Key::Right},
    {"L", Key::L},
    {"N", Key::N},
    {"Plus", Key::Plus},
    {"Minus", Key::Minus},
};
static_assert(std::size(kPlayerKeys) == static_cast<int>(Key::Minus) + 1);

namespace mod = realtime::mod;
inline constexpr Named<int> kPlayerMods[] = {
    {"LeftShift", mod::kLeftShift},
    {"RightShift", mod::kRightShift},
    {"Shift", mod::kShift},
    {"Ctrl", mod::kCtrl},
    {"Alt", mod::kAlt},
    {"Meta", mod::kMeta},
    {"ScrollLock", mod::kScrollLock},
    {"NumLock", mod::kNumLock},
    {"CapsLock", mod::kCapsLock},
};

inline constexpr Named<int> kPlayerFlags[] = {
    {"Down", entry_flag::kDown}, {"Repeat", entry_flag::kRepeat},
    {"Over", entry_flag::kOver}, {"Replay", entry_flag::kReplay},
    {"More", entry_flag::kMore}, {"EscHeld", entry_flag::kEscHeld}};

using realtime::Ask;
inline constexpr Named<Ask> kPlayerAsks[] = {
    {"Card", Ask::Card},
    {"Mute", Ask::Mute},
    {"Fullscreen", Ask::Fullscreen},
    {"Logbook", Ask::Logbook},
};
static_assert(std::size(kPlayerAsks) == static_cast<int>(Ask::Logbook) + 1);

namespace pad = realtime::pad;
/// A gamepad's buttons, as the bits of a Poll's `code`.
inline constexpr Named<int> kPlayerPad[] = {
    {"A", pad::kA},       {"B", pad::kB},         {"Y", pad::kY},
    {"Back", pad::kBack}, {"Start", pad::kStart}, {"Up", pad::kUp},
    {"Down", pad::kDown}, {"Left", pad::kLeft},   {"Right", pad::kRight},
};
/// The Gamepad API's standard mapping: the buttons by their index, the left stick's axes and the
/// right trigger's button.
inline constexpr std::pair<int, std::uint16_t> kStandardButtons[] = {
    {0, pad::kA},   {1, pad::kB},     {3, pad::kY},     {8, pad::kBack},   {9, pad::kStart},
    {12, pad::kUp}, {13, pad::kDown}, {14, pad::kLeft}, {15, pad::kRight},
};
inline constexpr int kStandardStickX = 0, kStandardStickY = 1, kStandardTrigger = 7;

/// The answer's words for the mouse (MouseMode) and the pause (PauseCause), in their order.
inline constexpr Named<const char*> kMouseWords[] = {
    {"Following", "following"}, {"Captured", "captured"}, {"Released", "released"}};
static_assert(std::size(kMouseWords) == static_cast<int>(realtime::MouseMode::Released) + 1);
inline constexpr Named<const char*> kPauseWords[] = {
    {"None", "none"}, {"Key", "key"}, {"Away", "away"}};
static_assert(std::size(kPauseWords) == static_cast<int>(realtime::PauseCause::Away) + 1);

/// The answer's word for each notice's topic (NoticeTopic), in their order: the page keeps one
/// notice a topic.
inline constexpr const char* kTopicWords[] = {"speed",      "pause", "sound",      "mouse",
                                              "screenshot", "esc",   "fullscreen", "hint",
                                              "recording",  "scale", "controller", "replay"};
static_assert(std::size(kTopicWords) == static_cast<int>(realtime::NoticeTopic::kCount));

}  // namespace hosts::web
