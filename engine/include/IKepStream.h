#pragma once

#include "engine/include/KepPlatform.h"

// The byte stream every file and resource read or written by the engine and the client goes
// through. Whoever receives a stream deletes it; a parser made on it must be deleted first.
class KEP_INTERFACE_API IKepStream
{
public:
    enum Status
    {
        StreamOk = 0,
        StreamIOError = 1,
        StreamEOS = 2,
        StreamIllegalCall = 3,
        StreamClosed = 4,
        StreamUnknownError = 5,
    };

    // Access bits asked with HasAccess.
    enum
    {
        AccessWrite = 1,
        AccessRead = 2,
        AccessReposition = 4,
    };

    // The enumerator's name, or "Invalid KepStream::Status".
    KEP_ENGINE_API static const char* getStatusString(Status status);

    IKepStream();
    IKepStream(const IKepStream& other);
    virtual ~IKepStream();
    IKepStream& operator=(const IKepStream& other);

    virtual Status GetStatus() = 0;
    // True when any of the asked bits is allowed.
    virtual bool HasAccess(unsigned bits) = 0;
    virtual unsigned Tell() = 0;
    virtual bool Seek(unsigned position) = 0;
    virtual unsigned GetSize() = 0;
    // A last line without LF answers false although its text is in buffer; at most
    // bufferSize - 1 characters are kept and the rest of a longer line stays for the next call
    // (a line that fills the buffer exactly is followed by an empty one). A read that cannot
    // deliver every byte asked for answers false.
    virtual bool ReadLine(char* buffer, int bufferSize) = 0;
    virtual bool WriteLine(const char* text) = 0;
    // bufferSize counts 16-bit units.
    virtual bool ReadLineW(wchar_t* buffer, int bufferSize) = 0;
    virtual bool WriteLineW(const wchar_t* text) = 0;
    // The text interned in the engine's string pool; matching ignores case unless exactCase.
    virtual const char* ReadPooledString(bool exactCase) = 0;
    // A 1-byte length; buffer holds 256 bytes.
    virtual bool ReadString8(char* buffer) = 0;
    // A 4-byte length; buffer holds maxLength + 1 bytes. A longer text is StreamIOError, unread.
    virtual bool ReadString32(unsigned maxLength, char* buffer) = 0;
    virtual bool WriteString32(unsigned maxLength, const char* text) = 0;
    virtual bool WriteString8(const char* text, int maxLength) = 0;
    virtual bool ReadBool(bool* value) = 0;
    virtual bool ReadDouble(double* value) = 0;
    virtual bool ReadFloat(float* value) = 0;
    virtual bool ReadInt32(int* value) = 0;
    virtual bool ReadUInt32(unsigned* value) = 0;
    virtual bool ReadInt16(short* value) = 0;
    virtual bool ReadUInt16(unsigned short* value) = 0;
    virtual bool ReadInt8(char* value) = 0;
    virtual bool ReadUInt8(unsigned char* value) = 0;
    virtual bool Read(unsigned size, void* buffer) = 0;
    virtual bool WriteBool(bool value) = 0;
    virtual bool WriteDouble(double value) = 0;
    virtual bool WriteFloat(float value) = 0;
    virtual bool WriteInt32(int value) = 0;
    virtual bool WriteUInt32(unsigned value) = 0;
    virtual bool WriteInt16(short value) = 0;
    virtual bool WriteUInt16(unsigned short value) = 0;
    virtual bool WriteInt8(char value) = 0;
    virtual bool WriteUInt8(unsigned char value) = 0;
    virtual bool Write(unsigned size, const void* buffer) = 0;
};
