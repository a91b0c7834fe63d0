// Exports over an existing file: the old file stays whole until the new one is, whatever
// the destination is and wherever the write fails.
#include "core/persist/preset_file.h"

#include "core/persist/tests/preset_file_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace
{
struct Export
{
    const char* name;
    void (*write)(ArpEngine*, PresetFile*, const char*, char*);
    size_t size;
};
const Export kExports[] = {
    {"bank.fxb", FxbFile_Write, 71494},
    {"program.fxp", FxpFile_Write, 606},
};

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Files past limit bytes cannot grow, as on a full disk; SIGXFSZ is ignored so that the write
// fails instead of the process.
class FileSizeLimit
{
  public:
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &old);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = old;
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }

  private:
    rlimit old{};
    void (*oldHandler)(int) = nullptr;
};
} // namespace

TEST_F(PresetFileTest, AnExportReplacesTheOldFileKeepsItsPermissionsAndLeavesNoOtherFile)
{
    for (const Export& e : kExports)
    {
        const std::string path = Write(e.name, Bytes(3000, 0x55));
        chmod(path.c_str(), 0640);
        e.write(f.get(), &file, path.c_str(), error);
        EXPECT_STREQ(error, "") << e.name;
        Bytes written = Read(path);
        EXPECT_EQ(written.size(), e.size) << e.name;
        EXPECT_EQ(std::string(written.begin(), written.begin() + 4), "CcnK") << e.name;
        EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640)) << e.name;
    }
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"bank.fxb", "program.fxp"}));
}

TEST_F(PresetFileTest, AnExportThroughASymbolicLinkReplacesItsTargetAndKeepsTheLink)
{
    fs::create_directories(dir / "real");
    for (const Export& e : kExports)
    {
        const std::string target = Write(std::string("real/") + e.name, Bytes(10, 1));
        const fs::path link = dir / e.name;
        fs::create_symlink(fs::path("real") / e.name, link);
        e.write(f.get(), &file, link.c_str(), error);
        EXPECT_STREQ(error, "") << e.name;
        EXPECT_TRUE(fs::is_symlink(link)) << e.name;
        EXPECT_EQ(fs::read_symlink(link), fs::path("real") / e.name);
        EXPECT_EQ(Read(target).size(), e.size) << e.name;
    }
    EXPECT_EQ(Names(dir / "real"), (std::vector<std::string>{"bank.fxb", "program.fxp"}));
}

TEST_F(PresetFileTest, AnExportToADeviceOrAPipeWritesInPlaceAndLeavesItWhatItWas)
{
    // A null device of the test's own (root may make one), so that a mistaken rename never
    // replaces the machine's /dev/null.
    const std::string device = Path("null");
    if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        for (const Export& e : kExports)
        {
            e.write(f.get(), &file, device.c_str(), error);
            EXPECT_STREQ(error, "") << e.name;
            EXPECT_TRUE(fs::is_character_file(device)) << e.name;
        }

    const std::string pipe = Path("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const Export& e : kExports)
    {
        // Opened before the export, so that a pipe replaced by a rename fails the test
        // instead of blocking it.
        int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        std::atomic<bool> done{false};
        std::thread writer(
            [&]
            {
                e.write(f.get(), &file, pipe.c_str(), error);
                done = true;
            });
        Bytes received;
        for (bool last = false;;)
        {
            uint8_t buffer[4096];
            ssize_t n = read(reader, buffer, sizeof buffer);
            if (n > 0)
                received.insert(received.end(), buffer, buffer + n);
            else if (last)
                break;
            else
            {
                last = done;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        writer.join();
        close(reader);
        EXPECT_STREQ(error, "") << e.name;
        EXPECT_EQ(received.size(), e.size) << e.name;
        EXPECT_TRUE(fs::is_fifo(pipe)) << e.name;
    }
}

TEST_F(PresetFileTest, ARegressionAnExportToAFullDiskReportsTheErrorAndKeepsTheOldFile)
{
    // Before, the export opened the old file for writing first: a full disk lost it. The bank
    // file fails in the write itself, the program file (buffered) when it is flushed.
    struct Case
    {
        Export e;
        const char* message;
    };
    const Case cases[] = {
        {kExports[0],
         "The file could not be written whole; the disk may be full.\n(error: fwrite: missing bytes 71394)"},
        {kExports[1], "The file could not be saved.\n(error: fclose())"},
    };
    for (const Case& c : cases)
    {
        const Bytes old(3000, 0x55);
        const std::string path = Write(c.e.name, old);
        {
            FileSizeLimit full(100);
            c.e.write(f.get(), &file, path.c_str(), error);
        }
        EXPECT_STREQ(error, c.message) << c.e.name;
        EXPECT_EQ(Read(path), old) << c.e.name;
        EXPECT_EQ(file.handle, nullptr);
        EXPECT_EQ(Names(dir), std::vector<std::string>{c.e.name}) << "the temporary file was left";
        fs::remove(path);
    }
}
