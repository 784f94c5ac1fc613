// The settings store over any control.ini: every field within its range
// after reading, and what the store writes reads back as what it held.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <scrnsave.h>

#include "colour/colours.h"
#include "kernel/resources.h"
#include "start/start.h"
#include "settings/settings.h"

// The store is fuzzed without the saver's window and dialog: the screen saver
// library, linked for its text buffers, names their procedures, which no
// input here reaches.
LRESULT CALLBACK SCREENSAVERPROC(HWND, UINT, WPARAM, LPARAM) { abort(); }
BOOL CALLBACK SCREENSAVERCONFIGUREDIALOG(HWND, UINT, WPARAM, LPARAM) { abort(); }
BOOL WINAPI RegisterSaverDialogClasses(HINSTANCE) { abort(); }

namespace {

std::filesystem::path Setup() {
    // Every profile write is flushed to the disk: a file system in memory
    // keeps the run fast.
    std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    auto dir = base / ("selvane-fuzz-settings-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    setenv("WINDIR", dir.c_str(), 1);
    platform::UseModuleResources(&ProgramResources);
    hMainInstance = platform::ProgramInstance;
    LoadString(hMainInstance, IDS_SECTION_NAME, SectionName, sizeof SectionName);
    return dir / "control.ini";
}

void CheckRanges() {
    if (SaverSettings.PaletteIndex > 6)
        abort();
    if (SaverSettings.MovingClouds > 1 || SaverSettings.Psychedelic > 1)
        abort();
    if (SaverSettings.MovingClouds && SaverSettings.Psychedelic)
        abort();
    for (int n = 0; n < PREDEFINED_SET_COUNT; n++) {
        const PALETTESET& set = PaletteSets[n];
        if (set.count < 1 || set.count > MAX_STOPS)
            abort();
        for (int k = set.count; k < MAX_STOPS; k++)
            if (set.stops[k] != VacantStop)
                abort();
    }
}

bool SameFields(const SAVERSETTINGS& a, const SAVERSETTINGS& b) {
    return a.TimeOnScreen == b.TimeOnScreen && a.Granularity == b.Granularity && a.PaletteIndex == b.PaletteIndex &&
           a.RandomPalette == b.RandomPalette && a.PredefPalette == b.PredefPalette &&
           a.FixedPalette == b.FixedPalette && a.RandomGranularity == b.RandomGranularity &&
           a.MovingClouds == b.MovingClouds && a.Psychedelic == b.Psychedelic && a.PsycheDelay == b.PsycheDelay &&
           a.PsycheExtra == b.PsycheExtra && a.NoBlank == b.NoBlank && a.ExcludeZero == b.ExcludeZero &&
           a.PWProtected == b.PWProtected;
}

// A set written and read again: its named colours in their order (the
// stops that name none close up), or, when it names none at all, the set as
// it was, since a blank text changes nothing.
bool ReadBackAsWritten(const PALETTESET& held, const PALETTESET& read) {
    PALETTESET expected;
    expected.count = 0;
    for (int k = 0; k < MAX_STOPS; k++) expected.stops[k] = VacantStop;
    for (int k = 0; k < held.count; k++)
        if (held.stops[k] != VacantStop) expected.stops[expected.count++] = held.stops[k];
    if (expected.count == 0) expected = held;
    if (read.count != expected.count) return false;
    for (int k = 0; k < MAX_STOPS; k++)
        if (read.stops[k] != expected.stops[k]) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path ini = Setup();
    std::ofstream(ini, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);

    ResetSettings();
    ResetPaletteSets();
    LoadSettings();
    CheckRanges();

    // What the store writes reads back as what it held: every field, and
    // every set's named colours.
    const SAVERSETTINGS held = SaverSettings;
    PALETTESET sets[PALETTE_SET_COUNT];
    std::copy(std::begin(PaletteSets), std::end(PaletteSets), sets);
    WriteSettings();
    ResetSettings();
    ReadSettings();
    CheckRanges();
    if (!SameFields(SaverSettings, held)) abort();
    for (int n = 0; n < PREDEFINED_SET_COUNT; n++)
        if (!ReadBackAsWritten(sets[n], PaletteSets[n])) abort();
    return 0;
}
