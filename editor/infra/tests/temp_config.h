// A fresh folder for one test, used as the application-data folder and the module folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

struct TempFolder
{
    std::filesystem::path path;

    // Has to be constructed while a test is running, since the folder is named after the current
    // test. A second one in the same test would get the same path and empty the first.
    TempFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = std::filesystem::path(::testing::TempDir()) /
               ("nimbrel-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }

    void write(const std::string& relative, const std::string& content) const
    {
        const auto file = path / relative;
        std::filesystem::create_directories(file.parent_path());
        // Binary mode keeps line ends and zero bytes as given. The unnamed stream closes at the
        // end of the statement, so the content can be read at once.
        std::ofstream(file, std::ios::binary) << content;
    }
    // A missing file reads as an empty string; exists() tells the two apart.
    std::string read(const std::string& relative) const
    {
        std::ifstream in(path / relative, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool exists(const std::string& relative) const { return std::filesystem::exists(path / relative); }
};

inline std::string DataDir()
{
#ifdef NIMBREL_DATA_DIR
    return NIMBREL_DATA_DIR;
#else
    return "./";
#endif
}
