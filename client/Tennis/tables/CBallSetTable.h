#pragma once

#include <cstdint>
#include <vector>

class IKepEngine;
class IKepStream;
class IKepTextureHandle;

// The shape of one shot type's flight: [0] the first segment (racket to first landing), [1]
// every later one.
struct BallSetRow
{
    // By charge level 0, 1, 2; owned, released by CBallSetTable::Free.
    IKepTextureHandle* m_trailTextures[3];
    // Kept: the ball sizes its trail from its speed.
    float m_trailLengths[3];
    float m_divide[2];
    float m_bridge0[2];
    float m_bridge1[2];
    // -1 when the hit-height flag is set.
    float m_absHeight[2];
    float m_height[2];
    // The arc rises to the height the ball was hit at.
    uint8_t m_hitHeight[2];
    float m_reduceDist;
    int32_t m_shotType;
};

// The loaded ball settings (BallASet.ini): header values and one row per shot type.
class CBallSetTable
{
public:
    CBallSetTable();
    ~CBallSetTable();

    // Header values 0, no rows, as a new table.
    void Clear();
    // Twenty zeroed rows, row i for shot type i.
    void InitRows();
    // The row of a HitAct_* section name (without case), or null.
    BallSetRow* FindRow(const char* sectionName);
    const BallSetRow* FindRowByType(int shotType) const;
    // Releases every row's trail textures and frees the rows.
    void Free();

    float m_distDivide = 0.0f;
    float m_startSpeed = 0.0f;
    // Kept: no flight uses it.
    float m_endSpeed = 0.0f;
    float m_startMinSpeed = 0.0f;
    float m_startAddSpeed = 0.0f;
    int32_t m_rowCount = 0;
    std::vector<BallSetRow> m_rows;

private:
    CBallSetTable(const CBallSetTable&) = delete;
    CBallSetTable& operator=(const CBallSetTable&) = delete;
};

// A new table the caller owns, or null when the file cannot be opened or parsed (traced with its
// path). Trail textures come from engine; without one, no row gets a texture.
CBallSetTable* LoadBallSettings(const char* path, IKepEngine* engine);
// Null when no INI parser can be made over the stream (two sections of one name).
CBallSetTable* ParseBallSettings(IKepStream* stream, IKepEngine* engine);
