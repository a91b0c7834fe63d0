// "Open Manual (pdf)" > "English (EN)" of the built bundle's editor, chosen in its main menu
// with the keyboard in vst3-check --editor: the module hands the system (xdg-open, here a
// stand-in on PATH that notes its argument) the manual beside the module, and it is there.
#include "tools/vst3-check/tests/tool_run.h"

#include "framework/platform/x11/testing/x_desktop.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{

TEST(EditorBundleManual, EnglishManualOfTheMainMenuOpensThePdfBesideTheModule)
{
    if (!XDesktop_DisplayAvailable()) GTEST_SKIP() << "no X display";
    const std::string bin = TempPath("bin");
    mkdir(bin.c_str(), 0755);
    const std::string opened = TempPath("opened.txt");
    std::remove(opened.c_str());
    const std::string opener = bin + "/xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened << "'\n";
    chmod(opener.c_str(), 0755);

    // MENU at size 0; the root's items from the top, separators skipped: Bank, Program,
    // Chain, Page, Debug info, Open Manual (pdf); then its first item.
    const std::string input = "click 406 133; wait 300; key Down; key Down; key Down; key Down; key Down; "
                              "key Down; key Right; key Return; wait 300";
    const ToolRun run =
        ::Run("env", "PATH=\"" + bin + ":$PATH\" '" VST3_CHECK_EXE "' --editor --gui-size 0 --input '" +
                         input + "' '" NIMBREL_BUNDLE "'");
    EXPECT_EQ(run.exitCode, 0) << run.errors;

    const std::string manual =
        std::string(NIMBREL_BUNDLE) + "/Contents/x86_64-linux/Nimbrel_Manual_v232_EN.pdf";
    // The editor leaves the opener running when it closes: its note may come after the tool's end.
    for (int i = 0; i < 100 && ReadText(opened).empty(); ++i)
        usleep(50 * 1000);
    EXPECT_EQ(ReadText(opened), manual + "\n");
    EXPECT_EQ(ReadText(manual).substr(0, 5), "%PDF-");
    std::remove(opened.c_str());
    std::remove(opener.c_str());
    rmdir(bin.c_str());
}

} // namespace
