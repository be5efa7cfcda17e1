/*
 * Draws the item HUD from the match's current state, in passes that each fetch the local player
 * and textures they need. Frames and skill slots go first, then the current items over their
 * frames, the player list and the key markers. Without a local player just the two item frames and
 * the key markers appear. DrawSkillSlots also sets the slot count that the cool-down wipe in the
 * panel's other half relies on.
 */
#include "client/Tennis/items/CItemSlotPanel.h"

#include "client/Tennis/items/CFieldItemMgr.h"
#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/config/CClientContext.h"

#include <vector>

namespace
{

const int kFrameTexture = 4;
const int kIconTexture = 5;
// Listed rather than computed because the spacing is uneven: the first gap is 55 pixels, the
// others 56.
const float kSlotIconX[CItemSlotPanel::kMaxSlots] = { 370.0f, 425.0f, 481.0f, 537.0f, 593.0f };
const float kSmallIconScale = 0.6956f;
const float kListIconScale = 0.3188f;

// The uses' shift left of a slot's x + 19 by their number of digits.
float CountShift(int count)
{
    // DrawNumber grows leftwards from the units, so longer numbers need their units further right.
    // In slot 0 the units land at 376, 382 or 389 for one, two or three digits, which keeps the
    // leading digit at 376 or 377.
    if (count < 10)
        return 13.0f;
    return count < 100 ? 7.0f : 0.0f;
}

}

void CItemSlotPanel::Draw(IMatch* match, const CFieldItemMgr& items)
{
    if (match == nullptr)
        return;
    DrawSlots(match, items);
    DrawCurrentItems(match, items);
    DrawPlayerList(match, items);
    DrawKeyMarkers(match);
}

// A definition without an icon draws nothing.
void CItemSlotPanel::DrawIcon(const CFieldItemMgr& items, int32_t definition, float x, float y, float scale,
                              float alpha, IKepTextureHandle* texture)
{
    const FieldItemIcon* icon = items.GetIcon(definition);
    if (icon == nullptr)
        return;
    // The icon entries are shared by every definition with their icon number; each draw sets its own place.
    CSprite2D& sprite = const_cast<FieldItemIcon*>(icon)->m_sprite;
    sprite.SetPosition(x, y);
    sprite.SetScale(scale);
    sprite.SetAlpha(alpha);
    sprite.Render(texture);
}

void CItemSlotPanel::DrawSlots(IMatch* match, const CFieldItemMgr& items)
{
    IKepTextureHandle* frames = match->GetHudTexture(kFrameTexture);
    m_currentFrame.Render(frames);
    m_nextFrame.Render(frames);
    CTennisPlayer* local = match->GetLocalPlayer();
    if (local == nullptr)
        return;
    // Comes before the records are fetched, so the slots show them as they stand after this call.
    local->UpdateItemKeys();
    DrawSkillSlots(local->GetSkillRecords(), items, match->GetHudTexture(kIconTexture), match->GetBlackTexture());
}

void CItemSlotPanel::DrawSkillSlots(const std::vector<CTennisPlayer::SkillRecord>& records, const CFieldItemMgr& items,
                                    IKepTextureHandle* icons, IKepTextureHandle* wipeTexture)
{
    // Records past the fifth are ignored. Invalid records still count, so such a slot gets a
    // bright frame and the wipe but no icon or number.
    m_slotCount = records.size() < static_cast<size_t>(kMaxSlots) ? static_cast<int32_t>(records.size()) : kMaxSlots;
    for (int slot = 0; slot < kMaxSlots; ++slot)
    {
        const bool shown = slot < m_slotCount;
        // The frame is 56 pixels wide and starts 4 pixels left of and above the 48 pixel wipe
        // square, which centres the wipe in it.
        m_slotFrame.SetPosition(376.0f + 56.0f * slot, 705.0f);
        m_slotFrame.SetAlpha(shown ? 1.0f : 0.3f);
        m_slotFrame.Render(icons);
        // The shown test must come first: it keeps the index inside the records.
        if (!shown || !records[static_cast<size_t>(slot)].m_valid)
            continue;
        const CTennisPlayer::SkillRecord& record = records[static_cast<size_t>(slot)];
        DrawIcon(items, record.m_definition, kSlotIconX[slot], 698.0f, kSmallIconScale,
                 record.m_usesLeft > 0 ? 1.0f : 0.35f, icons);
        DrawNumber(record.m_usesLeft, kSlotIconX[slot] + 19.0f - CountShift(record.m_usesLeft), 704.0f);
    }
    // Drawn after the loop so the translucent wipe lies over the icons. It is called even with no
    // records, which lets a finished cool-down end.
    DrawCooldown(wipeTexture);
}

