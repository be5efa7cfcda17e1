/*
 * Maps text names to numbers by a linear search through constant tables, with a fallback that each
 * public function picks for null and unmatched names.
 */
#include "engine/scene/textures/KepNameTables.h"

#include <cstring>

namespace
{
struct NamedValue
{
    const char* name;
    uint32_t value;
};

const NamedValue BlendNames[] = {
    { "KEPBLEND_ZERO", 1 },
    { "KEPBLEND_ONE", 2 },
    { "KEPBLEND_SRCCOLOR", 3 },
    { "KEPBLEND_INVSRCCOLOR", 4 },
    { "KEPBLEND_SRCALPHA", 5 },
    { "KEPBLEND_INVSRCALPHA", 6 },
    { "KEPBLEND_DESTALPHA", 7 },
    { "KEPBLEND_INVDESTALPHA", 8 },
    { "KEPBLEND_DESTCOLOR", 9 },
    { "KEPBLEND_INVDESTCOLOR", 10 },
    { "KEPBLEND_SRCALPHASAT", 11 },
    { "KEPBLEND_BOTHSRCALPHA", 12 },
    { "KEPBLEND_BOTHINVSRCALPHA", 13 },
    { "KEPBLEND_BLENDFACTOR", 14 },
    { "KEPBLEND_INVBLENDFACTOR", 15 },
    { "KEPBLEND_FORCE_DWORD", 0x7FFFFFFF },
};

const NamedValue SubTextureSizes[] = {
    { "STS_32", 32 }, { "STS_64", 64 }, { "STS_128", 128 }, { "STS_256", 256 }, { "STS_512", 512 },
};

// Count is deduced from the array, so the loop covers a table of any length without an end marker.
template <size_t Count>
uint32_t Lookup(const NamedValue (&table)[Count], const char* name, uint32_t fallback)
{
    if (name == nullptr)
        return fallback;
    for (const NamedValue& entry : table)
    {
        if (strcmp(entry.name, name) == 0)
            return entry.value;
    }
    return fallback;
}
}

uint32_t KepBlendFromName(const char* name)
{
    // The fallback equals the value of KEPBLEND_ZERO, so a caller cannot tell an unknown name from
    // that one.
    return Lookup(BlendNames, name, 1);
}

uint32_t KepSubTextureSizeFromName(const char* name)
{
    // No entry has the value 0, so here it does mark a failure: "STS_128" gives 128, "sts_128"
    // gives 0.
    return Lookup(SubTextureSizes, name, 0);
}
