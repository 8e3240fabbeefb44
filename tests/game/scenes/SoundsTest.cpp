// Generated sounds are made once and read back from the data folder afterwards; a damaged cache file
// is made again, and with no sound output nothing is made at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/Application.h"
#include "game/scenes/Sounds.h"

namespace {

using engine::AudioClip;
using engine::AudioClipPtr;

// Any output other than the null one counts as a device someone can hear.
struct HeardOutput : engine::AudioOutput {
    void Play(engine::AudioSource&, const AudioClip&, double) override {}
    void Stop(engine::AudioSource&) override {}
    void SetMute(engine::AudioSource&, bool) override {}
    void SetVolume(engine::AudioSource&, float) override {}
    void PlayOneShot(engine::AudioSource&, const AudioClip&, float) override {}
    void Forget(engine::AudioSource&) override {}
};

struct SoundCache : ::testing::Test {
    int made = 0;
    std::filesystem::path file =
        std::filesystem::path(engine::Application::dataFolder()) / "sounds" / "tone.f32";

    void SetUp() override {
        std::filesystem::remove(file);
        engine::AudioOutput::Install(std::make_unique<HeardOutput>());
    }
    void TearDown() override { engine::AudioOutput::Install(nullptr); }

    AudioClipPtr Get() {
        return tallowen::Sounds::Cached("tone", 0.01, [this] {
            ++made;
            auto c = std::make_shared<AudioClip>();
            c->name = "tone";
            c->sampleRate = 44100;
            for (int i = 0; i < 441; ++i) c->samples.push_back(static_cast<float>(i) / 441);
            return c;
        });
    }
};

TEST_F(SoundCache, MadeOnceThenReadBack) {
    AudioClipPtr first = Get();
    ASSERT_TRUE(std::filesystem::exists(file));
    AudioClipPtr second = Get();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(second->name, "tone");
    EXPECT_EQ(second->sampleRate, 44100);
    EXPECT_EQ(second->samples, first->samples);
}

TEST_F(SoundCache, DamagedFilesAreMadeAgain) {
    const std::string damages[] = {"", "TLWS", "XXXX0000000000000000000000000000", std::string(4000, 'z')};
    Get();
    for (const std::string& bytes : damages) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        int before = made;
        AudioClipPtr clip = Get();
        EXPECT_EQ(made, before + 1) << bytes.size() << " bytes";
        EXPECT_EQ(clip->samples.size(), 441u);
    }
    // A cut-off copy of a good file is no good either.
    auto size = std::filesystem::file_size(file);
    std::filesystem::resize_file(file, size - 4);
    int before = made;
    Get();
    EXPECT_EQ(made, before + 1);
    EXPECT_EQ(std::filesystem::file_size(file), size) << "written whole again";
}

TEST_F(SoundCache, NoOutputMeansSilenceOfTheSameLengthAndNoFile) {
    engine::AudioOutput::Install(nullptr);  // the null output
    AudioClipPtr clip = Get();
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(clip->samples.empty()) << "silence is a length, not a buffer of zeros";
    EXPECT_EQ(clip->frames(), 441u);
    EXPECT_FLOAT_EQ(clip->length(), 0.01f);
}

}  // namespace
