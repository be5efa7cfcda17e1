/*
 * Turns the central directory of a ZIP pack into a list of entries with virtual paths. Open
 * derives the virtual root from the pack's path, opens the file and hands it to
 * ReadCentralDirectory, which finds the end record, loads the directory into memory and passes
 * each header to AddEntry. A broken directory fails the whole pack, while an unusable entry is
 * only left out. ReadCentralDirectory takes the virtual root as it stands, so when called directly
 * it lists entries under the root of the last Open.
 */
#include "engine/foundation/KepZipDirectory.h"

#include "engine/foundation/KepFileSystem.h"
#include "engine/foundation/KepZipRecords.h"
#include "engine/foundation/streams/FileStream.h"
#include "engine/foundation/streams/KepMemStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepText.h"

#include <cstdlib>
#include <cstring>
#include <vector>

KepZipDirectory::KepZipDirectory() : m_packPath(nullptr), m_directoryOffset(0)
{
    m_virtualRoot[0] = '\0';
}

KepZipDirectory::~KepZipDirectory()
{
    std::free(m_packPath);
}

void KepZipDirectory::ClearEntries()
{
    m_entries.Resize(0);
}

bool KepZipDirectory::Open(const char* packPath)
{
    ClearEntries();
    std::free(m_packPath);
    // The object keeps its own copy of the path, freed by the next Open, by a failure below or by
    // the destructor.
    m_packPath = packPath ? _strdup(packPath) : nullptr;
    bool ok = false;
    if (m_packPath != nullptr && KepCopyText(m_virtualRoot, sizeof(m_virtualRoot), packPath))
    {
        // Only an extension of the pack's own name goes, never a '.' in a folder name.
        char* dot = std::strrchr(m_virtualRoot, '.');
        char* slash = std::strrchr(m_virtualRoot, '/');
        char* backslash = std::strrchr(m_virtualRoot, '\\');
        // "data/pack.res" becomes "data/pack", but "data.v1/pack" stays whole because its dot
        // comes before the slash.
        if (dot != nullptr && dot > slash && dot > backslash)
            *dot = '\0';
        KepToForwardSlashes(m_virtualRoot);
        FileStream stream;
        ok = stream.Open(m_packPath, 0) && ReadCentralDirectory(&stream);
    }
    // A failed Open leaves no path and no entries, not even those of a pack opened before.
    if (!ok)
    {
        std::free(m_packPath);
        m_packPath = nullptr;
        ClearEntries();
    }
    return ok;
}

bool KepZipDirectory::ReadCentralDirectory(IKepStream* stream)
{
    ClearEntries();
    unsigned start = stream->Tell();
    unsigned packSize = stream->GetSize();
    KepZipEndRecord end;
    // The size is tested first: in a shorter file the unsigned subtraction would wrap round to a
    // huge offset.
    if (packSize < KepZipEndRecord::Size || !stream->Seek(packSize - KepZipEndRecord::Size) || !end.Read(stream))
    {
        stream->Seek(start);
        return false;
    }
    // The record must be the pack's last 22 bytes: an archive comment makes the pack unreadable.
    unsigned endOffset = packSize - KepZipEndRecord::Size;
    // The sums are done in 64 bits, since offset plus size could wrap in 32 and pass. The last
    // test needs room for each promised header: 10 entries take at least 460 bytes of directory.
    // Together these also keep the allocation below within the pack's size.
    bool valid = end.commentLength == 0 && end.diskNumber == end.directoryDisk &&
                 end.entriesOnDisk == end.totalEntries &&
                 static_cast<unsigned long long>(end.directoryOffset) + end.directorySize <= endOffset &&
                 static_cast<unsigned long long>(end.totalEntries) * KepZipCentralHeader::Size <= end.directorySize;
    if (!valid)
    {
        stream->Seek(start);
        return false;
    }

    // The whole directory is read at once and parsed from memory: one file read for the pack.
    std::vector<char> directory(end.directorySize);
    if (!stream->Seek(end.directoryOffset) ||
        (end.directorySize > 0 && !stream->Read(end.directorySize, directory.data())))
    {
        stream->Seek(start);
        return false;
    }
    KepMemStream headers;
    // The stream is given the vector's memory, so the vector is declared first and outlives it.
    headers.Attach(directory.data(), static_cast<int>(directory.size()));
    m_directoryOffset = end.directoryOffset;
    for (unsigned i = 0; i < end.totalEntries; ++i)
    {
        KepZipCentralHeader header;
        // An entry whose data lies outside the pack is still listed: opening it fails, the rest
        // of the pack reads.
        if (!header.Read(&headers))
        {
            // Entries added before the broken header are dropped too, so a caller never sees half
            // a directory.
            ClearEntries();
            stream->Seek(start);
            return false;
        }
        AddEntry(header);
    }
    // On success the stream stands right after the directory, on failure where it was on entry.
    stream->Seek(static_cast<unsigned>(static_cast<unsigned long long>(end.directoryOffset) + end.directorySize));
    return true;
}

