// A private Windows directory for each profile test, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "kernel/kernel_controls.h"

class ProfileTest : public testing::Test {
protected:
    void SetUp() override {
        const char* previous = std::getenv("WINDIR");
        previousWindir_ = previous != nullptr ? std::optional<std::string>(previous) : std::nullopt;
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';  // parameterised tests are named Suite/Name/0
        }
        dir_ = std::filesystem::path(previous != nullptr ? previous : std::filesystem::temp_directory_path().string()) /
               name;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        setenv("WINDIR", dir_.c_str(), 1);
    }

    void TearDown() override {
        platform::kernel::FlushProfiles();  // nothing kept is left for the next test
        // Give back any write permission a test took away, so the directory
        // can be removed.
        std::error_code ec;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        for (const auto& entry : std::filesystem::directory_iterator(dir_, ec)) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, ec);
        }
        std::filesystem::remove_all(dir_, ec);
        if (previousWindir_) {
            setenv("WINDIR", previousWindir_->c_str(), 1);
        } else {
            unsetenv("WINDIR");
        }
    }

    std::string pathOf(const std::string& name) const { return (dir_ / name).string(); }

    void writeFile(const std::string& name, const std::string& text) const {
        std::ofstream out(pathOf(name), std::ios::binary | std::ios::trunc);
        out << text;
    }

    // The file as another process finds it, once this one has let out the
    // writes it keeps.
    std::optional<std::string> readFile(const std::string& name) const {
        platform::kernel::FlushProfiles();
        return onDisk(name);
    }

    // The file as it is on the disk now.
    std::optional<std::string> onDisk(const std::string& name) const {
        std::ifstream in(pathOf(name), std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path dir_;

private:
    std::optional<std::string> previousWindir_;
};
