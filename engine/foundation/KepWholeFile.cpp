/*
 * Replaces a file as a whole: the content goes to a temporary file beside the target, is flushed
 * to disk and only then moved over the old name, so a failed write leaves the old file in place.
 * The content writes itself through a sink, which lets a caller produce it piece by piece; the
 * overload for a plain buffer wraps it in such a content. Failures return false with the reason in
 * GetLastError. Temporary files that an interrupted run left behind are removed by
 * KepDeleteLeftoverTempFiles.
 */
#include "engine/include/KepWholeFile.h"

#include "engine/include/KepPlatform.h"
#include "engine/include/KepText.h"

#include <cctype>
#include <cstring>
#include <string>

namespace
{

const char kTempSuffix[] = ".tmp";

// Passes a content's bytes on to an open file and keeps the error of a failed write. It does not
// own the handle: WriteTemp opens and closes it.
class HandleSink : public IKepFileSink
{
public:
    explicit HandleSink(HANDLE file) : m_file(file) {}

    bool Write(const void* data, size_t size) override
    {
        const char* bytes = static_cast<const char*>(data);
        // WriteFile may take less than it was offered, so the loop advances by what was really
        // written.
        while (size > 0)
        {
            // WriteFile takes at most a DWORD a call.
            const DWORD piece = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
            DWORD written = 0;
            if (!WriteFile(m_file, bytes, piece, &written, nullptr) || written == 0)
            {
                // A call that succeeds but writes nothing may leave no error code;
                // ERROR_WRITE_FAULT then makes sure that the failure is not reported as success.
                m_error = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_WRITE_FAULT;
                return false;
            }
            bytes += written;
            size -= written;
        }
        return true;
    }

    DWORD Error() const { return m_error; }

private:
    HANDLE m_file;
    DWORD m_error = ERROR_SUCCESS;
};

// Only points at the caller's bytes, which must stay alive until WriteTo has run.
class BufferContent : public IKepFileContent
{
public:
    BufferContent(const void* data, size_t size) : m_data(data), m_size(size) {}

    // An empty buffer succeeds without calling the sink, so its data pointer may be null.
    bool WriteTo(IKepFileSink* sink) override { return m_size == 0 || sink->Write(m_data, m_size); }

private:
    const void* m_data;
    size_t m_size;
};

// The pattern also finds "a.tmp1" through its short name: only names that end in the suffix.
bool EndsWithTempSuffix(const char* name)
{
    const size_t length = strlen(name);
    const size_t suffixLength = sizeof(kTempSuffix) - 1;
    // The length must be greater, not equal: a file named just ".tmp" has no name before the
    // suffix and does not count.
    return length > suffixLength && _stricmp(name + length - suffixLength, kTempSuffix) == 0;
}

// The first length characters of name have the shape's form, and the shape has no more.
bool MatchesShape(const char* name, size_t length, const char* shape)
{
    if (strlen(shape) != length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char letter = static_cast<unsigned char>(name[i]);
        // A '#' in the shape stands for exactly one digit, and other characters match without
        // regard to case: "slot##" takes "Slot07" but not "slot7".
        const bool taken = shape[i] == '#' ? letter >= '0' && letter <= '9'
                                           : tolower(letter) == tolower(static_cast<unsigned char>(shape[i]));
        if (!taken)
            return false;
    }
    return true;
}

// The temporary file written whole and on the disk; on false it is closed but still there.
bool WriteTemp(const char* tempPath, IKepFileContent* content)
{
    // CREATE_ALWAYS writes over a leftover of the same name, and share mode 0 keeps others from
    // opening the file while it is being written.
    HANDLE file = CreateFileA(tempPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    HandleSink sink(file);
    DWORD error = ERROR_SUCCESS;
    // A content that stopped by itself may have left any code behind: only the sink's own counts.
    if (!content->WriteTo(&sink))
        error = sink.Error() != ERROR_SUCCESS ? sink.Error() : ERROR_WRITE_FAULT;
    // On the disk before the move, so the new name never points at bytes still in the cache.
    else if (!FlushFileBuffers(file))
        error = GetLastError();
    // The handle is closed on every path, since an open file could not be moved or deleted
    // afterwards. A close error counts only if nothing failed earlier.
    if (!CloseHandle(file) && error == ERROR_SUCCESS)
        error = GetLastError();
    // Set last, because CloseHandle may have changed the code that KepWriteWholeFile reads.
    SetLastError(error);
    return error == ERROR_SUCCESS;
}

}

bool KepWholeFileTempPath(char* out, size_t size, const char* path)
{
    return path != nullptr && path[0] != '\0' && KepCopyText(out, size, path) && KepAppendText(out, size, kTempSuffix);
}

bool KepWriteWholeFile(const char* path, IKepFileContent* content)
{
    char tempPath[MAX_PATH];
    if (content == nullptr || !KepWholeFileTempPath(tempPath, sizeof(tempPath), path))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // The temporary file lies in the target's folder and so normally on the same volume, where the
    // move is a rename and copies no data.
    if (WriteTemp(tempPath, content) && MoveFileExA(tempPath, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    // Saved before the cleanup, as DeleteFileA may put its own error in its place.
    const DWORD error = GetLastError();
    DeleteFileA(tempPath);
    SetLastError(error);
    return false;
}

bool KepWriteWholeFile(const char* path, const void* data, size_t size)
{
    if (data == nullptr && size != 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    BufferContent content(data, size);
    return KepWriteWholeFile(path, &content);
}

int KepDeleteLeftoverTempFiles(const char* pathShape)
{
    if (pathShape == nullptr)
        return 0;
    const char* slash = strrchr(pathShape, '/');
    const char* backslash = strrchr(pathShape, '\\');
    // Both kinds of slash may be mixed in a path; the later one ends the folder.
    if (backslash != nullptr && (slash == nullptr || backslash > slash))
        slash = backslash;
    // Without a folder, with only a leading slash before the name, or without a name after it,
    // nothing is searched or deleted.
    if (slash == nullptr || slash == pathShape || slash[1] == '\0')
        return 0;
    const std::string folder(pathShape, slash);
    const char* nameShape = slash + 1;
    char pattern[MAX_PATH];
    if (!KepFormatText(pattern, sizeof(pattern), "%s\\*%s", folder.c_str(), kTempSuffix))
        return 0;
    WIN32_FIND_DATAA found;
    HANDLE entries = FindFirstFileA(pattern, &found);
    if (entries == INVALID_HANDLE_VALUE)
        return 0;
    int deleted = 0;
    do
    {
        // The name without its suffix must fit the shape: for "saves/slot#.dat", the file
        // "slot3.dat.tmp" is compared by its first 9 characters and deleted, while "slotA.dat.tmp"
        // stays.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !EndsWithTempSuffix(found.cFileName) ||
            !MatchesShape(found.cFileName, strlen(found.cFileName) - (sizeof(kTempSuffix) - 1), nameShape))
            continue;
        char path[MAX_PATH];
        // Files that cannot be deleted, such as one still being written, are not counted and do
        // not stop the search.
        if (KepFormatText(path, sizeof(path), "%s\\%s", folder.c_str(), found.cFileName) && DeleteFileA(path))
            ++deleted;
    } while (FindNextFileA(entries, &found));
    FindClose(entries);
    return deleted;
}
