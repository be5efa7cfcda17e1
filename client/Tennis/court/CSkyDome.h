#pragma once

#include "engine/include/KepPlatform.h"

#include <vector>

class IKepEngine;
class IKepObject;

// The sky of a 3D scene: one mesh placed, turned and scaled once, drawn with its own wide
// projection and without the camera's translation, so it always surrounds the viewer, with no
// depth test and no fog. Loading a sky also sets the engine's fog colour.
class CSkyDome
{
public:
    explicit CSkyDome(IKepEngine* engine);
    ~CSkyDome();

    // colour: red in bits 16 to 23, green 8 to 15, blue 0 to 7 (the top byte is ignored). The
    // mesh's index, or -1 (nothing else changed but the placement) when it cannot be made.
    int Load(const char* meshPath, unsigned colour, const D3DXVECTOR3* position, float rotation, float scale);
    void UpdateWorldMatrix();
    // A loaded sky does not change.
    void Update(float seconds);
    void Render();
    void ReleaseMeshes();

    int GetCurrentIndex() const { return m_current; }
    const D3DXMATRIX& GetWorldMatrix() const { return m_world; }
    const D3DXMATRIX& GetProjection() const { return m_projection; }

private:
    struct Colour
    {
        int red;
        int green;
        int blue;
    };

    CSkyDome(const CSkyDome&) = delete;
    CSkyDome& operator=(const CSkyDome&) = delete;

    IKepEngine* m_engine;
    std::vector<IKepObject*> m_meshes;
    std::vector<Colour> m_colours;
    D3DXMATRIX m_world;
    D3DXMATRIX m_projection;
    D3DXVECTOR3 m_position{ 0, 0, 0 };
    float m_scale = 1.0f;
    float m_rotation = 0.0f;
    int m_current = -1;
    Colour m_colour{ 0, 0, 0 };
};
