#pragma once

#include <cstdio>

class IKepMesh;
class KepEffect;

// Reads engine files straight from disk, not through the resource manager. Holds no state.
class KepFileLoader
{
public:
    enum
    {
        LineSize = 512,
        // CheckMeshFile's error: no supported kind.
        ErrorUnsupportedKind = 2,
    };

    static KepFileLoader* GetInstance();

    // Reads lines into buffer (LineSize bytes) until one does not begin with '#'; that line
    // stays in the buffer. False at the end of the file before such a line.
    bool SkipCommentLines(FILE* file, char* buffer);
    // No file is of a kind this reader supports: *error is 2 and the result false.
    bool CheckMeshFile(const char* path, const char* directory, int* error, IKepMesh** out);
    // A text effect header ("x KEP_EFF_FILE", "x 1", "x meshFile") as an effect without geometry
    // named directory + meshFile, which the caller owns; false (*out null) for any mismatch.
    bool ReadEffectHeaderFile(const char* path, const char* directory, KepEffect** out);
};
