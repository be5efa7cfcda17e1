#pragma once

#include <string>

// The advert panel's list, Res/Ad/<region>/Main_Ad.ini: [Default] Max = the number of adverts,
// URL_01 .. URL_10 their web addresses.
struct MainAdSettings
{
    enum
    {
        MaxAds = 10,
        AddressUnits = 1024,
    };

    MainAdSettings() : m_tabCount(1) {}

    // One at least: the panel's rotation divides by it.
    int m_tabCount;
    std::string m_addresses[MaxAds];
};

// Reads the list at path; false, with the settings untouched, when the file cannot be read or
// has no [Default] section. Max is held to 1..10; a missing address is empty, a longer one cut.
bool ReadMainAdSettings(const char* path, MainAdSettings* settings);
