#pragma once

#include <cstddef>

// Files the client replaces as a whole (the options, the chat macros, screenshots, octree caches)
// are written beside their place under the name "<path>.tmp", flushed to the disk and then moved
// over the old file in one step, so that a kill, a crash or a full disk at any moment leaves the
// old file or the new one whole, never a cut one. One copy a binary, like the text helpers.

// Where a whole file's bytes go; false when they could not be written.
class IKepFileSink
{
public:
    virtual bool Write(const void* data, size_t size) = 0;

protected:
    ~IKepFileSink() = default;
};

// A whole file's new content, written in as many pieces as it likes; false stops the save.
class IKepFileContent
{
public:
    virtual bool WriteTo(IKepFileSink* sink) = 0;

protected:
    ~IKepFileContent() = default;
};

// True when the new file is in place. On false the file at path is as it was (or still absent),
// no temporary file stays behind and GetLastError says why (ERROR_WRITE_FAULT when the content
// stopped the save itself).
bool KepWriteWholeFile(const char* path, IKepFileContent* content);
bool KepWriteWholeFile(const char* path, const void* data, size_t size);

// The temporary name of path's next save ("<path>.tmp"); false when it does not fit.
bool KepWholeFileTempPath(char* out, size_t size, const char* path);

// Deletes the temporary files ("<name>.tmp") that killed saves of the files named like
// pathShape left in its folder; the number deleted. In the shape's file name '#' stands for one
// digit and any other character for itself, in either case ("ScreenShot/####.jpg"). Other
// "*.tmp" files there are not ours and stay.
int KepDeleteLeftoverTempFiles(const char* pathShape);
