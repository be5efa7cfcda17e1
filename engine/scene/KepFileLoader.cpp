/*
 * Skips '#' lines in a text file, leaving the first other line in the caller's buffer, and answers
 * every mesh check with the unsupported-kind error and a null mesh.
 */
#include "KepFileLoader.h"

KepFileLoader* KepFileLoader::GetInstance()
{
    static KepFileLoader instance;
    return &instance;
}

bool KepFileLoader::SkipCommentLines(FILE* file, char* buffer)
{
    if (file == nullptr || buffer == nullptr)
        return false;
    do
    {
        buffer[0] = 0;
        if (fgets(buffer, LineSize, file) == nullptr)
        {
            // End of file or a read error leaves an empty string.
            buffer[0] = 0;
            return false;
        }
    } while (buffer[0] == '#');
    return true;
}

bool KepFileLoader::CheckMeshFile(const char*, const char*, int* error, IKepMesh** out)
{
    if (error != nullptr)
        *error = ErrorUnsupportedKind;
    if (out != nullptr)
        *out = nullptr;
    return false;
}
