// The ordinary user that the end-to-end tests run sway and xscreensaver as
// when they run as root, since both refuse root: one user, selvane-e2e,
// shared by every test that runs at the same time. The first of them to
// need it makes it, and the last of them to let it go removes it, whichever
// tests those are; a user of that name that the tests did not make is used
// and left alone.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>

namespace e2e {

class TestUser {
public:
    static constexpr const char* usual = "selvane-e2e";

    explicit TestUser(std::string name = usual) : name_(std::move(name)) {}
    ~TestUser();  // lets the user go
    TestUser(const TestUser&) = delete;
    TestUser& operator=(const TestUser&) = delete;

    // Makes the user when there is none, and holds it until this is
    // destroyed; why it cannot be had, or empty once it can be used.
    std::string take();

    const std::string& name() const { return name_; }
    uid_t uid() const { return uid_; }
    gid_t gid() const { return gid_; }

private:
    std::string name_;
    int guard_ = -1;  // held while the user is made or removed
    int users_ = -1;  // held, shared, while this test uses the user
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

}  // namespace e2e
