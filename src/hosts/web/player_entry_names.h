// The names of the numbers and words the page's script and the player's rules' entry
// (player_rules_entry.cpp) pass between them: the kinds of event, the keys, the mod bits, the
// flags and the asks the entry takes, and the words its answers say the mouse and the pause in.
// The entry reads and writes them from these tables, and korvelin-page-constants writes the same
// tables into the page's korvelin-constants.js, so that the two cannot disagree.
#pragma once

#include <cstdint>
#include <iterator>

#include "hosts/realtime/player_rules.h"

namespace hosts::web {

template <class T>
struct Named {
  const char* name;  // as the page's script names it
  T value;
};

/// Bits of the entry's `flags`.
namespace entry_flag {
inline constexpr int kDown = 1;    // Key, TouchButton: down, else up
inline constexpr int kRepeat = 2;  // Key: the keyboard's own repeat
inline constexpr int kOver = 4;    // Motion: the pointer is over the picture
inline constexpr int kReplay = 8;  // Begin: the program replays a flight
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
};
static_assert(std::size(kPlayerEvents) == static_cast<int>(PlayerKind::ScaleShown) + 1);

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
};
static_assert(std::size(kPlayerKeys) == static_cast<int>(Key::RightShift) + 1);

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

inline constexpr Named<int> kPlayerFlags[] = {{"Down", entry_flag::kDown},
                                              {"Repeat", entry_flag::kRepeat},
                                              {"Over", entry_flag::kOver},
                                              {"Replay", entry_flag::kReplay}};

using realtime::Ask;
inline constexpr Named<Ask> kPlayerAsks[] = {
    {"Card", Ask::Card},
    {"Mute", Ask::Mute},
    {"Fullscreen", Ask::Fullscreen},
};
static_assert(std::size(kPlayerAsks) == static_cast<int>(Ask::Fullscreen) + 1);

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
                                              "recording",  "scale"};
static_assert(std::size(kTopicWords) == static_cast<int>(realtime::NoticeTopic::kCount));

}  // namespace hosts::web
