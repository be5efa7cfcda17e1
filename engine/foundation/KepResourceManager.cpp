/*
 * Maps paths to entries for loose files and files inside packs, opens them as streams and keeps
 * their loaded resources under reference counts. SetSearchPaths fills the entries by scanning
 * folders and packs; AcquireResource finds an entry, opens its stream, runs the loader registered
 * for the extension and counts the holder. ReleaseEntry puts an entry nobody holds on the LRU list
 * with its resource still loaded, and PurgeUnused empties that list. Pack handles are parked
 * between streams to save reopening. Loaders must be registered before resources of their kind are
 * acquired.
 */
#include "engine/foundation/KepResourceManager.h"

#include "engine/foundation/KepCrc32.h"
#include "engine/foundation/KepEntryHashTable.h"
#include "engine/foundation/KepFileSystem.h"
#include "engine/foundation/KepResInstance.h"
#include "engine/foundation/KepResourceEntry.h"
#include "engine/foundation/KepStringPool.h"
#include "engine/foundation/KepZipDirectory.h"
#include "engine/foundation/KepZipRecords.h"
#include "engine/foundation/streams/FileStream.h"
#include "engine/foundation/streams/FilterStream.h"
#include "engine/foundation/streams/ZipSubRStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepText.h"

#include <cstring>
#include <new>

namespace
{

KepResourceManager* g_manager = nullptr;
// Goes up with each manager created, so a pack stream that outlives its manager cannot park its
// handle with a later one.
unsigned g_managerGeneration = 0;
char g_loadDirectory[256];

// The file under a packed entry's stream: hands its handle back to the manager that opened it.
class PackFileStream : public FileStream
{
public:
    // Keeps the two name pointers without copying. They must outlive the stream, and parked
    // handles are later matched by these pointers, not by text.
    PackFileStream(const char* packDirectory, const char* packName)
        : m_generation(g_managerGeneration), m_packDirectory(packDirectory), m_packName(packName)
    {
    }

    // Runs before the FileStream part is destroyed, while the handle can still be taken out. With
    // no manager left, or the stream already closed, the base class is left to deal with it; a
    // handle the manager refuses is closed here.
    ~PackFileStream() override
    {
        KepResourceManager* manager = KepResourceManager::GetInstance();
        if (manager == nullptr || GetStatus() == StreamClosed)
            return;
        HANDLE handle = ReleaseHandle();
        if (!manager->ParkPackHandle(m_generation, m_packDirectory, m_packName, handle))
            CloseHandle(handle);
    }

private:
    unsigned m_generation;
    const char* m_packDirectory;
    const char* m_packName;
};

bool HasResExtension(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    return dot != nullptr && _stricmp(dot, ".res") == 0;
}

}

// AcquireResource sets this just before it loads. A loader that acquires further resources
// overwrites it, so it should read the directory first; LoadByPath does not set it.
const char* KepGetLoadDirectory()
{
    return g_loadDirectory;
}

KepResourceEntry::KepResourceEntry()
    : m_lruPrevious(nullptr), m_lruNext(nullptr), m_onLru(false), m_hashNext(nullptr), m_allNext(nullptr),
      m_allPreviousNext(nullptr), m_flags(FlagNameOnly), m_directory(nullptr), m_name(nullptr),
      m_packDirectory(nullptr), m_packName(nullptr), m_localHeaderOffset(0), m_size(0), m_compressedSize(0),
      m_resource(nullptr), m_refCount(0), m_crc(NoCrc), m_packedCrc(0), m_deflated(false)
{
}

void KepResourceEntry::UnloadResource()
{
    // Cleared before the delete, so code reached from the resource's destructor finds the entry
    // already unloaded and cannot delete it twice.
    KepResInstance* resource = m_resource;
    m_resource = nullptr;
    delete resource;
}

void KepResourceManager::Create()
{
    if (g_manager == nullptr)
        g_manager = new (std::nothrow) KepResourceManager;
}

