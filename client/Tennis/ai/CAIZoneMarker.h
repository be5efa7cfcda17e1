#pragma once

#include "engine/include/KepPlatform.h"

class IKepEngine;

// The court zone a human partner commanded, shown on the ground as a green quad that fades out
// three times, 0.3 s each, and then is gone; a new command starts it again.
class CAIZoneMarker
{
public:
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr int kBlinks = 3;

    // Position, a normal the drawing ignores, colour, texture coordinates: 36 bytes.
    struct Vertex
    {
        D3DXVECTOR3 position;
        D3DXVECTOR3 normal;
        D3DCOLOR colour;
        float u, v;
    };

    // zones: the AI's zone table (x min, z min, x max, z max; 9 a half), kept by its owner.
    explicit CAIZoneMarker(const float (*zones)[4]);

    // The zone's box on the player's court side: side 1 the zone's own row, otherwise zone + 9.
    void Show(int zone, int side);
    // One frame of dt seconds: the fade runs down and the quad is drawn on the engine's device
    // while a blink is left.
    void Render(IKepEngine* engine, float seconds);

    int GetBlinkCount() const { return m_blinkCount; }
    float GetBlinkTimer() const { return m_blinkTimer; }
    const Vertex* GetVertices() const { return m_vertices; }

private:
    void Draw(IKepEngine* engine);

    const float (*m_zones)[4];
    Vertex m_vertices[4];
    int m_blinkCount;
    float m_blinkTimer;
};
