// The desktop's opener started on a path, and what its failures are told as.
#include "framework/platform/x11/opener.h"
#include "framework/platform/x11/testing/fake_chooser.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace
{

// The opener run on path to its end: what it said, "opened" when it opened it.
std::string OpenToTheEnd(const char* path)
{
    ChildProcess child;
    std::string why;
    if (!Opener_Start(&child, path, &why)) return why;
    for (int i = 0; i < 500 && !ChildProcess_Poll(&child); ++i)
        usleep(10000);
    if (!child.ended)
    {
        ChildProcess_Stop(&child);
        return "no end within 5 s";
    }
    return ChildProcess_Succeeded(child) ? "opened" : Opener_Failure(child.status);
}

} // namespace

TEST(Opener, AFailureSaysWhatTheOpenerOrTheSystemSaidInLatin1)
{
    {
        FakeChooser none(nullptr, "", 0);
        EXPECT_EQ(OpenToTheEnd("/tmp/Nimbrel_Manual.pdf"), "xdg-open is not installed");
        std::ofstream(none.dir + "/xdg-open") << "#!/bin/sh\n"; // there, but not a program
        EXPECT_EQ(OpenToTheEnd("/tmp/Nimbrel_Manual.pdf"),
                  std::string("xdg-open could not be started: ") + std::strerror(EACCES));
    }
    struct Row
    {
        int status;
        const char* why;
    } rows[] = {
        {0, "opened"},
        {1, "xdg-open refused its arguments"},
        {2, "xdg-open found no such file"},
        {3, "xdg-open found no program to open it with"},
        {4, "the program xdg-open chose to open it failed"},
        {9, "xdg-open failed with exit status 9"},
    };
    for (const Row& r : rows)
    {
        FakeChooser opener("xdg-open", "", r.status);
        EXPECT_EQ(OpenToTheEnd("https://example.org/a b;c.pdf"), r.why) << r.status;
        EXPECT_EQ(opener.args(), std::vector<std::string>{"https://example.org/a b;c.pdf"})
            << "the address is one argument";
    }
}

// Regression: the system's words for a failed start came into the editor's Latin-1 box as
// they were, in UTF-8, and a host in another language than English showed them garbled.
TEST(Opener, ARegressionTheSystemsWordsInTheHostsLanguageAreToldInLatin1)
{
    EXPECT_EQ(Opener_StartFailure(EACCES, "Keine Berechtigung f\xC3\xBCr \xE6\x97\xA5"),
              "xdg-open could not be started: Keine Berechtigung f\xFCr ?");
    EXPECT_EQ(Opener_StartFailure(ENOENT, "Datei oder Verzeichnis nicht gefunden"),
              "xdg-open is not installed");
}