void KepResourceManager::Destroy()
{
    KepResourceManager* manager = g_manager;
    // Cleared first, so pack streams destroyed during the teardown see no manager and do not park
    // handles in one that is going away.
    g_manager = nullptr;
    delete manager;
}

KepResourceManager* KepResourceManager::GetInstance()
{
    return g_manager;
}

KepResourceManager::KepResourceManager()
    : m_lruHead(nullptr), m_allEntries(nullptr), m_table(new KepEntryHashTable), m_loaders(nullptr),
      m_generation(++g_managerGeneration), m_parked(), m_parkedCount(0)
{
}

KepResourceManager::~KepResourceManager()
{
    CloseParkedPacks();
    PurgeUnused();
    // Unloading may release further entries (a mesh its textures): repeat until nothing is loaded.
    for (bool unloaded = true; unloaded;)
    {
        unloaded = false;
        for (KepResourceEntry* entry = m_allEntries; entry != nullptr; entry = entry->m_allNext)
        {
            if (entry->m_resource != nullptr)
            {
                entry->UnloadResource();
                unloaded = true;
            }
        }
    }
    // FreeEntry moves m_allEntries on to the next entry, which ends the loop. The table must still
    // exist here, because FreeEntry removes the entry from it.
    while (m_allEntries != nullptr)
        FreeEntry(m_allEntries);
    while (m_loaders != nullptr)
    {
        LoaderNode* next = m_loaders->next;
        delete m_loaders;
        m_loaders = next;
    }
    delete m_table;
}

bool KepResourceManager::RegisterLoader(const char* extension, KepResourceLoader loader)
{
    const char* dot = extension ? std::strrchr(extension, '.') : nullptr;
    if (dot == nullptr || loader == nullptr)
    {
        KepTraceA("KepResourceManager: loader for \"%s\" refused: no extension\n", extension ? extension : "");
        return false;
    }
    LoaderNode* node = new (std::nothrow) LoaderNode;
    if (node == nullptr)
        return false;
    // Only the part from the last dot is kept, so "model.mesh" registers ".mesh". The new node
    // goes to the front of the list and FindLoader takes the first match, ignoring case, so a
    // later registration replaces an earlier one for the same extension.
    node->extension = KepIntern(dot, false);
    node->loader = loader;
    node->next = m_loaders;
    m_loaders = node;
    return true;
}

KepResourceLoader KepResourceManager::FindLoader(const char* fileName) const
{
    const char* dot = fileName ? std::strrchr(fileName, '.') : nullptr;
    if (dot == nullptr)
        return nullptr;
    for (const LoaderNode* node = m_loaders; node != nullptr; node = node->next)
    {
        if (_stricmp(node->extension, dot) == 0)
            return node->loader;
    }
    return nullptr;
}

// Stores the string pointers as given, so they must live as long as the entry. Names are set
// before Insert, since the table finds entries by them.
KepResourceEntry* KepResourceManager::NewEntry(const char* directory, const char* name, const char* packDirectory,
                                               const char* packName)
{
    KepResourceEntry* entry = new (std::nothrow) KepResourceEntry;
    if (entry == nullptr)
        return nullptr;
    entry->m_directory = directory;
    entry->m_name = name;
    entry->m_packDirectory = packDirectory;
    entry->m_packName = packName;
    entry->m_allNext = m_allEntries;
    // Holds the address of the pointer that leads to this entry: the list head, or m_allNext of
    // the entry before it. FreeEntry can thus unlink without a special case for the head.
    entry->m_allPreviousNext = &m_allEntries;
    if (m_allEntries != nullptr)
        m_allEntries->m_allPreviousNext = &entry->m_allNext;
    m_allEntries = entry;
    m_table->Insert(entry);
    return entry;
}

KepResourceEntry* KepResourceManager::GetOrAddEntry(const char* directory, const char* name)
{
    KepResourceEntry* entry = m_table->Find(directory, name);
    return entry ? entry : NewEntry(directory, name, nullptr, nullptr);
}

