#pragma once

#include "client/popups/character/ICharacterViewPlayer.h"

#include <cstdint>

class IMapCharacters;
class MapCharacter;

// A map character as the character view borrows it: placed, turned, scaled and drawn with its
// attachments. A town character plays its own motions, so the view's motion requests are refused.
class MapCharacterView : public ICharacterViewPlayer
{
public:
    void SetCharacter(MapCharacter* character) { m_character = character; }
    MapCharacter* GetCharacter() const { return m_character; }

    bool IsPartner() override { return false; }
    D3DXVECTOR3 GetPosition() override;
    void SetPosition(const D3DXVECTOR3& position) override;
    D3DXVECTOR3 GetDirection() override;
    void SetDirection(const D3DXVECTOR3& direction) override;
    void SetScale(float scale) override;
    void SetAlpha(float opacity) override;
    bool PlayMotion(int motionIndex) override;
    bool IsMotionEnded() override;
    void UpdateModel(float elapsed) override;
    void UpdateAttachments(float elapsed) override;
    void Render() override;
    void RenderParts() override;

private:
    MapCharacter* m_character = nullptr;
};

// The map half of the character view's source: the map characters by room position and the local
// one, and the local one's parts bonus for the personal information. client/app answers the
// popups' source with it. Each answer stays good until the next question.
class MapCharacterViews
{
public:
    explicit MapCharacterViews(IMapCharacters* maps) : m_maps(maps) {}

    ICharacterViewPlayer* FindMapCharacter(int roomId);
    ICharacterViewPlayer* GetLocalMapCharacter();
    // The local map character's parts stat sum: its second word and its first; 0 without one.
    int32_t GetPartsEffectSum();
    uint32_t GetPartsEffectBytes();

private:
    IMapCharacters* m_maps;
    MapCharacterView m_found;
    MapCharacterView m_local;
};
