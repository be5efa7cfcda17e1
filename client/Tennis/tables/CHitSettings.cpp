/*
 * Turns the text of a hit file into a CHitSettings record: values for the whole character, and
 * rows with the planes, motions and timing of each kind of hit. LoadHitSettings brings the file
 * into memory, and ParseHitSettings goes through it line by line, remembering which row block it
 * is in. Each key is looked up by name in the tables below, which lead to a record field or to a
 * number that ReadRowKey turns into a row field. FinishHitRows then derives the mirrored and top
 * planes, once, after the last line.
 */
#include "client/Tennis/tables/CHitSettings.h"

#include "client/Tennis/tables/MatchNameTables.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

// A name's position is its index in m_abilities. Eight MAX and MIN pairs come first, then the
// eight CONST values in the same order, so ability n lies at 2n, 2n + 1 and 16 + n: spin, n = 2,
// is at 4, 5 and 18.
const char* const kHitAbilityKeys[kHitAbilityCount] = {
    "MAX_POWER",   "MIN_POWER",   "MAX_SPEED",        "MIN_SPEED",        "MAX_SPIN",      "MIN_SPIN",
    "MAX_TIME",    "MIN_TIME",    "MAX_ACC",          "MIN_ACC",          "MAX_CHANT",     "MIN_CHANT",
    "MAX_EVASION", "MIN_EVASION", "MAX_CHARGE_SPEED", "MIN_CHARGE_SPEED", "CONST_POWER",   "CONST_SPEED",
    "CONST_SPIN",  "CONST_TIME",  "CONST_ACC",        "CONST_CHANT",      "CONST_EVASION", "CONST_CHARGE_SPEED",
};

// The alternative of file n is at n + 6: PlayerBHit.txt is 1 and PlayerBHit_R.txt is 7.
const char* const kPlayerHitFiles[12] = {
    "PlayerAHit.txt",   "PlayerBHit.txt",     "PlayerCHit.txt",   "PlayerDHit.txt",
    "PlayerEHit.txt",   "NpcGuardianHit.txt", "PlayerAHit_R.txt", "PlayerBHit_R.txt",
    "PlayerCHit_R.txt", "PlayerDHit_R.txt",   "PlayerEHit_R.txt", "NpcGuardianHit_R.txt",
};

const char* const kPetHitFiles[5] = { "PetAHit.txt", "PetBHit.txt", "PetCHit.txt", "PetDHit.txt", "PetEHit.txt" };