// The pack takes part in the lookup, so the same path in two packs can have an entry for each.
KepResourceEntry* KepResourceManager::GetOrAddPackedEntry(const char* directory, const char* name,
                                                          const char* packDirectory, const char* packName)
{
    KepResourceEntry* entry = m_table->Find(directory, name, packDirectory, packName);
    return entry ? entry : NewEntry(directory, name, packDirectory, packName);
}

KepResourceEntry* KepResourceManager::FindEntry(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const char* directory = nullptr;
    const char* name = nullptr;
    KepSplitPath(path, &directory, &name);
    if (name == nullptr)
        return nullptr;
    return m_table->Find(directory, name);
}

int KepResourceManager::GetEntryCount() const
{
    return m_table->GetCount();
}

void KepResourceManager::CountLoaded(int* loaded, int* held) const
{
    *loaded = 0;
    *held = 0;
    for (const KepResourceEntry* entry = m_allEntries; entry != nullptr; entry = entry->m_allNext)
    {
        if (entry->m_resource == nullptr)
            continue;
        ++*loaded;
        if (entry->m_refCount > 0)
            ++*held;
    }
}

// The caller owns the stream and gives it back through CloseStream. Entries known by name alone
// yield null.
IKepStream* KepResourceManager::OpenEntryStream(KepResourceEntry* entry)
{
    if (entry == nullptr)
        return nullptr;
    if ((entry->m_flags & KepResourceEntry::FlagLoose) != 0)
    {
        const char* path = KepJoinPath(entry->m_directory, entry->m_name);
        FileStream* stream = new (std::nothrow) FileStream;
        if (stream == nullptr || path == nullptr || !stream->Open(path, 0))
        {
            delete stream;
            return nullptr;
        }
        // Refreshes the size recorded by the scan, since the file may have changed since.
        entry->m_size = stream->GetSize();
        return stream;
    }
    if ((entry->m_flags & KepResourceEntry::FlagPacked) != 0)
        return OpenPackedEntry(entry);
    return nullptr;
}

// True means the manager now owns the handle; false leaves it with the caller, who must close it.
bool KepResourceManager::ParkPackHandle(unsigned generation, const char* packDirectory, const char* packName,
                                        void* handle)
{
    if (generation != m_generation || handle == INVALID_HANDLE_VALUE)
        return false;
    // When the list is full the oldest handle, at index 0, is closed and the rest move down, so
    // the order stays oldest to newest.
    if (m_parkedCount == MaxParkedPacks)
    {
        CloseHandle(m_parked[0].handle);
        for (int i = 1; i < m_parkedCount; ++i)
            m_parked[i - 1] = m_parked[i];
        --m_parkedCount;
    }
    m_parked[m_parkedCount].directory = packDirectory;
    m_parked[m_parkedCount].name = packName;
    m_parked[m_parkedCount].handle = handle;
    ++m_parkedCount;
    return true;
}

void KepResourceManager::CloseParkedPacks()
{
    for (int i = 0; i < m_parkedCount; ++i)
        CloseHandle(m_parked[i].handle);
    m_parkedCount = 0;
}

