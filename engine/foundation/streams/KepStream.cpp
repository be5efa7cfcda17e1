/*
 * Builds typed, string and line access on top of a derived stream's two raw operations. The typed
 * calls go through Read or Write, which forward to ReadRaw or WriteRaw, where the derived class
 * does the work and sets the status. Values travel as their in-memory bytes, with no byte-order
 * conversion. Strings carry a length prefix of one or four bytes and no terminator, while lines
 * end in CR LF when written and at LF when read.
 */
#include "engine/foundation/streams/KepStream.h"

#include "engine/foundation/KepStringPool.h"

#include <cstring>
#include <cwchar>

const char* IKepStream::getStatusString(Status status)
{
    switch (status)
    {
    case StreamOk:
        return "StreamOk";
    case StreamIOError:
        return "StreamIOError";
    case StreamEOS:
        return "StreamEOS";
    case StreamIllegalCall:
        return "StreamIllegalCall";
    case StreamClosed:
        return "StreamClosed";
    case StreamUnknownError:
        return "StreamUnknownError";
    }
    return "Invalid KepStream::Status";
}

// Closed until a derived class has something to read or write and sets another status.
KepStream::KepStream() : m_status(StreamClosed)
{
}

KepStream::~KepStream()
{
}

IKepStream::Status KepStream::GetStatus()
{
    return m_status;
}

template <typename T>
bool KepStream::ReadValue(T* value)
{
    // Read into a local first, so a failed read leaves the caller's value alone. A null pointer
    // still consumes the bytes, which skips a field.
    T read;
    if (!Read(sizeof(T), &read))
        return false;
    if (value != nullptr)
        *value = read;
    return true;
}

namespace
{

// Shared by the 8- and 16-bit line readers. The line stops one cell short of the buffer's end
// without reading on, so a character that does not fit stays in the stream for the next call
// instead of being lost between two pieces of the line.
template <typename Unit, typename ReadUnit>
bool ReadLineOf(Unit* buffer, int bufferSize, ReadUnit readUnit)
{
    // With a 4-cell buffer, "abcdef" and a newline come back as "abc", "def" and then an empty
    // line, because only the third call meets the newline.
    int cursor = 0;
    bool result = true;
    for (;;)
    {
        if (cursor == bufferSize - 1)
            break;
        Unit unit = 0;
        result = readUnit(&unit);
        // At the end of the data the characters gathered so far are still terminated in the
        // buffer, but the result is false; a last line without a newline has to be taken from the
        // buffer despite that.
        if (!result || unit == '\n')
            break;
        // CRs are dropped wherever they stand.
        if (unit == '\r')
            continue;
        buffer[cursor++] = unit;
    }
    buffer[cursor] = 0;
    return result;
}

}

bool KepStream::ReadLine(char* buffer, int bufferSize)
{
    if (buffer == nullptr || bufferSize < 2)
    {
        // A one-cell buffer could never take a character and a caller would loop for ever.
        if (buffer != nullptr && bufferSize == 1)
            buffer[0] = '\0';
        SetStatus(StreamIOError);
        return false;
    }
    return ReadLineOf(buffer, bufferSize,
                      [this](char* unit)
                      {
                          unsigned char byte;
                          if (!ReadUInt8(&byte))
                              return false;
                          *unit = static_cast<char>(byte);
                          return true;
                      });
}

bool KepStream::ReadLineW(wchar_t* buffer, int bufferSize)
{
    if (buffer == nullptr || bufferSize < 2)
    {
        if (buffer != nullptr && bufferSize == 1)
            buffer[0] = L'\0';
        SetStatus(StreamIOError);
        return false;
    }
    // Each unit is read as 16 bits, which matches what WriteLineW writes where wchar_t is two
    // bytes, as on Windows.
    return ReadLineOf(buffer, bufferSize,
                      [this](wchar_t* unit)
                      {
                          unsigned short value;
                          if (!ReadUInt16(&value))
                              return false;
                          *unit = static_cast<wchar_t>(value);
                          return true;
                      });
}

bool KepStream::WriteLine(const char* text)
{
    size_t length = text ? std::strlen(text) : 0;
    if (length > 0 && !Write(static_cast<unsigned>(length), text))
        return false;
    return Write(2, "\r\n");
}

bool KepStream::WriteLineW(const wchar_t* text)
{
    size_t length = text ? std::wcslen(text) : 0;
    if (length > 0 && !Write(static_cast<unsigned>(length * sizeof(wchar_t)), text))
        return false;
    return Write(2 * sizeof(wchar_t), L"\r\n");
}

