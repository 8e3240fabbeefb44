#include "game/scenes/Sounds.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/Application.h"

namespace tallowen::Sounds {

namespace {
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

std::shared_ptr<engine::AudioClip> NewClip(std::string name, double seconds) {
    auto c = std::make_shared<engine::AudioClip>();
    c->name = std::move(name);
    c->sampleRate = kRate;
    c->samples.assign(static_cast<size_t>(seconds * kRate), 0.0f);
    return c;
}

// Short fades at both ends so no clip starts or stops with a click.
void Fade(engine::AudioClip& c, double attack, double release) {
    size_t n = c.samples.size();
    size_t a = static_cast<size_t>(attack * kRate), r = static_cast<size_t>(release * kRate);
    for (size_t i = 0; i < n; ++i) {
        double g = 1;
        if (a && i < a) g = static_cast<double>(i) / a;
        if (r && i + r > n) g = std::min(g, static_cast<double>(n - i) / r);
        c.samples[i] *= static_cast<float>(g);
    }
}

// A fixed-seed noise source: the same sounds on every run.
struct Noise {
    uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
};

engine::AudioClipPtr MakeBeep() {
    auto c = NewClip("beep", 0.14);
    for (size_t i = 0; i < c->samples.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        c->samples[i] = static_cast<float>(0.45 * std::sin(2 * kPi * 880 * t) * std::exp(-t * 14));
    }
    Fade(*c, 0.003, 0.02);
    return c;
}

// A tug: a falling pitch "thump" with a breath of noise on top.
engine::AudioClipPtr MakePull(int variant) {
    const double startHz[] = {320, 260, 380}, endHz[] = {120, 95, 140}, lengths[] = {0.16, 0.19, 0.14};
    auto c = NewClip("pull_" + std::to_string(variant + 1), lengths[variant]);
    Noise noise{static_cast<uint32_t>(0x5eed + variant)};
    double phase = 0, len = lengths[variant];
    for (size_t i = 0; i < c->samples.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double hz = startHz[variant] + (endHz[variant] - startHz[variant]) * (t / len);
        phase += 2 * kPi * hz / kRate;
        double env = std::exp(-t * 18);
        c->samples[i] =
            static_cast<float>(env * (0.55 * std::sin(phase) + 0.18 * noise.Next() * std::exp(-t * 40)));
    }
    Fade(*c, 0.002, 0.03);
    return c;
}

double NoteHz(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// A loop from a note list: each note a soft plucked tone, with a bass note every bar.
engine::AudioClipPtr MakeLoop(const std::string& name, const std::vector<int>& melody,
                              const std::vector<int>& bass, double noteSeconds, double volume) {
    double total = noteSeconds * static_cast<double>(melody.size());
    auto c = NewClip(name, total);
    size_t perNote = static_cast<size_t>(noteSeconds * kRate);
    size_t notesPerBass = bass.empty() ? 1 : melody.size() / bass.size();
    for (size_t n = 0; n < melody.size(); ++n) {
        double hz = NoteHz(melody[n]);
        double bassHz = bass.empty() ? 0 : NoteHz(bass[n / notesPerBass] - 24);
        for (size_t k = 0; k < perNote && n * perNote + k < c->samples.size(); ++k) {
            double t = static_cast<double>(k) / kRate;
            double tb = static_cast<double>((n % notesPerBass) * perNote + k) / kRate;
            double lead = std::sin(2 * kPi * hz * t) * std::exp(-t * 6);
            double low = bassHz > 0 ? 0.6 * std::sin(2 * kPi * bassHz * tb) * std::exp(-tb * 2) : 0;
            c->samples[n * perNote + k] = static_cast<float>(volume * (0.6 * lead + 0.4 * low));
        }
    }
    Fade(*c, 0.005, 0.005);
    return c;
}

engine::AudioClipPtr MakeMenuLoop() {
    // A gentle arpeggio in C major, 8 s.
    return MakeLoop("menu_loop", {3, 7, 10, 15, 10, 7, 3, 7, 5,  8, 12, 17, 12, 8, 5,  8,
                                  0, 3, 7,  12, 7,  3, 0, 3, -2, 2, 5,  10, 5,  2, -2, 2},
                    {3, 5, 0, -2}, 0.25, 0.35);
}

engine::AudioClipPtr MakeMatchLoop() {
    // Quicker and busier, in A minor, 4 s.
    return MakeLoop("match_loop", {0, 12, 7, 12, 3, 12, 7, 12, 5,  12, 8, 12, 3, 12, 7, 12,
                                   0, 12, 7, 12, 3, 12, 7, 12, -2, 10, 5, 10, 2, 10, 5, 10},
                    {0, 5, 0, -2}, 0.125, 0.3);
}

engine::AudioClipPtr MakeClick() {
    auto c = NewClip("button_click", 0.04);
    Noise noise{0xc11c};
    for (size_t i = 0; i < c->samples.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        c->samples[i] = static_cast<float>(std::exp(-t * 160) *
                                           (0.5 * std::sin(2 * kPi * 1800 * t) + 0.2 * noise.Next()));
    }
    Fade(*c, 0.0005, 0.005);
    return c;
}
// The cache file of a clip: a small header, then the samples as they are in memory. A file that
// does not match in every field (another version of the sounds, another machine's float layout, a
// cut write) is made again, never trusted.
constexpr char kMagic[4] = {'T', 'L', 'W', 'S'};
constexpr uint32_t kSoundsVersion = 1;  // raise when any sound above changes
struct CacheHeader {
    char magic[4];
    uint32_t version, sampleRate, floatSize;
    uint64_t count;
};

std::filesystem::path CachePath(const std::string& name) {
    return std::filesystem::path(engine::Application::dataFolder()) / "sounds" / (name + ".f32");
}

bool ReadCache(const std::filesystem::path& file, engine::AudioClip& clip) {
    std::ifstream in(file, std::ios::binary);
    CacheHeader h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return false;
    if (std::memcmp(h.magic, kMagic, 4) != 0 || h.version != kSoundsVersion ||
        h.sampleRate != static_cast<uint32_t>(kRate) || h.floatSize != sizeof(float) || h.count == 0 ||
        h.count > 60u * kRate)
        return false;
    clip.samples.resize(static_cast<size_t>(h.count));
    if (!in.read(reinterpret_cast<char*>(clip.samples.data()),
                 static_cast<std::streamsize>(h.count * sizeof(float))))
        return false;
    return in.peek() == std::char_traits<char>::eof();
}

void WriteCache(const std::filesystem::path& file, const engine::AudioClip& clip) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return;  // the sounds still play; they are only made again next time
    auto temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        CacheHeader h{{kMagic[0], kMagic[1], kMagic[2], kMagic[3]},
                      kSoundsVersion,
                      static_cast<uint32_t>(kRate),
                      sizeof(float),
                      clip.samples.size()};
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(clip.samples.data()),
                  static_cast<std::streamsize>(clip.samples.size() * sizeof(float)));
        if (!out) {
            out.close();
            std::filesystem::remove(temp, ec);
            return;
        }
    }
    std::filesystem::rename(temp, file, ec);  // whole or not at all, even if two runs race
    if (ec) std::filesystem::remove(temp, ec);
}

}  // namespace