IKepStream* KepResourceManager::OpenPackedEntry(KepResourceEntry* entry)
{
    PackFileStream* pack = new (std::nothrow) PackFileStream(entry->m_packDirectory, entry->m_packName);
    if (pack == nullptr)
        return nullptr;
    bool opened = false;
    // Looks from the newest handle back. A match leaves the list before the stream adopts it, so
    // two streams never share one handle and its file position. If adoption fails the handle is
    // closed and the search goes on; with none left the pack is opened afresh.
    for (int i = m_parkedCount - 1; i >= 0 && !opened; --i)
    {
        if (m_parked[i].directory != entry->m_packDirectory || m_parked[i].name != entry->m_packName)
            continue;
        HANDLE handle = m_parked[i].handle;
        for (int j = i + 1; j < m_parkedCount; ++j)
            m_parked[j - 1] = m_parked[j];
        --m_parkedCount;
        opened = pack->AdoptForReading(handle);
        if (!opened)
            CloseHandle(handle);
    }
    if (!opened)
    {
        const char* packPath = KepJoinPath(entry->m_packDirectory, entry->m_packName);
        opened = packPath != nullptr && pack->Open(packPath, 0);
    }
    if (!opened)
    {
        delete pack;
        return nullptr;
    }
    KepZipLocalHeader local;
    // The local header must name the same method as the directory, or the bytes would go through
    // the wrong kind of stream.
    unsigned expectedMethod = entry->m_deflated ? KepZipMethodDeflated : KepZipMethodStored;
    bool ok = entry->m_localHeaderOffset <= pack->GetSize() && pack->Seek(entry->m_localHeaderOffset) &&
              local.Read(pack) && local.method == expectedMethod;
    // The position after the local header is where the data begins. The check below adds in 64
    // bits, because 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass.
    unsigned dataStart = pack->Tell();
    // The data must lie inside the pack: the directory lists an entry wherever its data lies, and
    // one outside fails here alone.
    ok = ok && static_cast<unsigned long long>(dataStart) + entry->m_compressedSize <= pack->GetSize();
    if (!ok)
    {
        KepTraceA("KepResourceManager: %s/%s cannot be opened in %s\n", entry->m_directory ? entry->m_directory : "",
                  entry->m_name, entry->m_packName);
        delete pack;
        return nullptr;
    }

    // Stored data is read straight through a window on the pack. An empty entry takes this way
    // even when marked deflated, as there is nothing to inflate.
    if (!entry->m_deflated || entry->m_size == 0)
    {
        ResizeFilterStream* window = new (std::nothrow) ResizeFilterStream;
        if (window == nullptr)
        {
            delete pack;
            return nullptr;
        }
        window->Attach(pack);
        // From here the window owns the pack, so the failure path below deletes the window alone;
        // deleting the pack as well would free it twice.
        window->SetOwnsSource(true);
        if (!window->SetWindow(dataStart, entry->m_size))
        {
            delete window;
            return nullptr;
        }
        window->SetExpectedCrc(entry->m_packedCrc);
        return window;
    }

    ZipSubRStream* inflating = new (std::nothrow) ZipSubRStream;
    if (inflating == nullptr)
    {
        delete pack;
        return nullptr;
    }
    inflating->Attach(pack);
    inflating->SetOwnsSource(true);
    // The inflating stream needs both sizes: how much it delivers and how much of the pack it may
    // consume. Its status is checked once it is set up, and as it owns the pack by then, failure
    // deletes just this stream.
    inflating->SetSize(entry->m_size, entry->m_compressedSize);
    inflating->SetExpectedCrc(entry->m_packedCrc);
    if (inflating->GetStatus() != IKepStream::StreamOk)
    {
        delete inflating;
        return nullptr;
    }
    return inflating;
}

IKepStream* KepResourceManager::OpenFile(const char* path)
{
    return OpenEntryStream(FindEntry(path));
}

void KepResourceManager::CloseStream(IKepStream* stream)
{
    FilterStream* filter = dynamic_cast<FilterStream*>(stream);
    if (filter == nullptr)
    {
        delete stream;
        return;
    }
    // Read before Detach, which separates the two. Filter and source are then deleted one by one,
    // filter first. Null is accepted.
    IKepStream* source = filter->GetSource();
    filter->Detach();
    delete filter;
    delete source;
}

