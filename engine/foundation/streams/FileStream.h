#pragma once

#include "engine/foundation/streams/File.h"
#include "engine/foundation/streams/KepStream.h"

// A stream over a file through one 8 KB buffer that caches part of one 8 KB-aligned block, so
// small typed reads and writes cost no system call each; requests that run past the block go
// straight to the file. The buffer is kept across seeks, so windows that share the stream and
// seek it back and forth do not reload it.
class FileStream : public KepStream
{
public:
    enum
    {
        BufferSize = 8192,
    };

    FileStream();
    ~FileStream() override;

    // Modes as File::Open; true when the file opened.
    bool Open(const char* path, unsigned mode);
    // A file handle already open for reading, taken over as if opened in mode 0.
    bool AdoptForReading(HANDLE handle);
    // Flushes and gives the handle up without closing it; the stream is then closed.
    HANDLE ReleaseHandle();
    void Close();

    bool HasAccess(unsigned bits) override;
    unsigned Tell() override;
    bool Seek(unsigned position) override;
    unsigned GetSize() override;
    bool ReadRaw(unsigned size, void* buffer) override;
    bool WriteRaw(unsigned size, const void* buffer) override;

private:
    bool HasBuffer() const { return m_bufferStart != kNoBuffer; }
    bool Flush();
    void DropBuffer();
    // Reads at the file offset; false when the file failed (status set).
    bool ReadFromFile(unsigned offset, unsigned size, void* buffer, unsigned* done);
    bool WriteToFile(unsigned offset, unsigned size, const void* buffer);
    bool MoveFilePointer(unsigned offset);

    static const unsigned kNoBuffer = 0xFFFFFFFFu;

    File m_file;
    unsigned m_access;
    char m_buffer[BufferSize];
    unsigned m_bufferStart;
    unsigned m_bufferEnd;
    unsigned m_position;
    unsigned m_fileSize;
    // Where the file's own pointer stands (kNoBuffer: unknown), to save a seek per file access.
    unsigned m_filePointer;
    bool m_dirty;
};
