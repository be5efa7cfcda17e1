/*
 * Turns INI text into list entries under whichever key names the caller passes. LoadMapResList
 * opens the encrypted file and hands its stream to ReadMapResList, which adds to the caller's
 * vector.
 */
#include "client/MapMgr/files/MapResList.h"

#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepFactories.h"

#include <memory>

void ReadMapResList(IKepStream* stream, const MapResKeys& keys, std::vector<MapResEntry>* entries)
{
    // Section names repeat (every tree may be "[Object]").
    std::unique_ptr<IKepIniParser> ini(IKepIniParserFactory::OpenFromStream(stream, 1));
    if (!ini || !ini->SelectSection("Default"))
        return;
    const int sectionCount = ini->GetSectionCount();
    // Section 1 becomes entry 0 of an empty list. A section that cannot be selected is skipped,
    // and the entries after it move up one position.
    for (int index = 1; index < sectionCount; ++index)
    {
        if (!ini->SelectSectionByIndex(index))
            continue;
        MapResEntry entry;
        unsigned number = 0;
        ini->GetUInt(keys.number, 0, &number);
        entry.m_number = number;
        ini->GetString(keys.id, " ", entry.m_id, static_cast<int>(sizeof(entry.m_id)));
        ini->GetString(keys.path, " ", entry.m_path, static_cast<int>(sizeof(entry.m_path)));
        entries->push_back(entry);
    }
}

bool LoadMapResList(const char* path, const MapResKeys& keys, std::vector<MapResEntry>* entries)
{
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt(path, "set", nullptr));
    if (!stream)
        return false;
    ReadMapResList(stream.get(), keys, entries);
    // True says that the file was opened; the list may still have gained no entry.
    return true;
}
