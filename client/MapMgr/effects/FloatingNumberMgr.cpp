/*
 * Shows numbers that bounce, rise and fade, kept in a fixed array of slots. Add fills a free slot,
 * Update moves each active slot through its states, and Render draws the digits from one shared
 * texture. A slot is freed by the update after the one that finished its fade. Without a texture
 * nothing is drawn, but slots are still taken, advanced and freed.
 */
#include "client/MapMgr/effects/FloatingNumberMgr.h"

#include "client/MapMgr/effects/IMapNameTags.h"
#include "client/config/HandDown.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepTextureHandle.h"
#include "engine/include/KepExports.h"

#include <cstdlib>

namespace
{

const char kDigitTexture[] = "Res/GuiRes/UI00_1/UI00_IconImage";
// Digit k's cell: 17 x 20 pixels from (240 + 17 k, 160).
const LONG kDigitLeft = 240;
const LONG kDigitTop = 160;
const LONG kDigitStep = 17;
const float kDigitWidth = 17.0f;
const float kDigitHeight = 20.0f;
// Drawn digits stand 21 pixels apart, the units rightmost.
const float kDigitSpacing = 21.0f;

const float kBounceRate = 10.0f;
const float kBounceScale = 2.0f;
const float kRiseRate = 70.0f;
const float kRiseHeight = 45.0f;
const float kFadeRate = 2.0f;

// Until the maps are handed down no character is found: a number stays where it was shown.
class NoNameTags : public IMapNameTags
{
public:
    void GetCharacterPosition(float*, float*, int, bool) override
    {
        TraceStandInOnce(&m_traced, "A floating number asked for its character's name tag", "the maps", ": it stays");
    }

private:
    bool m_traced = false;
};

NoNameTags g_noNameTags;

}

FloatingNumberMgr* FloatingNumberMgr::GetInstance()
{
    static FloatingNumberMgr instance;
    return &instance;
}

FloatingNumberMgr::FloatingNumberMgr()
    : m_engine(nullptr), m_texture(nullptr), m_nameTags("the floating numbers' name tags", &g_noNameTags), m_slots()
{
    for (int digit = 0; digit < DigitCount; ++digit)
    {
        const LONG left = kDigitLeft + kDigitStep * digit;
        // Digit 3 starts at 240 + 17 * 3 = 291 and its right edge is set to 307.
        const RECT source = { left, kDigitTop, left + 16, kDigitTop + 19 };
        m_digits[digit].SetSourceRect(source);
        m_digits[digit].SetSize(kDigitWidth, kDigitHeight);
    }
}

void FloatingNumberMgr::Initialize(IKepEngine* engine)
{
    // Frees the texture of an earlier call. It also nulls m_engine, so it has to run before the
    // new engine is stored.
    Release();
    m_engine = engine;
    Clear();
    if (m_engine == nullptr)
        return;
    if (m_engine->CreateKepTextureFromFile(kDigitTexture, 1, 0, D3DFMT_A8R8G8B8, &m_texture) != 0)
    {
        // Null makes Render draw nothing and keeps Release from touching a texture that was not
        // created.
        m_texture = nullptr;
        KepTraceA("The floating numbers' digits \"%s\" did not load: no numbers are drawn.\n", kDigitTexture);
    }
}

void FloatingNumberMgr::Release()
{
    if (m_texture != nullptr)
        m_texture->Release();
    m_texture = nullptr;
    m_engine = nullptr;
}

void FloatingNumberMgr::Clear()
{
    for (Slot& slot : m_slots)
        slot.m_active = 0;
}

int FloatingNumberMgr::Add(int characterId, float x, float y, int value, bool monster)
{
    if (value == 0)
        return -1;
    for (int index = 0; index < SlotCount; ++index)
    {
        Slot& slot = m_slots[index];
        if (slot.m_active != 0)
            continue;
        // Zeroes the fields not set below. Without it a reused slot would keep m_finished at 1 and
        // be freed by the next update, and m_rise would start at its old height.
        slot = Slot();
        slot.m_active = 1;
        slot.m_value = value;
        slot.m_anchorX = x;
        slot.m_anchorY = y;
        slot.m_characterId = characterId;
        slot.m_monster = monster ? 1 : 0;
        slot.m_state = StateBounce;
        // Zero was refused above, so this gives negative values two bounces and positive ones a
        // single bounce.
        slot.m_bouncesLeft = value < 1 ? 2 : 1;
        slot.m_scale = 1.0f;
        // A slot cleared halfway down a bounce would otherwise start shrinking below 1.
        slot.m_growing = 1;
        slot.m_drawX = x;
        slot.m_drawY = y;
        slot.m_alpha = 1.0f;
        return index;
    }
    return -1;
}

