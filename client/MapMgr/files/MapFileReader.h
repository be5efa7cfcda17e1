#pragma once

#include <cstdint>
#include <string>

class IKepStream;

// Reads the little-endian fields of map and project files and checks every count against what
// is left of the file before anything is made for it. The first failure is kept as a reason.
class MapFileReader
{
public:
    explicit MapFileReader(IKepStream* stream);

    bool ReadInt32(int32_t* value);
    bool ReadUInt32(uint32_t* value);
    bool ReadFloat(float* value);
    bool ReadBool(bool* value);
    // A length byte and that many bytes.
    bool ReadString(std::string* text);
    // A count that is at least 0 and whose records of at least minRecordBytes each fit in what is
    // left of the file.
    bool ReadCount(unsigned minRecordBytes, int32_t* count);
    bool ReadBlock(unsigned size, void* buffer);

    unsigned BytesLeft();
    // Records the reason unless an earlier one is kept; always false, for returning.
    bool Fail(const char* reason);
    bool HasFailed() const { return !m_failure.empty(); }
    const char* GetFailure() const { return m_failure.empty() ? "no failure" : m_failure.c_str(); }
    IKepStream* GetStream() const { return m_stream; }

private:
    bool Ended();

    IKepStream* m_stream;
    std::string m_failure;
};
