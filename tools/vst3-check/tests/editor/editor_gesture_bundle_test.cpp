// Every control kind that edits a host parameter, through the built bundle's editor window
// as a host's user reaches it (vst3-check --editor --input on the X display): each edit
// reaches the host as one complete gesture of its id with the value the controller then
// reads, and nothing while the host is inside one of its calls; a press held before its
// release shows its gesture begun and performed while held and ended after the release. The
// cases are the table the Windows build runs under Wine too.
#include "tools/vst3-check/tests/tool_run.h"

#include "framework/platform/x11/testing/x_desktop.h"

#include <sstream>

namespace
{

struct GestureCase
{
    std::string what, input, ids;
};

std::string Trim(const std::string& s)
{
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::vector<GestureCase> GestureCases()
{
    std::vector<GestureCase> cases;
    std::istringstream text(ReadText(NIMBREL_GESTURE_CASES));
    for (std::string line; std::getline(text, line);)
    {
        if (line.empty() || line[0] == '#') continue;
        const size_t a = line.find('|'), b = line.find('|', a + 1);
        if (b == std::string::npos) continue;
        cases.push_back(
            {Trim(line.substr(0, a)), Trim(line.substr(a + 1, b - a - 1)), Trim(line.substr(b + 1))});
    }
    return cases;
}

// The printed stream of input and host calls: for a press held with a wait before its
// release, some begin and perform between the two and every end after the release; the
// faults found.
std::vector<std::string> HeldPressFaults(const std::vector<std::string>& lines)
{
    std::vector<std::string> faults;
    const std::string press = "editor: input press", release = "editor: input release";
    bool held = false, waited = false, begun = false, performed = false;
    for (const std::string& l : lines)
    {
        if (l.rfind(press, 0) == 0)
        {
            held = true;
            waited = begun = performed = false;
        }
        else if (held && l.rfind("editor: input wait", 0) == 0)
            waited = true;
        else if (held && l.rfind(release, 0) == 0)
        {
            held = false;
            if (waited && !(begun && performed)) faults.push_back("nothing begun and performed before " + l);
        }
        else if (held && l.rfind("editor: host call begin(", 0) == 0)
            begun = true;
        else if (held && l.rfind("editor: host call perform(", 0) == 0)
            performed = true;
        else if (held && waited && l.rfind("editor: host call end(", 0) == 0)
            faults.push_back(l + " while the press is held");
    }
    return faults;
}

} // namespace

TEST(EditorGestures, EveryControlKindSendsOneCompleteGesturePerEditOfAHostParameter)
{
    if (!XDesktop_DisplayAvailable()) GTEST_SKIP() << "no X display";
    const std::vector<GestureCase> cases = GestureCases();
    ASSERT_EQ(cases.size(), 23u);
    for (const GestureCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ToolRun run = Host("--editor --skin 0 --gui-size 0 --print-host-calls --expect-gestures " +
                                 c.ids + " --input '" + c.input + "'");
        EXPECT_EQ(Matching(run.lines, "editor: gestures as expected").size(), 1u);
        std::string report;
        for (const std::string& l : Matching(run.lines, "editor: "))
            if (l.find("FAILED") != std::string::npos || l.find("host call") != std::string::npos)
                report += l + "\n";
        EXPECT_EQ(run.exitCode, 0) << report << run.errors;
        const std::vector<std::string> held = HeldPressFaults(run.lines);
        if (c.ids != "none")
        {
            EXPECT_TRUE(held.empty()) << ::testing::PrintToString(held);
        }
    }
}