namespace
{

// ReadRowKey branches on these numbers and computes array indexes from them, so a number cannot
// change here alone. The order of the entries does not matter, as the search goes by name. From 12
// to 25 even numbers are the left side and odd ones the right.
const HitRowKey kRowKeys[] = {
    { "LMovingMotion", 0 },
    { "LReadyMotion", 1 },
    { "LHitMotion", 2 },
    { "LVolleyHitMotion", 3 },
    { "LRobHitMotion", 4 },
    { "RMovingMotion", 5 },
    { "RReadyMotion", 6 },
    { "RHitMotion", 7 },
    { "RVolleyHitMotion", 8 },
    { "RRobHitMotion", 9 },
    { "PlaneMax", 10 },
    { "PlaneMin", 11 },
    { "L_HitXpos", 12 },
    { "R_HitXpos", 13 },
    { "L_ChXpos", 14 },
    { "R_ChXpos", 15 },
    { "L_Vol_HitTime", 16 },
    { "R_Vol_HitTime", 17 },
    { "L_Stk_HitTime", 18 },
    { "R_Stk_HitTime", 19 },
    { "L_Rob_HitTime", 20 },
    { "R_Rob_HitTime", 21 },
    { "L_SlidingTime", 22 },
    { "R_SlidingTime", 23 },
    { "L_MoveSpeed", 24 },
    { "R_MoveSpeed", 25 },
    { "Idle2MoveInterval", 26 },
    { "Move2ReadyInterval", 27 },
    { "Ready2HitInterval", 28 },
    { "Hit2IdleInterval", 29 },
    { "PlaneColor", 30 },
    { "LVolReadyMotion", 31 },
    { "RVolReadyMotion", 32 },
    { "ArriveLevel", 33 },
    { "BallAddSpeedPower0", 34 },
    { "BallAddSpeedPower1", 35 },
    { "BallAddSpeedPower2", 36 },
    { "BallSpinPower0", 37 },
    { "BallSpinPower1", 38 },
    { "BallSpinPower2", 39 },
    { "BallLobAddSpeedPower0", 40 },
    { "BallLobAddSpeedPower1", 41 },
    { "BallLobAddSpeedPower2", 42 },
    { "TopPlaneMax", 43 },
    { "TopPlaneMin", 44 },
};

// The member pointer lets one loop in ReadRecordKey write any float field, so a new key needs only
// a new table entry.
struct FloatKey
{
    const char* name;
    float CHitSettings::*field;
};

// A key missing from the file leaves the field's initial value, such as 1 for Character_Scale and
// 40 for HalfCourtZpos.
const FloatKey kFloatKeys[] = {
    { "Hit_Zoffset", &CHitSettings::m_hitZOffset },
    { "Character_Scale", &CHitSettings::m_characterScale },
    { "MaxRunSpeed", &CHitSettings::m_maxRunSpeed },
    { "AccTime", &CHitSettings::m_accTime },
    { "ChargeStepTime", &CHitSettings::m_chargeStepTime },
    { "HitPower", &CHitSettings::m_hitPower },
    { "ChantTime", &CHitSettings::m_chantTime },
    { "Evasion", &CHitSettings::m_evasion },
    { "Serve_Time", &CHitSettings::m_serveTime },
    { "Serve_ControlTime", &CHitSettings::m_serveControlTime },
    { "Serve_MaxSpeed", &CHitSettings::m_serveMaxSpeed },
    { "Serve_MinSpeed", &CHitSettings::m_serveMinSpeed },
    { "Serve_ControlMaxTime", &CHitSettings::m_serveControlMaxTime },
    { "Serve_ControlMinTime", &CHitSettings::m_serveControlMinTime },
    { "BallConStableDist", &CHitSettings::m_stableDist },
    { "BallConStableAdd", &CHitSettings::m_stableAdd },
    { "BallConUnbalDist", &CHitSettings::m_unbalancedDist },
    { "BallConUnbalAdd", &CHitSettings::m_unbalancedAdd },
    { "HalfCourtZpos", &CHitSettings::m_halfCourtZ },
    { "InHalfCourtOffset", &CHitSettings::m_inHalfCourtOffset },
    { "BallOffSet", &CHitSettings::m_ballOffset },
    { "LobBallOffSet", &CHitSettings::m_lobBallOffset },
    { "Step2_Offset", &CHitSettings::m_step2Offset },
    { "Step3_Offset", &CHitSettings::m_step3Offset },
    { "Slice_Offset", &CHitSettings::m_sliceOffset },
    { "Rising_Offset", &CHitSettings::m_risingOffset },
    { "TopSpin_Offset", &CHitSettings::m_topSpinOffset },
    { "Rising_AddSpeed", &CHitSettings::m_risingAddSpeed },
    { "TopSpin_AddSpeed", &CHitSettings::m_topSpinAddSpeed },
    { "LimitBallDist", &CHitSettings::m_limitBallDist },
    { "LimitStrokVolleyPos", &CHitSettings::m_limitStrokeVolleyPos },
    { "LimitSmashPos", &CHitSettings::m_limitSmashPos },
    { "LimitSpecialPos", &CHitSettings::m_limitSpecialPos },
    { "ControlRisingDist", &CHitSettings::m_controlRisingDist },
    { "ControlTopSpinDist", &CHitSettings::m_controlTopSpinDist },
    { "ADD_ITEM_RATE", &CHitSettings::m_addItemRate },
};

// Whole numbers, read with atoi: "3.7" is stored as 3.
struct CountKey
{
    const char* name;
    int32_t CHitSettings::*field;
};

const CountKey kCountKeys[] = {
    { "Serve_TryCount", &CHitSettings::m_serveTryCount },
    { "SpecialMaxGauge", &CHitSettings::m_specialMaxGauge },
    { "GuardCount", &CHitSettings::m_guardCount },
};

// A hit file is a few kilobytes; anything this large is not one.
const unsigned kMaxHitFileSize = 1u << 22;

const char* const kArriveSizeKeys[3] = { "BallArriveSize0", "BallArriveSize1", "BallArriveSize2" };
const char* const kArriveSpeedKeys[3] = { "BallArriveSpeed0", "BallArriveSpeed1", "BallArriveSpeed2" };

// One line cut into four words; a longer word keeps its first kHitWordLimit characters.
struct HitLine
{
    // Zero-filled, with one extra character for the terminator, so each word is a terminated
    // string and a missing word is an empty one.
    char words[4][kHitWordLimit + 1] = {};
};

// Only white space parts words. "Evasion=5" stays one word and matches no key.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// "PlaneMax 1.5 2 0.3" gives the key and three numbers. Words after the fourth are dropped, so a
// remark may follow a full line.
HitLine SplitLine(const char* line, size_t length)
{
    HitLine split;
    size_t position = 0;
    for (int word = 0; word < 4; ++word)
    {
        while (position < length && IsBlank(line[position]))
            ++position;
        size_t kept = 0;
        while (position < length && !IsBlank(line[position]))
        {
            if (kept < kHitWordLimit)
                split.words[word][kept++] = line[position];
            // Moves on even when the character is not kept; otherwise the rest of an overlong word
            // would be taken as the next word.
            ++position;
        }
    }
    return split;
}

// Tries the float, count, arrival and ability keys in turn, without case, and returns whether one
// matched. A repeated key overwrites the earlier value. A key with no number after it stores 0,
// unlike ReadFloat, which keeps the old value.
bool ReadRecordKey(CHitSettings* record, const char* key, const char* value)
{
    for (const FloatKey& entry : kFloatKeys)
    {
        if (_stricmp(key, entry.name) == 0)
        {
            record->*entry.field = static_cast<float>(atof(value));
            return true;
        }
    }
    for (const CountKey& entry : kCountKeys)
    {
        if (_stricmp(key, entry.name) == 0)
        {
            record->*entry.field = atoi(value);
            return true;
        }
    }
    for (int index = 0; index < 3; ++index)
    {
        if (_stricmp(key, kArriveSizeKeys[index]) == 0)
            record->m_arriveSizes[index] = static_cast<float>(atof(value));
        else if (_stricmp(key, kArriveSpeedKeys[index]) == 0)
            record->m_arriveSpeeds[index] = static_cast<float>(atof(value));
        else
            continue;
        // Reached only after a match, because the last branch above continues the loop.
        return true;
    }
    for (int index = 0; index < kHitAbilityCount; ++index)
    {
        if (_stricmp(key, kHitAbilityKeys[index]) == 0)
        {
            record->m_abilities[index] = static_cast<float>(atof(value));
            return true;
        }
    }
    return false;
}

// A value that is not a number leaves the field as it was.
void ReadFloat(const char* text, float* field)
{
    sscanf(text, "%f", field);
}

// Missing components become 0: "PlaneMax 1.5 2" has a z of 0.
D3DXVECTOR3 ReadVector(const HitLine& line)
{
    return D3DXVECTOR3(static_cast<float>(atof(line.words[1])), static_cast<float>(atof(line.words[2])),
                       static_cast<float>(atof(line.words[3])));
}

// Packs alpha, red, green and blue from the top byte down, with alpha always 100: "255 128 0"
// gives 0x64FF8000. The mask wraps and does not clamp, so 256 becomes 0 and -1 becomes 255.
uint32_t ReadColour(const HitLine& line)
{
    const uint32_t red = static_cast<uint32_t>(atoi(line.words[1])) & 0xFF;
    const uint32_t green = static_cast<uint32_t>(atoi(line.words[2])) & 0xFF;
    const uint32_t blue = static_cast<uint32_t>(atoi(line.words[3])) & 0xFF;
    return (100u << 24) | (red << 16) | (green << 8) | blue;
}

// Mended: the level indexes the planner's three aim targets.
int32_t ClampArriveLevel(int level)
{
    return level < 0 ? 0 : (level > 2 ? 2 : level);
}

// Stores one line's value in the field that belongs to its number from kRowKeys. Plane corners go
// to the mirrored copy as well, so that MirrorX later has to replace only x there.
void ReadRowKey(HitRow* row, int number, const HitLine& line)
{
    const char* value = line.words[1];
    // Key numbers 0 to 4 and 5 to 9 leave out the volley ready motion, which has 31 and 32, so
    // they need this map to the array index. RHitMotion is 7, takes entry 2 and lands in
    // m_rightMotions[3].
    static const int kLeftMotionOf[5] = { kMovingMotion, kReadyMotion, kHitMotion, kVolleyHitMotion, kLobHitMotion };
    if (number >= 0 && number <= 4)
        row->m_leftMotions[kLeftMotionOf[number]] = FindMotionByName(value);
    else if (number >= 5 && number <= 9)
        row->m_rightMotions[kLeftMotionOf[number - 5]] = FindMotionByName(value);
    else if (number == 31)
        row->m_leftMotions[kVolleyReadyMotion] = FindMotionByName(value);
    else if (number == 32)
        row->m_rightMotions[kVolleyReadyMotion] = FindMotionByName(value);
    else if (number == 10)
        row->m_planeMax = row->m_mirroredPlaneMax = ReadVector(line);
    else if (number == 11)
        row->m_planeMin = row->m_mirroredPlaneMin = ReadVector(line);
    else if (number == 43)
        row->m_topPlaneMax = row->m_mirroredTopPlaneMax = ReadVector(line);
    else if (number == 44)
        row->m_topPlaneMin = row->m_mirroredTopPlaneMin = ReadVector(line);
    else if (number >= 12 && number <= 25)
    {
        // The order must follow the key numbers 12 to 25, two for each array.
        float* sides[7] = { row->m_hitX,       row->m_chaseX,      row->m_volleyHitTime, row->m_strokeHitTime,
                            row->m_lobHitTime, row->m_slidingTime, row->m_moveSpeed };
        // R_Stk_HitTime is 19: 7 / 2 picks array 3, the stroke hit times, and 7 % 2 picks element
        // 1, the right side.
        ReadFloat(value, &sides[(number - 12) / 2][(number - 12) % 2]);
    }
    else if (number >= 26 && number <= 29)
        row->m_blendIntervals[number - 26] = atoi(value);
    else if (number == 30)
        row->m_planeColour = ReadColour(line);
    else if (number == 33)
        row->m_arriveLevel = ClampArriveLevel(atoi(value));
    else if (number >= 34 && number <= 36)
        ReadFloat(value, &row->m_ballAddSpeed[number - 34]);
    else if (number >= 37 && number <= 39)
        ReadFloat(value, &row->m_ballSpin[number - 37]);
    else if (number >= 40 && number <= 42)
        ReadFloat(value, &row->m_lobAddSpeed[number - 40]);
}

// The x range of a plane mirrored across x = 0.
void MirrorX(const D3DXVECTOR3& max, const D3DXVECTOR3& min, D3DXVECTOR3* mirroredMax, D3DXVECTOR3* mirroredMin)
{
    // Negating swaps the ends, so the mirrored maximum comes from the minimum: a range of 0.5 to 2
    // becomes -2 to -0.5.
    mirroredMax->x = -min.x;
    mirroredMin->x = -max.x;
}

}

