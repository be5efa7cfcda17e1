/*
 * Turns twelve item numbers into the look and stat totals of a player. AssembleCostume walks the
 * slots twice: the first loop gathers what slots need from each other (hair mesh, dye skin, leg
 * and foot values, one-piece flags), and the second dresses them through DressSlot or
 * DressEmptySlot. Merging the loops would let a slot be dressed before the item it depends on has
 * been read. Racket to cap become separate models hung on bones; the clothing slots choose
 * variants on the body model.
 */
#include "client/Tennis/players/CTennisPlayer.h"

#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/match/IMatchStageHost.h"
#include "client/actors/CAttachedItemModel.h"
#include "client/data/items/ItemPartsList.h"
#include "engine/include/IKepObject.h"
#include "engine/include/KepExports.h"

namespace
{

const int kSlotCount = 12;
const int kAttachmentCount = 5;

// Attachment bones of the racket, glasses, bag and cap slots (7 to 10).
const char* const kAttachBones[4] = { "Bone_Racket", "Bip01_Head", "Bip01_Spine2", "Bip01_Head" };
// The one-piece variants of parts 3 and 4 by character model.
const char* const kOnePieceBody[5] = { "D_TAVI_Z", "D_PEM_Z", "D_GORV_Z", "D_SEFA_Z", "D_TENO_Z" };
const char* const kOnePieceSocks[5] = { "E_TAVI_Z", "E_PEM_Z", "E_GORV_Z", "E_SEFA_Z", "E_TENO_Z" };

enum CostumeFault
{
    kNoFault,
    kMissingItem,
    kWrongPart,
    kWrongIndex,
};

// Leaves the found item in *out even when its part or index is wrong, so callers may use it only
// after kNoFault.
CostumeFault CheckPart(int slot, int index, const ItemParts** out)
{
    *out = ItemPartsList::GetInstance()->FindItem(index);
    if (*out == nullptr)
        return kMissingItem;
    if ((*out)->m_part != slot)
        return kWrongPart;
    if ((*out)->m_index != index)
        return kWrongIndex;
    return kNoFault;
}

// Callers pass only real faults; kNoFault would fall into the default text.
const wchar_t* FaultText(CostumeFault fault)
{
    switch (fault)
    {
    case kMissingItem:
        return L"Could not find parts item.";
    case kWrongPart:
        return L"Parts item's part is invalid.";
    default:
        return L"Invalid parts item index.";
    }
}

// A name that isn't found gives a negative variant, and the part then keeps the one it has.
void SelectNamedVariant(IKepObject* model, int part, const char* name)
{
    const int variant = model->FindVariant(part, name);
    if (variant >= 0)
        model->SetPartVariant(part, variant, 0);
}

}

