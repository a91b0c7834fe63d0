// The desktop's file chooser programs (zenity, else kdialog): which one is there, and the
// argument vector that asks it for a file. The program is started without a shell, so no
// folder or file name can change what runs. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Whether path names a folder (through links).
bool Path_IsFolder(const std::string& path);

// The programs asked for, in order.
extern const char* const kFileChoosers[2];

// The full path of the first chooser on the search path ($PATH, else /usr/bin:/bin);
// empty when there is none. Its name (without folder) goes to *name.
std::string FileChooser_Find(std::string* name);

// Where the chooser starts: the folder (or, for a path that names no folder, the folder of
// that file), then the proposed name with ".extension" added when it has no extension.
// Empty when neither is given. The folder is a path, kept as it is; the name is a Latin-1
// text of the plug-in's and goes out in UTF-8.
std::string FileChooser_StartPath(const char* folder, const char* proposedName, const char* extension);

// The environment the chooser runs in: the host's, with a UTF-8 character set in place of
// another one (a host started in the C locale). The chooser writes its answer in its
// locale's character set, and a path in any other names another file.
std::vector<std::string> FileChooser_Environment(const char* const* host);

// The arguments after the program's own path: mode 0 opens a file, mode 1 saves one. With an
// owner (the host's top-level window, as an X window id) the chooser is kept above it, so a
// click on the host does not hide it behind and leave the editor waiting for it unseen.
std::vector<std::string> FileChooser_Arguments(const std::string& program, int32_t mode, const char* folder,
                                               const char* proposedName, const char* extension,
                                               uint32_t owner);
