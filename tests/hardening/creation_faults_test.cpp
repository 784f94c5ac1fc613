// The saver window's creation when the machine refuses it something: every
// allocation and every lock made to fail in turn, a palette that cannot be
// made, a display without a palette. Each gives its own warning, the program
// ends with code 0 (or goes on without the moving clouds), and once the
// window is gone nothing it took is still held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "in_process_saver.h"
#include "kernel/trace.h"

namespace {

using namespace hardening;

constexpr int64_t runForMs = 2500;  // two pictures and a half of a second each

const std::string noPaletteMemory = "No memory for palette";
const std::string createPaletteFailed = "CreatePalette() failed";
const std::string noDevicePalette = "Display device does not\nsupport a palette";
const std::string noMovingCloudsMemory = "Not enough memory for the moving clouds.\nOption switched off.";
const std::string notEnoughMemory = "Not enough memory to complete the operation";
const std::string noBitmapMemory = "Not enough memory to initialize the bitmap";

enum class Fault { allocation, lock, createPalette };

struct FaultRun {
    int exitCode = -1;
    std::vector<std::string> warnings;
    bool wellFormedBoxes = true;  // each box as the saver's warnings look, each after its beep
    bool ranToTheEnd = false;     // the saver was still running when the run's time was up
    size_t transfers = 0;         // pictures reached the screen
    uint32_t lastTransferTick = 0;
    BYTE movingClouds = 0;    // as the saver ran with it
    bool windowLeft = false;  // the saver window outlived the program's entry
    Held heldAfter;           // once the window is gone
    bool released = false;
    std::string iniAfter;
};

std::string Settings(bool movingClouds) {
    return std::string("[ScreenSaver.Selvane]\nTimeOnScreen=1\nSpecialEffects=") + (movingClouds ? "1" : "0") + "\n";
}

// `arm` is called once the platform and the saver are fresh, just before the
// saver's entry.
template <typename Arm>
FaultRun RunSaverWith(const Screen& screen, bool movingClouds, Arm arm) {
    const auto ini = WindowsDirectory() / "control.ini";
    WriteFile(ini, Settings(movingClouds));
    platform::HeadlessBackend& backend = InstallHeadless(screen, runForMs);
    arm();

    FaultRun run;
    run.exitCode = RunSaver();
    run.movingClouds = SaverSettings.MovingClouds;
    run.ranToTheEnd = backend.ended();
    const platform::trace::Trace& journal = *platform::trace::Active();
    run.transfers = journal.transfers.size();
    if (!journal.transfers.empty()) run.lastTransferTick = journal.transfers.back().tick;
    for (const auto& box : journal.messageBoxes) {
        run.warnings.push_back(box.text);
        if (box.caption != "ScreenSaver.Selvane" || box.style != (MB_OK | MB_ICONEXCLAMATION))
            run.wellFormedBoxes = false;
    }
    if (journal.beeps.size() != journal.messageBoxes.size()) run.wellFormedBoxes = false;
    // Windows destroys the windows that a task leaves when it ends.
    run.windowLeft = IsWindow(hMainWindow);
    if (run.windowLeft) DestroyWindow(hMainWindow);
    run.heldAfter = HeldNow();
    run.released = DisplayMemoryReleased();
    run.iniAfter = Slurp(ini);
    return run;
}

FaultRun RunWithFault(const Screen& screen, bool movingClouds, Fault fault, uint32_t n) {
    return RunSaverWith(screen, movingClouds, [&] {
        switch (fault) {
        case Fault::allocation: platform::kernel::FailAllocation(n); break;
        case Fault::lock: platform::kernel::FailLock(n); break;
        case Fault::createPalette: platform::gdi::FailCreatePalette(n); break;
        }
    });
}

// ------------------------------------------------ each allocation in turn

struct CreationCase {
    const char* name;
    bool movingClouds;
    Fault fault;
    // The warning of the n-th allocation (or lock) of WM_CREATE failing, in
    // the order WM_CREATE makes them: the palette block, the frame memory,
    // the bitmap header. With the moving clouds the three frames come first,
    // and when they fail the saver goes on with one.
    std::vector<std::string> warnings;
};

class EveryCreationFault : public testing::TestWithParam<std::tuple<CreationCase, platform::DisplayKind>> {};

TEST_P(EveryCreationFault, WarnsEndsAndHoldsNothing) {
    const auto& [c, display] = GetParam();
    const Screen screen{32, 24, display};

    std::vector<std::string> seen;
    for (uint32_t n = 1; n <= c.warnings.size() + 1; ++n) {
        SCOPED_TRACE("fault at " + std::to_string(n));
        FaultRun run = RunWithFault(screen, c.movingClouds, c.fault, n);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.wellFormedBoxes);
        EXPECT_FALSE(run.windowLeft);
        EXPECT_EQ(run.heldAfter, Held{});
        EXPECT_TRUE(run.released);
        // The option stays in the file whatever memory there was.
        EXPECT_NE(run.iniAfter.find(std::string("SpecialEffects=") + (c.movingClouds ? "1" : "0")), std::string::npos)
            << run.iniAfter;
        if (run.warnings.empty()) {
            // The creation succeeded: this fault came after it.
            EXPECT_TRUE(run.ranToTheEnd);
            EXPECT_GT(run.transfers, 0u);
            break;
        }
        ASSERT_EQ(run.warnings.size(), 1u) << run.warnings[0] << " / " << run.warnings[1];
        seen.push_back(run.warnings[0]);
        if (run.warnings[0] == noMovingCloudsMemory) {
            // Still pictures for this run only.
            EXPECT_TRUE(run.ranToTheEnd);
            EXPECT_EQ(run.movingClouds, 0);
            EXPECT_GT(run.transfers, 0u);
        } else {
            EXPECT_FALSE(run.ranToTheEnd) << "the creation failed, yet the saver ran on";
            EXPECT_EQ(run.transfers, 0u);
        }
    }
    EXPECT_EQ(seen, c.warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EveryCreationFault,
    testing::Combine(
        testing::Values(
            CreationCase{"StillAllocations",
                         false,
                         Fault::allocation,
                         {noPaletteMemory, notEnoughMemory, noBitmapMemory}},
            CreationCase{"MovingAllocations",
                         true,
                         Fault::allocation,
                         {noPaletteMemory, noMovingCloudsMemory, noBitmapMemory}},
            CreationCase{"StillLocks", false, Fault::lock, {noPaletteMemory, notEnoughMemory, noBitmapMemory}},
            CreationCase{"MovingLocks", true, Fault::lock, {noPaletteMemory, notEnoughMemory, noBitmapMemory}}),
        testing::Values(platform::DisplayKind::palette256, platform::DisplayKind::colors16,
                        platform::DisplayKind::truecolor)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + platform::DisplayKindName(std::get<1>(info.param));
    });

// ------------------------------------------------------ the other refusals

TEST(CreationFaults, NoMemoryForEvenOneFrameOfTheMovingClouds) {
    // Room for the palette block alone: both frame requests fail.
    FaultRun run = RunSaverWith(Screen{}, true, [] { platform::kernel::SetMemoryLimit((256 + 2) * 4 + 100); });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.warnings, std::vector<std::string>{notEnoughMemory});
    EXPECT_FALSE(run.ranToTheEnd);
    EXPECT_EQ(run.heldAfter, Held{});
    EXPECT_TRUE(run.released);
}