// Synthesis is most of a start's work, so the clips are made once and kept in the data folder. With
// no sound output at all (headless runs, a machine with no device) nothing would ever hear them:
// they are silence of the right length, which costs nothing to make.

engine::AudioClipPtr Cached(const std::string& name, double seconds,
                            const std::function<engine::AudioClipPtr()>& make) {
    if (dynamic_cast<engine::NullAudioOutput*>(&engine::AudioOutput::Current())) {
        auto silence = std::make_shared<engine::AudioClip>();
        silence->name = name;
        silence->sampleRate = kRate;
        silence->silentFrames = static_cast<size_t>(seconds * kRate);
        return silence;
    }
    auto file = CachePath(name);
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    clip->sampleRate = kRate;
    if (!engine::Application::dataFolder().empty() && ReadCache(file, *clip)) return clip;
    engine::AudioClipPtr made = make();
    if (made && !engine::Application::dataFolder().empty()) WriteCache(file, *made);
    return made;
}

engine::AudioClipPtr Beep() {
    static const engine::AudioClipPtr clip = Cached("beep", 0.14, MakeBeep);
    return clip;
}

std::vector<engine::AudioClipPtr> Pulls() {
    static const std::vector<engine::AudioClipPtr> clips{Cached("pull_1", 0.16, [] { return MakePull(0); }),
                                                         Cached("pull_2", 0.19, [] { return MakePull(1); }),
                                                         Cached("pull_3", 0.14, [] { return MakePull(2); })};
    return clips;
}

engine::AudioClipPtr MenuLoop() {
    static const engine::AudioClipPtr clip = Cached("menu_loop", 0.25 * 32, MakeMenuLoop);
    return clip;
}

engine::AudioClipPtr MatchLoop() {
    static const engine::AudioClipPtr clip = Cached("match_loop", 0.125 * 32, MakeMatchLoop);
    return clip;
}

engine::AudioClipPtr ButtonClick() {
    static const engine::AudioClipPtr clip = Cached("button_click", 0.04, MakeClick);
    return clip;
}

}  // namespace tallowen::Sounds
