// The tests' ordinary user, shared by tests that run at the same time: each
// finds it there for as long as it holds it, however the others come and
// go, and the last to let it go removes it; a user of that name that the
// tests did not make stays. As root only (useradd), under a name of this
// test's own.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/test_user.h"
#include "support/child_process.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

class SharedTestUser : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "only root can make users";
        if (!test_support::HaveProgram("useradd")) GTEST_SKIP() << "useradd is not installed (Debian package passwd)";
        ASSERT_EQ(getpwnam(name_.c_str()), nullptr) << name_ << " is there already";
    }
    void TearDown() override {
        if (getpwnam(name_.c_str())) test_support::RunProgram({"userdel", name_});
    }

    // Tests that each take the user at once, hold it for a while of their
    // own and let it go: whether every one found it there all along.
    bool TakenAtOnce(int tests) {
        int start[2];
        if (pipe(start) != 0) return false;
        std::vector<pid_t> children;
        for (int i = 0; i < tests; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                close(start[1]);
                char c;
                (void)!read(start[0], &c, 1);  // until the parent lets them all go
                bool held = false;
                {
                    TestUser user(name_);
                    held = user.take().empty() && getpwnam(name_.c_str());
                    std::this_thread::sleep_for(std::chrono::milliseconds(20 * (i % 4)));
                    held = held && getpwnam(name_.c_str());
                }
                _exit(held ? 0 : 1);
            }
            if (pid > 0) children.push_back(pid);
        }
        close(start[0]);
        close(start[1]);
        bool all = static_cast<int>(children.size()) == tests;
        for (pid_t pid : children) {
            int status = 0;
            all = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && all;
        }
        return all;
    }

    const std::string name_ = "selvane-lock-" + std::to_string(getpid());
};

TEST_F(SharedTestUser, IsThereForEveryTestThatHoldsItAndGoesWithTheLast) {
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(TakenAtOnce(6)) << "round " << round;
        EXPECT_EQ(getpwnam(name_.c_str()), nullptr) << "round " << round << ": the last test left the user";
    }
}

TEST_F(SharedTestUser, ThatTheTestsDidNotMakeStays) {
    ASSERT_TRUE(test_support::RunProgram({"useradd", "--no-create-home", name_}).succeeded());
    EXPECT_TRUE(TakenAtOnce(3));
    EXPECT_NE(getpwnam(name_.c_str()), nullptr);
}

}  // namespace
}  // namespace e2e
