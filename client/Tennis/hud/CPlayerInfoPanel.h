#pragma once

class CTennisPlayer;
class IMatch;

// The column of player cards down the left edge during play: portrait, team backing, number
// badge and name; in game type 0 a connection indicator, in the guardian modes a hit-point bar
// whose trailing part slides toward the current value.
class CPlayerInfoPanel
{
public:
    static constexpr int kSlotCount = 7;
    static constexpr float kBarSpeed = 20.0f;

    explicit CPlayerInfoPanel(IMatch* match) : m_match(match) {}

    void ResetBars();
    void Update(float elapsedMs);
    void Render();

    // The hit-point display slot of a player (its id, or id - 6 for a computer partner), -1 for
    // none.
    static int HitPointSlot(const CTennisPlayer* player);
    // The portrait of a model (model + 5 for a partner's pet), 0 past the table's ten.
    static int PortraitIndex(int controlType, int model);
    float GetShownHitPoints(int slot) const { return slot >= 0 && slot < kSlotCount ? m_shown[slot] : 0.0f; }
    float GetTargetHitPoints(int slot) const { return slot >= 0 && slot < kSlotCount ? m_target[slot] : 0.0f; }
    int GetPartnerCount() const { return m_partnerCount; }

private:
    void RenderNormal();
    void RenderGuardian();
    void RenderCard(CTennisPlayer* player, float x, float y, bool guardianLayout);
    void RenderHitPoints(CTennisPlayer* player, float x, float y);
    void RenderConnection(const CTennisPlayer* player, int slot, float x, float y);

    IMatch* m_match;
    float m_shown[kSlotCount] = { 200, 200, 200, 200, 200, 200, 200 };
    float m_target[kSlotCount] = { 200, 200, 200, 200, 200, 200, 200 };
    int m_partnerCount = 0;
};
