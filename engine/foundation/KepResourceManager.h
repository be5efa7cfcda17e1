#pragma once

#include <string>

class IKepStream;
class KepResInstance;
class KepResourceEntry;
class KepEntryHashTable;

// Makes a resource from the stream of its file (positioned at 0, closed by the manager); null on
// failure.
typedef KepResInstance* (*KepResourceLoader)(IKepStream* stream);

// The engine's virtual file system: one entry per file of the search path, loose or in a .res
// pack, found by path without regard to case, opened as streams, loaded by the loader of its
// extension and reference counted; unreferenced resources stay loaded until the next purge.
class KepResourceManager
{
public:
    static void Create();
    static void Destroy();
    // Null until Create.
    static KepResourceManager* GetInstance();

    // False for an extension without '.' or a null loader.
    bool RegisterLoader(const char* extension, KepResourceLoader loader);
    KepResourceLoader FindLoader(const char* fileName) const;

    // Directory names relative to the current directory; a name is taken when it is a
    // sub-directory there or a pack name + ".res" there. True when at least one was taken.
    bool SetSearchPaths(const char* const* names, int count);
    // The accepted names joined by ';'.
    const char* GetSearchPath() const { return m_searchPath.c_str(); }

    KepResourceEntry* FindEntry(const char* path);
    KepResourceEntry* GetOrAddEntry(const char* directory, const char* name);
    KepResourceEntry* GetOrAddPackedEntry(const char* directory, const char* name, const char* packDirectory,
                                          const char* packName);
    // A new stream the caller deletes (or hands to CloseStream); null when it cannot be opened.
    IKepStream* OpenEntryStream(KepResourceEntry* entry);
    // FindEntry, then OpenEntryStream.
    IKepStream* OpenFile(const char* path);
    static void CloseStream(IKepStream* stream);

    KepResInstance* LoadEntry(KepResourceEntry* entry, bool computeCrc);
    KepResourceEntry* AcquireResource(const char* path, bool reload);
    void ReleaseEntry(KepResourceEntry* entry);
    // A resource the entry does not keep and whose references are not counted.
    KepResInstance* LoadByPath(const char* path, bool computeCrc);
    void PurgeUnused();
    void FreeEntry(KepResourceEntry* entry);

    bool RegisterPack(KepResourceEntry* packFileEntry);
    void ScanDirectory(const char* directory);
    bool ScanPackNamed(const char* name);

    int GetEntryCount() const;
    // Entries with a loaded resource, and those of them somebody holds.
    void CountLoaded(int* loaded, int* held) const;

    // Pack files whose entry streams were closed keep their handle here for the next entry of the
    // same pack, since opening a file costs far more than reading a small entry. A handle serves
    // one stream at a time, so entry streams stay independent. False when not taken.
    bool ParkPackHandle(unsigned generation, const char* packDirectory, const char* packName, void* handle);
    void CloseParkedPacks();
    unsigned GetGeneration() const { return m_generation; }

private:
    enum
    {
        MaxParkedPacks = 4,
    };

    struct ParkedPack
    {
        const char* directory;
        const char* name;
        void* handle;
    };

    struct LoaderNode
    {
        const char* extension;
        KepResourceLoader loader;
        LoaderNode* next;
    };

    KepResourceManager();
    ~KepResourceManager();
    KepResourceManager(const KepResourceManager&) = delete;
    KepResourceManager& operator=(const KepResourceManager&) = delete;

    KepResourceEntry* NewEntry(const char* directory, const char* name, const char* packDirectory,
                               const char* packName);
    void LinkLru(KepResourceEntry* entry);
    void UnlinkLru(KepResourceEntry* entry);
    IKepStream* OpenPackedEntry(KepResourceEntry* entry);
    bool RegisterPackFile(const char* packPath, const char* packDirectory, const char* packName);
    void SetLoadDirectory(const char* directory);

    std::string m_searchPath;
    KepResourceEntry* m_lruHead;
    KepResourceEntry* m_allEntries;
    KepEntryHashTable* m_table;
    LoaderNode* m_loaders;
    unsigned m_generation;
    ParkedPack m_parked[MaxParkedPacks];
    int m_parkedCount;
};

// The directory of the entry acquired last (256 bytes), for loaders that resolve names relative
// to the file they load; empty when that directory did not fit.
const char* KepGetLoadDirectory();
