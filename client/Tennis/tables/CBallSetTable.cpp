/*
 * Turns the ball settings text into a CBallSetTable: header values from the Default section, and
 * flight values and trail textures from the sections named after shot types. LoadBallSettings
 * opens the stream and ParseBallSettings walks its sections, finding the row for each and handing
 * it to ReadRow. The parser holds a current section, so a section has to be selected before any
 * value is read from it. The rows hold raw texture references, and Clear, InitRows and the
 * destructor all go through Free to release them.
 */
#include "client/Tennis/tables/CBallSetTable.h"

#include "client/Tennis/tables/MatchNameTables.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepStream.h"
#include "engine/include/IKepTextureHandle.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

const char* const kTextureKeys[3] = { "TrailPower0_Tex", "TrailPower1_Tex", "TrailPower2_Tex" };
const char* const kLengthKeys[3] = { "TrailPower0_Length", "TrailPower1_Length", "TrailPower2_Length" };
const char* const kDivideKeys[2] = { "Bound0Divide", "Bound1Divide" };
const char* const kBridge0Keys[2] = { "Bound0_Bridge0", "Bound1_Bridge0" };
const char* const kBridge1Keys[2] = { "Bound0_Bridge1", "Bound1_Bridge1" };
const char* const kAbsHeightKeys[2] = { "Bound0AbsHeight", "Bound1AbsHeight" };
const char* const kHeightKeys[2] = { "Bound0Height", "Bound1Height" };

// The parser's own value buffer is 256 characters.
const int kValueSize = 256;

// Flights square and multiply these values: held within this size, and a value that is no number
// reads as 0, so no flight ever overflows into NaN.
const float kLargestValue = 100000.0f;

float Bounded(float value)
{
    // Infinity ends here too, so it becomes 0 and not the limit. NaN has to be caught before the
    // comparisons below: it fails both of them and would be returned unchanged.
    if (!std::isfinite(value))
        return 0.0f;
    // 250000 is held to 100000 and -250000 to -100000.
    return value > kLargestValue ? kLargestValue : (value < -kLargestValue ? -kLargestValue : value);
}

// Reads from whichever section the parser has selected, with 0 as the fallback, and bounds the
// result in place.
void ReadValue(IKepIniParser* ini, const char* key, float* out)
{
    ini->GetFloat(key, 0.0f, out);
    *out = Bounded(*out);
}

void ReadTextures(IKepIniParser* ini, IKepEngine* engine, BallSetRow* row)
{
    for (int level = 0; level < 3; ++level)
    {
        char name[kValueSize] = {};
        ini->GetString(kTextureKeys[level], "", name, kValueSize);
        // The slot keeps the null that InitRows gave it, which Free skips.
        if (name[0] == '\0' || engine == nullptr)
            continue;
        IKepTextureHandle* texture = nullptr;
        // On success the reference passes to the row. On failure a handle that was still handed
        // back is released here, because the row never learns of it.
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
    // atof reads the leading number and gives 0 when there is none: "1.5m" is stored as 1.5. The
    // flag stays 0 from the zeroed row.
    row->m_absHeight[segment] = Bounded(static_cast<float>(atof(text)));
}

// Expects the shot type's section to be selected already and the row to be zeroed. It leaves
// m_shotType alone, since FindRowByType searches by it.
void ReadRow(IKepIniParser* ini, IKepEngine* engine, BallSetRow* row)
{
    ReadTextures(ini, engine, row);
    for (int level = 0; level < 3; ++level)
        ReadValue(ini, kLengthKeys[level], &row->m_trailLengths[level]);
    for (int segment = 0; segment < 2; ++segment)
    {
        ReadValue(ini, kDivideKeys[segment], &row->m_divide[segment]);
        ReadValue(ini, kBridge0Keys[segment], &row->m_bridge0[segment]);
        ReadValue(ini, kBridge1Keys[segment], &row->m_bridge1[segment]);
        ReadValue(ini, kHeightKeys[segment], &row->m_height[segment]);
    }
    ReadValue(ini, "ReduceDist", &row->m_reduceDist);
    for (int segment = 0; segment < 2; ++segment)
        ReadAbsHeight(ini, segment, row);
}

}

CBallSetTable::CBallSetTable()
{
}

// The vector would destroy only the pointers in its rows, not give back the texture references.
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
    // Has to come before assign, which would overwrite the texture pointers and lose their
    // references.
    Free();
    m_rows.assign(kShotTypeCount, BallSetRow{});
    for (int type = 0; type < kShotTypeCount; ++type)
        m_rows[static_cast<size_t>(type)].m_shotType = type;
    m_rowCount = kShotTypeCount;
}

// The cast only removes the const that FindRowByType adds; the rows belong to this non-const
// table. The pointer is good until the rows are next freed or rebuilt.
BallSetRow* CBallSetTable::FindRow(const char* sectionName)
{
    return const_cast<BallSetRow*>(FindRowByType(FindShotType(sectionName)));
}

// Compares the stored number instead of indexing, so a table without rows or a type beyond the
// last one gives null.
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

// A second call finds no rows, so no texture is released twice.
void CBallSetTable::Free()
{
    for (BallSetRow& row : m_rows)
    {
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
    // The rows must exist before the sections are walked, because FindRow only searches and never
    // adds one.
    table->InitRows();
    // Without a Default section the caller still gets a table, not null: its header values are 0,
    // its rows are zeroed, and no shot section is read.
    if (!ini->SelectSection("Default"))
        return table;
    ReadValue(ini.get(), "BallDistDivide", &table->m_distDivide);
    ReadValue(ini.get(), "BallStartSpeed", &table->m_startSpeed);
    ReadValue(ini.get(), "BallEndSpeed", &table->m_endSpeed);
    ReadValue(ini.get(), "BallStartMinSpeed", &table->m_startMinSpeed);
    ReadValue(ini.get(), "BallStartAddSpeed", &table->m_startAddSpeed);
    // Section 0 is never a shot type, wherever Default lies; a later Default is skipped by name.
    const int sectionCount = ini->GetSectionCount();
    for (int index = 1; index < sectionCount; ++index)
    {
        if (!ini->SelectSectionByIndex(index))
            continue;
        // A section whose name gives no row is passed over, so other sections do not stop the
        // load.
        BallSetRow* row = table->FindRow(ini->GetCurrentSectionName());
        if (row != nullptr)
            ReadRow(ini.get(), engine, row);
    }
    return table;
}

CBallSetTable* LoadBallSettings(const char* path, IKepEngine* engine)
{
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt(path, "set", nullptr));
    if (!stream)
    {
        KepTraceA("The ball settings %s cannot be opened; no shot can fly.\n", path);
        return nullptr;
    }
    // The stream is only lent: the parser over it is destroyed before ParseBallSettings returns,
    // while the stream is still open.
    CBallSetTable* table = ParseBallSettings(stream.get(), engine);
    if (table == nullptr)
        KepTraceA("The ball settings %s cannot be read (a section named twice?); no shot can fly.\n", path);
    return table;
}
