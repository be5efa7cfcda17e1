/*
 * Turns a court's INI file into calls on an IStageBuilder, building while it reads instead of
 * collecting the sections first. LoadStageInfo picks the path, opens the stream and hands it to
 * Parse, which reads the Default keys into the CStageInfo and then walks the other sections. Those
 * above the caller's detail level are skipped; the rest go to BuildSection, which reads one
 * according to its kind and passes it on. A step that returns false stops the parse, and what the
 * builder has already been given is not taken back.
 */
#include "client/Tennis/court/CStageInfo.h"

#include "client/config/ErrorMessage.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{

// Indexed directly by court number, so the order matters, and the range check in StageInfoPath has
// to change together with the size of this table.
const char* const kStageFiles[8] = {
    "Res/Stage/Info/0_Tutorial.ini", "Res/Stage/Info/1_Emerald_Beach.ini", "Res/Stage/Info/2_Twinkle_Town.ini",
    "Res/Stage/Info/3_Aeolos.ini",   "Res/Stage/Info/4_SnowMoon.ini",      "Res/Stage/Info/5_LifeWood.ini",
    "Res/Stage/Info/6_MonsLava.ini", "Res/Stage/Info/7_GuardianArena.ini",
};

// Kept: the not-found box names the loader's source file and the line of each key, as players
// have reported them.
const char* const kLoaderFile = ".\\Tennis\\TennisGameMgr_Load";

// The parser's own value buffer is 256 characters.
const int kValueSize = 256;

// Matrices are built from these: a value that is no number, or beyond any court, reads as the
// key's default, so no stage object's matrix turns NaN.
const float kLargestValue = 1000000.0f;

// The limit applies to both signs and is itself allowed: 1000000 passes, while -2000000 or an
// infinity gives the default.
float Checked(float value, float defaultValue)
{
    return std::isfinite(value) && std::fabs(value) <= kLargestValue ? value : defaultValue;
}

float ReadFloat(IKepIniParser* ini, const char* key, float defaultValue)
{
    // Starts at the default so that the check below has a defined value even if the parser writes
    // nothing.
    float value = defaultValue;
    ini->GetFloat(key, defaultValue, &value);
    return Checked(value, defaultValue);
}

// The components are checked one by one, so a bad number costs only its own axis: values of 5,
// 2000000 and 7 become (5, 0, 7).
D3DXVECTOR3 ReadVector(IKepIniParser* ini, const char* key)
{
    float values[3] = { 0, 0, 0 };
    ini->GetFloatArrayFill(key, 0.0f, values, 3, ',');
    return D3DXVECTOR3(Checked(values[0], 0), Checked(values[1], 0), Checked(values[2], 0));
}

std::string ReadText(IKepIniParser* ini, const char* key)
{
    // Zeroed, so a key that yields no text comes back as an empty string. ReadSky, ReadDecoration
    // and the Object branch of BuildSection take an empty file name to mean that there is none.
    char text[kValueSize] = {};
    ini->GetString(key, "", text, kValueSize);
    return text;
}

bool ReadBool(IKepIniParser* ini, const char* key, bool defaultValue)
{
    bool value = defaultValue;
    ini->GetBool(key, defaultValue, &value);
    return value;
}

// A required key: missing shows the not-found box with the key's line and fails the file.
bool Require(IKepIniParser* ini, const char* key, int line)
{
    if (ini->FindValue(key) != nullptr)
        return true;
    ShowNotFoundError(kLoaderFile, line, "label", key);
    return false;
}

// Tests that the key is present, not what it holds, so an empty text still counts as success. On
// failure out is left untouched.
bool RequireText(IKepIniParser* ini, const char* key, int line, std::string* out)
{
    if (!Require(ini, key, line))
        return false;
    *out = ReadText(ini, key);
    return true;
}

// The value already in out serves as the default, so an unusable number leaves the field as it was
// instead of failing the file.
bool RequireFloat(IKepIniParser* ini, const char* key, int line, float* out)
{
    if (!Require(ini, key, line))
        return false;
    *out = ReadFloat(ini, key, *out);
    return true;
}