void CTennisPlayer::AssembleCostume(const int32_t parts[12])
{
    // Kept to the own character outside a match, first fault only: the stage manager's box takes
    // every message and refuses the next box while open, and other users' records or the
    // tutorial's scripted players would open it where the user can act on nothing.
    const SceneKind scene = GetMatchStageHost()->GetCurrentScene();
    const bool inMatch = scene == SceneKind::Match || scene == SceneKind::Tutorial;
    bool boxAllowed = m_controlType == kLocal && !inMatch;
    // Both loops report the same bad slot, so it is traced twice, while boxAllowed lets at most
    // one box through per call.
    auto report = [&](int slot, int index, CostumeFault fault)
    {
        KepTraceA("costume: slot %d item %d: %ls\n", slot, index, FaultText(fault));
        if (!boxAllowed)
            return;
        boxAllowed = false;
        GetMatchStageHost()->ShowMessageBox(FaultText(fault), 1, 0);
    };

    // DressSlot adds each item's stats to these totals, so without the reset a second assembly
    // would count on top of the first.
    m_partsStats.Reset();
    m_hairMesh = m_dyeSkin = m_legValue = m_footValue = 0;
    m_onePiece1 = m_onePiece2 = false;
    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        m_partResist[slot] = 0;
        if (parts[slot] == 0)
        {
            m_charInfo.m_partItems[slot] = 0;
            continue;
        }
        const ItemParts* item = nullptr;
        const CostumeFault fault = CheckPart(slot, parts[slot], &item);
        if (fault != kNoFault)
        {
            report(slot, parts[slot], fault);
            continue;
        }
        m_charInfo.m_partItems[slot] = parts[slot];
        m_partResist[slot] = item->m_resist;
        // Style 1 covers the pants and supplies their leg value, on which the sock mesh depends;
        // style 2 covers both pants and socks.
        if (slot == PartBody && item->m_style == 1)
        {
            m_legValue = item->m_leg;
            m_onePiece1 = true;
        }
        else if (slot == PartBody && item->m_style == 2)
            m_onePiece2 = true;
        else if (slot == PartHair)
            m_hairMesh = item->m_mesh;
        else if (slot == PartPants)
        {
            m_footValue = item->m_foot;
            m_legValue = item->m_leg;
        }
        else if (slot == PartDye)
            m_dyeSkin = item->m_tex;
    }

    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        // Stored before dressing, because DressSlot sets pants or socks back to 0 when a one-piece
        // covers them.
        m_charInfo.m_partItems[slot] = parts[slot];
        if (parts[slot] == 0)
        {
            DressEmptySlot(slot);
            continue;
        }
        const ItemParts* item = nullptr;
        const CostumeFault fault = CheckPart(slot, parts[slot], &item);
        if (fault != kNoFault)
        {
            report(slot, parts[slot], fault);
            continue;
        }
        DressSlot(slot, *item);
    }
}

void CTennisPlayer::DressSlot(int slot, const ItemParts& item)
{
    // Stats are added before any early return, so pants hidden by a one-piece still contribute
    // theirs.
    m_partsStats.Add(item.m_stat);
    if (slot == PartRacket)
    {
        m_partsStats.m_socket = item.m_stat.m_socket;
        m_partsStats.m_gauge = IMatch::GetGuardianMode() == 0 ? item.m_stat.m_gauge : item.m_stat.m_afterGauge;
    }
    if (slot >= PartRacket && slot <= PartCap)
    {
        AttachPartModel(slot - PartRacket, kAttachBones[slot - PartRacket], item.m_mesh, item.m_index);
        // A cap brings its own set of hair variants: m_hair 10 with hair mesh 4 selects 14. The
        // hair slot comes earlier in the loop, so this later choice stands.
        if (slot == PartCap && m_modelObject != nullptr)
            m_modelObject->SetPartVariant(PartHair, item.m_hair + m_hairMesh, m_dyeSkin);
        return;
    }
    if (slot > PartHand || m_modelObject == nullptr)
        return;
    const bool onePiece = m_onePiece1 || m_onePiece2;
    if (slot == PartPants && onePiece)
    {
        m_charInfo.m_partItems[PartPants] = 0;
        return;
    }
    if (slot == PartSocks && m_onePiece2)
    {
        m_charInfo.m_partItems[PartSocks] = 0;
        return;
    }
    // Sock and shoe meshes are shifted by the values gathered in the first loop: sock mesh 3 with
    // leg value 2 selects variant 5.
    if (slot == PartHair)
        m_modelObject->SetPartVariant(PartHair, item.m_mesh, m_dyeSkin);
    else if (slot == PartSocks)
        m_modelObject->SetPartVariant(PartSocks, item.m_mesh + m_legValue, item.m_tex);
    else if (slot == PartFoot)
        m_modelObject->SetPartVariant(PartFoot, item.m_mesh + m_footValue, item.m_tex);
    else
        m_modelObject->SetPartVariant(slot, item.m_mesh, item.m_tex);
    const int model = GetModel();
    // The one-piece name tables cover models 0 to 4 only, so this check must come before they are
    // indexed.
    if (model < 0 || model > 4)
        return;
    if (item.m_style == 1 || item.m_style == 2)
        SelectNamedVariant(m_modelObject, PartPants, kOnePieceBody[model]);
    if (item.m_style == 2)
        SelectNamedVariant(m_modelObject, PartSocks, kOnePieceSocks[model]);
}

