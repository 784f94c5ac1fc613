#include "e2e/test_user.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "support/child_process.h"

namespace e2e {

namespace {

// What useradd writes in the user's comment field: a user of that name
// without it is someone else's, and never removed.
constexpr const char* madeByTheTests = "Selvane end-to-end tests";

// Two locks beside every test's files. Making or removing the user happens
// under the guard alone; a test that uses the user holds the second lock,
// shared, from making it to letting it go, so that whoever can take that
// lock whole (under the guard) knows that no other test uses the user.
// A lock file, never through a link that someone else left in its place.
int OpenLock(const std::string& user, const char* what) {
    const std::string path = (std::filesystem::temp_directory_path() / (user + "-user." + what)).string();
    return open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

int Lock(int fd, int operation) {
    int result;
    while ((result = flock(fd, operation)) != 0 && errno == EINTR) {
    }
    return result;
}

bool OursToRemove(const passwd* user) {
    return user && user->pw_gecos && std::strcmp(user->pw_gecos, madeByTheTests) == 0;
}

}  // namespace

std::string TestUser::take() {
    guard_ = OpenLock(name_, "lock");
    users_ = OpenLock(name_, "users");
    if (guard_ < 0 || users_ < 0) return "no lock for the test user: " + std::string(std::strerror(errno));
    if (Lock(guard_, LOCK_EX) != 0 || Lock(users_, LOCK_SH) != 0)
        return "the test user's locks cannot be taken: " + std::string(std::strerror(errno));
    std::string why;
    if (!getpwnam(name_.c_str())) {
        const test_support::RunResult made = test_support::RunProgram({"useradd", "--no-create-home", "--home-dir",
                                                                       "/nonexistent", "--shell", "/usr/sbin/nologin",
                                                                       "--comment", madeByTheTests, name_},
                                                                      {.timeout = std::chrono::seconds(30)});
        if (!made.succeeded()) why = "no user could be made (useradd " + name_ + "): " + made.err;
    }
    if (const passwd* user = getpwnam(name_.c_str()); user) {
        uid_ = user->pw_uid;
        gid_ = user->pw_gid;
    } else if (why.empty()) {
        why = "useradd made no user " + name_;
    }
    Lock(guard_, LOCK_UN);
    return why;
}

TestUser::~TestUser() {
    if (guard_ >= 0 && users_ >= 0 && Lock(guard_, LOCK_EX) == 0) {
        // Whole only when no other test holds it; the guard keeps any from
        // taking it meanwhile.
        if (flock(users_, LOCK_EX | LOCK_NB) == 0 && OursToRemove(getpwnam(name_.c_str())))
            test_support::RunProgram({"userdel", name_}, {.timeout = std::chrono::seconds(30)});
        close(users_);
        Lock(guard_, LOCK_UN);
        users_ = -1;
    }
    if (users_ >= 0) close(users_);
    if (guard_ >= 0) close(guard_);
}

}  // namespace e2e
