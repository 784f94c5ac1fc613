// Beeps on the real screen: a short tone through SDL audio.
#include "backend/sdl/beep.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <windows.h>

namespace platform::sdl {

namespace {

constexpr int sampleRate = 22050;
constexpr double toneSeconds = 0.12;
constexpr double amplitude = 6000.0;
// Enough tones queued: more beeps in a row would only play ever later.
constexpr Uint32 mostQueuedBytes = sampleRate * sizeof(int16_t) / 2;

// A higher tone for questions and information, a lower one for errors, as
// the original's sound scheme distinguished them.
double ToneFor(unsigned type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return 440.0;
    case MB_ICONEXCLAMATION: return 660.0;
    case MB_ICONQUESTION:
    case MB_ICONASTERISK: return 880.0;
    default: return 750.0;
    }
}

// Whether there is any sound device to open. Asking SDL when there is none
// fills standard error with the sound library's complaints, on every
// machine without a sound card.
bool SoundDeviceLikely() {
    if (const char* chosen = std::getenv("SDL_AUDIODRIVER"); chosen && *chosen) return true;
    std::error_code ec;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        for (const char* server : {"pulse/native", "pipewire-0"})
            if (std::filesystem::exists(std::filesystem::path(runtime) / server, ec)) return true;
    }
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec))
        if (entry.path().filename().string().starts_with("pcm")) return true;
    return false;
}

}  // namespace

Beeper::~Beeper() {
    if (device_) SDL_CloseAudioDevice(device_);
}

void Beeper::beep(unsigned type) {
    if (!tried_) {
        // The sound device opens at the first beep: most runs never beep.
        tried_ = true;
        if (SoundDeviceLikely() && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec want{};
            want.freq = sampleRate;
            want.format = AUDIO_S16SYS;
            want.channels = 1;
            want.samples = 512;
            SDL_AudioSpec have{};
            device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (device_) {
                rate_ = have.freq;
                SDL_PauseAudioDevice(device_, 0);
            }
        }
    }
    if (!device_) {
        // No sound device: the terminal's bell, when there is a terminal.
        if (isatty(STDERR_FILENO)) {
            const ssize_t written = write(STDERR_FILENO, "\a", 1);
            (void)written;
        }
        return;
    }
    if (SDL_GetQueuedAudioSize(device_) > mostQueuedBytes) return;
    const int count = static_cast<int>(rate_ * toneSeconds);
    std::vector<int16_t> samples(static_cast<size_t>(count));
    const double step = 2.0 * M_PI * ToneFor(type) / rate_;
    for (int i = 0; i < count; ++i) {
        // Short fades at both ends keep the tone from clicking.
        const double fade = std::min({1.0, i / (0.01 * rate_), (count - i) / (0.01 * rate_)});
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(amplitude * fade * std::sin(step * i));
    }
    SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size() * sizeof(int16_t)));
}

}  // namespace platform::sdl
