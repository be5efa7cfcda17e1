#pragma once

class KepResInstance;

// One file of the search path, loose or inside a pack, with its loaded resource and references.
class KepResourceEntry
{
public:
    enum
    {
        FlagPacked = 1,
        FlagLoose = 2,
        // Known by name only (not on the search path): cannot be opened.
        FlagNameOnly = 4,
    };

    enum : unsigned
    {
        NoCrc = 0xFFFFFFFFu,
    };

    KepResourceEntry();

    // Deletes the loaded resource through its virtual destructor.
    void UnloadResource();

    // On the LRU list only while nobody holds it and its resource is loaded.
    KepResourceEntry* m_lruPrevious;
    KepResourceEntry* m_lruNext;
    bool m_onLru;
    KepResourceEntry* m_hashNext;
    KepResourceEntry* m_allNext;
    KepResourceEntry** m_allPreviousNext;
    unsigned m_flags;
    const char* m_directory;
    const char* m_name;
    const char* m_packDirectory;
    const char* m_packName;
    unsigned m_localHeaderOffset;
    unsigned m_size;
    unsigned m_compressedSize;
    KepResInstance* m_resource;
    int m_refCount;
    // Of the bytes, computed when asked at load time (NoCrc otherwise).
    unsigned m_crc;
    // From the pack's directory, checked when a packed entry has been read whole.
    unsigned m_packedCrc;
    bool m_deflated;
};
