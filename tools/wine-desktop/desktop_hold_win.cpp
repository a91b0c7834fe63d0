// Holds Wine's desktop open for a whole test run. Wine starts its desktop process with the
// first window of a process and ends it once the last such process has gone; every editor
// test then starts a desktop of its own, which keeps the test's output open while it winds
// down and refuses a window made while it closes. Started before the tests with its output
// going nowhere, this one desktop serves them all.
//
// desktop-hold READY_FILE: writes READY_FILE once the desktop is up, then waits to be ended.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fputs("usage: desktop-hold READY_FILE\n", stderr);
        return 2;
    }
    if (!GetDesktopWindow() || !GetWindowThreadProcessId(GetDesktopWindow(), nullptr))
    {
        std::fputs("desktop-hold: no desktop\n", stderr);
        return 1;
    }
    HANDLE ready = CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE)
    {
        std::fputs("desktop-hold: cannot write the ready file\n", stderr);
        return 1;
    }
    CloseHandle(ready);
    Sleep(INFINITE);
    return 0;
}
