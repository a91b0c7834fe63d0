// What the system gives the editor beyond its window: the folder dialogs start in, and on
// Windows why the shell could not open a file or web address.
#include "framework/platform/platform.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32

namespace
{

// Sets environment variables for one test and puts them back after it.
class Environment
{
  public:
    ~Environment()
    {
        // Undone newest first, because a name may be saved more than once: XDG_DOCUMENTS_DIR is
        // saved by unset and again by each set, and the oldest entry, with the original value,
        // must be applied last.
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it)
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
    }
    void set(const char* name, const std::string& value)
    {
        save(name);
        setenv(name, value.c_str(), 1);
    }
    void unset(const char* name)
    {
        save(name);
        unsetenv(name);
    }

  private:
    void save(const char* name)
    {
        // Copied into a string at once, since setenv may invalidate the pointer from getenv. An
        // unset variable is kept as nullopt, which tells it apart from one set to an empty text.
        const char* v = std::getenv(name);
        mSaved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

std::string Documents()
{
    char folder[1024] = "stale";
    return Platform_DocumentsFolder(folder, sizeof folder) ? std::string(folder) : std::string("(none)");
}

} // namespace

TEST(DocumentsFolder, TheUsersSettingOrTheHomeFolderWithASeparator)
{
    TempFolder t;
    const std::string home = TempFolder::Text(t.path / "home");
    const std::string config = TempFolder::Text(t.path / "config");
    std::filesystem::create_directories(home + "/My Papers");
    std::filesystem::create_directories(home + "/Dokumente");
    std::filesystem::create_directories(config);
    // Declared after the folder, so the variables are restored before the folder they point into
    // is removed.
    Environment env;
    env.set("HOME", home);
    env.set("XDG_CONFIG_HOME", config);
    env.unset("XDG_DOCUMENTS_DIR");
    // Each call replaces the whole file, and the temporary stream closes it before Documents()
    // reads it.
    auto dirs = [&](const std::string& text) { std::ofstream(config + "/user-dirs.dirs") << text; };

    EXPECT_EQ(Documents(), home + "/") << "nothing set: the home folder";
    dirs("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(Documents(), home + "/Dokumente/");
    // The literal puts a backslash before the space in the file, as a shell would need it.
    dirs("XDG_DOCUMENTS_DIR=\"$HOME/My\\ Papers\"\n");
    EXPECT_EQ(Documents(), home + "/My Papers/") << "the file's shell escapes are read";
    dirs("XDG_DOCUMENTS_DIR=\"" + home + "/Dokumente\"\n");
    EXPECT_EQ(Documents(), home + "/Dokumente/") << "an absolute path";
    dirs("XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n");
    EXPECT_EQ(Documents(), home + "/") << "a folder that does not exist: the home folder";
    dirs("XDG_DOCUMENTS_DIR=\"relative/path\"\n");
    EXPECT_EQ(Documents(), home + "/");

    env.set("XDG_DOCUMENTS_DIR", home + "/My Papers");
    EXPECT_EQ(Documents(), home + "/My Papers/") << "the environment comes before the file";
    env.set("XDG_DOCUMENTS_DIR", "not/absolute");
    EXPECT_EQ(Documents(), home + "/") << "a relative setting counts for nothing";

    // Three characters and a terminator cannot hold the path, and the failed call must leave an
    // empty text, not a cut one.
    char tiny[4] = "x";
    EXPECT_FALSE(Platform_DocumentsFolder(tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "");
}

#else

TEST(DocumentsFolder, TheDocumentsKnownFolderWithASeparator)
{
    char folder[1024] = "";
    ASSERT_TRUE(Platform_DocumentsFolder(folder, sizeof folder));
    const std::string s = folder;
    EXPECT_EQ(s.back(), '\\');
    // The first letter is left out so that either case matches.
    EXPECT_NE(s.find("ocuments"), std::string::npos) << s;
    char tiny[4] = "x";
    EXPECT_FALSE(Platform_DocumentsFolder(tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "");
}

TEST(OpenPath, AFailureSaysWhatTheShellSaid)
{
    TempFolder t;
    // The folder is fresh and nothing creates this file, so the path is sure to be missing.
    const std::string missing = TempFolder::Text(t.path / "Nimbrel_Manual_v232_EN.pdf");
    char why[256] = "stale";
    EXPECT_FALSE(Platform_OpenPath(missing.c_str(), why, sizeof why));
    EXPECT_STREQ(why, "the shell found no such file");
    // An empty path gets a message of its own, which replaces the earlier one in why.
    EXPECT_FALSE(Platform_OpenPath("", why, sizeof why));
    EXPECT_STREQ(why, "there is nothing to open");
}

#endif
