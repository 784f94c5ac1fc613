// The settings store over any control.ini: every field within its range
// after reading, and the first-run write never corrupts what it read.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <scrnsave.h>

#include "colour/colours.h"
#include "kernel/resources.h"
#include "platform.h"
#include "settings/settings.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path ini = Setup();
    std::ofstream(ini, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);

    ResetSettings();
    ResetPaletteSets();
    LoadSettings();
    CheckRanges();

    // What the store wrote reads back as what it held.
    SAVERSETTINGS held = SaverSettings;
    PALETTESET sets[PALETTE_SET_COUNT];
    std::copy(std::begin(PaletteSets), std::end(PaletteSets), sets);
    WriteSettings();
    ReadSettings();
    CheckRanges();
    if (SaverSettings.TimeOnScreen != held.TimeOnScreen || SaverSettings.Granularity != held.Granularity ||
        SaverSettings.PaletteIndex != held.PaletteIndex || SaverSettings.PsycheDelay != held.PsycheDelay ||
        SaverSettings.MovingClouds != held.MovingClouds || SaverSettings.Psychedelic != held.Psychedelic)
        abort();
    for (int n = 0; n < PREDEFINED_SET_COUNT; n++)
        for (int k = 0; k < MAX_STOPS; k++)
            if (sets[n].stops[k] != VacantStop && PaletteSets[n].count > k &&
                PaletteSets[n].stops[k] != sets[n].stops[k] && sets[n].count == PaletteSets[n].count)
                abort();
    return 0;
}