// Creates a resource without storing it in the entry or touching the reference count; that is left
// to the caller. AcquireResource stores the result, LoadByPath hands it straight out.
KepResInstance* KepResourceManager::LoadEntry(KepResourceEntry* entry, bool computeCrc)
{
    KepResourceLoader loader = entry ? FindLoader(entry->m_name) : nullptr;
    if (loader == nullptr)
    {
        // Only registered kinds are loaded.
        if (entry != nullptr)
            KepTraceA("KepResourceManager: no loader for %s\n", entry->m_name);
        return nullptr;
    }
    IKepStream* stream = OpenEntryStream(entry);
    if (stream == nullptr)
        return nullptr;
    entry->m_crc = computeCrc ? KepStreamCrc32(stream, 0xFFFFFFFFu) : KepResourceEntry::NoCrc;
    // The stream is closed right after the loader returns, so the resource must not keep it.
    KepResInstance* resource = loader(stream);
    if (resource != nullptr)
        resource->m_entry = entry;
    else
        KepTraceA("KepResourceManager: %s did not load\n", entry->m_name);
    CloseStream(stream);
    return resource;
}

void KepResourceManager::LinkLru(KepResourceEntry* entry)
{
    // The flag is needed because an entry alone on the list has two null links, just like one that
    // is not on it.
    if (entry->m_onLru)
        return;
    entry->m_lruPrevious = nullptr;
    entry->m_lruNext = m_lruHead;
    if (m_lruHead != nullptr)
        m_lruHead->m_lruPrevious = entry;
    m_lruHead = entry;
    entry->m_onLru = true;
}

void KepResourceManager::UnlinkLru(KepResourceEntry* entry)
{
    if (!entry->m_onLru)
        return;
    if (entry->m_lruPrevious != nullptr)
        entry->m_lruPrevious->m_lruNext = entry->m_lruNext;
    else
        m_lruHead = entry->m_lruNext;
    if (entry->m_lruNext != nullptr)
        entry->m_lruNext->m_lruPrevious = entry->m_lruPrevious;
    entry->m_lruPrevious = nullptr;
    entry->m_lruNext = nullptr;
    entry->m_onLru = false;
}

void KepResourceManager::SetLoadDirectory(const char* directory)
{
    // A cut directory would make loaders resolve names against the wrong folder.
    if (!KepCopyText(g_loadDirectory, sizeof(g_loadDirectory), directory))
    {
        KepTraceA("KepResourceManager: load directory too long: %s\n", directory);
        g_loadDirectory[0] = '\0';
    }
}

// A non-null result counts as one hold and must be matched by one ReleaseEntry. reload has an
// effect only while nobody holds the entry: a held resource is returned as it is, because
// unloading it would leave its holders with a dead pointer.
KepResourceEntry* KepResourceManager::AcquireResource(const char* path, bool reload)
{
    KepResourceEntry* entry = FindEntry(path);
    if (entry == nullptr)
        return nullptr;
    if (entry->m_refCount == 0 && reload && entry->m_resource != nullptr)
    {
        UnlinkLru(entry);
        entry->UnloadResource();
    }
    SetLoadDirectory(entry->m_directory);
    // Counted and taken off the LRU list before loading, so a purge started from inside the loader
    // cannot unload this entry. A failed load takes the count back.
    ++entry->m_refCount;
    UnlinkLru(entry);
    if (entry->m_resource != nullptr)
        return entry;
    // Kept as it always was: a reload also recomputes the entry's CRC.
    entry->m_resource = LoadEntry(entry, reload);
    if (entry->m_resource == nullptr)
    {
        --entry->m_refCount;
        return nullptr;
    }
    return entry;
}

void KepResourceManager::ReleaseEntry(KepResourceEntry* entry)
{
    if (entry == nullptr)
        return;
    if (entry->m_refCount <= 0)
    {
        KepTraceA("KepResourceManager: %s released more often than acquired\n", entry->m_name);
        return;
    }
    --entry->m_refCount;
    // The resource stays loaded, so the next AcquireResource without reload gets it back without
    // opening the file.
    if (entry->m_refCount == 0 && entry->m_resource != nullptr)
        LinkLru(entry);
}

// Loads a new instance on each call, even when the entry already has a resource, and adds no
// reference.
KepResInstance* KepResourceManager::LoadByPath(const char* path, bool computeCrc)
{
    KepResourceEntry* entry = FindEntry(path);
    return entry ? LoadEntry(entry, computeCrc) : nullptr;
}

