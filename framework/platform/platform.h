// The few operating-system services the framework uses, one implementation per system.
#pragma once

#include <cstdint>
#include <memory>

class WindowBackend;

constexpr int32_t kFileNameSlot = 64;

// Between a folder and what lies in it, in the paths this platform gives out.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// The folder of the module that holds this code, with a trailing separator; false and an
// empty text when it cannot be found. Any thread.
bool Platform_ModuleFolder(char* out, int32_t capacity);

// The user's application-data folder (Windows: the roaming one; elsewhere
// $XDG_CONFIG_HOME, else ~/.config), without a trailing separator; false and "" when
// unknown. Any thread.
bool Platform_AppDataFolder(char* out, int32_t capacity);

// Names (without folder) of the files, not folders, in the pattern's folder that match its
// wildcard part ("/path/skins/*.ini"), sorted by byte value so their order never depends
// on the file system. At most capacity names; a name too long for its 64-byte slot is left
// out, since a shortened name would name another file. Returns the number copied. Any thread.
int32_t Platform_ListFiles(const char* pattern, char (*slots)[kFileNameSlot], int32_t capacity);

#ifdef _WIN32
// Opens a folder, file or web address with the shell, and returns once it has. On failure,
// why: what the shell said, as a clause in Latin-1 ("the shell found no such file"). On X11
// the editor's window watches the opener from its ticks (framework/platform/x11/opener.h).
// UI thread.
bool Platform_OpenPath(const char* path, char* why, int32_t capacity);
#endif

// The user's documents folder with a trailing separator (Linux: XDG_DOCUMENTS_DIR from the
// environment or the user-dirs.dirs file of the configuration folder, when it names a
// folder that exists, else the home folder; Windows: the Documents known folder); false
// and "" when unknown. Any thread.
bool Platform_DocumentsFolder(char* out, int32_t capacity);

// A monotonic clock in milliseconds. Any thread.
uint32_t Platform_Milliseconds();

// The folder of the program that loaded this module (the host), with a trailing separator;
// false and an empty text when it cannot be found. Any thread.
bool Platform_HostFolder(char* out, int32_t capacity);

// Whether the machine has a way out to the internet (a route beyond the loopback). Asks
// nothing of the network itself. UI thread.
bool Platform_HasInternetConnection();

// The platform's editor window; the headless backend where the platform has none. UI thread.
std::unique_ptr<WindowBackend> Platform_CreateWindow();

// The window type a host passes with its parent window ("X11EmbedWindowID", "HWND"). Any thread.
const char* Platform_EditorWindowType();
