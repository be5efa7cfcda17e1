/*
 * Keeps a list of heap-copied light definitions and turns up to three of them into enabled device
 * lights. A definition is added first, which yields its index; activating that index fills the
 * next slot of the active array and passes it to the renderer. Until InitDefaultLights stores a
 * renderer, slots are still filled and counted, but no device call is made.
 */
#include "engine/scene/KepLightMgr.h"

#include "engine/include/IKepRender.h"

#include <cstring>
#include <new>

namespace
{
struct DefaultLight
{
    D3DVECTOR direction;
    D3DCOLORVALUE diffuse;
    D3DCOLORVALUE specular;
    D3DCOLORVALUE ambient;
};

const DefaultLight kDefaultLights[KepLightMgr::MaxActiveLights] = {
    { { 0.0f, -0.5f, -0.5f }, { 1.0f, 1.0f, 1.0f, 1.0f }, { 3.0f, 3.0f, 2.0f, 1.0f }, { 0.9f, 0.87f, 0.95f, 1.0f } },
    { { -1.0f, 0.5f, 1.5f }, { 0.3f, 0.3f, 0.3f, 1.0f }, { 1.0f, 1.0f, 3.0f, 1.0f }, { 0.0f, 0.0f, 0.0f, 1.0f } },
    { { 0.8f, -0.5f, -1.0f }, { 0.4f, 0.4f, 0.45f, 1.0f }, { 1.0f, 1.0f, 3.0f, 1.0f }, { 0.0f, 0.0f, 0.0f, 1.0f } },
};
}

KepLightMgr* KepLightMgr::GetInstance()
{
    static KepLightMgr instance;
    return &instance;
}

KepLightMgr::KepLightMgr() : m_render(nullptr), m_maxActive(MaxActiveLights), m_activeCount(0)
{
    memset(m_activeLights, 0, sizeof(m_activeLights));
}

KepLightMgr::~KepLightMgr()
{
    // The device is gone by process exit; only the memory is ours to give back.
    m_render = nullptr;
    m_activeCount = 0;
    for (KepLightDef* definition : m_definitions)
        delete definition;
}

bool KepLightMgr::InitDefaultLights(IKepRender* render)
{
    // Clear also nulls m_render, so the new pointer has to be stored after it.
    Clear();
    m_render = render;
    for (const DefaultLight& light : kDefaultLights)
    {
        KepLightDef definition;
        memset(&definition, 0, sizeof(definition));
        definition.m_type = D3DLIGHT_DIRECTIONAL;
        definition.m_direction = light.direction;
        definition.m_position = { 0.0f, 100.0f, 0.0f };
        definition.m_diffuse = light.diffuse;
        definition.m_specular = light.specular;
        definition.m_ambient = light.ambient;
        const int index = AddLightDefinition(&definition);
        if (index >= 0)
            ActivateLight(static_cast<unsigned>(index));
    }
    return true;
}

int KepLightMgr::AddLightDefinition(const KepLightDef* definition)
{
    if (definition == nullptr)
        return -1;
    KepLightDef* copy = new (std::nothrow) KepLightDef(*definition);
    if (copy == nullptr)
        return -1;
    // Normalises the copy in place and leaves the caller's definition untouched: (0, -0.5, -0.5)
    // becomes about (0, -0.707, -0.707).
    D3DXVec3Normalize(reinterpret_cast<D3DXVECTOR3*>(&copy->m_direction),
                      reinterpret_cast<const D3DXVECTOR3*>(&copy->m_direction));
    m_definitions.push_back(copy);
    return static_cast<int>(m_definitions.size()) - 1;
}

int KepLightMgr::ActivateLight(unsigned definitionIndex)
{
    if (m_activeCount >= m_maxActive)
        return -1;
    const KepLightDef* definition = GetLightDefinition(definitionIndex);
    if (definition == nullptr)
        return -1;
    D3DLIGHT9& light = m_activeLights[m_activeCount];
    memset(&light, 0, sizeof(light));
    light.Type = definition->m_type;
    light.Diffuse = definition->m_diffuse;
    light.Specular = definition->m_specular;
    light.Ambient = definition->m_ambient;
    light.Position = definition->m_position;
    light.Direction = definition->m_direction;
    // Direct3D ignores attenuation for directional lights, so this has no effect on the three
    // defaults.
    light.Attenuation2 = 20.0f;
    const int slot = m_activeCount;
    if (m_render != nullptr)
        m_render->SetLight(static_cast<DWORD>(slot), &light);
    ++m_activeCount;
    if (m_render != nullptr)
        m_render->LightEnable(static_cast<DWORD>(slot), true);
    return slot;
}

// The pointer survives later additions, because the vector holds separately allocated definitions,
// and becomes invalid at Clear.
const KepLightDef* KepLightMgr::GetLightDefinition(unsigned index) const
{
    return index < m_definitions.size() ? m_definitions[index] : nullptr;
}

int KepLightMgr::GetLightPassCount(const void*) const
{
    return 2;
}

void KepLightMgr::ResetLights()
{
    // Slots are switched off while m_activeCount still tells how many were enabled; zeroing it
    // first would leave them lit on the device.
    if (m_render != nullptr)
    {
        for (int slot = 0; slot < m_activeCount; ++slot)
            m_render->LightEnable(static_cast<DWORD>(slot), false);
    }
    m_maxActive = MaxActiveLights;
    m_activeCount = 0;
    memset(m_activeLights, 0, sizeof(m_activeLights));
}

void KepLightMgr::Clear()
{
    // Must come before m_render is nulled, or the device lights would stay enabled.
    ResetLights();
    for (KepLightDef* definition : m_definitions)
        delete definition;
    m_definitions.clear();
    m_render = nullptr;
}
