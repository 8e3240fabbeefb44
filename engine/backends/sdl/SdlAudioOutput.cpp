/*
 * Plays each source's sounds on SDL_mixer channels, from copies of the clips converted once to the
 * device's format. The SDL_mixer functions are looked up at run time in one shared table, which
 * must have loaded before a device can be opened. Opening yields an Impl that holds the
 * conversions, keyed by clip address, and the per-source state, keyed by source address. Playing a
 * clip goes through ChunkFor for the samples and Start for a channel, and the channel number is
 * remembered with its chunk. The mixer reuses finished channels for other sounds, so Owns checks a
 * remembered channel before it is halted or its volume changed.
 */
#include "engine/backends/sdl/SdlAudioOutput.h"

#include <SDL_mixer.h>  // types only: the library itself is loaded when a device opens
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/backends/sdl/SdlLibrary.h"

namespace engine::sdl {

namespace {

// SDL_mixer is loaded on the first Open, not linked: with its decoders it brings some forty
// libraries (tracker, MIDI, codecs, sound servers) whose loading and start-up every run would pay,
// headless ones included, which never open a device.
struct MixerLibrary {
    bool loaded = false;
    std::string error;
    int (*OpenAudio)(int, Uint16, int, int) = nullptr;
    void (*CloseAudio)() = nullptr;
    int (*QuerySpec)(int*, Uint16*, int*) = nullptr;
    int (*AllocateChannels)(int) = nullptr;
    int (*PlayChannelTimed)(int, Mix_Chunk*, int, int) = nullptr;
    int (*HaltChannel)(int) = nullptr;
    void (*FreeChunk)(Mix_Chunk*) = nullptr;
    Mix_Chunk* (*QuickLoad_RAW)(Uint8*, Uint32) = nullptr;
    int (*Playing)(int) = nullptr;
    Mix_Chunk* (*GetChunk)(int) = nullptr;
    int (*Volume)(int, int) = nullptr;

    int PlayChannel(int channel, Mix_Chunk* chunk, int loops) {
        // -1 ticks sets no time limit, so the chunk plays to its end or, with loops at -1, until
        // it is halted.
        return PlayChannelTimed(channel, chunk, loops, -1);
    }

    MixerLibrary() {
        void* lib = nullptr;
        for (const char* name : {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"})
            if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
        if (!lib) {
            const char* why = dlerror();
            error = std::string("SDL_mixer cannot be loaded: ") + (why ? why : "not found");
            return;
        }
        bool all = true;
        // The cast takes its type from the pointer being filled, so a new entry needs only a field
        // and a get line. One missing symbol leaves `all` false for good.
        auto get = [&](auto& fn, const char* symbol) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, symbol));
            all = all && fn;
        };
        get(OpenAudio, "Mix_OpenAudio");
        get(CloseAudio, "Mix_CloseAudio");
        get(QuerySpec, "Mix_QuerySpec");
        get(AllocateChannels, "Mix_AllocateChannels");
        get(PlayChannelTimed, "Mix_PlayChannelTimed");
        get(HaltChannel, "Mix_HaltChannel");
        get(FreeChunk, "Mix_FreeChunk");
        get(QuickLoad_RAW, "Mix_QuickLoad_RAW");
        get(Playing, "Mix_Playing");
        get(GetChunk, "Mix_GetChunk");
        get(Volume, "Mix_Volume");
        if (!all) {
            error = "SDL_mixer lacks a function the game needs";
            return;  // the library stays loaded: unloading a half-used library gains nothing
        }
        loaded = true;
    }
};

// The static is built by whichever thread calls first, and the language makes other callers wait
// until it is done. That is how Open waits for a load still running in the background.
MixerLibrary& Mix() {
    static MixerLibrary mixer;
    return mixer;
}

// A clip converted to the device's format. The samples are ours; the chunk only points at them.
struct Converted {
    // Kept for comparison only and not read through: the clip may have replaced its buffer since.
    const float* data;  // identity of the clip's samples when converted
    size_t count;
    int rate;
    std::vector<Sint16> pcm;
    Mix_Chunk* chunk = nullptr;
};

// A sound placed on a mixer channel. The chunk is what Owns compares against, and the volume is
// the unmuted one, so that SetMute can bring it back.
struct Channel {
    int channel = -1;
    Mix_Chunk* chunk = nullptr;
    float volume = 1;
};

// Maps 0..1 to the mixer's 0..128, with values outside clamped first: 0.5 gives 64 and 1.7 gives
// 128.
int MixVolume(float v) {
    return static_cast<int>(std::lround(Clamp01(v) * MIX_MAX_VOLUME));
}

}  // namespace

