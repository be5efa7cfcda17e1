#include "client/MapMgr/MapMgr.h"

#include "client/MapMgr/files/MapFileReader.h"
#include "engine/include/KepExports.h"

#include <cstdint>

MapMgr* MapMgr::GetInstance()
{
    static MapMgr instance;
    return &instance;
}

bool MapMgr::ReadProjectList(IKepStream* stream, const char* sourceName, std::vector<std::string>* paths)
{
    MapFileReader reader(stream);
    int32_t count = 0;
    std::vector<std::string> read;
    if (reader.ReadInt32(&count) && count > 0)
    {
        // A path is at least its length byte.
        if (static_cast<unsigned>(count) > reader.BytesLeft())
            reader.Fail("a count larger than the rest of the file could hold");
        else
            read.resize(static_cast<size_t>(count));
        for (std::string& path : read)
        {
            if (!reader.ReadString(&path))
                break;
        }
    }
    if (reader.HasFailed())
    {
        KepTraceA("The project file %s is not read: %s.\n", sourceName, reader.GetFailure());
        return false;
    }
    paths->insert(paths->end(), read.begin(), read.end());
    return true;
}
