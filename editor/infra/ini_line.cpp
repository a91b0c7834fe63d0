/*
 * Splits a line by writing terminators into the caller's buffer, so key and value point into it
 * and last only as long as it does.
 */
#include "editor/infra/ini_line.h"

#include <cstring>

bool IniLine_Split(char* line, const char** key, const char** value)
{
    if (!line || !key || !value) return false;
    size_t n = std::strlen(line);
    if (n > 0 && line[n - 1] == '\n') line[--n] = 0;
    if (n > 0 && line[n - 1] == '\r') line[--n] = 0;
    while (n > 0 && line[n - 1] == ' ')
        line[--n] = 0;
    if (n <= 8) return false;
    char* eq = std::strchr(line, '=');
    if (!eq || eq == line) return false;
    size_t v = size_t(eq - line) + 1;
    size_t k = size_t(eq - line);
    while (k > 0 && line[k - 1] == ' ')
        --k;
    if (k == 0) return false;
    line[k] = 0;
    // In "gui_size = 2" only two characters follow '=', so the space stays and the value is " 2".
    while (v < n && line[v] == ' ' && n - v > 4)
        ++v;
    *key = line;
    *value = line + v;
    return true;
}
