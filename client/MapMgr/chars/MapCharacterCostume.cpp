/*
 * Dresses a character from its item numbers, then keeps, moves and draws the things that hang on
 * its bones. ApplyPartsItems walks the slots twice, because an item in one slot can change how
 * another slot is shown: the first pass collects those influences, the second sets the mesh
 * variants, totals the stats and hands racket, glasses, bag and cap to AttachPartItem. The
 * attached items live in m_attachments and the fishing rod in m_heldItem, both owned by the
 * character. The update methods place them on the model's bones, and the render methods draw them
 * with the matrices of the last update.
 */
#include "client/MapMgr/chars/MapCharacter.h"

#include "client/MapMgr/chars/FishingRodModel.h"
#include "client/MapMgr/objects/IMapEffects.h"
#include "client/Tennis/match/IMatchStageHost.h"
#include "client/actors/CAttachedItemModel.h"
#include "client/config/CClientContext.h"
#include "client/data/items/ItemPartsList.h"
#include "engine/include/IKepObject.h"

#include <cstring>

namespace
{

// Attachment bones of the racket, glasses, bag and cap slots (7 to 10).
const char* const kAttachBones[4] = { "Bone_Racket", "Bip01_Head", "Bip01_Spine2", "Bip01_Head" };
// The one-piece variants of parts 3 and 4 by model number.
const char* const kOnePieceBody[5] = { "D_TAVI_Z", "D_PEM_Z", "D_GORV_Z", "D_SEFA_Z", "D_TENO_Z" };
const char* const kOnePieceSocks[5] = { "E_TAVI_Z", "E_PEM_Z", "E_GORV_Z", "E_SEFA_Z", "E_TENO_Z" };

// The item of a slot, or the text of the box that says why it cannot be worn.
const wchar_t* CheckPart(int slot, int index, const ItemParts** out)
{
    *out = ItemPartsList::GetInstance()->FindItem(index);
    // The item is written to *out before the checks, so a caller must look at the returned text
    // first: only nullptr means that the item fits the slot.
    if (*out == nullptr)
        return L"Could not find parts item.";
    if ((*out)->m_part != slot)
        return L"Parts item's part is invalid.";
    if ((*out)->m_index != index)
        return L"Invalid parts item index.";
    return nullptr;
}

// A variant name the part does not have gives a negative number, and the part then keeps the
// variant it shows now.
void SelectNamedVariant(IKepObject* model, int part, const char* name)
{
    const int variant = model->FindVariant(part, name);
    if (variant >= 0)
        model->SetPartVariant(part, variant, 0);
}

// What the first pass gathers for the second.
struct Dressing
{
    // Body item of style 1: it covers the pants slot but leaves the socks visible.
    bool m_style1 = false;
    // Body item of style 2: it covers both the pants and the socks slot.
    bool m_style2 = false;
    // Added to the socks variant, so that the socks fit the pants or the style 1 body above them.
    int m_legOffset = 0;
    // Added to the variant of the foot slot; comes from the pants.
    int m_footOffset = 0;
    // Variant of the worn hair, from which a cap counts its own hair offset.
    int m_baseMesh = 0;
    // Texture of the dye, used as the skin of the hair.
    int m_skin = 0;
};

}

