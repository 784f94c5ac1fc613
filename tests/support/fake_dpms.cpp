// The monitors' power as a test sets it, for an X server without the DPMS
// extension (Xvfb): loaded into a program with LD_PRELOAD, this answers the
// program's questions to the extension in place of libXext. The file named
// by SELVANE_FAKE_DPMS holds the monitors' state, "on", "standby",
// "suspend" or "off" (anything else, or no file, is on), read at every
// question, so that a test turns the monitors off and on by writing it.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

CARD16 LevelNow() {
    const char* path = std::getenv("SELVANE_FAKE_DPMS");
    std::string state;
    if (path) std::ifstream(path) >> state;
    if (state == "standby") return DPMSModeStandby;
    if (state == "suspend") return DPMSModeSuspend;
    if (state == "off") return DPMSModeOff;
    return DPMSModeOn;
}

}  // namespace

extern "C" {

Bool DPMSQueryExtension(Display*, int* event_base, int* error_base) {
    if (event_base) *event_base = 0;
    if (error_base) *error_base = 0;
    return True;
}

Bool DPMSCapable(Display*) { return True; }

Status DPMSInfo(Display*, CARD16* power_level, BOOL* state) {
    if (power_level) *power_level = LevelNow();
    if (state) *state = True;
    return 1;
}

}  // extern "C"
