/*
 * Reads the ball's flight settings from an ini file into a table with one row per shot type.
 * LoadBallSettings opens the encrypted file and ParseBallSettings creates the rows, takes the
 * general speeds from Default, then fills the row of each section named after a shot type. The
 * caller gets a plain pointer and owns the table. Rows hold texture references, so whatever drops
 * them has to go through Free.
 */
#include "CBallSetTable.h"

#include "IKepEngine.h"
#include "IKepIniParser.h"
#include "IKepStream.h"
#include "IKepTextureHandle.h"
#include "KepExports.h"
#include "KepFactories.h"
#include "MatchNameTables.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

// The first index of these two arrays is the trail's power level, matching the row's arrays; the
// arrays after them go by bound, 0 or 1.
const char* const kTextureKeys[3] = {"TrailPower0_Tex", "TrailPower1_Tex", "TrailPower2_Tex"};
const char* const kLengthKeys[3] = {"TrailPower0_Length", "TrailPower1_Length", "TrailPower2_Length"};
const char* const kDivideKeys[2] = {"Bound0Divide", "Bound1Divide"};
const char* const kBridge0Keys[2] = {"Bound0_Bridge0", "Bound1_Bridge0"};
const char* const kBridge1Keys[2] = {"Bound0_Bridge1", "Bound1_Bridge1"};
const char* const kAbsHeightKeys[2] = {"Bound0AbsHeight", "Bound1AbsHeight"};
const char* const kHeightKeys[2] = {"Bound0Height", "Bound1Height"};

// The parser's own value buffer is 256 characters.
const int kValueSize = 256;

void ReadTextures(IKepIniParser* ini, IKepEngine* engine, BallSetRow* row)
{
    for (int level = 0; level < 3; ++level)
    {
        char name[kValueSize] = {};
        ini->GetString(kTextureKeys[level], "", name, kValueSize);
        // Without an engine the textures are skipped, but the row's numbers are still read.
        if (name[0] == '\0' || engine == nullptr)
            continue;
        IKepTextureHandle* texture = nullptr;
        // Zero means success, and the reference then passes to the row until Free releases it. On
        // failure a handle that was filled in anyway is released here, since nothing else would
        // hold it.
        if (engine->CreateKepTextureFromFile(name, 1, 1, D3DFMT_A8R8G8B8, &texture) == 0)
            row->m_trailTextures[level] = texture;
        else if (texture != nullptr)
            texture->Release();
    }
}

// "HIT_HEIGHT" (any case) sets the flag and stores -1; anything else is a number, empty 0.
void ReadAbsHeight(IKepIniParser* ini, int segment, BallSetRow* row)
{
    char text[kValueSize] = {};
    ini->GetString(kAbsHeightKeys[segment], "", text, kValueSize);
    if (_stricmp(text, "HIT_HEIGHT") == 0)
    {
        row->m_hitHeight[segment] = 1;
        row->m_absHeight[segment] = -1.0f;
        return;
    }
    // Text that does not begin with a number gives 0, so a misspelt keyword becomes an absolute
    // height of 0 and leaves the flag alone.
    row->m_absHeight[segment] = static_cast<float>(atof(text));
}

void ReadRow(IKepIniParser* ini, IKepEngine* engine, BallSetRow* row)
{
    ReadTextures(ini, engine, row);
    for (int level = 0; level < 3; ++level)
        ini->GetFloat(kLengthKeys[level], 0.0f, &row->m_trailLengths[level]);
    for (int segment = 0; segment < 2; ++segment)
    {
        ini->GetFloat(kDivideKeys[segment], 0.0f, &row->m_divide[segment]);
        ini->GetFloat(kBridge0Keys[segment], 0.0f, &row->m_bridge0[segment]);
        ini->GetFloat(kBridge1Keys[segment], 0.0f, &row->m_bridge1[segment]);
        ini->GetFloat(kHeightKeys[segment], 0.0f, &row->m_height[segment]);
    }
    ini->GetFloat("ReduceDist", 0.0f, &row->m_reduceDist);
    for (int segment = 0; segment < 2; ++segment)
        ReadAbsHeight(ini, segment, row);
}

}