struct SdlAudioOutput::Impl {
    // What the device really runs at, overwritten by QuerySpec in Open. ChunkFor and Play compute
    // with these values, not with the ones asked for.
    int rate = 44100, channels = 2;
    std::unordered_map<const AudioClip*, Converted> clips;
    struct SourceState {
        Channel main;
        Mix_Chunk* offsetChunk = nullptr;  // a clip started part-way, freed when replaced
        std::vector<Channel> shots;
        bool muted = false;
        float volume = 1;
    };
    std::unordered_map<const AudioSource*, SourceState> sources;
    bool keepDeviceOpen = false;

    // Everything is halted before any chunk is freed, because the audio thread reads the samples
    // while a channel plays. The chunks go while the device is still open, and closing it comes
    // last.
    ~Impl() {
        Mix().HaltChannel(-1);
        for (auto& [s, st] : sources)
            if (st.offsetChunk) Mix().FreeChunk(st.offsetChunk);
        for (auto& [c, conv] : clips) Mix().FreeChunk(conv.chunk);
        if (keepDeviceOpen) return;
        Mix().CloseAudio();
        Sdl().QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Still ours: the channel plays what we put on it (another sound may have taken a finished one).
    static bool Owns(const Channel& c) {
        return c.channel >= 0 && Mix().Playing(c.channel) && Mix().GetChunk(c.channel) == c.chunk;
    }

    // Returns the clip's cached conversion, or makes one. A cached entry holds only while the
    // clip's buffer address, sample count and rate are unchanged; the samples themselves are not
    // compared. A clip with no samples or no positive rate gives nullptr, which callers take as
    // nothing to play.
    Mix_Chunk* ChunkFor(const AudioClip& clip) {
        auto it = clips.find(&clip);
        if (it != clips.end()) {
            Converted& c = it->second;
            if (c.data == clip.samples.data() && c.count == clip.samples.size() && c.rate == clip.sampleRate)
                return c.chunk;
            Halt(c.chunk);
            Mix().FreeChunk(c.chunk);
            clips.erase(it);
        }
        if (clip.samples.empty() || clip.sampleRate <= 0) return nullptr;
        Converted c{clip.samples.data(), clip.samples.size(), clip.sampleRate, {}, nullptr};
        // Linear resampling is plenty for the game's generated tones.
        double step = static_cast<double>(clip.sampleRate) / rate;
        // Rounded up so the tail is kept. A 22050 Hz clip of 100 samples on a 44100 Hz device has
        // a step of 0.5 and becomes 200 frames.
        size_t frames = static_cast<size_t>(std::ceil(static_cast<double>(clip.samples.size()) / step));
        c.pcm.resize(frames * static_cast<size_t>(channels));
        for (size_t i = 0; i < frames; ++i) {
            double at = static_cast<double>(i) * step;
            size_t k = static_cast<size_t>(at);
            double f = at - static_cast<double>(k);
            // Both indexes stop at the last sample. In that example frame 1 lies at 0.5, halfway
            // between samples 0 and 1, while frame 199 lies at 99.5 and uses sample 99 for both
            // ends.
            float a = clip.samples[std::min(k, clip.samples.size() - 1)];
            float b = clip.samples[std::min(k + 1, clip.samples.size() - 1)];
            // The clamp keeps the scaled value within -32767..32767, so it fits a Sint16.
            float v = std::clamp(static_cast<float>(a + (b - a) * f), -1.0f, 1.0f);
            auto s = static_cast<Sint16>(std::lround(v * 32767));
            // Clips are treated as mono: the same value goes to each of the device's channels.
            for (int ch = 0; ch < channels; ++ch)
                c.pcm[i * static_cast<size_t>(channels) + static_cast<size_t>(ch)] = s;
        }
        c.chunk = Mix().QuickLoad_RAW(reinterpret_cast<Uint8*>(c.pcm.data()),
                                      static_cast<Uint32>(c.pcm.size() * sizeof(Sint16)));
        Mix_Chunk* chunk = c.chunk;
        clips.emplace(&clip, std::move(c));  // moving the vector keeps its buffer where the chunk points
        return chunk;
    }

    void Halt(Mix_Chunk* chunk) {
        for (auto& [s, st] : sources) {
            if (st.main.chunk == chunk && Owns(st.main)) Mix().HaltChannel(st.main.channel);
            for (auto& shot : st.shots)
                if (shot.chunk == chunk && Owns(shot)) Mix().HaltChannel(shot.channel);
        }
    }

    // The halt comes before the free because the channel may still be reading the part-way chunk.
    // Clearing the state makes a second call do nothing.
    void StopMain(SourceState& st) {
        if (Owns(st.main)) Mix().HaltChannel(st.main.channel);
        st.main = {};
        if (st.offsetChunk) {
            Mix().FreeChunk(st.offsetChunk);
            st.offsetChunk = nullptr;
        }
    }

    // Puts a chunk on any free channel and returns its number, or a negative one when that fails
    // even after adding channels. Loops is 0 for once and -1 for endless.
    int Start(Mix_Chunk* chunk, int loops, float volume, bool muted) {
        int ch = Mix().PlayChannel(-1, chunk, loops);
        if (ch < 0) {
            // Every channel busy: make room rather than drop the sound.
            Mix().AllocateChannels(Mix().AllocateChannels(-1) + 8);
            ch = Mix().PlayChannel(-1, chunk, loops);
        }
        // Set on every start, since a channel keeps the volume its previous sound left. A muted
        // sound starts at zero but still runs.
        if (ch >= 0) Mix().Volume(ch, muted ? 0 : MixVolume(volume));
        return ch;
    }

    void Prune(SourceState& st) {
        std::erase_if(st.shots, [](const Channel& c) { return !Owns(c); });
    }
};

std::jthread SdlAudioOutput::LoadLibraryInBackground() {
    // Touching the table is enough, as its constructor does the loading.
    return std::jthread([] { Mix(); });
}

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::string* error) {
    // Must come first: the Sdl() calls below go through a table that is filled only when this
    // succeeds.
    if (!LoadSdl(error)) return nullptr;
    if (!Mix().loaded) {
        if (error) *error = Mix().error;
        return nullptr;
    }
    if (Sdl().InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = Sdl().GetError();
        return nullptr;
    }
    if (Mix().OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        if (error) *error = Sdl().GetError();
        // The audio subsystem stays up: quitting it now waits for SDL's device-watching thread to
        // wake (a tenth of a second with ALSA and no card), and that would hold up the start.
        // SDL_Quit takes it down with the rest when the game ends.
        return nullptr;
    }
    // Made only once the device is open, because its destructor closes the device and quits the
    // audio subsystem.
    auto impl = std::make_unique<Impl>();
    Uint16 format = 0;
    // Mix_QuerySpec returns 0 when no device is open. The format has to match because ChunkFor
    // writes Sint16 samples.
    if (Mix().QuerySpec(&impl->rate, &format, &impl->channels) == 0 || format != AUDIO_S16SYS ||
        impl->channels < 1) {
        if (error) *error = "the audio device took an unexpected format";
        return nullptr;  // Impl's destructor closes the device again
    }
    // Room for 32 sounds at once, in place of SDL_mixer's default of 8; Start adds more when they
    // run out.
    Mix().AllocateChannels(32);
    return std::unique_ptr<SdlAudioOutput>(new SdlAudioOutput(std::move(impl)));
}

