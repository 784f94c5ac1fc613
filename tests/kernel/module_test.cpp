// The program's resources: LoadString and the lookups of dialogs and icons.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "kernel/resources.h"

namespace {

// Checks LoadString, FindDialog, FindIcon and FindString against a small resource set held in
// constant tables. kModule ties the tables together, and the fixture makes it the current set
// before each of its tests and puts the former set back afterwards. The last test stands apart: it
// needs no resources and checks that MakeProcInstance hands back the very procedure it was given.
const platform::StringResource kStrings[] = {
    {1007, "ScreenSaver.Selvane"},
    {2820, "Display device does not\nsupport a palette"},
    {5, ""},
};
// One entry has a number and no name, the other a name and the number 0, so a lookup of one kind
// cannot pass by hitting the other.
const platform::DialogTemplate kDialogs[] = {
    {2003, nullptr, 0, 0, 0, 10, 10, "", nullptr, 0, nullptr, 0},
    {0, "SETUP", 0, 0, 0, 10, 10, "", nullptr, 0, nullptr, 0},
};
const uint8_t kIconBytes[] = {0, 0, 1, 0};
const platform::IconResource kIcons[] = {
    {0, "APPICON", kIconBytes, sizeof kIconBytes},
    {7, nullptr, kIconBytes, sizeof kIconBytes},
};
// The counts 3, 2 and 2 must follow the tables above; a row added there stays unseen until its
// count is raised here.
const platform::ModuleResources kModule = {"TEST", "A test", kStrings, 3, kDialogs, 2, kIcons, 2};

class ModuleTest : public testing::Test {
protected:
    void SetUp() override {
        previous_ = platform::CurrentModuleResources();
        platform::UseModuleResources(&kModule);
    }
    void TearDown() override { platform::UseModuleResources(previous_); }

private:
    const platform::ModuleResources* previous_ = nullptr;
};

TEST_F(ModuleTest, LoadStringCutsToTheBufferAndTerminates) {
    char buffer[64];
    EXPECT_EQ(LoadString(1, 1007, buffer, sizeof buffer), 19);
    EXPECT_STREQ(buffer, "ScreenSaver.Selvane");

    std::memset(buffer, 'z', sizeof buffer);
    // A size of 12 leaves room for 11 characters and the terminator, so the text ends before
    // ".Selvane" and buffer[12] keeps its 'z'.
    EXPECT_EQ(LoadString(1, 1007, buffer, 12), 11);
    EXPECT_STREQ(buffer, "ScreenSaver");
    EXPECT_EQ(buffer[12], 'z');

    // The newline counts as one character: 23 before it and 17 after it make 41.
    EXPECT_EQ(LoadString(1, 2820, buffer, sizeof buffer), 41);
    EXPECT_STREQ(buffer, "Display device does not\nsupport a palette");
}

TEST_F(ModuleTest, LoadStringOfNothing) {
    char buffer[8] = "zzzzzzz";
    EXPECT_EQ(LoadString(1, 4242, buffer, sizeof buffer), 0);  // absent
    EXPECT_STREQ(buffer, "");
    std::strcpy(buffer, "zzzzzzz");
    EXPECT_EQ(LoadString(1, 5, buffer, sizeof buffer), 0);  // present but empty
    EXPECT_STREQ(buffer, "");
    std::strcpy(buffer, "zzzzzzz");
    EXPECT_EQ(LoadString(1, 1007, buffer, 0), 0);  // no room: not a byte written
    EXPECT_EQ(LoadString(1, 1007, buffer, -3), 0);
    EXPECT_STREQ(buffer, "zzzzzzz");
    EXPECT_EQ(LoadString(1, 1007, nullptr, 8), 0);

    // With no resource set at all the result is the same as for an absent string. TearDown still
    // restores the former set.
    platform::UseModuleResources(nullptr);
    EXPECT_EQ(LoadString(1, 1007, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(ModuleTest, DialogsAndIconsByNumberOrName) {
    EXPECT_EQ(platform::FindDialog(MAKEINTRESOURCE(2003)), &kDialogs[0]);
    EXPECT_EQ(platform::FindDialog("#2003"), &kDialogs[0]);
    EXPECT_EQ(platform::FindDialog("setup"), &kDialogs[1]);
    EXPECT_EQ(platform::FindDialog(MAKEINTRESOURCE(2004)), nullptr);
    EXPECT_EQ(platform::FindDialog("#20x"), nullptr);
    // 99999 is beyond the 65535 that a 16-bit resource number can hold.
    EXPECT_EQ(platform::FindDialog("#99999"), nullptr);
    EXPECT_EQ(platform::FindDialog(nullptr), nullptr);
    // A numbered entry is never found by a name that happens to match its place.
    EXPECT_EQ(platform::FindDialog(MAKEINTRESOURCE(0)), nullptr);

    EXPECT_EQ(platform::FindIcon("AppIcon"), &kIcons[0]);
    EXPECT_EQ(platform::FindIcon(MAKEINTRESOURCE(7)), &kIcons[1]);
    EXPECT_EQ(platform::FindIcon("#7"), &kIcons[1]);
    EXPECT_EQ(platform::FindString(2820), kStrings[1].text);
}

intptr_t CALLBACK SomeProcedure() { return 42; }

TEST(ProcInstance, IsTheProcedureItself) {
    FARPROC proc = MakeProcInstance(SomeProcedure, 1);
    EXPECT_EQ(proc, SomeProcedure);
    EXPECT_EQ(proc(), 42);
    FreeProcInstance(proc);
}

}  // namespace
