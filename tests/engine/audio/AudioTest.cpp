/*
 * Plays 500 more one-shot sounds than the audio record can hold and checks that the oldest events
 * are dropped while the newest stay in playing order.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/audio/Audio.h"

using namespace engine;

// Every sound of a long session passes through the record: it must keep the recent past only.
TEST(AudioRecord, KeepsOnlyTheMostRecentEvents) {
    AudioOutput::ClearEvents();
    auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    auto clip = std::make_shared<AudioClip>();
    const size_t played = AudioOutput::kMaxRecordedEvents + 500;
    for (size_t i = 0; i < played; ++i) {
        auto named = std::make_shared<AudioClip>(*clip);
        named->name = "shot" + std::to_string(i);
        source->PlayOneShot(named);
    }
    const auto& events = AudioOutput::events();
    ASSERT_EQ(events.size(), AudioOutput::kMaxRecordedEvents);
    // Plays shot0 to shot499 have fallen off the front, so the oldest survivor is shot500.
    EXPECT_EQ(events.front().clip, "shot500");
    EXPECT_EQ(events.back().clip, "shot" + std::to_string(played - 1));
    EXPECT_EQ(events.back().source, "Speaker");
    AudioOutput::ClearEvents();
}
