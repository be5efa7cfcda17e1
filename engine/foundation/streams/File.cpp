/*
 * Wraps a Win32 handle so that the status left by one operation decides whether the next may run.
 * Open or Adopt makes it StreamOk; Read needs exactly that, while Write and Seek also accept
 * StreamEOS, so after a short read a Seek back into the file allows reading again. An error status
 * stays, and these three calls return it unchanged until the file is closed or opened anew. Open,
 * Adopt and the destructor first close a handle already held.
 */
#include "engine/foundation/streams/File.h"

#include "engine/include/KepText.h"

namespace
{

// The library-wide path buffer: files are opened from one thread at a time.
char g_openPath[2048];

IKepStream::Status StatusFromError(DWORD error)
{
    switch (error)
    {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_INVALID_HANDLE:
    case ERROR_INVALID_ACCESS:
    case ERROR_SHARING_VIOLATION:
    case ERROR_HANDLE_DISK_FULL:
        return IKepStream::StreamIOError;
    default:
        return IKepStream::StreamUnknownError;
    }
}

}

File::File() : m_handle(INVALID_HANDLE_VALUE), m_status(IKepStream::StreamClosed), m_mode(ModeNone)
{
}

File::~File()
{
    Close();
}

IKepStream::Status File::Fail()
{
    // A later Win32 call may replace the last error, so Fail has to follow the failed call
    // directly.
    m_status = StatusFromError(GetLastError());
    return m_status;
}

IKepStream::Status File::Open(const char* path, unsigned openMode)
{
    Close();
    struct OpenMode
    {
        DWORD access;
        DWORD sharing;
        DWORD creation;
        Mode mode;
    };
    // The row number is openMode. CREATE_ALWAYS empties an existing file, while OPEN_ALWAYS keeps
    // its bytes; only the first row lets others open the file meanwhile, and just for reading.
    static const OpenMode kModes[] = {
        { GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, ModeRead },
        { GENERIC_WRITE, 0, CREATE_ALWAYS, ModeWrite },
        { GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS, ModeReadWrite },
        { GENERIC_WRITE, 0, OPEN_ALWAYS, ModeWrite },
    };
    if (path == nullptr || openMode >= sizeof(kModes) / sizeof(kModes[0]))
    {
        m_status = IKepStream::StreamIOError;
        return m_status;
    }
    // A cut path could name another file: refuse it instead.
    if (!KepCopyText(g_openPath, sizeof(g_openPath), path))
    {
        m_status = IKepStream::StreamIOError;
        return m_status;
    }
    KepToBackslashes(g_openPath);
    const OpenMode& mode = kModes[openMode];
    m_handle = ::CreateFileA(g_openPath, mode.access, mode.sharing, nullptr, mode.creation,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (m_handle == INVALID_HANDLE_VALUE)
        return Fail();
    m_mode = mode.mode;
    m_status = IKepStream::StreamOk;
    return m_status;
}

IKepStream::Status File::Close()
{
    if (m_handle != INVALID_HANDLE_VALUE)
        CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
    m_mode = ModeNone;
    m_status = IKepStream::StreamClosed;
    return m_status;
}

IKepStream::Status File::Adopt(HANDLE handle, Mode mode)
{
    Close();
    // Some Win32 calls report failure with null, others with INVALID_HANDLE_VALUE, so both are
    // refused; the status is then the StreamClosed set by Close.
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
        return m_status;
    m_handle = handle;
    m_mode = mode;
    m_status = IKepStream::StreamOk;
    return m_status;
}

HANDLE File::Release()
{
    HANDLE handle = m_handle;
    // Forgetting the handle first lets Close reset mode and status without closing what the caller
    // now owns.
    m_handle = INVALID_HANDLE_VALUE;
    Close();
    return handle;
}

IKepStream::Status File::Read(unsigned size, void* buffer, unsigned* done)
{
    if (done)
        *done = 0;
    if (m_status != IKepStream::StreamOk)
        return m_status;
    DWORD read = 0;
    if (!ReadFile(m_handle, buffer, size, &read, nullptr))
        return Fail();
    if (done)
        *done = read;
    // Only a short read reports the end: reading the last 10 bytes with size 10 stays StreamOk,
    // and the next read gets 0 bytes and StreamEOS.
    m_status = read < size ? IKepStream::StreamEOS : IKepStream::StreamOk;
    return m_status;
}

IKepStream::Status File::Write(unsigned size, const void* buffer, unsigned* done)
{
    if (done)
        *done = 0;
    if (m_status != IKepStream::StreamOk && m_status != IKepStream::StreamEOS)
        return m_status;
    DWORD written = 0;
    if (!WriteFile(m_handle, buffer, size, &written, nullptr))
        return Fail();
    if (done)
        *done = written;
    m_status = written < size ? IKepStream::StreamIOError : IKepStream::StreamOk;
    return m_status;
}

IKepStream::Status File::Seek(unsigned position, bool fromStart)
{
    if (m_status != IKepStream::StreamOk && m_status != IKepStream::StreamEOS)
        return m_status;
    LONG high = 0;
    // With a high part the low one counts as unsigned, so 3000000000 from the start works; without
    // it the distance is signed, and 0xFFFFFFFF moves back one byte.
    LONG low = fromStart ? static_cast<LONG>(position) : static_cast<LONG>(static_cast<int>(position));
    // From the start the position is unsigned: pass it whole with its high part 0.
    SetLastError(NO_ERROR);
    DWORD result = SetFilePointer(m_handle, low, fromStart ? &high : nullptr, fromStart ? FILE_BEGIN : FILE_CURRENT);
    // The failure value can also be the low part of a real position, so only the last error,
    // cleared before the call, tells the two apart.
    if (result == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
        return Fail();
    DWORD size = ::GetFileSize(m_handle, nullptr);
    // Standing at the end is already StreamEOS, as at position 100 of a 100-byte file.
    m_status = result >= size ? IKepStream::StreamEOS : IKepStream::StreamOk;
    return m_status;
}

unsigned File::Tell()
{
    if (m_handle == INVALID_HANDLE_VALUE)
        return 0;
    return SetFilePointer(m_handle, 0, nullptr, FILE_CURRENT);
}

unsigned File::GetSize()
{
    if (m_status != IKepStream::StreamOk && m_status != IKepStream::StreamEOS)
        return 0;
    return ::GetFileSize(m_handle, nullptr);
}