// Takes one item number per slot, 0 for an empty one. A faulty item shows a box and is skipped,
// without stopping the other slots.
void MapCharacter::ApplyPartsItems(const int32_t items[CCharInfo::PartSlotCount])
{
    // The totals are rebuilt from nothing on each call; without the reset, the items worn before
    // would still count.
    m_partsStats.Reset();
    Dressing dressing;
    for (int slot = 0; slot < CCharInfo::PartSlotCount; ++slot)
    {
        if (items[slot] == 0)
            continue;
        const ItemParts* item = nullptr;
        const wchar_t* fault = CheckPart(slot, items[slot], &item);
        if (fault != nullptr)
        {
            // Kept: the second pass shows the same box again for the same item.
            GetMatchStageHost()->ShowMessageBox(fault, 1, 0);
            continue;
        }
        if (slot == PartBody && item->m_style == 1)
        {
            dressing.m_style1 = true;
            dressing.m_legOffset = item->m_leg;
        }
        else if (slot == PartBody && item->m_style == 2)
            dressing.m_style2 = true;
        else if (slot == PartHair)
            dressing.m_baseMesh = item->m_mesh;
        else if (slot == PartPants)
        {
            dressing.m_legOffset = item->m_leg;
            dressing.m_footOffset = item->m_foot;
        }
        else if (slot == PartDye)
            dressing.m_skin = item->m_tex;
    }
    // Either style hides the pants, so the pants slot below must not overwrite the one-piece
    // variant.
    const bool styled = dressing.m_style1 || dressing.m_style2;
    for (int slot = 0; slot < CCharInfo::PartSlotCount; ++slot)
    {
        // The number is recorded before it is checked, so a faulty item stays in m_partItems. Only
        // covered pants or socks are set back to 0 further down.
        m_charInfo.m_partItems[slot] = items[slot];
        if (items[slot] == 0)
        {
            if (slot == PartRacket)
            {
                // An empty racket slot is not cleared but gets variant 0 with item 0, for which
                // AttachPartItem looks up no record and uses skin 0.
                AttachPartItem(0, kAttachBones[0], 0, 0);
                continue;
            }
            if (slot > PartRacket)
            {
                // Only a cap taken off gives the hair back; a slot that was empty changes nothing.
                if (!m_attachments[slot - PartRacket])
                    continue;
                RemoveAttachment(slot - PartRacket);
                if (slot == PartCap && m_model != nullptr)
                    m_model->SetPartVariant(PartHair, dressing.m_baseMesh, dressing.m_skin);
                continue;
            }
            if (m_model == nullptr)
                continue;
            // Bare legs are variant 0, but under a one-piece body the part is left alone, as the
            // body item picks its variant by name.
            if (slot == PartPants && !styled)
                m_model->SetPartVariant(PartPants, 0, 0);
            else if (slot == PartSocks && !dressing.m_style2)
                m_model->SetPartVariant(PartSocks, dressing.m_legOffset, 0);
            else if (slot == PartFoot)
                m_model->SetPartVariant(PartFoot, dressing.m_footOffset, 0);
            else if (slot == PartHair)
                m_model->SetPartVariant(PartHair, 0, dressing.m_skin);
            else if (slot == PartFace || slot == PartBody || slot == PartHand)
                m_model->SetPartVariant(slot, 0, 0);
            continue;
        }
        const ItemParts* item = nullptr;
        const wchar_t* fault = CheckPart(slot, items[slot], &item);
        if (fault != nullptr)
        {
            GetMatchStageHost()->ShowMessageBox(fault, 1, 0);
            continue;
        }
        // Counted before the checks for covered slots, so pants or socks hidden by a one-piece
        // body still add their stats.
        m_partsStats.Add(item->m_stat);
        if (slot == PartRacket)
        {
            // The room's match type: 0 plain, 1 and 2 the guardian battles with their own gauge.
            m_partsStats.m_socket = item->m_stat.m_socket;
            // Assigned after Add, so the racket's own gauge replaces what the total held at this
            // point.
            m_partsStats.m_gauge =
                g_clientContext.GetMatchType() == 0 ? item->m_stat.m_gauge : item->m_stat.m_afterGauge;
        }
        if (slot >= PartRacket && slot <= PartCap)
        {
            AttachPartItem(slot - PartRacket, kAttachBones[slot - PartRacket], item->m_mesh, item->m_index);
            // The cap's hair offset counts from the worn hair: base mesh 5 and a cap with m_hair 2
            // give variant 7. The cap slot comes after the hair slot, so this replaces the variant
            // set there.
            if (slot == PartCap && m_model != nullptr)
                m_model->SetPartVariant(PartHair, item->m_hair + dressing.m_baseMesh, dressing.m_skin);
            continue;
        }
        // The dye has no mesh to set; its texture already went into the hair skin in the first
        // pass.
        if (slot == PartDye || m_model == nullptr)
            continue;
        if (slot == PartPants && styled)
        {
            // Clears the record as well, so that m_partItems names no pants while the one-piece
            // body covers them.
            m_charInfo.m_partItems[PartPants] = 0;
            continue;
        }
        if (slot == PartSocks && dressing.m_style2)
        {
            m_charInfo.m_partItems[PartSocks] = 0;
            continue;
        }
        if (slot == PartHair)
            m_model->SetPartVariant(PartHair, item->m_mesh, dressing.m_skin);
        else if (slot == PartSocks)
            m_model->SetPartVariant(PartSocks, item->m_mesh + dressing.m_legOffset, item->m_tex);
        else if (slot == PartFoot)
            m_model->SetPartVariant(PartFoot, item->m_mesh + dressing.m_footOffset, item->m_tex);
        else
            m_model->SetPartVariant(slot, item->m_mesh, item->m_tex);
        // The one-piece name tables hold five entries, so another model number must not reach
        // them.
        if (m_modelNumber < 0 || m_modelNumber > 4)
            continue;
        if (item->m_style == 1 || item->m_style == 2)
            SelectNamedVariant(m_model, PartPants, kOnePieceBody[m_modelNumber]);
        if (item->m_style == 2)
            SelectNamedVariant(m_model, PartSocks, kOnePieceSocks[m_modelNumber]);
    }
}

