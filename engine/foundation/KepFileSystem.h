#pragma once

#include "engine/foundation/KepGrowArray.h"

// One file found by KepListFiles: pooled directory and name, size (low 32 bits).
struct KepFileRecord
{
    const char* directory;
    const char* name;
    unsigned size;
};

typedef KepGrowArray<KepFileRecord> KepFileList;

// Shared path buffers hold 1024 bytes; a path that does not fit is refused, never cut.
enum
{
    KepPathBufferSize = 1024,
};

// The current directory with '/' separators, pooled once and the same pointer while the string
// pool lives.
const char* KepGetCurrentDirPooled();

bool KepFileExists(const char* path);
// Exact (case-sensitive) name of a sub-directory of dir.
bool KepHasSubdirectory(const char* dir, const char* name);
// Every file matching pattern below dir, recursively, appended to list; false when dir cannot
// be searched.
bool KepListFiles(const char* dir, const char* pattern, KepFileList* list);
void KepListAllFiles(const char* dir, KepFileList* list);

// "dir/name", or name alone for a null dir, in the joined-path buffer (valid until the next
// call); null when it does not fit.
const char* KepJoinPath(const char* dir, const char* name);
// Splits at the last '/' (else the last '\'), interns both parts case-insensitively and returns
// the pooled directory; without a separator the directory is null and the pooled name is
// returned. Null parts when the directory does not fit the split-path buffer.
const char* KepSplitPath(const char* path, const char** outDir, const char** outName);