bool KepZipDirectory::IsSafeEntryName(const char* name)
{
    // Looks for forward slashes only, so AddEntry converts backslashes before it asks. Any ':' is
    // refused, which covers drive forms such as "C:name".
    if (name == nullptr || name[0] == '\0' || name[0] == '/' || std::strchr(name, ':') != nullptr)
        return false;
    if (name[std::strlen(name) - 1] == '/')
        return false;
    for (const char* part = name; *part != '\0';)
    {
        const char* partEnd = std::strchr(part, '/');
        size_t length = partEnd ? static_cast<size_t>(partEnd - part) : std::strlen(part);
        // Only a part that is exactly ".." is refused: "a/../b" fails, while "a/..b" passes
        // because that part has 3 characters.
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return false;
        if (partEnd == nullptr)
            break;
        part = partEnd + 1;
    }
    return true;
}

void KepZipDirectory::AddEntry(const KepZipCentralHeader& header)
{
    char name[KepZipMaxNameLength + 1];
    KepCopyText(name, sizeof(name), header.name);
    KepToForwardSlashes(name);
    size_t nameLength = std::strlen(name);

    // Packs may list folders as empty entries ending in a slash. They are passed over before the
    // checks, so they leave no trace message.
    bool folder =
        nameLength > 0 && name[nameLength - 1] == '/' && header.compressedSize == 0 && header.uncompressedSize == 0;
    if (folder)
        return;
    const char* refusal = nullptr;
    // A zero byte inside the name makes strlen come out shorter than the length in the header,
    // which also counts as not text.
    if (!header.nameFits || nameLength != header.nameLength)
        refusal = "name too long or not text";
    else if (!IsSafeEntryName(name))
        refusal = "name leaves its folder";
    else if (header.method != KepZipMethodStored && header.method != KepZipMethodDeflated)
        refusal = "unsupported method";
    else if ((header.flags & KepZipFlagEncrypted) != 0)
        refusal = "encrypted";
    else if (header.method == KepZipMethodStored && header.compressedSize != header.uncompressedSize)
        refusal = "stored sizes differ";
    if (refusal != nullptr)
    {
        KepTraceA("KepZipDirectory: %s: entry left out (%s)\n", m_packPath ? m_packPath : "", refusal);
        return;
    }

    // If the path cannot be joined or split, the entry is dropped without a message.
    const char* virtualPath = KepJoinPath(m_virtualRoot, name);
    if (virtualPath == nullptr)
        return;
    const char* directory = nullptr;
    const char* fileName = nullptr;
    KepSplitPath(virtualPath, &directory, &fileName);
    if (fileName == nullptr)
        return;
    KepZipDirEntry* entry = m_entries.Append();
    if (entry == nullptr)
        return;
    // The entry holds just the pointers from KepSplitPath and frees neither of them.
    entry->directory = directory;
    entry->name = fileName;
    entry->localHeaderOffset = header.localHeaderOffset;
    entry->uncompressedSize = header.uncompressedSize;
    entry->compressedSize = header.compressedSize;
    entry->crc = header.crc;
    entry->deflated = header.method == KepZipMethodDeflated;
}
