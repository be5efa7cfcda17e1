#pragma once

#include "engine/include/KepPlatform.h"

class IKepEngine;
class IKepTextureHandle;

// A sun flare over the match scene: 15 additive screen quads along the line from the light's
// screen position through the centre, dimmed as the light nears the screen edge.
class CLensFlare
{
public:
    enum
    {
        TextureCount = 7,
        ElementCount = 15,
    };

    struct Vertex
    {
        float x, y, z, rhw;
        D3DCOLOR colour;
        float u, v;
    };

    // The engine the flare loads its textures from and draws through.
    explicit CLensFlare(IKepEngine* engine);
    ~CLensFlare();

    // The result of the last texture load; a texture that fails stays null and draws untextured.
    int Create(int screenWidth, int screenHeight);
    void SetLightPosition(const D3DXVECTOR3* position);
    void Render(const D3DXMATRIX* view, const D3DXMATRIX* projection);
    void Release();

    const D3DXVECTOR2& GetScreenPosition() const { return m_screenPosition; }

private:
    struct Element
    {
        float t;
        int texture;
        float size;
        float red, green, blue;
        float intensity;
    };
    static const Element s_elements[ElementCount];

    CLensFlare(const CLensFlare&) = delete;
    CLensFlare& operator=(const CLensFlare&) = delete;

    void SetStates();
    void DrawElement(const Element& element, float intensity);

    IKepEngine* m_engine;
    IKepTextureHandle** m_textures;
    D3DXVECTOR3 m_lightPosition;
    D3DXVECTOR2 m_screenPosition;
    float m_baseIntensity;
    float m_screenWidth;
    float m_screenHeight;
    Vertex m_quad[4];
};