void ReadSky(IKepIniParser* ini, CStageInfo* info)
{
    info->m_skyFile = ReadText(ini, "SkyFile");
    // Without a file the other sky keys are not read, and the fields keep what they held before.
    // The caller still passes the info to BuildSky, where an empty file name means no sky.
    if (info->m_skyFile.empty())
        return;
    ini->GetIntArrayFill("SkyColor", 0, info->m_skyColor, 3, ',');
    info->m_skyPos = ReadVector(ini, "SkyPos");
    info->m_skyRotation = ReadFloat(ini, "SkyRotation", 0.0f);
    info->m_skyScale = ReadFloat(ini, "SkyScale", 1.0f);
}

// In the order the court is built: the tint, the sky and the world before the rest of the keys,
// so a missing key after the world leaves it built.
bool ReadDefault(IKepIniParser* ini, int gameType, CStageInfo* info, IStageBuilder* builder)
{
    int shadow[4] = { 0, 0, 0, 0 };
    ini->GetIntArrayFill("ShadowColor", 0, shadow, 4, ',');
    for (int channel = 0; channel < 4; ++channel)
        info->m_shadowColor[channel] = static_cast<unsigned char>(shadow[channel]);
    builder->SetShadowColor(info->m_shadowColor);
    ReadSky(ini, info);
    builder->BuildSky(*info);
    // Only the pair of keys for this game type is required; a file may lack the other pair without
    // failing.
    const bool chat = gameType == 1;
    if (!(chat ? RequireText(ini, "World_Chat", 712, &info->m_worldFile)
               : RequireText(ini, "WorldFile", 716, &info->m_worldFile)))
        return false;
    if (!builder->BuildWorld(info->m_worldFile))
        return false;
    if (!(chat ? RequireText(ini, "Coll_Chat", 738, &info->m_collisionFile)
               : RequireText(ini, "Collision", 742, &info->m_collisionFile)))
        return false;
    if (!Require(ini, "LightMap2X", 751))
        return false;
    info->m_lightMap2X = ReadBool(ini, "LightMap2X", info->m_lightMap2X);
    // The && chain stops at the first missing key, so at most one box is shown and the keys after
    // it are not read.
    return RequireFloat(ini, "FogNear", 754, &info->m_fogNear) && RequireFloat(ini, "FogFar", 755, &info->m_fogFar) &&
           RequireText(ini, "BGM", 758, &info->m_bgm) && RequireText(ini, "BGM_Battle", 762, &info->m_bgmBattle) &&
           RequireText(ini, "BGM_Chat", 766, &info->m_bgmChat) &&
           RequireText(ini, "Cam_Intro", 770, &info->m_camIntro) &&
           RequireText(ini, "Cam_Enter", 774, &info->m_camEnter);
}

bool ReadDecoration(IKepIniParser* ini, StageDecoration* decoration)
{
    decoration->m_file = ReadText(ini, "File");
    if (decoration->m_file.empty())
        return false;
    decoration->m_position = ReadVector(ini, "Position");
    // Presence is kept in a flag because (0, 0, 0) is a valid second position and cannot stand for
    // a missing one. Rotation2 is handled the same way.
    decoration->m_hasPosition2 = ini->FindValue("Position2") != nullptr;
    if (decoration->m_hasPosition2)
        decoration->m_position2 = ReadVector(ini, "Position2");
    decoration->m_rotation = ReadFloat(ini, "Rotation", 0.0f);
    decoration->m_hasRotation2 = ini->FindValue("Rotation2") != nullptr;
    if (decoration->m_hasRotation2)
        decoration->m_rotation2 = ReadFloat(ini, "Rotation2", 0.0f);
    ini->GetInt("AnimIndex", 0, &decoration->m_animIndex);
    decoration->m_animPos = ReadFloat(ini, "AnimPos", -1.0f);
    decoration->m_scale = ReadFloat(ini, "Scale", 1.0f);
    decoration->m_shadow = ReadBool(ini, "Shadow", false);
    decoration->m_culling = ReadBool(ini, "Culling", true);
    decoration->m_particle = ReadText(ini, "Particle");
    decoration->m_boneName = ReadText(ini, "BoneID");
    return true;
}

