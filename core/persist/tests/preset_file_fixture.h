// A test's own folder for preset files, and checks that no file was left open.
#pragma once

#include "core/persist/preset_file.h"
#include "core/persist/tests/old_chunks.h"
#include "core/testing/fake_plug.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <string>

#ifdef _WIN32
// Every open file holds a handle of the process.
inline int OpenFileCount()
{
    DWORD n = 0;
    GetProcessHandleCount(GetCurrentProcess(), &n);
    return int(n);
}
#else
inline int OpenFileCount()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd"))
    {
        while (readdir(d))
            n++;
        closedir(d);
    }
    return n;
}
#endif

// A folder opens as a file on Linux and fails at the read; Windows refuses to open it.
#ifdef _WIN32
constexpr const char* kFolderReadError = "The file could not be opened.\n(error: fopen())";
#else
constexpr const char* kFolderReadError = "The file could not be read.\n(error: fread())";
#endif

// A folder of the test's own for preset files; the preset file must be closed at the end.
class PresetFolderTest : public ::testing::Test
{
  protected:
    PresetFile file;
    char error[kErrorTextLength] = {};
    std::filesystem::path dir;

    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() /
              ("nimbrel-preset-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        EXPECT_EQ(file.handle, nullptr) << "the preset file was left open";
        std::filesystem::remove_all(dir);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::string Write(const std::string& name, const Bytes& bytes) const
    {
        std::ofstream out(Path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return Path(name);
    }
    Bytes Read(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
};

// One engine, and no file descriptor may leak.
class PresetFileTest : public PresetFolderTest
{
  protected:
    EngineFixture f;
    int openFiles = 0;

    void SetUp() override
    {
        PresetFolderTest::SetUp();
        openFiles = OpenFileCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(OpenFileCount(), openFiles) << "a file descriptor leaked";
        PresetFolderTest::TearDown();
    }
};
