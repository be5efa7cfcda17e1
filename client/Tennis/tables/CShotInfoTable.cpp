/*
 * Fills one program-wide vector of shot rows from an ini file and hands out pointers into it. Load
 * opens the stream and keeps it alive while Parse refills the vector; GetRow then looks rows up by
 * index. Those pointers go stale at the next Parse or Release, so callers should not keep them.
 */
#include "client/Tennis/tables/CShotInfoTable.h"

#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <memory>

CShotInfoTable* CShotInfoTable::GetInstance()
{
    static CShotInfoTable table;
    return &table;
}

void CShotInfoTable::Load(const char* path)
{
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt(path, "set", nullptr));
    if (!stream)
    {
        KepTraceA("The shot information %s cannot be opened; the racket specials keep their shots.\n", path);
        return;
    }
    Parse(stream.get());
}

void CShotInfoTable::Parse(IKepStream* stream)
{
    // Emptied before the checks, so a stream without a Default section leaves no old rows behind.
    m_rows.clear();
    std::unique_ptr<IKepIniParser> ini(IKepIniParserFactory::OpenFromStream(stream, 1));
    if (!ini || !ini->SelectSection("Default"))
        return;
    const int sectionCount = ini->GetSectionCount();
    // Section 0 gives no row: with four sections, 1 to 3 become rows 0 to 2.
    for (int index = 1; index < sectionCount; ++index)
    {
        if (!ini->SelectSectionByIndex(index))
            continue;
        ShotInfoRow row = {};
        unsigned shotType = 0;
        unsigned unstable = 0;
        ini->GetString("Name", "", row.m_name, sizeof(row.m_name));
        ini->GetUInt("BallAct", 0, &shotType);
        // The cast below turns 0xFFFFFFFF into -1.
        ini->GetUInt("UnStable", 0xFFFFFFFFu, &unstable);
        ini->GetFloat("AddSpeed", 0.0f, &row.m_addedSpeed);
        ini->GetFloat("Spin", 0.0f, &row.m_curve);
        ini->GetBool("ABS_Center", false, &row.m_aimAtCentre);
        ini->GetFloat("ABS_Zpos", 0.0f, &row.m_targetDepth);
        row.m_shotType = static_cast<int32_t>(shotType);
        row.m_unstableEffect = static_cast<int32_t>(unstable);
        m_rows.push_back(row);
    }
}

const ShotInfoRow* CShotInfoTable::GetRow(int index) const
{
    if (m_rows.empty())
        return nullptr;
    if (index < 0 || static_cast<size_t>(index) >= m_rows.size())
        return &m_rows[0];
    return &m_rows[static_cast<size_t>(index)];
}

int CShotInfoTable::GetRowCount() const
{
    return static_cast<int>(m_rows.size());
}

void CShotInfoTable::Clear()
{
    m_rows.clear();
}

void CShotInfoTable::Release()
{
    // Swapping with an empty vector frees the memory, which clear() would keep.
    std::vector<ShotInfoRow>().swap(m_rows);
}