void CItemSlotPanel::DrawCurrentItems(IMatch* match, const CFieldItemMgr& items)
{
    const CTennisPlayer* local = match->GetLocalPlayer();
    if (local == nullptr)
        return;
    int32_t first = -1;
    int32_t second = -1;
    local->GetItemSlotIds(&first, &second);
    // An empty first slot hides the second item as well.
    if (first < 0)
        return;
    IKepTextureHandle* icons = match->GetHudTexture(kIconTexture);
    DrawIcon(items, first, 16.0f, 7.0f, 1.0f, 1.0f, icons);
    if (second >= 0)
        DrawIcon(items, second, 84.0f, -3.0f, kSmallIconScale, 1.0f, icons);
}

void CItemSlotPanel::DrawPlayerList(IMatch* match, const CFieldItemMgr& items)
{
    const CTennisPlayer* local = match->GetLocalPlayer();
    if (local == nullptr)
        return;
    // The leading null rows stay blank and push the local player down: with a partner count of 1
    // it stands in row 1.
    std::vector<const CTennisPlayer*> rows(static_cast<size_t>(items.GetPartnerCount()), nullptr);
    rows.push_back(local);
    if (g_clientContext.IsSinglesMatch())
    {
        // Makes sure row 1 exists before it is assigned; with a partner count of 0 there is just
        // the local player's row so far.
        if (rows.size() < 2)
            rows.resize(2, nullptr);
        // Singles players have ids 0 and 1, so this gives the other one. If that player is not
        // found, the row stays empty.
        rows[1] = match->FindPlayerById(1 - local->GetId());
    }
    else
    {
        // The first round takes the local player's team and the second everyone else, so
        // team-mates are listed above opponents.
        for (int ownTeam = 1; ownTeam >= 0; --ownTeam)
        {
            for (int index = 0; index < match->GetPlayerCount(); ++index)
            {
                const CTennisPlayer* player = match->GetPlayer(index);
                if (player == local || player->GetId() >= 4 || player->GetControlType() == CTennisPlayer::kLocal)
                    continue;
                if ((player->GetTeam() == local->GetTeam()) == (ownTeam == 1))
                    rows.push_back(player);
            }
        }
    }
    IKepTextureHandle* icons = match->GetHudTexture(kIconTexture);
    for (size_t row = 0; row < rows.size(); ++row)
    {
        if (rows[row] == nullptr)
            continue;
        int32_t first = -1;
        int32_t second = -1;
        rows[row]->GetItemSlotIds(&first, &second);
        // The height follows the row number, so skipped rows keep their gap: row 0 is at 77, row 2
        // at 213.
        const float y = 77.0f + 68.0f * static_cast<float>(row);
        // Unlike in DrawCurrentItems, each item is drawn on its own, even when the other slot is
        // empty.
        if (first >= 0)
            DrawIcon(items, first, 43.0f, y, kListIconScale, 1.0f, icons);
        if (second >= 0)
            DrawIcon(items, second, 65.0f, y, kListIconScale, 1.0f, icons);
    }
}

void CItemSlotPanel::DrawKeyMarkers(IMatch* match)
{
    IKepTextureHandle* frames = match->GetHudTexture(kFrameTexture);
    for (CSprite2D& marker : m_keyMarkers)
        marker.Render(frames);
}