void KepResourceManager::PurgeUnused()
{
    // Unloading may put further entries on the list; they go in the same run.
    while (m_lruHead != nullptr)
    {
        KepResourceEntry* entry = m_lruHead;
        // Unlinked before unloading, so the head moves on and entries released by the unload can
        // join the list.
        UnlinkLru(entry);
        entry->UnloadResource();
        // A name-only entry was kept by SetSearchPaths just for its loaded resource; with that
        // gone nothing needs it. The count is looked at again because unloading runs foreign code.
        if ((entry->m_flags & KepResourceEntry::FlagNameOnly) != 0 && entry->m_refCount == 0)
            FreeEntry(entry);
    }
}

// Takes the entry out of the LRU list, the list of all entries and the table before deleting it,
// as a link left in one of them would dangle. Nobody may hold the entry any more.
void KepResourceManager::FreeEntry(KepResourceEntry* entry)
{
    if (entry == nullptr)
        return;
    entry->UnloadResource();
    UnlinkLru(entry);
    if (entry->m_allPreviousNext != nullptr)
    {
        *entry->m_allPreviousNext = entry->m_allNext;
        if (entry->m_allNext != nullptr)
            entry->m_allNext->m_allPreviousNext = entry->m_allPreviousNext;
    }
    m_table->Remove(entry);
    delete entry;
}

bool KepResourceManager::RegisterPackFile(const char* packPath, const char* packDirectory, const char* packName)
{
    KepZipDirectory directory;
    if (!directory.Open(packPath))
    {
        KepTraceA("KepResourceManager: pack %s cannot be read\n", packPath ? packPath : "");
        return false;
    }
    for (int i = 0; i < directory.GetEntryCount(); ++i)
    {
        const KepZipDirEntry& file = directory.GetEntry(i);
        KepResourceEntry* entry = GetOrAddPackedEntry(file.directory, file.name, packDirectory, packName);
        if (entry == nullptr)
            continue;
        // The entry may be left from an earlier search path, so all file details are written anew.
        // m_resource and m_refCount are not touched, so holders keep what they have.
        entry->m_flags = KepResourceEntry::FlagPacked;
        entry->m_size = file.uncompressedSize;
        entry->m_compressedSize = file.compressedSize;
        entry->m_localHeaderOffset = file.localHeaderOffset;
        entry->m_packedCrc = file.crc;
        entry->m_deflated = file.deflated;
        m_table->Reinsert(entry, KepResourceEntry::FlagLoose);
    }
    return true;
}

bool KepResourceManager::RegisterPack(KepResourceEntry* packFileEntry)
{
    if (packFileEntry == nullptr)
        return false;
    // The entry of a pack file carries its own directory and name in the pack fields;
    // ScanDirectory fills them in before calling this.
    const char* packPath = KepJoinPath(packFileEntry->m_packDirectory, packFileEntry->m_packName);
    if (packPath == nullptr)
        return false;
    char path[KepPathBufferSize];
    KepCopyText(path, sizeof(path), packPath);
    return RegisterPackFile(path, packFileEntry->m_packDirectory, packFileEntry->m_packName);
}

void KepResourceManager::ScanDirectory(const char* directory)
{
    KepFileList files;
    KepListAllFiles(directory, &files);
    for (int i = 0; i < files.GetCount(); ++i)
    {
        const KepFileRecord& file = files[i];
        KepResourceEntry* entry = GetOrAddEntry(file.directory, file.name);
        if (entry == nullptr)
            continue;
        entry->m_flags = KepResourceEntry::FlagLoose;
        entry->m_localHeaderOffset = 0;
        entry->m_size = file.size;
        entry->m_compressedSize = file.size;
        // Drops pack details from an earlier scan. A .res file then names itself as its pack, so
        // its contents can be registered at once.
        entry->m_packDirectory = nullptr;
        entry->m_packName = nullptr;
        if (HasResExtension(file.name))
        {
            entry->m_packDirectory = file.directory;
            entry->m_packName = file.name;
            RegisterPack(entry);
        }
    }
    // Second pass: loose files stand ahead of every pack entry of the same path.
    for (int i = 0; i < files.GetCount(); ++i)
    {
        const KepFileRecord& file = files[i];
        KepResourceEntry* entry = GetOrAddEntry(file.directory, file.name);
        if (entry == nullptr)
            continue;
        entry->m_flags = KepResourceEntry::FlagLoose;
        entry->m_size = file.size;
        entry->m_compressedSize = file.size;
        m_table->Reinsert(entry, KepResourceEntry::FlagLoose);
    }
}

