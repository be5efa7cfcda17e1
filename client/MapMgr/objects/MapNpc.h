#pragma once

#include "client/MapMgr/objects/MapObject.h"

#include <cstdint>

// Where the event NPC action sends an NPC, with its flag.
struct MapNpcHeading
{
    float m_x;
    float m_y;
    float m_z;
    uint8_t m_flag;
};

// An event NPC: an animated object that idles on motion 11 and plays every other motion but
// idle and run once to its end.
class MapNpc : public MapObject
{
public:
    MapNpc();
    ~MapNpc() override;

    void Update(const MapInputRecord* input, float dt) override;
    void Render() override;

    void SetHeading(const MapNpcHeading* heading);
    const D3DXVECTOR3& GetHeading() const { return m_heading; }
    bool GetHeadingFlag() const { return m_headingFlag != 0; }

private:
    D3DXVECTOR3 m_heading;
    uint8_t m_headingFlag;
};