CHitSettings::CHitSettings()
{
}

// Rebuilds only the rows; values for the whole character stay. Earlier pointers from FindRow must
// not be used afterwards.
void CHitSettings::InitRows()
{
    m_rows.assign(kHitRowCount, HitRow{});
    for (int number = 0; number < kHitRowCount; ++number)
        m_rows[static_cast<size_t>(number)].m_rowNumber = number;
    m_rowCount = kHitRowCount;
}

void CHitSettings::FreeRows()
{
    // Swapping with an empty vector gives the memory back, which clear would keep.
    std::vector<HitRow>().swap(m_rows);
    m_rowCount = 0;
}

// A negative number from FindHitRow means no such row. The pointer leads into m_rows and ends with
// InitRows or FreeRows.
HitRow* CHitSettings::FindRow(const char* name)
{
    const int number = FindHitRow(name);
    for (HitRow& row : m_rows)
    {
        if (number >= 0 && row.m_rowNumber == number)
            return &row;
    }
    return nullptr;
}

// Must run exactly once on a parsed record: a second run would add m_hitZOffset to the top planes'
// depth again.
void CHitSettings::FinishHitRows()
{
    for (HitRow& row : m_rows)
    {
        MirrorX(row.m_planeMax, row.m_planeMin, &row.m_mirroredPlaneMax, &row.m_mirroredPlaneMin);
        // The z values read from the file are replaced, so the whole zone lies at one depth.
        row.m_planeMax.z = row.m_planeMin.z = m_hitZOffset;
        row.m_mirroredPlaneMax.z = row.m_mirroredPlaneMin.z = m_hitZOffset;
        // Tested before the loop below changes y and z; afterwards the zone's height or the offset
        // could make a plane absent from the file look present. One value above 0.1 is enough, and
        // values of 0.1 or less, negatives included, do not count.
        const D3DXVECTOR3& top = row.m_topPlaneMax;
        const D3DXVECTOR3& bottom = row.m_topPlaneMin;
        row.m_hasTopPlane =
            (top.x > 0.1f || top.y > 0.1f || top.z > 0.1f || bottom.x > 0.1f || bottom.y > 0.1f || bottom.z > 0.1f) ? 1
                                                                                                                    : 0;
        MirrorX(row.m_topPlaneMax, row.m_topPlaneMin, &row.m_mirroredTopPlaneMax, &row.m_mirroredTopPlaneMin);
        for (D3DXVECTOR3* corner :
             { &row.m_topPlaneMax, &row.m_topPlaneMin, &row.m_mirroredTopPlaneMax, &row.m_mirroredTopPlaneMin })
        {
            // Both corners get the same y, so the top plane is flat; the y from the file serves
            // only the test above. Its z is relative to the hit plane: with an offset of 0.5, a z
            // of 1 becomes 1.5.
            corner->y = row.m_planeMax.y;
            corner->z += m_hitZOffset;
        }
    }
}

