#pragma once

#include "client/config/HandDown.h"

#include "client/gui/windows/CSprite2D.h"

#include <cstdint>

class IKepEngine;
class IKepTextureHandle;
class IMapNameTags;

// The damage and healing numbers that pop up over a character's name tag: each bounces, rises and
// fades, in the first of twenty slots that is free. The town's steps and the match's battle skills
// add them; the map manager and the match update and draw them.
class FloatingNumberMgr
{
public:
    enum
    {
        SlotCount = 20,
        DigitCount = 10,
        MaxDrawnDigits = 4
    };
    enum
    {
        StateBounce = 0,
        StateRise = 1,
        StateFade = 4
    };

    struct Slot
    {
        uint8_t m_active;
        uint8_t m_finished;
        int32_t m_value;
        float m_anchorX;
        float m_anchorY;
        // -1: the number stays where it was added.
        int32_t m_characterId;
        uint8_t m_monster;
        int32_t m_state;
        int32_t m_bouncesLeft;
        float m_scale;
        uint8_t m_growing;
        float m_rise;
        float m_drawX;
        float m_drawY;
        float m_alpha;
        float m_timer;
    };

    static FloatingNumberMgr* GetInstance();

    // Loads the digit texture; a second call loads it again.
    void Initialize(IKepEngine* engine);
    void Release();
    void Clear();
    // The slot taken, or -1: nothing is shown for 0 or when all twenty are busy.
    int Add(int characterId, float x, float y, int value, bool monster);
    void Update(float dt);
    void Render();
    // The decimal digit of |value| at position (0 = units); 0 past the last.
    static int GetDigit(int position, int value);

    const Slot& GetSlot(int index) const { return m_slots[index]; }
    int GetActiveCount() const;
    bool HasDigitTexture() const { return m_texture != nullptr; }

    // The name tags followed numbers are moved to: the maps' (client/app hands them down); until
    // then a stand-in traces once and moves none. Null takes them back; answers the one before (null
    // for the stand-in).
    IMapNameTags* SetNameTags(IMapNameTags* nameTags);

private:
    FloatingNumberMgr();
    FloatingNumberMgr(const FloatingNumberMgr&) = delete;
    FloatingNumberMgr& operator=(const FloatingNumberMgr&) = delete;

    void Advance(Slot* slot, float dt);
    void Draw(const Slot& slot);

    IKepEngine* m_engine;
    IKepTextureHandle* m_texture;
    HandedDown<IMapNameTags> m_nameTags;
    CSprite2D m_digits[DigitCount];
    Slot m_slots[SlotCount];
};
