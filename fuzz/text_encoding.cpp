// The UTF-8 reader of the system's texts on arbitrary bytes: the first byte chooses the
// capacity of a buffer of exactly that size; Latin-1 texts go to UTF-8 and back unchanged.
#include "framework/text_encoding.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const int32_t capacity = int32_t(data[0]) + 1;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1); // a NUL ends it
    std::vector<char> out(static_cast<size_t>(capacity));
    const bool whole = Text_Utf8ToLatin1(text.c_str(), out.data(), capacity);
    const size_t shown = strnlen(out.data(), out.size());
    if (shown >= out.size() || shown > std::strlen(text.c_str())) __builtin_trap();
    if (!whole && shown != out.size() - 1) __builtin_trap(); // cut only where the buffer is full

    const std::string utf8 = Text_Latin1ToUtf8(text.c_str());
    std::vector<char> back(utf8.size() + 1);
    if (!Text_Utf8ToLatin1(utf8.c_str(), back.data(), int32_t(back.size()))) __builtin_trap();
    if (std::strcmp(back.data(), text.c_str()) != 0) __builtin_trap();
    return 0;
}