void FloatingNumberMgr::Update(float dt)
{
    for (Slot& slot : m_slots)
    {
        if (slot.m_active == 0)
            continue;
        // The finishing update only sets the flag, so the slot still counts as active until this
        // one.
        if (slot.m_finished != 0)
        {
            slot.m_active = 0;
            continue;
        }
        Advance(&slot, dt);
    }
}

void FloatingNumberMgr::Advance(Slot* slot, float dt)
{
    // The anchor is asked for again on each update, so the number follows its character in every
    // state. A negative id keeps the anchor given to Add.
    if (slot->m_characterId >= 0)
        m_nameTags.Get()->GetCharacterPosition(&slot->m_anchorX, &slot->m_anchorY, slot->m_characterId,
                                               slot->m_monster != 0);
    switch (slot->m_state)
    {
    case StateBounce:
        if (slot->m_growing != 0)
        {
            // Growing from 1 to 2 at 10 per second takes about 0.1 seconds and shrinking as long,
            // so a bounce lasts about 0.2 seconds.
            slot->m_scale += dt * kBounceRate;
            if (slot->m_scale >= kBounceScale)
            {
                slot->m_scale = kBounceScale;
                slot->m_growing = 0;
            }
        }
        else
        {
            slot->m_scale -= dt * kBounceRate;
            if (slot->m_scale <= 1.0f)
            {
                slot->m_scale = 1.0f;
                slot->m_growing = 1;
                // A bounce is counted when the scale is back at 1, so the rise begins at normal
                // size.
                if (--slot->m_bouncesLeft <= 0)
                    slot->m_state = StateRise;
            }
        }
        slot->m_drawX = slot->m_anchorX;
        slot->m_drawY = slot->m_anchorY;
        break;
    case StateRise:
        slot->m_rise += dt * kRiseRate;
        slot->m_drawX = slot->m_anchorX;
        // Subtracting the rise moves the number up the screen. 45 pixels at 70 per second take
        // about 0.64 seconds.
        slot->m_drawY = slot->m_anchorY - slot->m_rise;
        // The rise is not cut back to 45: with steps of 0.1 seconds it goes 42, 49, and the number
        // fades at 49.
        if (slot->m_rise >= kRiseHeight)
            slot->m_state = StateFade;
        break;
    case StateFade:
        // At 2 per second the fade from 1 to 0 takes half a second.
        slot->m_alpha -= dt * kFadeRate;
        slot->m_drawX = slot->m_anchorX;
        slot->m_drawY = slot->m_anchorY - slot->m_rise;
        if (slot->m_alpha <= 0.0f)
        {
            slot->m_alpha = 0.0f;
            slot->m_finished = 1;
        }
        break;
    default:
        break;
    }
}

void FloatingNumberMgr::Render()
{
    if (m_texture == nullptr)
        return;
    for (const Slot& slot : m_slots)
    {
        if (slot.m_active != 0)
            Draw(slot);
    }
}

void FloatingNumberMgr::Draw(const Slot& slot)
{
    // In 64 bits so that the most negative value has a magnitude too.
    const long long magnitude = std::llabs(static_cast<long long>(slot.m_value));
    // Positive values are drawn green, negative ones red.
    const float red = slot.m_value > 0 ? 0.0f : 1.0f;
    const float green = slot.m_value > 0 ? 1.0f : 0.0f;
    long long reach = 1;
    // Stops at the number's own length or at four digits: 305 draws 5, 0 and 3, while 12345 draws
    // only 2345.
    for (int position = 0; position < MaxDrawnDigits && magnitude >= reach; ++position, reach *= 10)
    {
        // The ten sprites are shared by all slots and may repeat within one number, as in 77, so
        // scale, colour and place are set anew before each draw.
        CSprite2D& sprite = m_digits[GetDigit(position, slot.m_value)];
        sprite.SetScale(slot.m_scale);
        sprite.SetColor(slot.m_alpha, red, green, 0.0f);
        // The spacing does not grow with the scale: the hundreds digit stays 42 pixels left of the
        // units throughout a bounce.
        sprite.SetPosition(slot.m_drawX - kDigitSpacing * static_cast<float>(position), slot.m_drawY);
        sprite.Render(m_texture);
    }
}

int FloatingNumberMgr::GetDigit(int position, int value)
{
    if (position < 0)
        return 0;
    long long magnitude = std::llabs(static_cast<long long>(value));
    // Drops one digit per step: for 305 at position 1 the magnitude becomes 30 and the answer is
    // 0. Reaching zero ends the loop early, so a large position costs nothing.
    for (int step = 0; step < position && magnitude != 0; ++step)
        magnitude /= 10;
    return static_cast<int>(magnitude % 10);
}

int FloatingNumberMgr::GetActiveCount() const
{
    int count = 0;
    for (const Slot& slot : m_slots)
        count += slot.m_active != 0 ? 1 : 0;
    return count;
}

IMapNameTags* FloatingNumberMgr::SetNameTags(IMapNameTags* nameTags)
{
    return m_nameTags.Set(nameTags);
}
