#pragma once

#include "engine/include/KepPlatform.h"

#include <vector>

class IKepEngine;
class IKepRender;
class IKepTextureHandle;

// The one shadow map of the engine: its two render targets, the light's view and projection for
// the mode, the device switched to the map around the casters, and the texture matrix that shadow
// receivers look the map up with. Mode 0 off; 3 a colour map from a fixed light; 1 and 2 depth
// maps fitted to what the camera sees inside the scene box (uniform and light-space perspective).
class KepShadowMgr
{
public:
    typedef std::vector<D3DXVECTOR3> Polygon;
    typedef std::vector<Polygon> Body;

    struct Plane
    {
        D3DXVECTOR3 m_normal;
        float m_distance;
    };

    enum
    {
        MapSize = 512,
    };

    // Answers whether the key is held while the window has the focus; tests put a double in.
    typedef bool (*KeyQuery)(HWND window, int virtualKey);

    static KepShadowMgr* GetInstance();

    // The light drifts with numpad 1 and 2 while the engine's window has the focus.
    static void SetKeyQuery(KeyQuery query);
    // The engine and renderer the passes run on; null for none (the passes fail).
    void SetEngine(IKepEngine* engine, IKepRender* render);

    // 0 on success, 1 when a render target cannot be made (the mode stays 0).
    int SetMode(int mode);
    int GetMode() const { return m_mode; }
    bool IsEnabled() const { return m_enabled; }
    void SetSceneBox(const float box[6]);
    const float* GetSceneBox() const { return m_sceneBox; }
    // 0: draw the casters, then EndPass; nonzero: skip both.
    int BeginPass();
    int EndPass();
    void Release();

    const D3DXMATRIX& GetTextureMatrix() const { return m_textureMatrix; }
    const D3DXMATRIX& GetTextureBias() const { return m_textureBias; }
    const D3DXMATRIX& GetLightView() const { return m_lightView; }
    const D3DXMATRIX& GetLightProjection() const { return m_lightProjection; }
    const D3DXVECTOR3& GetLightDirection() const { return m_lightDirection; }
    IKepTextureHandle* GetColourTexture() const { return m_colourTexture; }
    IKepTextureHandle* GetDepthTexture() const { return m_depthTexture; }
    float GetLightOffset() const { return s_lightOffset; }
    // Forgets the drift and the key query.
    static void ResetForTests();

    // The geometry of the fitted modes, open for tests.
    static void ClipPolygonByPlane(const Polygon& polygon, const Plane& plane, Polygon* out, Polygon* crossings);
    static void ClipObjectByPlane(Body* body, const Plane& plane);
    static void CloseObject(Body* body, std::vector<Polygon>* crossings);
    static bool IntersectLineBox(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, const float box[6],
                                 D3DXVECTOR3* hit);
    static D3DXMATRIX FitToUnitCube(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum);
    static void Bounds(const std::vector<D3DXVECTOR3>& points, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum);
    // The box's six faces as signed planes; points inside lie on no plane's outer side.
    static void BoxPlanes(const float box[6], Plane planes[6]);
    // Camera matrices in; light view and projection out. False (matrices untouched) when the
    // mode's formulas do not hold there.
    bool ComputeLightMatrices(const D3DXMATRIX& cameraView, const D3DXMATRIX& cameraProjection);
    std::vector<D3DXVECTOR3> ComputeFocusBody() const;

private:
    KepShadowMgr();
    KepShadowMgr(const KepShadowMgr&) = delete;
    KepShadowMgr& operator=(const KepShadowMgr&) = delete;

    void UpdateLightDirection();
    bool UniformMatrices(const std::vector<D3DXVECTOR3>& points);
    bool PerspectiveMatrices(const std::vector<D3DXVECTOR3>& points);
    void BuildTextureBias();
    bool CreateTargets();

    static float s_lightOffset;
    static KeyQuery s_keyQuery;

    IKepEngine* m_engine;
    IKepRender* m_render;
    bool m_enabled;
    int m_mode;
    float m_sceneBox[6];
    D3DVIEWPORT9 m_savedViewport;
    int m_mapSize;
    float m_depthBias;
    D3DXVECTOR3 m_lightDirection;
    D3DXVECTOR3 m_fixedLightPosition;
    D3DXVECTOR3 m_fixedTarget;
    D3DXVECTOR3 m_eyePosition;
    D3DXVECTOR3 m_viewDirection;
    D3DXMATRIX m_cameraView;
    D3DXMATRIX m_cameraProjection;
    D3DXMATRIX m_inverseViewProjection;
    D3DXMATRIX m_lightView;
    D3DXMATRIX m_lightProjection;
    D3DXMATRIX m_textureMatrix;
    D3DXMATRIX m_textureBias;
    IKepTextureHandle* m_colourTexture;
    IKepTextureHandle* m_depthTexture;
};
