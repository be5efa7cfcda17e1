#pragma once

#include "engine/foundation/streams/KepStream.h"

// A read-only stream over another stream. A filter deletes its source only when told it owns it
// (the resource manager's entry streams do, so whoever receives one just deletes it).
class FilterStream : public KepStream
{
public:
    FilterStream();
    ~FilterStream() override;

    virtual void Attach(IKepStream* source);
    // Forgets the source without deleting it, also an owned one.
    virtual void Detach();
    virtual IKepStream* GetSource();

    void SetOwnsSource(bool owns) { m_ownsSource = owns; }
    bool OwnsSource() const { return m_ownsSource; }

    // Writes are refused, whatever the source allows.
    bool HasAccess(unsigned bits) override;
    unsigned Tell() override;
    bool Seek(unsigned position) override;
    unsigned GetSize() override;
    bool ReadRaw(unsigned size, void* buffer) override;
    bool WriteRaw(unsigned size, const void* buffer) override;

protected:
    void DeleteOwnedSource();

    IKepStream* m_source;
    bool m_ownsSource;
};

// A window (offset, size) on a source. Each read seeks the source, reads and seeks it back, so
// several windows can share one source. With an expected CRC-32 the window checks it once its
// bytes have been read in order from first to last.
class ResizeFilterStream : public FilterStream
{
public:
    ResizeFilterStream();
    ~ResizeFilterStream() override;

    void Attach(IKepStream* source) override;
    void Detach() override;
    bool SetWindow(unsigned offset, unsigned size);
    // The usual ZIP value (inverted). Kept checked, not only read: an entry whose bytes do not
    // match fails its last read rather than handing damaged data on.
    void SetExpectedCrc(unsigned crc);

    unsigned Tell() override;
    bool Seek(unsigned position) override;
    unsigned GetSize() override;
    bool ReadRaw(unsigned size, void* buffer) override;

private:
    unsigned m_offset;
    unsigned m_size;
    unsigned m_position;
    bool m_checkCrc;
    unsigned m_expectedCrc;
    unsigned m_crc;
    unsigned m_crcPosition;
};
