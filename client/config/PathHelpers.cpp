/*
 * Splits a path at its file name's extension and joins the pieces around the given text.
 */
#include "client/config/PathHelpers.h"

#include <cstring>

bool InsertBeforeExtension(char* out, size_t size, const char* path, const char* text)
{
    if (out == nullptr || path == nullptr)
        return false;
    const char* slash = std::strrchr(path, '/');
    // Searching from the last slash keeps a folder's dot from counting: "a.b/c" with "_x" gives
    // "a.b/c_x".
    const char* dot = std::strrchr(slash ? slash : path, '.');
    size_t stem = dot ? static_cast<size_t>(dot - path) : std::strlen(path);
    size_t textLength = text ? std::strlen(text) : 0;
    size_t tail = std::strlen(path) - stem;
    // Checked before the first write, so a false answer leaves out untouched.
    if (stem + textLength + tail + 1 > size)
        return false;
    std::memcpy(out, path, stem);
    if (textLength > 0)
        std::memcpy(out + stem, text, textLength);
    std::memcpy(out + stem + textLength, path + stem, tail + 1);
    return true;
}