const char* KepStream::ReadPooledString(bool exactCase)
{
    // The one-byte length allows at most 255 characters, plus the terminator.
    char buffer[256];
    if (!ReadString8(buffer))
        return nullptr;
    return KepIntern(buffer, exactCase);
}

// The buffer needs 256 cells, as no size is passed in. If the length cannot be read the buffer is
// left as it was; if the text is cut short it becomes an empty string.
bool KepStream::ReadString8(char* buffer)
{
    unsigned char length;
    if (buffer == nullptr || !ReadUInt8(&length))
        return false;
    if (length > 0 && !Read(length, buffer))
    {
        buffer[0] = '\0';
        return false;
    }
    buffer[length] = '\0';
    return true;
}

// The buffer needs maxLength + 1 cells, the last one for the terminator.
bool KepStream::ReadString32(unsigned maxLength, char* buffer)
{
    unsigned length;
    if (buffer == nullptr || !ReadUInt32(&length))
        return false;
    // A refused string has its length consumed but not its text, so the stream then stands at the
    // first character.
    if (length > maxLength)
    {
        SetStatus(StreamIOError);
        return false;
    }
    if (length > 0 && !Read(length, buffer))
    {
        buffer[0] = '\0';
        return false;
    }
    buffer[length] = '\0';
    return true;
}

// Text beyond maxLength is dropped: "hello" with a limit of 3 is stored as length 3 and "hel". A
// null text is stored as length 0.
bool KepStream::WriteString32(unsigned maxLength, const char* text)
{
    size_t length = text ? std::strlen(text) : 0;
    if (length > maxLength)
        length = maxLength;
    if (!WriteUInt32(static_cast<unsigned>(length)))
        return false;
    return length == 0 || Write(static_cast<unsigned>(length), text);
}

bool KepStream::WriteString8(const char* text, int maxLength)
{
    size_t length = text ? std::strlen(text) : 0;
    // A zero or negative limit stores just a zero length byte.
    size_t limit = maxLength > 0 ? static_cast<size_t>(maxLength) : 0;
    // One length byte: a longer text is cut to 255, never written with a wrapped length.
    if (limit > 255)
        limit = 255;
    if (length > limit)
        length = limit;
    if (!WriteUInt8(static_cast<unsigned char>(length)))
        return false;
    return length == 0 || Write(static_cast<unsigned>(length), text);
}

bool KepStream::ReadBool(bool* value)
{
    // Read as a byte and compared, since using a bool that holds anything but 0 or 1 is undefined
    // behaviour in C++.
    unsigned char byte;
    if (!ReadValue(&byte))
        return false;
    if (value != nullptr)
        *value = byte != 0;
    return true;
}

bool KepStream::ReadDouble(double* value)
{
    return ReadValue(value);
}
bool KepStream::ReadFloat(float* value)
{
    return ReadValue(value);
}
bool KepStream::ReadInt32(int* value)
{
    return ReadValue(value);
}
bool KepStream::ReadUInt32(unsigned* value)
{
    return ReadValue(value);
}
bool KepStream::ReadInt16(short* value)
{
    return ReadValue(value);
}
bool KepStream::ReadUInt16(unsigned short* value)
{
    return ReadValue(value);
}
bool KepStream::ReadInt8(char* value)
{
    return ReadValue(value);
}
bool KepStream::ReadUInt8(unsigned char* value)
{
    return ReadValue(value);
}

bool KepStream::Read(unsigned size, void* buffer)
{
    return ReadRaw(size, buffer);
}

bool KepStream::WriteBool(bool value)
{
    unsigned char byte = value ? 1 : 0;
    return Write(1, &byte);
}

bool KepStream::WriteDouble(double value)
{
    return Write(sizeof(value), &value);
}
bool KepStream::WriteFloat(float value)
{
    return Write(sizeof(value), &value);
}
bool KepStream::WriteInt32(int value)
{
    return Write(sizeof(value), &value);
}
bool KepStream::WriteUInt32(unsigned value)
{
    return Write(sizeof(value), &value);
}
bool KepStream::WriteInt16(short value)
{
    return Write(sizeof(value), &value);
}
bool KepStream::WriteUInt16(unsigned short value)
{
    return Write(sizeof(value), &value);
}
bool KepStream::WriteInt8(char value)
{
    return Write(sizeof(value), &value);
}
bool KepStream::WriteUInt8(unsigned char value)
{
    return Write(sizeof(value), &value);
}

bool KepStream::Write(unsigned size, const void* buffer)
{
    return WriteRaw(size, buffer);
}
