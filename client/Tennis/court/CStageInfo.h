#pragma once

#include "engine/include/KepPlatform.h"

#include <string>
#include <vector>

class IKepStream;

// A DecoObj section: one CStageObject to be made.
struct StageDecoration
{
    std::string m_file;
    D3DXVECTOR3 m_position{ 0, 0, 0 };
    // With a second position the object stands at a random point of the box between the two.
    bool m_hasPosition2 = false;
    D3DXVECTOR3 m_position2{ 0, 0, 0 };
    // Degrees about the vertical axis; with a second rotation, a random one between the two.
    float m_rotation = 0.0f;
    bool m_hasRotation2 = false;
    float m_rotation2 = 0.0f;
    int m_animIndex = 0;
    // Below 0: a random start position in the animation.
    float m_animPos = -1.0f;
    float m_scale = 1.0f;
    bool m_shadow = false;
    bool m_culling = true;
    std::string m_particle;
    std::string m_boneName;
};

// An Effect section: played at its place when the stage is set up.
struct StageEffectEntry
{
    std::string m_file;
    D3DXVECTOR3 m_position{ 0, 0, 0 };
    D3DXVECTOR3 m_head{ 0, 0, 0 };
};

class CStageInfo;

// What a stage file makes, handed each item by the parser as it reads it: a long court is built
// while it loads, its keep-alives going out section by section. CMatchStage builds the court.
class IStageBuilder
{
public:
    virtual ~IStageBuilder() = default;

    // The Default section's object tint: red, green, blue, alpha.
    virtual void SetShadowColor(const unsigned char rgba[4]) = 0;
    // The sky of the Default keys read so far, in place of the one before (no file: no sky).
    virtual void BuildSky(const CStageInfo& info) = 0;
    // False when the world mesh cannot be made.
    virtual bool BuildWorld(const std::string& file) = 0;
    // Before each section after Default is looked at, kept or not.
    virtual void BeginSection() = 0;
    // An Object section's mesh; false when it cannot be made.
    virtual bool BuildObject(const std::string& file) = 0;
    // A DecoObj section where it was placed.
    virtual void BuildDecoration(const StageDecoration& decoration, const D3DXVECTOR3& position, float rotation) = 0;
    // An Effect section; its record stays even when the effect cannot be made.
    virtual void BuildEffect(const StageEffectEntry& effect) = 0;
};

// The Default keys of a stage information file. Everything else in it goes to a builder as it is
// read.
class CStageInfo
{
public:
    // False (with the not-found box for a missing required key) when the file cannot be used: no
    // INI text, no Default section, a required key missing, a world or Object mesh the builder
    // cannot make, a kept section of another kind or an Object or DecoObj without File; what the
    // builder made before stays with it. gameType 1 (the chat room) reads World_Chat and Coll_Chat.
    bool Parse(IKepStream* stream, int gameType, int graphicObject, IStageBuilder* builder);

    unsigned char m_shadowColor[4] = { 0, 0, 0, 0 };
    std::string m_skyFile;
    int m_skyColor[3] = { 0, 0, 0 };
    D3DXVECTOR3 m_skyPos{ 0, 0, 0 };
    float m_skyRotation = 0.0f;
    float m_skyScale = 1.0f;
    std::string m_worldFile;
    std::string m_collisionFile;
    bool m_lightMap2X = false;
    float m_fogNear = 0.0f;
    float m_fogFar = 0.0f;
    std::string m_bgm;
    std::string m_bgmBattle;
    std::string m_bgmChat;
    std::string m_camIntro;
    std::string m_camEnter;
};

// "Res/Stage/Info/<n>_<name>.ini" of courts 0 to 7, else null.
const char* StageInfoPath(int courtIndex);
// Opens the court's encrypted file and parses it into the builder; false for a court outside 0 to 7
// or a file that cannot be opened (traced) or used.
bool LoadStageInfo(int courtIndex, int gameType, int graphicObject, CStageInfo* info, IStageBuilder* builder);
// Where a decoration stands and how it is turned: its second position and rotation draw
// rand() % 1001 / 1000 of the way there, x, y, z, then the rotation.
void PlaceDecoration(const StageDecoration& decoration, D3DXVECTOR3* position, float* rotation);