bool KepResourceManager::ScanPackNamed(const char* name)
{
    // Only the current directory itself: the pack is opened by its bare name, relative to it.
    if (name == nullptr || name[0] == '\0' || std::strpbrk(name, "*?/\\") != nullptr)
        return false;
    char packFile[KepPathBufferSize];
    // Five more characters: four for ".res" and one for the terminator.
    if (std::strlen(name) + 5 > sizeof(packFile))
        return false;
    KepFormat(packFile, sizeof(packFile), "%s.res", name);
    WIN32_FIND_DATAA found;
    HANDLE handle = FindFirstFileA(packFile, &found);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    FindClose(handle);
    // FindFirstFileA also matches short 8.3 names, so the name found is compared with the one
    // asked for. A directory called like a pack is refused too.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || _stricmp(found.cFileName, packFile) != 0)
        return false;

    // Interned because the entry keeps the pointer, while found is gone when the function returns.
    // The name comes from the disk and so has the file's own letter case.
    const char* packName = KepIntern(found.cFileName, false);
    KepResourceEntry* entry = GetOrAddEntry(nullptr, packName);
    if (entry == nullptr)
        return false;
    m_table->Reinsert(entry, KepResourceEntry::FlagLoose);
    entry->m_flags = KepResourceEntry::FlagLoose;
    entry->m_localHeaderOffset = 0;
    entry->m_size = found.nFileSizeLow;
    entry->m_compressedSize = found.nFileSizeLow;
    entry->m_packDirectory = nullptr;
    entry->m_packName = packName;
    return RegisterPackFile(packName, nullptr, packName);
}

bool KepResourceManager::SetSearchPaths(const char* const* names, int count)
{
    // The packs may have changed on disk.
    CloseParkedPacks();
    // Everything starts as name-only and the scans below set the flags of what they find again.
    // Entries are not deleted yet, because loaded resources and their holders still point at them.
    for (KepResourceEntry* entry = m_allEntries; entry != nullptr; entry = entry->m_allNext)
        entry->m_flags = KepResourceEntry::FlagNameOnly;

    const char* currentDirectory = KepGetCurrentDirPooled();
    std::string accepted;
    for (int i = 0; i < count; ++i)
    {
        const char* name = names ? names[i] : nullptr;
        if (name == nullptr || name[0] == '\0')
            continue;
        bool hasFolder = KepHasSubdirectory(currentDirectory, name);
        // A statement of its own, since the call also registers the pack: folded into the
        // condition after hasFolder, it would be skipped whenever that is false.
        bool hasPack = ScanPackNamed(name);
        if (!hasFolder && !hasPack)
            continue;
        ScanDirectory(name);
        if (!accepted.empty())
            accepted += ';';
        accepted += name;
    }
    if (accepted.empty())
        return false;

    m_searchPath = accepted;
    // Drops entries that no scan found and that have nothing loaded. Loaded ones stay until
    // PurgeUnused. The next pointer is read first because FreeEntry deletes the entry.
    for (KepResourceEntry* entry = m_allEntries; entry != nullptr;)
    {
        KepResourceEntry* next = entry->m_allNext;
        if (entry->m_flags == KepResourceEntry::FlagNameOnly && entry->m_resource == nullptr)
            FreeEntry(entry);
        entry = next;
    }
    return true;
}