SdlAudioOutput::SdlAudioOutput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

void SdlAudioOutput::KeepDeviceOpenAtExit() {
    impl_->keepDeviceOpen = true;
}
SdlAudioOutput::~SdlAudioOutput() = default;

// Replaces whatever clip the source was playing. The old one stops first, so the source falls
// silent even when the new clip is empty or the offset lies past its end. One-shots play on.
void SdlAudioOutput::Play(AudioSource& source, const AudioClip& clip, double offset) {
    auto& st = impl_->sources[&source];
    impl_->StopMain(st);
    Mix_Chunk* chunk = impl_->ChunkFor(clip);
    if (!chunk) return;
    st.volume = source.volume;
    st.muted = source.mute();
    Mix_Chunk* play = chunk;
    if (offset > 0) {
        // Part-way in: a chunk over the rest of the same samples (frame aligned).
        size_t frameBytes = static_cast<size_t>(impl_->channels) * sizeof(Sint16);
        // Counted in whole frames so that left and right stay in step. Half a second at 44100 Hz
        // stereo skips 22050 frames of 4 bytes, 88200 bytes.
        size_t skip = static_cast<size_t>(offset * impl_->rate) * frameBytes;
        if (skip >= chunk->alen) return;
        // This chunk borrows the converted samples and copies nothing, so freeing it releases only
        // the chunk itself.
        st.offsetChunk = Mix().QuickLoad_RAW(chunk->abuf + skip, static_cast<Uint32>(chunk->alen - skip));
        play = st.offsetChunk;
    }
    int ch = impl_->Start(play, source.loop ? -1 : 0, st.volume, st.muted);
    if (ch >= 0) st.main = {ch, play, st.volume};
}