// The result points into the static table, so it stays valid and is never freed.
const HitRowKey* FindRowKey(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const HitRowKey& key : kRowKeys)
    {
        if (_stricmp(key.m_name, name) == 0)
            return &key;
    }
    return nullptr;
}

CHitSettings* ParseHitSettings(const char* text, size_t length)
{
    if (text == nullptr)
        return nullptr;
    CHitSettings* record = new CHitSettings;
    record->InitRows();
    // Row and inBlock are separate because a block with an unknown name is still a block: its row
    // is null, and its row keys are skipped up to the closing brace.
    HitRow* row = nullptr;
    bool inBlock = false;
    size_t position = 0;
    while (position < length)
    {
        // The search never passes the end of the text: with 700 bytes left it covers 512, with 40
        // left it covers 40.
        const size_t window = length - position < kHitLineLimit ? length - position : kHitLineLimit;
        const char* lineFeed = static_cast<const char*>(memchr(text + position, '\n', window));
        // Kept: a last line without its line feed is never read.
        if (lineFeed == nullptr)
            break;
        // Counting the line feed puts position at the start of the next line, and even an empty
        // line moves it on by one.
        const size_t lineLength = static_cast<size_t>(lineFeed - (text + position)) + 1;
        const HitLine line = SplitLine(text + position, lineLength);
        position += lineLength;
        const char* key = line.words[0];
        // Skips empty lines, remarks and opening braces. The whole line goes, so a key on the same
        // line as the opening brace is not read.
        if (key[0] == '\0' || strncmp(key, "//", 2) == 0 || key[0] == '{')
            continue;
        if (_stricmp(key, "Hit_Plane") == 0)
        {
            row = record->FindRow(line.words[1]);
            inBlock = true;
            continue;
        }
        // Record keys count inside row blocks too.
        ReadRecordKey(record, key, line.words[1]);
        // Row keys and closing braces outside a block have no effect.
        if (!inBlock)
            continue;
        if (key[0] == '}')
        {
            // Only the closing brace marks a row as defined. If the text ends first, the row keeps
            // the values read so far but m_defined stays 0.
            if (row != nullptr)
                row->m_defined = 1;
            inBlock = false;
            row = nullptr;
            continue;
        }
        const HitRowKey* rowKey = row != nullptr ? FindRowKey(key) : nullptr;
        if (rowKey != nullptr)
            ReadRowKey(row, rowKey->m_number, line);
    }
    // Waits for the last line because Hit_Zoffset may stand after the row blocks that need it.
    record->FinishHitRows();
    return record;
}

