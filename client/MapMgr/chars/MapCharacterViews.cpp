/*
 * Lends map characters to the character view. A lookup in m_maps yields a character, one of two
 * member views is pointed at it, and that view's address goes back to the caller, who places and
 * draws the character through it. The views do not own the character: setters write straight into
 * it, and without one they do nothing while the getters fall back to defaults.
 */
#include "client/MapMgr/chars/MapCharacterViews.h"

#include "client/MapMgr/chars/IMapCharacters.h"
#include "client/MapMgr/chars/MapCharacter.h"
#include "engine/include/IKepObject.h"

D3DXVECTOR3 MapCharacterView::GetPosition()
{
    return m_character != nullptr ? m_character->m_position : D3DXVECTOR3(0, 0, 0);
}

void MapCharacterView::SetPosition(const D3DXVECTOR3& position)
{
    if (m_character != nullptr)
        m_character->m_position = position;
}

D3DXVECTOR3 MapCharacterView::GetDirection()
{
    // The fallback is a unit vector along +z, not zero, so it still has a length to normalise by.
    return m_character != nullptr ? m_character->m_facing : D3DXVECTOR3(0, 0, 1);
}

void MapCharacterView::SetDirection(const D3DXVECTOR3& direction)
{
    if (m_character != nullptr)
        m_character->m_facing = direction;
}

void MapCharacterView::SetScale(float scale)
{
    if (m_character != nullptr)
        m_character->m_scale = scale;
}

void MapCharacterView::SetAlpha(float opacity)
{
    // Opacity is set on the model, so a character whose model is null is skipped as well.
    if (m_character != nullptr && m_character->GetModel() != nullptr)
        m_character->GetModel()->SetAlpha(opacity);
}

bool MapCharacterView::PlayMotion(int)
{
    return false;
}

bool MapCharacterView::IsMotionEnded()
{
    // With no character the motion counts as ended, so a caller waiting for the end is not held
    // up.
    return m_character == nullptr || !m_character->IsOneShot();
}

void MapCharacterView::UpdateModel(float)
{
}

void MapCharacterView::UpdateAttachments(float elapsed)
{
    if (m_character != nullptr)
        m_character->UpdateAttachments(elapsed);
}

void MapCharacterView::Render()
{
    if (m_character == nullptr)
        return;
    m_character->Render();
    m_character->RenderAttachedItems();
}

void MapCharacterView::RenderParts()
{
    if (m_character == nullptr)
        return;
    m_character->RenderTranslucent();
    m_character->RenderAttachedItemsTranslucent();
}

ICharacterViewPlayer* MapCharacterViews::FindMapCharacter(int roomId)
{
    MapCharacter* character = m_maps->FindCharacter(static_cast<int16_t>(roomId));
    if (character == nullptr)
        return nullptr;
    // Each lookup reuses m_found, so a second call redirects the pointer returned by the first.
    // m_local is a separate object, which lets a found character and the local one be held
    // together.
    m_found.SetCharacter(character);
    return &m_found;
}

ICharacterViewPlayer* MapCharacterViews::GetLocalMapCharacter()
{
    MapCharacter* character = m_maps->GetLocalPlayer();
    if (character == nullptr)
        return nullptr;
    m_local.SetCharacter(character);
    return &m_local;
}

int32_t MapCharacterViews::GetPartsEffectSum()
{
    const MapCharacter* character = m_maps->GetLocalPlayer();
    return character != nullptr ? character->GetPartsEffectSum() : 0;
}

uint32_t MapCharacterViews::GetPartsEffectBytes()
{
    const MapCharacter* character = m_maps->GetLocalPlayer();
    return character != nullptr ? character->GetPartsEffectBytes() : 0;
}
