#pragma once

#include "engine/foundation/KepGrowArray.h"

class IKepStream;
struct KepZipCentralHeader;

// One file of a pack: its virtual path split into pooled directory and name, and where its data is.
struct KepZipDirEntry
{
    const char* directory;
    const char* name;
    unsigned localHeaderOffset;
    unsigned uncompressedSize;
    unsigned compressedSize;
    unsigned crc;
    bool deflated;
};

// The central directory of a resource pack (.res, a ZIP archive without comment, encryption,
// ZIP64 or spanning). Every count, offset and name is checked against the pack before use: a
// directory that points outside the file rejects the pack, an entry that cannot be used safely
// (name too long, "..", absolute or drive form, unknown method, encryption) is left out.
class KepZipDirectory
{
public:
    KepZipDirectory();
    ~KepZipDirectory();

    bool Open(const char* packPath);
    bool ReadCentralDirectory(IKepStream* stream);
    void ClearEntries();

    const char* GetPackPath() const { return m_packPath; }
    int GetEntryCount() const { return m_entries.GetCount(); }
    const KepZipDirEntry& GetEntry(int index) const { return m_entries[index]; }

    // Tells whether a pack entry name may become a virtual path.
    static bool IsSafeEntryName(const char* name);

private:
    KepZipDirectory(const KepZipDirectory&) = delete;
    KepZipDirectory& operator=(const KepZipDirectory&) = delete;

    void AddEntry(const KepZipCentralHeader& header);

    char* m_packPath;
    // The pack's path without its extension, the root of its virtual paths.
    char m_virtualRoot[1024];
    unsigned m_directoryOffset;
    KepGrowArray<KepZipDirEntry> m_entries;
};
