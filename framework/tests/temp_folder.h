// A fresh folder for one test, removed after it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

// Joins the test framework's temporary directory with a random number and the running test's name,
// clears and creates that folder, and deletes it with its contents on destruction. It must be
// constructed while a test runs, since the name comes from current_test_info().
struct TempFolder
{
    std::filesystem::path path;

    TempFolder()
    {
        path = std::filesystem::path(::testing::TempDir()) /
               ("nimbrel-files-" + std::to_string(std::random_device{}()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    void file(const std::string& name) const { std::ofstream(path / name) << "x"; }
    std::string pattern(const char* wild) const { return Text(path / wild); }

    // A path as the system's 8-bit text (UTF-8).
    static std::string Text(const std::filesystem::path& p)
    {
        // A u8string holds char8_t in C++20, so its bytes are copied one by one into a plain
        // string.
        const std::u8string u = p.u8string();
        return std::string(u.begin(), u.end());
    }
};