// Section names match regardless of case. A false from here ends the whole parse, so an unknown
// kind is an error, not something passed over. Decorations and effects have no result from the
// builder to check, so they fail only on what is read here, such as a DecoObj without a file.
bool BuildSection(IKepIniParser* ini, IStageBuilder* builder)
{
    const char* name = ini->GetCurrentSectionName();
    if (_stricmp(name, "Object") == 0)
    {
        const std::string file = ReadText(ini, "File");
        return !file.empty() && builder->BuildObject(file);
    }
    if (_stricmp(name, "DecoObj") == 0)
    {
        StageDecoration decoration;
        if (!ReadDecoration(ini, &decoration))
            return false;
        D3DXVECTOR3 position;
        float rotation = 0.0f;
        PlaceDecoration(decoration, &position, &rotation);
        builder->BuildDecoration(decoration, position, rotation);
        return true;
    }
    if (_stricmp(name, "Effect") == 0)
    {
        StageEffectEntry effect;
        effect.m_file = ReadText(ini, "File");
        effect.m_position = ReadVector(ini, "Position");
        effect.m_head = ReadVector(ini, "Head");
        builder->BuildEffect(effect);
        return true;
    }
    KepTraceA("The stage file has a section [%s] of no known kind.\n", name);
    return false;
}

}

bool CStageInfo::Parse(IKepStream* stream, int gameType, int graphicObject, IStageBuilder* builder)
{
    // Every DecoObj, Object and Effect section shares its name with the others of its kind.
    std::unique_ptr<IKepIniParser> ini(IKepIniParserFactory::OpenFromStream(stream, 1));
    if (!ini || !ini->SelectSection("Default"))
        return false;
    if (!ReadDefault(ini.get(), gameType, this, builder))
        return false;
    const int sectionCount = ini->GetSectionCount();
    // Index 0 is taken to be Default, which has been read by now. A Default section at a later
    // index would reach BuildSection and fail there as an unknown kind, unless its Level had it
    // skipped.
    for (int index = 1; index < sectionCount; ++index)
    {
        builder->BeginSection();
        if (!ini->SelectSectionByIndex(index))
            return false;
        // A section without a Level counts as 0. With graphicObject 1, levels 0 and 1 are built
        // and level 2 is skipped.
        int level = 0;
        ini->GetInt("Level", 0, &level);
        // The level decides before the kind: a section of another kind above the detail is skipped.
        if (level > graphicObject)
            continue;
        if (!BuildSection(ini.get(), builder))
            return false;
    }
    return true;
}

const char* StageInfoPath(int courtIndex)
{
    if (courtIndex < 0 || courtIndex > 7)
        return nullptr;
    return kStageFiles[courtIndex];
}

bool LoadStageInfo(int courtIndex, int gameType, int graphicObject, CStageInfo* info, IStageBuilder* builder)
{
    const char* path = StageInfoPath(courtIndex);
    if (path == nullptr)
        return false;
    // Owned here, so the stream stays open for the whole of Parse and is freed on every way out.
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt(path, "set", nullptr));
    if (!stream)
    {
        KepTraceA("The stage file %s cannot be opened.\n", path);
        return false;
    }
    return info->Parse(stream.get(), gameType, graphicObject, builder);
}

void PlaceDecoration(const StageDecoration& decoration, D3DXVECTOR3* position, float* rotation)
{
    *position = decoration.m_position;
    // Each axis makes its own draw, which spreads the points through the box instead of along its
    // diagonal. A draw of 250 between 10 and 20 gives 12.5, and both ends can be reached. The
    // separate statements fix the order of the rand() calls, on which the result for a given seed
    // depends.
    if (decoration.m_hasPosition2)
    {
        const D3DXVECTOR3& from = decoration.m_position;
        const D3DXVECTOR3& to = decoration.m_position2;
        position->x = from.x + (to.x - from.x) * (std::rand() % 1001 * 0.001f);
        position->y = from.y + (to.y - from.y) * (std::rand() % 1001 * 0.001f);
        position->z = from.z + (to.z - from.z) * (std::rand() % 1001 * 0.001f);
    }
    *rotation = decoration.m_rotation;
    // Interpolates the plain numbers, not the shorter way round: from 350 to 10 degrees, a draw of
    // 500 gives 180.
    if (decoration.m_hasRotation2)
        *rotation =
            decoration.m_rotation + (decoration.m_rotation2 - decoration.m_rotation) * (std::rand() % 1001 * 0.001f);
}