int32_t MapCharacter::GetPartsEffectSum() const
{
    // Hands out the m_addHP field alone; no other stat goes into the result.
    return m_partsStats.m_addHP;
}

uint32_t MapCharacter::GetPartsEffectBytes() const
{
    uint32_t bytes = 0;
    // Packs the first four bytes of m_stats in memory order: on a little-endian machine 1, 2, 3, 4
    // become 0x04030201.
    std::memcpy(&bytes, m_partsStats.m_stats, sizeof(bytes));
    return bytes;
}

// Replaces what the slot holds. The old item is dropped first, so every early return after that
// leaves the slot empty.
void MapCharacter::AttachPartItem(int slot, const char* bone, int variant, int item)
{
    if (slot < 0 || slot >= kAttachmentSlots)
        return;
    m_attachments[slot].reset();
    if (m_model == nullptr)
        return;
    // Starts at -1, so a lookup that writes nothing counts as a missing bone.
    int boneIndex = -1;
    m_model->FindBone(&boneIndex, bone);
    if (boneIndex < 0)
        return;
    const ItemParts* record = item != 0 ? ItemPartsList::GetInstance()->FindItem(item) : nullptr;
    const int skin = record != nullptr ? record->m_tex : 0;
    // Held by a local pointer until it is complete; when SetItem fails, the half-built model is
    // freed on return.
    std::unique_ptr<CAttachedItemModel> attachment(new CAttachedItemModel(slot, GetEngine()));
    if (!attachment->SetItem(m_charInfo.m_charType, variant, skin, item))
        return;
    attachment->SetBone(boneIndex);
    D3DXMATRIX offset;
    // Gives the offset a valid value even if the model writes none.
    D3DXMatrixIdentity(&offset);
    m_model->GetBoneOffsetMatrix(&offset, boneIndex);
    attachment->SetOffsetMatrix(offset);
    m_attachments[slot] = std::move(attachment);
}

void MapCharacter::RemoveAttachment(int slot)
{
    if (slot >= 0 && slot < kAttachmentSlots)
        m_attachments[slot].reset();
}

CAttachedItemModel* MapCharacter::GetAttachment(int slot) const
{
    // The character keeps ownership: the pointer dies with the next AttachPartItem or
    // RemoveAttachment on this slot.
    return slot >= 0 && slot < kAttachmentSlots ? m_attachments[slot].get() : nullptr;
}

