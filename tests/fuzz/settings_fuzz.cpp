// The settings store over any control.ini: every field within its range
// after reading, and what the store writes reads back as what it held, from
// the writes the task keeps and from the file they make. control.ini is
// kept in memory (the profile service's hook for tests), so that a run
// reaches millions of inputs.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include <scrnsave.h>

#include "colour/colours.h"
#include "kernel/kernel_controls.h"
#include "kernel/profile_controls.h"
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

std::map<std::string, std::string>& Setup() {
    static auto* files = new std::map<std::string, std::string>;
    platform::kernel::UseMemoryProfiles(files);
    platform::UseModuleResources(&ProgramResources);
    hMainInstance = platform::ProgramInstance;
    LoadString(hMainInstance, IDS_SECTION_NAME, SectionName, sizeof SectionName);
    return *files;
}

void CheckRanges() {
    if (SaverSettings.PaletteIndex > 6) abort();
    if (SaverSettings.MovingClouds > 1 || SaverSettings.Psychedelic > 1) abort();
    if (SaverSettings.MovingClouds && SaverSettings.Psychedelic) abort();
    for (int n = 0; n < PREDEFINED_SET_COUNT; n++) {
        const PALETTESET& set = PaletteSets[n];
        if (set.count < 1 || set.count > MAX_STOPS) abort();
        for (int k = set.count; k < MAX_STOPS; k++)
            if (set.stops[k] != VacantStop) abort();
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

bool ReadsBackAs(const SAVERSETTINGS& held, const PALETTESET (&sets)[PALETTE_SET_COUNT]) {
    ResetSettings();
    ReadSettings();
    CheckRanges();
    if (!SameFields(SaverSettings, held)) return false;
    for (int n = 0; n < PREDEFINED_SET_COUNT; n++)
        if (!ReadBackAsWritten(sets[n], PaletteSets[n])) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::map<std::string, std::string>& files = Setup();
    files.clear();
    files["control.ini"].assign(reinterpret_cast<const char*>(data), size);

    ResetSettings();
    ResetPaletteSets();
    LoadSettings();
    CheckRanges();

    // What the store writes reads back as what it held: every field, and
    // every set's named colours; first from the writes kept, then from the
    // file once they are let out.
    const SAVERSETTINGS held = SaverSettings;
    PALETTESET sets[PALETTE_SET_COUNT];
    std::copy(std::begin(PaletteSets), std::end(PaletteSets), sets);
    WriteSettings();
    if (!ReadsBackAs(held, sets)) abort();
    if (!platform::kernel::FlushProfiles()) abort();
    if (!ReadsBackAs(held, sets)) abort();
    return 0;
}
