#pragma once

#include "engine/include/IKepStream.h"

// A Win32 file handle with the stream status codes. Every operation returns and stores a status.
class File
{
public:
    enum Mode
    {
        ModeNone = 0,
        ModeRead = 1,
        ModeWrite = 2,
        ModeReadWrite = 3,
    };

    File();
    virtual ~File();

    // Stream open modes: 0 read, 1 create for writing, 2 read-write (kept or created), 3 write
    // (kept or created).
    IKepStream::Status Open(const char* path, unsigned openMode);
    IKepStream::Status Close();
    // Takes over a handle opened elsewhere with the given access mode.
    IKepStream::Status Adopt(HANDLE handle, Mode mode);
    // Gives the handle up without closing it; the file is then closed.
    HANDLE Release();
    IKepStream::Status Read(unsigned size, void* buffer, unsigned* done);
    IKepStream::Status Write(unsigned size, const void* buffer, unsigned* done);
    IKepStream::Status Seek(unsigned position, bool fromStart);
    unsigned Tell();
    // Low 32 bits; 0 unless the status is StreamOk or StreamEOS.
    unsigned GetSize();

    IKepStream::Status GetStatus() const { return m_status; }
    Mode GetMode() const { return m_mode; }
    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    IKepStream::Status Fail();

    HANDLE m_handle;
    IKepStream::Status m_status;
    Mode m_mode;
};