CHitSettings* LoadHitSettings(const char* path)
{
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt(path, "set", nullptr));
    if (!stream)
    {
        KepTraceA("The hit file %s cannot be opened; its characters have no hit rows.\n", path);
        return nullptr;
    }
    const unsigned size = stream->GetSize();
    // Checked before the buffer is made, so a wrong size cannot ask for a huge one. Exactly
    // 4194304 bytes still pass.
    if (size > kMaxHitFileSize)
    {
        KepTraceA("The hit file %s holds %u bytes, more than a hit file can; its characters have no hit rows.\n", path,
                  size);
        return nullptr;
    }
    std::string text(size, '\0');
    // An empty file skips the read and is no failure: it gives a record with its initial values
    // and no row defined.
    if (size > 0 && !stream->Read(size, &text[0]))
    {
        KepTraceA("The hit file %s cannot be read; its characters have no hit rows.\n", path);
        return nullptr;
    }
    return ParseHitSettings(text.data(), text.size());
}

// Region "ab" and "PetAHit.txt" give "Res/Script/Hit/ab/ab_PetAHit.txt". Neither argument may be
// null, as both are appended to a std::string.
std::string HitFilePath(const char* region, const char* fileName)
{
    return std::string("Res/Script/Hit/") + region + "/" + region + "_" + fileName;
}
