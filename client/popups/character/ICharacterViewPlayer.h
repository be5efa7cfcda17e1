#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>

class CPetInfo;

// A character the 3D character view borrows and draws: a player of the match manager or, in the
// house room, a map character. The view places it, plays its idle motion and draws it, and puts
// back what it moved.
class ICharacterViewPlayer
{
public:
    virtual ~ICharacterViewPlayer() {}

    // A partner player (control type 3): a pet shown beside its owner.
    virtual bool IsPartner() = 0;
    virtual D3DXVECTOR3 GetPosition() = 0;
    virtual void SetPosition(const D3DXVECTOR3& position) = 0;
    virtual D3DXVECTOR3 GetDirection() = 0;
    virtual void SetDirection(const D3DXVECTOR3& direction) = 0;
    // Map characters only; match players ignore it.
    virtual void SetScale(float scale) = 0;
    // The opacity of its model object.
    virtual void SetAlpha(float opacity) = 0;
    // The motion of that index in the match players' motion-name list, from time 0.
    virtual bool PlayMotion(int motionIndex) = 0;
    virtual bool IsMotionEnded() = 0;
    virtual void UpdateModel(float elapsed) = 0;
    virtual void UpdateAttachments(float elapsed) = 0;
    // The body with its attached items; then, drawn after blending is on, its translucent parts.
    virtual void Render() = 0;
    virtual void RenderParts() = 0;
};

// Where the character view finds its players. The match and map managers install theirs; until
// then the view finds nobody and draws nothing.
class ICharacterViewSource
{
public:
    virtual ~ICharacterViewSource() {}

    virtual ICharacterViewPlayer* FindPlayerById(int) { return nullptr; }
    virtual ICharacterViewPlayer* FindPlayerByShortId(int) { return nullptr; }
    virtual ICharacterViewPlayer* GetLocalPlayer() { return nullptr; }
    // The first shown partner player.
    virtual ICharacterViewPlayer* GetPetPlayer() { return nullptr; }
    // A map character by room position, and the local one.
    virtual ICharacterViewPlayer* FindMapCharacter(int) { return nullptr; }
    virtual ICharacterViewPlayer* GetLocalMapCharacter() { return nullptr; }
    // The local map character's parts bonus for the personal information: the second and the
    // first word of its parts stat sum; 0 without one.
    virtual int32_t GetPartsEffectSum() { return 0; }
    virtual uint32_t GetPartsEffectBytes() { return 0; }
    // The match manager's default 3D render and texture-stage states.
    virtual void SetDefaultRenderStates() {}
    // The match manager's roster, for the pet preview: a player taken off, and a pet shown as a
    // player with that id (null: the current character's pet); false when none could be shown.
    virtual void RemovePlayer(int) {}
    virtual bool AddPetPlayer(const CPetInfo*, int) { return false; }
};

ICharacterViewSource* GetCharacterViewSource();
// Null restores the empty source; answers the one before (null: the empty one).
ICharacterViewSource* SetCharacterViewSource(ICharacterViewSource* source);