void SdlAudioOutput::Stop(AudioSource& source) {
    auto it = impl_->sources.find(&source);
    if (it != impl_->sources.end()) impl_->StopMain(it->second);
}

// Mute is remembered even when nothing sounds. Finished one-shots are dropped before the loop, so
// it changes only channels that still play this source's sounds.
void SdlAudioOutput::SetMute(AudioSource& source, bool mute) {
    auto& st = impl_->sources[&source];
    st.muted = mute;
    if (Impl::Owns(st.main)) Mix().Volume(st.main.channel, mute ? 0 : MixVolume(st.volume));
    impl_->Prune(st);
    for (auto& shot : st.shots) Mix().Volume(shot.channel, mute ? 0 : MixVolume(shot.volume));
}

void SdlAudioOutput::SetVolume(AudioSource& source, float volume) {
    auto& st = impl_->sources[&source];
    st.volume = volume;
    // While muted the new volume is only stored, and SetMute applies it on unmuting. One-shots
    // keep the volume they were started with.
    if (Impl::Owns(st.main) && !st.muted) Mix().Volume(st.main.channel, MixVolume(volume));
}

// One-shots share the clip's cached chunk, so the same clip can overlap itself on several
// channels. Pruning at each start keeps the list from growing with finished sounds.
void SdlAudioOutput::PlayOneShot(AudioSource& source, const AudioClip& clip, float volume) {
    auto& st = impl_->sources[&source];
    st.muted = source.mute();
    Mix_Chunk* chunk = impl_->ChunkFor(clip);
    if (!chunk) return;
    impl_->Prune(st);
    int ch = impl_->Start(chunk, 0, volume, st.muted);
    if (ch >= 0) st.shots.push_back({ch, chunk, volume});
}

// Unlike Stop, this silences the one-shots too and drops the entry. Sources are known by address,
// so a later source at the same address must not inherit this state.
void SdlAudioOutput::Forget(AudioSource& source) {
    auto it = impl_->sources.find(&source);
    if (it == impl_->sources.end()) return;
    impl_->StopMain(it->second);
    for (auto& shot : it->second.shots)
        if (Impl::Owns(shot)) Mix().HaltChannel(shot.channel);
    impl_->sources.erase(it);
}

SdlAudioOutput::SourceState SdlAudioOutput::Inspect(const AudioSource& source) const {
    SourceState out;
    auto it = impl_->sources.find(&source);
    if (it == impl_->sources.end()) return out;
    const auto& st = it->second;
    if (Impl::Owns(st.main)) {
        out.playing = true;
        // A volume of -1 reads the setting without changing it. A muted source therefore reports
        // playing with volume 0.
        out.volume = Mix().Volume(st.main.channel, -1);
    }
    for (const auto& shot : st.shots)
        if (Impl::Owns(shot)) ++out.oneShots;
    return out;
}

}  // namespace engine::sdl
