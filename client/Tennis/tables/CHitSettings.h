#pragma once

#include <d3dx9math.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One hit row of a hit file: the zone around the player in which one kind of ball can be hit,
// the motions of each side, the timing, and the ball's speed and spin by charge level.
struct HitRow
{
    uint8_t m_defined;
    // Left side: moving, ready, volley ready, hit, volley hit, lob hit; then the right side.
    int32_t m_leftMotions[6];
    int32_t m_rightMotions[6];
    D3DXVECTOR3 m_mirroredPlaneMax;
    D3DXVECTOR3 m_mirroredPlaneMin;
    D3DXVECTOR3 m_planeMax;
    D3DXVECTOR3 m_planeMin;
    uint8_t m_hasTopPlane;
    D3DXVECTOR3 m_mirroredTopPlaneMax;
    D3DXVECTOR3 m_mirroredTopPlaneMin;
    D3DXVECTOR3 m_topPlaneMax;
    D3DXVECTOR3 m_topPlaneMin;
    float m_hitX[2];
    float m_chaseX[2];
    float m_volleyHitTime[2];
    float m_strokeHitTime[2];
    float m_lobHitTime[2];
    float m_slidingTime[2];
    float m_moveSpeed[2];
    // Milliseconds: idle to move, move to ready, ready to hit, hit to idle.
    int32_t m_blendIntervals[4];
    uint32_t m_planeColour;
    // Which of the planner's three aim targets the shot goes to: 0 to 2.
    int32_t m_arriveLevel;
    float m_ballAddSpeed[3];
    float m_lobAddSpeed[3];
    float m_ballSpin[3];
    int32_t m_rowNumber;
};

// The index of each side's motions in m_leftMotions and m_rightMotions.
enum HitRowMotion
{
    kMovingMotion = 0,
    kReadyMotion = 1,
    kVolleyReadyMotion = 2,
    kHitMotion = 3,
    kVolleyHitMotion = 4,
    kLobHitMotion = 5,
};

// One entry of the table of row keys.
struct HitRowKey
{
    const char* m_name;
    int m_number;
};

const int kHitAbilityCount = 24;

// One character model's hit file.
class CHitSettings
{
public:
    CHitSettings();

    // Thirteen zeroed rows, each with its row number.
    void InitRows();
    void FreeRows();
    // The row of a full HIT_PNAME_* name (without case), or null.
    HitRow* FindRow(const char* name);
    // Mirrored copies of the planes, the planes' depth at the hit-plane offset, and the top
    // planes levelled at the top of the zone.
    void FinishHitRows();

    int32_t m_rowCount = 0;
    std::vector<HitRow> m_rows;
    float m_hitZOffset = 0.0f;
    float m_characterScale = 1.0f;
    float m_maxRunSpeed = 0.0f;
    float m_accTime = 0.0f;
    float m_chargeStepTime = 0.0f;
    float m_hitPower = 0.0f;
    float m_chantTime = 0.0f;
    float m_evasion = 0.0f;
    float m_serveTime = 0.0f;
    float m_serveControlTime = 0.0f;
    float m_serveMaxSpeed = 0.0f;
    float m_serveMinSpeed = 0.0f;
    float m_serveControlMaxTime = 0.0f;
    float m_serveControlMinTime = 0.0f;
    int32_t m_serveTryCount = 0;
    int32_t m_specialMaxGauge = 0;
    int32_t m_guardCount = 0;
    float m_arriveSizes[3] = {};
    float m_arriveSpeeds[3] = {};
    float m_stableDist = 0.0f;
    float m_stableAdd = 0.0f;
    float m_unbalancedDist = 0.0f;
    float m_unbalancedAdd = 0.0f;
    // MAX_POWER to CONST_CHARGE_SPEED, in the order of kHitAbilityKeys.
    float m_abilities[kHitAbilityCount] = {};
    float m_halfCourtZ = 40.0f;
    float m_inHalfCourtOffset = 0.0f;
    float m_ballOffset = 0.0f;
    float m_lobBallOffset = 0.0f;
    float m_step2Offset = 0.0f;
    float m_step3Offset = 0.0f;
    float m_sliceOffset = 0.0f;
    float m_risingOffset = 0.0f;
    float m_topSpinOffset = 0.0f;
    float m_risingAddSpeed = 0.0f;
    float m_topSpinAddSpeed = 0.0f;
    float m_limitBallDist = 0.0f;
    float m_limitStrokeVolleyPos = 0.0f;
    float m_limitSmashPos = 0.0f;
    float m_limitSpecialPos = 0.0f;
    float m_controlRisingDist = 0.0f;
    float m_controlTopSpinDist = 0.0f;
    float m_addItemRate = 0.0f;
};

extern const char* const kHitAbilityKeys[kHitAbilityCount];

// Lines are read up to 512 bytes with their line feed: a line without one in its first 512
// bytes, the last line among them, ends the parse. Words are cut at 127 characters.
const size_t kHitLineLimit = 512;
const size_t kHitWordLimit = 127;

// A new record the caller owns, or null when the file cannot be opened or read (traced with its path).
CHitSettings* LoadHitSettings(const char* path);
// Null only for a null text.
CHitSettings* ParseHitSettings(const char* text, size_t length);
// The entry of the 45 row keys (without case), or null.
const HitRowKey* FindRowKey(const char* name);

// The hit files the match loads: the six player files (character models 0 to 5) then their six
// alternatives, and the five pet files (pet models 0 to 4).
extern const char* const kPlayerHitFiles[12];
extern const char* const kPetHitFiles[5];
// "Res/Script/Hit/<region>/<region>_<file>".
std::string HitFilePath(const char* region, const char* fileName);
