#pragma once

#include "client/actors/CAttachedModelBase.h"
#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <vector>

class IKepEffTrailObj;
class IKepEngine;
class IKepTextureHandle;

// One costume item on a bone of a character: the racket (slot 0) with its special-shot values
// and two swing trails, or one of the four other attached parts (slots 1 to 4). The owner hands
// it the bone's animated matrix each frame and draws it in its passes.
class CAttachedItemModel : public CAttachedModelBase
{
public:
    // The engine makes the item's object and trails; it must outlive the attachment.
    CAttachedItemModel(int32_t slot, IKepEngine* engine);
    ~CAttachedItemModel() override;

    // Loads the mesh the item tables name for the character type and mesh number, skin on part
    // 0; the racket also gets two more trails. False without a mesh path or an object.
    bool SetItem(int32_t charType, int32_t mesh, int32_t skin, int32_t partsItem);
    // The racket copies the item's ATSS and DFSS; 0 for index 0 and for an index the parts table
    // does not hold.
    void SetPartsItem(int32_t partsItem);
    void SetBone(int32_t bone) { m_bone = bone; }
    void SetOffsetMatrix(const D3DXMATRIX& offset) { m_offset = offset; }
    // Null keeps the last one, so the next Update applies the offset on top of it again.
    void SetWorldMatrix(const D3DXMATRIX* world);
    void Update(float elapsedMs) override;
    void Render();
    // The item's translucent parts, drawn after the opaque pass.
    void RenderTranslucent();
    void RenderUntextured();
    // The shared item texture the owner hands in its translucent pass (the match's first, the
    // maps' own): the racket's shown trails are drawn with it; nothing for another slot, hidden
    // trails or no texture.
    void ApplySharedTexture(IKepTextureHandle* texture);
    // Only the racket's trails; a repeated value changes nothing.
    void SetEffectsShown(bool shown);

    int32_t GetSlot() const { return m_slot; }
    int32_t GetMesh() const { return m_mesh; }
    int32_t GetPartsItem() const { return m_partsItem; }
    int32_t GetBone() const { return m_bone; }
    int32_t GetAttackSpecial() const { return m_attackSpecial; }
    int32_t GetDefenceSpecial() const { return m_defenceSpecial; }
    bool AreEffectsShown() const { return m_effectsShown; }
    const D3DXMATRIX& GetWorldMatrix() const { return m_world; }
    size_t GetTrailCount() const { return m_trails.size(); }

private:
    void CreateTrails();

    IKepEngine* m_engine;
    int32_t m_slot;
    int32_t m_mesh = 0;
    int32_t m_partsItem = 0;
    D3DXMATRIX m_offset;
    D3DXMATRIX m_world;
    int32_t m_bone = -1;
    int32_t m_attackSpecial = 0;
    int32_t m_defenceSpecial = 0;
    bool m_effectsShown = false;
    std::vector<IKepEffTrailObj*> m_trails;
};
