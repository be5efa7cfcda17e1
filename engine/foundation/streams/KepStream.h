#pragma once

#include "engine/include/IKepStream.h"

// The shared base of the engine's streams: every typed, string and line operation is built on
// two raw operations. A read that cannot deliver every byte asked for answers false (with
// StreamEOS or StreamIOError), and typed reads leave their output untouched then.
class KepStream : public IKepStream
{
public:
    KepStream();
    ~KepStream() override;

    Status GetStatus() override;
    bool ReadLine(char* buffer, int bufferSize) override;
    bool WriteLine(const char* text) override;
    bool ReadLineW(wchar_t* buffer, int bufferSize) override;
    bool WriteLineW(const wchar_t* text) override;
    const char* ReadPooledString(bool exactCase) override;
    bool ReadString8(char* buffer) override;
    bool ReadString32(unsigned maxLength, char* buffer) override;
    bool WriteString32(unsigned maxLength, const char* text) override;
    bool WriteString8(const char* text, int maxLength) override;
    bool ReadBool(bool* value) override;
    bool ReadDouble(double* value) override;
    bool ReadFloat(float* value) override;
    bool ReadInt32(int* value) override;
    bool ReadUInt32(unsigned* value) override;
    bool ReadInt16(short* value) override;
    bool ReadUInt16(unsigned short* value) override;
    bool ReadInt8(char* value) override;
    bool ReadUInt8(unsigned char* value) override;
    bool Read(unsigned size, void* buffer) override;
    bool WriteBool(bool value) override;
    bool WriteDouble(double value) override;
    bool WriteFloat(float value) override;
    bool WriteInt32(int value) override;
    bool WriteUInt32(unsigned value) override;
    bool WriteInt16(short value) override;
    bool WriteUInt16(unsigned short value) override;
    bool WriteInt8(char value) override;
    bool WriteUInt8(unsigned char value) override;
    bool Write(unsigned size, const void* buffer) override;

    virtual bool ReadRaw(unsigned size, void* buffer) = 0;
    virtual bool WriteRaw(unsigned size, const void* buffer) = 0;

protected:
    void SetStatus(Status status) { m_status = status; }

    Status m_status;

private:
    template <typename T>
    bool ReadValue(T* value);
};
