#pragma once

class IKepStream;

// The three ZIP records a resource pack is read with. Each Read takes the stream at the record,
// checks the signature, reads the fields and then the name; on success the stream stands after
// the record (for the local header: at the entry's data), on failure back where it started.

enum
{
    KepZipMaxNameLength = 213,
    KepZipMethodStored = 0,
    KepZipMethodDeflated = 8,
    KepZipFlagEncrypted = 1,
};

struct KepZipEndRecord
{
    enum
    {
        Size = 22,
        Signature = 0x06054b50,
    };

    unsigned signature;
    unsigned short diskNumber;
    unsigned short directoryDisk;
    unsigned short entriesOnDisk;
    unsigned short totalEntries;
    unsigned directorySize;
    unsigned directoryOffset;
    unsigned short commentLength;

    bool Read(IKepStream* stream);
};

struct KepZipCentralHeader
{
    enum
    {
        Size = 46,
        Signature = 0x02014b50,
    };

    unsigned signature;
    unsigned short versionMadeBy;
    unsigned short versionNeeded;
    unsigned short flags;
    unsigned short method;
    unsigned short modificationTime;
    unsigned short modificationDate;
    unsigned crc;
    unsigned compressedSize;
    unsigned uncompressedSize;
    unsigned short nameLength;
    unsigned short extraLength;
    unsigned short commentLength;
    unsigned short diskNumberStart;
    unsigned short internalAttributes;
    unsigned externalAttributes;
    unsigned localHeaderOffset;
    // Zero-terminated; empty when the name did not fit (the entry is then refused).
    char name[KepZipMaxNameLength + 1];
    bool nameFits;

    // Also skips the extra field and the comment.
    bool Read(IKepStream* stream);
};

struct KepZipLocalHeader
{
    enum
    {
        Size = 30,
        Signature = 0x04034b50,
    };

    unsigned signature;
    unsigned short versionNeeded;
    unsigned short flags;
    unsigned short method;
    unsigned short modificationTime;
    unsigned short modificationDate;
    unsigned crc;
    unsigned compressedSize;
    unsigned uncompressedSize;
    unsigned short nameLength;
    unsigned short extraLength;

    // Skips the name and the extra field, leaving the stream at the entry's data.
    bool Read(IKepStream* stream);
};
