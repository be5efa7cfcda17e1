#pragma once

#include "engine/include/KepPlatform.h"

#include <vector>

class IKepRender;

// One light as object drawing reads it for its per-light passes.
struct KepLightDef
{
    D3DLIGHTTYPE m_type;   // 1 point, 3 directional
    DWORD m_flag;          // first byte cleared by the defaults; not read here
    D3DVECTOR m_direction; // normalised when the definition is added
    D3DVECTOR m_position;
    D3DCOLORVALUE m_diffuse;
    D3DCOLORVALUE m_specular;
    D3DCOLORVALUE m_ambient;
};
static_assert(sizeof(KepLightDef) == 80, "KepLightDef is twenty 32-bit fields");

// The engine's one light manager: light definitions and up to three active device lights.
class KepLightMgr
{
public:
    enum
    {
        MaxActiveLights = 3,
    };

    static KepLightMgr* GetInstance();

    // Clear, then add and activate the three default directional lights in slots 0, 1 and 2.
    bool InitDefaultLights(IKepRender* render);
    // The index of the new definition; -1 without memory.
    int AddLightDefinition(const KepLightDef* definition);
    // The light slot used; -1 when three are active or the index names no definition.
    int ActivateLight(unsigned definitionIndex);
    // Null for an index past the end.
    const KepLightDef* GetLightDefinition(unsigned index) const;
    int GetLightDefinitionCount() const { return static_cast<int>(m_definitions.size()); }
    // Object drawing always makes two per-light passes.
    int GetLightPassCount(const void* object) const;
    void ResetLights();
    // Also the reset for tests.
    void Clear();

    int GetActiveLightCount() const { return m_activeCount; }
    const D3DLIGHT9& GetActiveLight(int slot) const { return m_activeLights[slot]; }
    IKepRender* GetRender() const { return m_render; }

private:
    KepLightMgr();
    ~KepLightMgr();
    KepLightMgr(const KepLightMgr&) = delete;
    KepLightMgr& operator=(const KepLightMgr&) = delete;

    IKepRender* m_render;
    int m_maxActive;
    int m_activeCount;
    D3DLIGHT9 m_activeLights[MaxActiveLights];
    std::vector<KepLightDef*> m_definitions;
};
