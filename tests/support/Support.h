#pragma once
// Shared test helpers: a fixture that gives each test a fresh engine, and a
// temporary folder that is removed afterwards.
#include "platform/core/Core.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace lj::test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::instance().reset(); }
    void TearDown() override { Engine::instance().reset(); }
    // Runs n frames of dt seconds.
    void frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) Engine::instance().frame(dt);
    }
    void advance(float seconds, float dt = 1.f / 60.f) { Engine::instance().advance(seconds, dt); }
};

// A fresh folder under $LJ_TEST_TMP (or the system's temp folder), removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace lj::test