CBallSetTable::CBallSetTable() {}

CBallSetTable::~CBallSetTable()
{
    Free();
}

void CBallSetTable::Clear()
{
    Free();
    m_distDivide = 0.0f;
    m_startSpeed = 0.0f;
    m_endSpeed = 0.0f;
    m_startMinSpeed = 0.0f;
    m_startAddSpeed = 0.0f;
}

void CBallSetTable::InitRows()
{
    // Textures of earlier rows must be released first, because assign would overwrite the pointers
    // without releasing them.
    Free();
    m_rows.assign(kShotTypeCount, BallSetRow{});
    // Each row carries its own position as its type, so every type has a row even if the file has
    // no section for it.
    for (int type = 0; type < kShotTypeCount; ++type)
        m_rows[static_cast<size_t>(type)].m_shotType = type;
    m_rowCount = kShotTypeCount;
}

BallSetRow* CBallSetTable::FindRow(const char* sectionName)
{
    // Shares the const search. Casting const away is sound here because this method is not const
    // and the row lives in this table's own vector.
    return const_cast<BallSetRow*>(FindRowByType(FindShotType(sectionName)));
}

const BallSetRow* CBallSetTable::FindRowByType(int shotType) const
{
    if (shotType < 0)
        return nullptr;
    for (const BallSetRow& row : m_rows)
    {
        if (row.m_shotType == shotType)
            return &row;
    }
    return nullptr;
}

// Leaves no rows behind, so a second call, such as the destructor's after Clear, releases nothing
// twice.
void CBallSetTable::Free()
{
    for (BallSetRow& row : m_rows)
    {
        // Taken by reference so that the row's own pointer is nulled, not a copy of it.
        for (IKepTextureHandle*& texture : row.m_trailTextures)
        {
            if (texture != nullptr)
                texture->Release();
            texture = nullptr;
        }
    }
    m_rows.clear();
    m_rowCount = 0;
}

CBallSetTable* ParseBallSettings(IKepStream* stream, IKepEngine* engine)
{
    // Repeated section names are refused: two rows for one shot type would be a mistake.
    std::unique_ptr<IKepIniParser> ini(IKepIniParserFactory::OpenFromStream(stream, 0));
    if (!ini)
        return nullptr;
    CBallSetTable* table = new CBallSetTable;
    table->InitRows();
    // A missing Default section still gives a table, with its rows unfilled. Null is returned only
    // when the parser could not be opened, which is the case LoadBallSettings reports.
    if (!ini->SelectSection("Default"))
        return table;
    ini->GetFloat("BallDistDivide", 0.0f, &table->m_distDivide);
    ini->GetFloat("BallStartSpeed", 0.0f, &table->m_startSpeed);
    ini->GetFloat("BallEndSpeed", 0.0f, &table->m_endSpeed);
    ini->GetFloat("BallStartMinSpeed", 0.0f, &table->m_startMinSpeed);
    ini->GetFloat("BallStartAddSpeed", 0.0f, &table->m_startAddSpeed);
    // Section 0 is never a shot type, wherever Default lies; a later Default is skipped by name.
    const int sectionCount = ini->GetSectionCount();
    for (int index = 1; index < sectionCount; ++index)
    {
        if (!ini->SelectSectionByIndex(index))
            continue;
        // A section whose name finds no row is passed over without a report.
        BallSetRow* row = table->FindRow(ini->GetCurrentSectionName());
        if (row != nullptr)
            ReadRow(ini.get(), engine, row);
    }
    return table;
}

CBallSetTable* LoadBallSettings(const char* path, IKepEngine* engine)
{
    // The stream outlives the parser, which exists only inside ParseBallSettings.
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt(path, "set", nullptr));
    if (!stream)
    {
        KepTraceA("The ball settings %s cannot be opened; no shot can fly.\n", path);
        return nullptr;
    }
    CBallSetTable* table = ParseBallSettings(stream.get(), engine);
    if (table == nullptr)
        KepTraceA("The ball settings %s cannot be read (a section named twice?); no shot can fly.\n", path);
    return table;
}
