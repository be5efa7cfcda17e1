/*
 * Reads the number of ad tabs and their addresses from the "Default" section of an ini file.
 */
#include "client/popups/quest/MainAdSettings.h"

#include "engine/include/IKepIniParser.h"
#include "engine/include/KepFactories.h"

#include <cstdio>
#include <memory>

bool ReadMainAdSettings(const char* path, MainAdSettings* settings)
{
    if (path == nullptr || settings == nullptr)
        return false;
    std::unique_ptr<IKepIniParser> parser(IKepIniParserFactory::OpenFromFile(path, 0));
    if (!parser || !parser->SelectSection("Default"))
        return false;
    // Filled apart from the caller's settings, which stay untouched when the file or section can't
    // be opened.
    MainAdSettings read;
    int count = 1;
    parser->GetInt("Max", 1, &count);
    // Keeps the count from 1 to MaxAds, the bound for the index into m_addresses; a Max of 0 gives
    // one tab.
    read.m_tabCount = count < 1 ? 1 : (count > MainAdSettings::MaxAds ? MainAdSettings::MaxAds : count);
    for (int i = 0; i < read.m_tabCount; ++i)
    {
        char key[16];
        // Keys count from 1, so tab 0 reads URL_01. A failed read leaves that tab an empty
        // address.
        std::snprintf(key, sizeof(key), "URL_%02d", i + 1);
        char address[MainAdSettings::AddressUnits] = "";
        if (!parser->GetString(key, "", address, MainAdSettings::AddressUnits))
            address[0] = '\0';
        read.m_addresses[i] = address;
    }
    *settings = read;
    return true;
}
