#pragma once

#include "client/Tennis/players/CTennisPlayer.h"
#include "client/gui/windows/CSprite2D.h"
#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <vector>

class CFieldItemMgr;
class IKepEngine;
class IKepTextureHandle;
class IMatch;

// The guardian battles' item HUD: the local player's skill slots along the bottom with their uses
// left and a clock-wipe cool-down, its two items in the frames at the top left, and every match
// player's two items in a list on the left. Screen pixels of the 1024 x 768 screen. Built here with
// its sprites, wipe buffer and digits (engine only); the passes that read the match are in
// CItemSlotPanel_Draw.cpp.
class CItemSlotPanel
{
public:
    static constexpr int kMaxSlots = 5;
    static constexpr int kTrianglesPerSlot = 8;
    static constexpr int kVerticesPerSlot = kTrianglesPerSlot * 3;
    static constexpr int kWipeVertices = kMaxSlots * kVerticesPerSlot;
    static constexpr int kKeyMarkers = 6;
    static constexpr D3DCOLOR kWipeColour = D3DCOLOR_ARGB(150, 255, 255, 255);

    // Without an engine (or a device) nothing is made and nothing draws.
    explicit CItemSlotPanel(IKepEngine* engine);
    ~CItemSlotPanel();
    CItemSlotPanel(const CItemSlotPanel&) = delete;
    CItemSlotPanel& operator=(const CItemSlotPanel&) = delete;

    // A running cool-down is not restarted; one of 0 ms or less does not start.
    void StartCooldown(float durationMs);
    void AdvanceCooldown(float elapsedMs);
    void StopCooldown() { m_running = false; }
    bool IsCooldownRunning() const { return m_running; }
    float GetCooldownElapsed() const { return m_elapsed; }
    int32_t GetSlotCount() const { return m_slotCount; }

    // The wipe of one slot after elapsed of duration: its 24 vertices (8 triangles from the
    // centre, clockwise from the top centre), the shrinking triangle's outer vertex moved along
    // its edge. Answers how many whole eighths have passed (0 to 7): the triangles drawn start there.
    static int BuildWipe(int slot, float durationMs, float elapsedMs, GuiVertex out[kVerticesPerSlot]);
    // The uses left at x (their units' place), y: at most 999, units leftwards 6 pixels apart.
    void DrawNumber(int value, float x, float y);
    // The wipe over the slots below the slot count with the texture on stage 0; a cool-down past
    // its duration ends here instead.
    void DrawCooldown(IKepTextureHandle* texture);

    // The passes (CItemSlotPanel_Draw.cpp), in the HUD's order.
    void Draw(IMatch* match, const CFieldItemMgr& items);
    void DrawSlots(IMatch* match, const CFieldItemMgr& items);
    // DrawSlots' row of skill slots once the local player is known: five frames, the first ones
    // (as many as the records, at most five) bright with the records' icons and uses left, the
    // others dim; then the wipe over the bright ones.
    void DrawSkillSlots(const std::vector<CTennisPlayer::SkillRecord>& records, const CFieldItemMgr& items,
                        IKepTextureHandle* icons, IKepTextureHandle* wipeTexture);
    void DrawCurrentItems(IMatch* match, const CFieldItemMgr& items);
    void DrawPlayerList(IMatch* match, const CFieldItemMgr& items);
    void DrawKeyMarkers(IMatch* match);

    IDirect3DVertexBuffer9* GetWipeBuffer() const { return m_wipeBuffer; }

private:
    void SetupSprites();
    void CreateWipeBuffer();
    void DrawIcon(const CFieldItemMgr& items, int32_t definition, float x, float y, float scale, float alpha,
                  IKepTextureHandle* texture);

    IKepEngine* m_engine;
    CSprite2D m_currentFrame;
    CSprite2D m_nextFrame;
    CSprite2D m_slotFrame;
    CSprite2D m_keyMarkers[kKeyMarkers];
    IDirect3DVertexBuffer9* m_wipeBuffer = nullptr;
    float m_duration = 0.0f;
    float m_elapsed = 0.0f;
    bool m_running = false;
    int32_t m_slotCount = 2;
    IKepTextureHandle* m_digitTexture = nullptr;
    CSprite2D m_digits[10];
};
