#pragma once
// The game's sounds, synthesised in code (the game ships no audio files). Each clip is built on
// first use and shared afterwards; safe to call from any thread. Made clips are kept in the data
// folder's "sounds" folder, so later starts read them instead of making them again; with no sound
// output installed the clips are silence of the same length.
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"

namespace tallowen::Sounds {

engine::AudioClipPtr Beep();                // the count-down tick
std::vector<engine::AudioClipPtr> Pulls();  // a few short tugs, one picked per pull
engine::AudioClipPtr MenuLoop();            // calm loop under the menu
engine::AudioClipPtr MatchLoop();           // driving loop during a match
engine::AudioClipPtr ButtonClick();         // UI press

// The clip `name` from the data folder's cache, or from `make` (and then cached); `seconds` long
// silence when no sound output is installed.
engine::AudioClipPtr Cached(const std::string& name, double seconds,
                            const std::function<engine::AudioClipPtr()>& make);

}  // namespace tallowen::Sounds
