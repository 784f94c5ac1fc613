// The stored hash of a saver's password: which hashes the screen saver
// library checks, by what a check of each would cost. Setting and asking
// the password are seen through the built saver
// (tests/saver/program/password_test.cpp).
#include <gtest/gtest.h>

#include "scrnsave/password.h"

namespace {

// Hashes of "x" at the bound of their method, and just past it: those within
// are checked, those past it are refused unchecked, right password or not.
TEST(Password, AStoredHashIsCheckedOnlyWithinTheBoundOfItsCost) {
    using platform::scrnsave::HashVerdict;
    struct Case {
        const char* what;
        const char* hash;
        HashVerdict verdict;
    } cases[] = {
        {"yescrypt at the cost /a makes", "$y$j9T$nHsPv7fWyojQDlBLC.Sm2/$ONd/JFHrbczjbSfxw/uYXbWzYMHBiH1x11Ym.CTLmO2",
         HashVerdict::usable},
        {"yescrypt below it", "$y$j8T$nHsPv7fWyojQDlBLC.Sm2/$Xse92atSOwsVrhMmcA/9dgU.vFIzQ2iR/hB2Qz8oYX0",
         HashVerdict::usable},
        {"yescrypt one step above", "$y$jAT$nHsPv7fWyojQDlBLC.Sm2/$z3oVz3e/02v4pil9fhJjtp9hUIQLkSll8ZpOU7fnzd1",
         HashVerdict::tooCostly},
        {"yescrypt with more time", "$y$j9T/.$nHsPv7fWyojQDlBLC.Sm2/$zzO4ewzHowrnnBP5UzL//T0xghZIyeKf7nkJfja5bJ6",
         HashVerdict::tooCostly},
        {"GOST yescrypt at the cost /a makes",
         "$gy$j9T$nHsPv7fWyojQDlBLC.Sm2/$MIkmo3fSSbaseZUoqLOqy6x8FMUnObu.mJKQraae.I.", HashVerdict::usable},
        {"SHA-512 at 1,000,000 rounds",
         "$6$rounds=1000000$abc$NdjMNxcf6PSjh08KMhmh1AATOOjAXTnQv3CHEfpV3KoZzNf0zJlr1Kld.RgZi9j7/kBMNG82Qi55xi6dQPMN81",
         HashVerdict::usable},
        {"SHA-512 at 1,000,001 rounds",
         "$6$rounds=1000001$abc$NdjMNxcf6PSjh08KMhmh1AATOOjAXTnQv3CHEfpV3KoZzNf0zJlr1Kld.RgZi9j7/kBMNG82Qi55xi6dQPMN81",
         HashVerdict::tooCostly},
        {"bcrypt of cost 12", "$2b$12$abcdefghijklmnopqrstuuOeZ2hQ32AyBh8ZYFFLfYoUxWKOV2GcS", HashVerdict::usable},
        {"bcrypt of cost 13", "$2b$13$abcdefghijklmnopqrstuurFHhu1Lp4WCNrSzmYTCGZuoaDJbHilO", HashVerdict::tooCostly},
        {"scrypt at libxcrypt's default", "$7$CU..../....abc$mIe3RcV2CdT2H1wrpei6LQaDNz7bvlNUEObYNXyWiz7",
         HashVerdict::usable},
        {"scrypt with twice the memory", "$7$DU..../....abc$0co./Wmf8ihc.LmAlK60RmTpQoYcM6v03lI/pPs.J91",
         HashVerdict::tooCostly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::scrnsave::JudgeHash(c.hash), c.verdict);
        EXPECT_EQ(platform::scrnsave::PasswordMatches("x", c.hash), c.verdict == HashVerdict::usable);
        EXPECT_FALSE(platform::scrnsave::PasswordMatches("y", c.hash));
    }
}

}  // namespace