TEST(CreationFaults, APaletteThatCannotBeMadeEndsTheSaver) {
    // The first picture's palette, and the second's, when a picture already
    // stood. The quit message ends the program with its window still there,
    // which the task's end destroys.
    for (uint32_t n : {1u, 2u}) {
        SCOPED_TRACE("palette " + std::to_string(n));
        for (bool moving : {false, true}) {
            FaultRun run = RunWithFault(Screen{}, moving, Fault::createPalette, n);
            EXPECT_EQ(run.exitCode, 0);
            // The moving clouds keep their first palette: no second one is made.
            if (moving && n == 2) {
                EXPECT_TRUE(run.warnings.empty());
                EXPECT_TRUE(run.ranToTheEnd);
            } else {
                EXPECT_EQ(run.warnings, std::vector<std::string>{createPaletteFailed});
                EXPECT_FALSE(run.ranToTheEnd);
            }
            EXPECT_TRUE(run.wellFormedBoxes);
            EXPECT_EQ(run.heldAfter, Held{});
            EXPECT_TRUE(run.released);
        }
    }
}

TEST(CreationFaults, ARefusedTimerHoldsTheFirstPictureForEver) {
    FaultRun run = RunSaverWith(Screen{}, false, [] { platform::user::RefuseTimers(true); });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.warnings.empty());
    EXPECT_TRUE(run.ranToTheEnd);
    // Every transfer belongs to the first picture: the next would start after a second.
    ASSERT_GT(run.transfers, 0u);
    EXPECT_LT(run.lastTransferTick, 1000u);
    EXPECT_FALSE(run.windowLeft);
    EXPECT_EQ(run.heldAfter, Held{});
    platform::user::RefuseTimers(false);
}

TEST(CreationFaults, ADisplayWithoutAPalette) {
    FaultRun run = RunSaverWith(Screen{}, false, [] {
        platform::gdi::OverrideDeviceCaps(SIZEPALETTE, 0);
        platform::gdi::OverrideDeviceCaps(NUMCOLORS, 0);
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.warnings, std::vector<std::string>{noDevicePalette});
    EXPECT_FALSE(run.ranToTheEnd);
    EXPECT_EQ(run.heldAfter, Held{});
    EXPECT_TRUE(run.released);
}

}  // namespace
