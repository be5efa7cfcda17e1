/*
 * Turns a short text header on disk into an effect that carries a name and a rest pose.
 * ReadEffectHeaderFile opens the file and passes it to helpers that fetch one line at a time
 * through SkipCommentLines, so the three header lines must come in a fixed order. The mesh check
 * beside it refuses whatever it is given.
 */
#include "engine/scene/textures/KepFileLoader.h"

#include "engine/include/KepExports.h"
#include "engine/scene/KepEngine.h"
#include "engine/scene/effects/KepEffect.h"

#include <cstring>
#include <memory>

namespace
{
const char kEffectKeyword[] = "KEP_EFF_FILE";
const int kEffectVersion = 1;

// Two words of the next line that is not a comment, each cut to the line's size.
bool ScanWords(KepFileLoader* loader, FILE* file, char* first, char* second)
{
    char line[KepFileLoader::LineSize];
    // The width 511 leaves one byte of a 512-byte buffer for the terminating null, so it has to
    // follow LineSize. An empty line is not a comment: it reaches sscanf, yields no words and
    // fails the header.
    return loader->SkipCommentLines(file, line) && sscanf(line, "%511s %511s", first, second) == 2;
}

bool ScanWordAndNumber(KepFileLoader* loader, FILE* file, int* number)
{
    char line[KepFileLoader::LineSize];
    char word[KepFileLoader::LineSize];
    return loader->SkipCommentLines(file, line) && sscanf(line, "%511s %d", word, number) == 2;
}

bool ReadEffectHeader(KepFileLoader* loader, FILE* file, const char* directory, KepEffect* effect)
{
    char first[KepFileLoader::LineSize];
    char second[KepFileLoader::LineSize];
    if (!ScanWords(loader, file, first, second) || strcmp(second, kEffectKeyword) != 0)
        return false;
    int version = 0;
    if (!ScanWordAndNumber(loader, file, &version) || version != kEffectVersion)
        return false;
    // The first word of a line is read only to be dropped; the second one carries the mesh path.
    if (!ScanWords(loader, file, first, second))
        return false;
    char name[KepEffect::NameSize];
    if (!KepJoinPath(name, sizeof(name), directory, second))
    {
        KepTraceA("KepFileLoader: the effect's mesh path is too long: %s\n", second);
        return false;
    }
    effect->SetName(name);
    effect->BuildRestPose();
    return true;
}
}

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

bool KepFileLoader::ReadEffectHeaderFile(const char* path, const char* directory, KepEffect** out)
{
    if (out == nullptr)
        return false;
    *out = nullptr;
    FILE* file = path != nullptr ? fopen(path, "r") : nullptr;
    if (file == nullptr)
        return false;
    std::unique_ptr<KepEffect> effect(new KepEffect());
    // The file is closed before the result is tested, so both outcomes close it. On a mismatch the
    // unique_ptr frees the half-made effect, and *out stays null.
    const bool read = ReadEffectHeader(this, file, directory, effect.get());
    fclose(file);
    if (!read)
        return false;
    *out = effect.release();
    return true;
}
