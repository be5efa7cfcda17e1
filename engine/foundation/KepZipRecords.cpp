/*
 * Reads the three kinds of ZIP record field by field from a stream. The chained reads follow the
 * order of the fields on disk and stop at the first one that fails, so the order of the calls is
 * the file format and must not change. Each Read notes its start and goes back there on failure;
 * the fields read up to then keep their new values, so a record is usable only after true.
 */
#include "engine/foundation/KepZipRecords.h"

#include "engine/include/IKepStream.h"

namespace
{

// Moves on by count bytes, failing when that passes the stream's end.
bool Skip(IKepStream* stream, unsigned count)
{
    // Added in 64 bits, so that a position near the 32-bit limit cannot wrap round and pass the
    // test.
    unsigned long long target = static_cast<unsigned long long>(stream->Tell()) + count;
    if (target > stream->GetSize())
        return false;
    // A skip that ends exactly at the stream's end counts as done even if Seek refuses that
    // position, as happens when the last record closes the data.
    return count == 0 || stream->Seek(static_cast<unsigned>(target)) || target == stream->GetSize();
}

// Returns false itself, so that a failing Read can go back and report failure in one expression.
bool Rewind(IKepStream* stream, unsigned start)
{
    stream->Seek(start);
    return false;
}

}

bool KepZipEndRecord::Read(IKepStream* stream)
{
    unsigned start = stream->Tell();
    bool ok = stream->ReadUInt32(&signature) && signature == Signature && stream->ReadUInt16(&diskNumber) &&
              stream->ReadUInt16(&directoryDisk) && stream->ReadUInt16(&entriesOnDisk) &&
              stream->ReadUInt16(&totalEntries) && stream->ReadUInt32(&directorySize) &&
              stream->ReadUInt32(&directoryOffset) && stream->ReadUInt16(&commentLength);
    return ok || Rewind(stream, start);
}

bool KepZipCentralHeader::Read(IKepStream* stream)
{
    unsigned start = stream->Tell();
    bool ok = stream->ReadUInt32(&signature) && signature == Signature && stream->ReadUInt16(&versionMadeBy) &&
              stream->ReadUInt16(&versionNeeded) && stream->ReadUInt16(&flags) && stream->ReadUInt16(&method) &&
              stream->ReadUInt16(&modificationTime) && stream->ReadUInt16(&modificationDate) &&
              stream->ReadUInt32(&crc) && stream->ReadUInt32(&compressedSize) &&
              stream->ReadUInt32(&uncompressedSize) && stream->ReadUInt16(&nameLength) &&
              stream->ReadUInt16(&extraLength) && stream->ReadUInt16(&commentLength) &&
              stream->ReadUInt16(&diskNumberStart) && stream->ReadUInt16(&internalAttributes) &&
              stream->ReadUInt32(&externalAttributes) && stream->ReadUInt32(&localHeaderOffset);
    if (!ok)
        return Rewind(stream, start);

    name[0] = '\0';
    // The limit leaves room for the terminator: 213 characters fill the 214 bytes of name. A
    // longer name is skipped, not an error, so the headers after it can still be read.
    nameFits = nameLength <= KepZipMaxNameLength;
    if (nameFits)
    {
        if (nameLength > 0 && !stream->Read(nameLength, name))
            return Rewind(stream, start);
        name[nameLength] = '\0';
    }
    else if (!Skip(stream, nameLength))
    {
        return Rewind(stream, start);
    }
    // The two 16-bit lengths are added as unsigned; at most they make 131070, more than 16 bits
    // hold.
    if (!Skip(stream, static_cast<unsigned>(extraLength) + commentLength))
        return Rewind(stream, start);
    return true;
}

bool KepZipLocalHeader::Read(IKepStream* stream)
{
    unsigned start = stream->Tell();
    // The name is skipped here rather than read. Its length and that of the extra field come from
    // this record, as they may differ from those in the central directory.
    bool ok = stream->ReadUInt32(&signature) && signature == Signature && stream->ReadUInt16(&versionNeeded) &&
              stream->ReadUInt16(&flags) && stream->ReadUInt16(&method) && stream->ReadUInt16(&modificationTime) &&
              stream->ReadUInt16(&modificationDate) && stream->ReadUInt32(&crc) &&
              stream->ReadUInt32(&compressedSize) && stream->ReadUInt32(&uncompressedSize) &&
              stream->ReadUInt16(&nameLength) && stream->ReadUInt16(&extraLength) &&
              Skip(stream, static_cast<unsigned>(nameLength) + extraLength);
    return ok || Rewind(stream, start);
}