void CTennisPlayer::DressEmptySlot(int slot)
{
    if (slot == PartRacket)
    {
        // An empty racket slot still asks for an attachment, with mesh 0 and no item; the other
        // attachment slots are simply emptied.
        AttachPartModel(0, kAttachBones[0], 0, 0);
        return;
    }
    if (slot > PartRacket)
    {
        const int attachment = slot - PartRacket;
        if (attachment >= kAttachmentCount || m_partModels[attachment] == nullptr)
            return;
        RemovePartModel(attachment);
        if (slot == PartCap && m_modelObject != nullptr)
            m_modelObject->SetPartVariant(PartHair, m_hairMesh, m_dyeSkin);
        return;
    }
    if (m_modelObject == nullptr)
        return;
    // Pants and socks covered by a one-piece are left alone, since a bare variant would replace
    // the named one DressSlot selected.
    const bool onePiece = m_onePiece1 || m_onePiece2;
    if (slot == PartPants && !onePiece)
        m_modelObject->SetPartVariant(PartPants, 0, 0);
    else if (slot == PartSocks && !m_onePiece2)
        m_modelObject->SetPartVariant(PartSocks, m_legValue, 0);
    else if (slot == PartFoot)
        m_modelObject->SetPartVariant(PartFoot, m_footValue, 0);
    else if (slot == PartHair)
        m_modelObject->SetPartVariant(PartHair, 0, m_dyeSkin);
    else if (slot == PartFace || slot == PartBody || slot == PartHand)
        m_modelObject->SetPartVariant(slot, 0, 0);
}

void CTennisPlayer::AttachPartModel(int32_t slot, const char* boneName, int32_t mesh, int32_t partsItem)
{
    if (slot < 0 || slot >= kAttachmentCount)
        return;
    // The old model goes first, so a refused attachment leaves the slot empty. Partners carry no
    // parts, and a bone that isn't found also stops the attachment.
    RemovePartModel(slot);
    const int bone = FindBone(boneName);
    if (bone < 0 || m_controlType == kPartner)
        return;
    const ItemParts* item = partsItem != 0 ? ItemPartsList::GetInstance()->FindItem(partsItem) : nullptr;
    const int skin = item != nullptr ? item->m_tex : 0;
    const IMatch* match = m_match;
    m_partModels[slot].reset(new CAttachedItemModel(slot, match != nullptr ? match->GetEngine() : nullptr));
    // A model whose item can't be set is dropped, so a filled slot means SetItem succeeded.
    if (!m_partModels[slot]->SetItem(GetModel(), mesh, skin, partsItem))
    {
        RemovePartModel(slot);
        return;
    }
    m_partModels[slot]->SetBone(bone);
    D3DXMATRIX offset;
    D3DXMatrixIdentity(&offset);
    m_modelObject->GetBoneOffsetMatrix(&offset, bone);
    m_partModels[slot]->SetOffsetMatrix(offset);
}

void CTennisPlayer::RemovePartModel(int32_t slot)
{
    if (slot >= 0 && slot < kAttachmentCount)
        m_partModels[slot].reset();
}

// Gives null for an empty or out-of-range slot. The player keeps ownership, and the pointer dies
// when the slot is replaced or removed.
CAttachedItemModel* CTennisPlayer::GetPartModel(int32_t slot) const
{
    return slot >= 0 && slot < kAttachmentCount ? m_partModels[slot].get() : nullptr;
}

void CTennisPlayer::ShowRacketEffects(bool shown)
{
    if (m_partModels[0] != nullptr)
        m_partModels[0]->SetEffectsShown(shown);
}