// The first parameter is unused. The rod is chosen by the model number, and the one held before is
// replaced only after the new one has loaded.
void MapCharacter::AttachHeldItem(int, const char* bone)
{
    if (m_model == nullptr)
        return;
    int boneIndex = -1;
    m_model->FindBone(&boneIndex, bone);
    if (boneIndex < 0)
        return;
    m_heldItemBone = boneIndex;
    std::unique_ptr<FishingRodModel> rod(new FishingRodModel);
    if (!rod->Load(m_modelNumber))
        return;
    m_heldItem = std::move(rod);
}

// IsAttachmentShown reads this setting too: with m_showAllAttachments at 0, the racket is drawn
// only while its effects are shown.
void MapCharacter::SetAttachmentEffects(int motion)
{
    // Only the racket is not always shown: its trails show with the skills.
    if (m_attachments[0])
        m_attachments[0]->SetEffectsShown(motion >= MotionFirstSkill && motion <= MotionLastSkill);
}

void MapCharacter::PlayHeldItemAnimation(int animation, float start, int blendMs, int)
{
    if (m_heldItem)
        m_heldItem->SetMotion(animation, start, blendMs);
}

void MapCharacter::GetHeldItemBonePosition(D3DXVECTOR3* out) const
{
    *out = D3DXVECTOR3(0, 0, 0);
    // Without a rod the result stays at the origin.
    if (m_heldItem)
        m_heldItem->GetTipPosition(out);
}

void MapCharacter::UpdateHeldItem(float dt)
{
    if (!m_heldItem || m_model == nullptr || m_heldItemBone < 0)
        return;
    D3DXMATRIX attach;
    D3DXMatrixIdentity(&attach);
    // Fetched again on each update, since the bone moves with the character's animation.
    m_model->GetBoneAttachMatrix(&attach, m_heldItemBone);
    m_heldItem->SetWorldMatrix(attach);
    m_heldItem->Update(dt);
}

void MapCharacter::UpdateAttachments(float frameTimeMs)
{
    if (m_model == nullptr)
        return;
    for (std::unique_ptr<CAttachedItemModel>& attachment : m_attachments)
    {
        if (!attachment)
            continue;
        D3DXMATRIX bone;
        D3DXMatrixIdentity(&bone);
        // Only the bone's matrix is passed here; the fixed offset was given to the item when it
        // was attached.
        m_model->GetBoneMatrix(&bone, attachment->GetBone());
        attachment->SetWorldMatrix(&bone);
        attachment->Update(frameTimeMs);
    }
}

bool MapCharacter::IsAttachmentShown(const CAttachedItemModel* attachment) const
{
    // The head and back items are always shown; the racket in combat or while a skill swings it.
    if (attachment == nullptr)
        return false;
    return m_showAllAttachments != 0 || attachment->GetSlot() != 0 || attachment->AreEffectsShown();
}

void MapCharacter::RenderAttachedItems()
{
    if (m_attachmentsVisible == 0)
        return;
    for (std::unique_ptr<CAttachedItemModel>& attachment : m_attachments)
    {
        if (IsAttachmentShown(attachment.get()))
            attachment->Render();
    }
}

void MapCharacter::RenderAttachedItemsTranslucent()
{
    if (m_attachmentsVisible == 0)
        return;
    IMapEffects* effects = GetMapEffects();
    // Without map effects the texture is null, and the items are still drawn.
    IKepTextureHandle* shared = effects != nullptr ? effects->GetSharedItemTexture(0) : nullptr;
    for (std::unique_ptr<CAttachedItemModel>& attachment : m_attachments)
    {
        if (!IsAttachmentShown(attachment.get()))
            continue;
        attachment->RenderTranslucent();
        attachment->ApplySharedTexture(shared);
    }
}

void MapCharacter::RenderHeldItem()
{
    if (m_heldItem)
        m_heldItem->Render();
}

void MapCharacter::RenderHeldItemTranslucent()
{
    if (m_heldItem)
        m_heldItem->RenderTranslucent();
}
