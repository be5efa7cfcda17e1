#pragma once

#include <string>
#include <vector>

class IKepStream;

// The map mode's owner of its floors. For now it reads the list of a project file; loading the
// maps it names comes with the map manager.
class MapMgr
{
public:
    static MapMgr* GetInstance();

    // The map paths of a project file, without their ".qvm". A count of 0 or less is an empty
    // project; false, with the list untouched, when the file is damaged (a count larger than its
    // bytes could hold, or an early end), traced with sourceName.
    static bool ReadProjectList(IKepStream* stream, const char* sourceName, std::vector<std::string>* paths);

private:
    MapMgr() = default;
};
