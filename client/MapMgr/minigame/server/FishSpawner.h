#pragma once

#include "engine/include/KepPlatform.h"

class FakeServer;

// One spawn point of a pond: every interval it asks the server for a fish there.
class FishSpawner
{
public:
    void Attach(FakeServer* server) { m_server = server; }

    // On the map cell (column, row); false for a negative cell or an interval not above 0.
    bool Setup(int mapIndex, int mode, int column, int row, float interval);
    void Update(float seconds);
    void Disable();

    bool IsActive() const { return m_active; }
    int GetMapIndex() const { return m_mapIndex; }
    int GetColumn() const { return m_column; }
    int GetRow() const { return m_row; }
    float GetInterval() const { return m_interval; }
    const D3DXVECTOR3& GetPosition() const { return m_position; }

private:
    bool m_active = false;
    int m_mapIndex = -1;
    FakeServer* m_server = nullptr;
    int m_mode = -1;
    bool m_enabled = false;
    int m_column = -1;
    int m_row = -1;
    D3DXVECTOR3 m_position = { 0.0f, 0.0f, 0.0f };
    float m_timer = 0.0f;
    float m_interval = -1.0f;
};
