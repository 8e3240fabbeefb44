#pragma once
// The game's sounds, synthesised in code (the game ships no audio files). Each clip is built on
// first use and shared afterwards; safe to call from any thread.
#include <vector>

#include "engine/audio/Audio.h"

namespace tallowen::Sounds {

engine::AudioClipPtr Beep();                // the count-down tick
std::vector<engine::AudioClipPtr> Pulls();  // a few short tugs, one picked per pull
engine::AudioClipPtr MenuLoop();            // calm loop under the menu
engine::AudioClipPtr MatchLoop();           // driving loop during a match
engine::AudioClipPtr ButtonClick();         // UI press

}  // namespace tallowen::Sounds
