#pragma once

#include "engine/foundation/streams/KepStream.h"

// A read-only stream over a memory block, either the caller's or one it owns.
class KepMemStream : public KepStream
{
public:
    KepMemStream();
    ~KepMemStream() override;

    // Reads the caller's block, which is never freed here. False for a negative size.
    bool Attach(char* data, int size);
    // Owns a new block of size bytes, handed out through outData (when not null) to be filled.
    bool Allocate(int size, char** outData);
    void Close();

    bool HasAccess(unsigned bits) override;
    unsigned Tell() override;
    bool Seek(unsigned position) override;
    unsigned GetSize() override;
    bool ReadRaw(unsigned size, void* buffer) override;
    bool WriteRaw(unsigned size, const void* buffer) override;

private:
    char* m_data;
    unsigned m_position;
    unsigned m_size;
    bool m_ownsData;
};
