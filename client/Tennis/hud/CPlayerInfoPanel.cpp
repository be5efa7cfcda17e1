/*
 * Lays out and draws the player cards, choosing who gets one and in what order by match mode, and
 * animates the hit-point bars. Drawing also feeds the animation: RenderHitPoints stores a player's
 * current points as the slot's target, and Update moves the shown value toward it, so a bar whose
 * card is not drawn keeps its old target. ResetBars sets both values equal and counts the computer
 * partners, a count RenderGuardian needs to place the cards below them.
 */
#include "client/Tennis/hud/CPlayerInfoPanel.h"

#include "client/Tennis/hud/HudDraw.h"
#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/config/CClientContext.h"
#include "client/gui/windows/CGuiFontCache.h"
#include "client/net/sessions/CGameNet.h"
#include "engine/include/IKepObject.h"

#include <cstdio>

namespace
{

// Rows 0 and 1 are for the players' own teams; rows 2 and 3 are picked by RenderCard for computer
// partners.
const HudRect kBackings[4] = {
    { 433, 323, 511, 386 }, { 433, 387, 511, 450 }, { 189, 228, 265, 291 }, { 270, 228, 348, 291 }
};
const HudRect kBadges[4] = {
    { 189, 204, 208, 215 }, { 189, 216, 208, 227 }, { 209, 204, 228, 215 }, { 209, 216, 228, 227 }
};
// Models 0 to 4 on HUD texture 4, pets (model + 5) on texture 6.
const HudRect kPortraits[10] = { { 0, 0, 63, 67 },      { 0, 68, 63, 135 }, { 128, 0, 191, 67 }, { 0, 136, 63, 203 },
                                 { 128, 68, 191, 135 }, { 0, 0, 63, 67 },   { 0, 68, 63, 135 },  { 0, 136, 63, 203 },
                                 { 0, 204, 63, 271 },   { 0, 272, 63, 339 } };
// One texel each, since the corners are inclusive. Stretched over the bar, it gives a plain
// colour.
const HudRect kBarLow = { 92, 278, 92, 278 };
const HudRect kBarMiddle = { 86, 278, 86, 278 };
const HudRect kBarHigh = { 80, 278, 80, 278 };
const HudRect kBarTrailing = { 98, 278, 98, 278 };
const HudRect kBarFrame = { 229, 204, 362, 219 };
const HudRect kConnection = { 4, 330, 4, 330 };
const float kCardStep = 68.0f;

bool IsComputerPartner(const CTennisPlayer* player)
{
    return player->GetId() > 9 || player->IsGuardianPartner();
}

bool IsGuardianMode()
{
    const int mode = IMatch::GetGuardianMode();
    return mode == 1 || mode == 2;
}

CGuiCachedFont* DefaultFont(DWORD style)
{
    return CGuiFontCache::GetInstance()->GetFont(g_clientContext.GetDefaultFontFace().c_str(),
                                                 g_clientContext.GetDefaultFontHeight(), style);
}

}

// Computer partners 10, 11 and 12 take slots 4, 5 and 6, after the court players' 0 to 3. An id
// such as 13 would give 7, which is past the arrays, so it returns -1.
int CPlayerInfoPanel::HitPointSlot(const CTennisPlayer* player)
{
    const int slot = IsComputerPartner(player) ? player->GetId() - 6 : player->GetId();
    return slot >= 0 && slot < kSlotCount ? slot : -1;
}

int CPlayerInfoPanel::PortraitIndex(int controlType, int model)
{
    const int portrait = controlType == CTennisPlayer::kPartner ? model + 5 : model;
    // A model from a record past the table shows the first portrait.
    return portrait >= 0 && portrait <= 9 ? portrait : 0;
}

// Fills every slot with 200, then gives partner slots their real hit points in guardian mode 2.
// Shown and target are set together so that no bar slides at the start. The partners must already
// be in the match, or m_partnerCount comes out too low and later cards overlap theirs.
void CPlayerInfoPanel::ResetBars()
{
    for (int slot = 0; slot < kSlotCount; ++slot)
        m_shown[slot] = m_target[slot] = 200.0f;
    m_partnerCount = 0;
    if (IMatch::GetGuardianMode() != 2)
        return;
    for (int index = 0; index < m_match->GetPlayerCount(); ++index)
    {
        CTennisPlayer* player = m_match->GetPlayer(index);
        const int id = player->GetId();
        // Ids 6 to 9 are spectators: only the computer partners 10 to 12 have partner slots.
        if (!player->IsGuardianPartner() || id < 10 || id > 12)
            continue;
        m_shown[id - 6] = m_target[id - 6] = static_cast<float>(player->GetHitPoints());
        ++m_partnerCount;
    }
}

void CPlayerInfoPanel::Update(float elapsedMs)
{
    // The speed is in hit points per second: a drop from 200 to 180 takes one second, whatever the
    // player's maximum.
    const float step = elapsedMs * 0.001f * kBarSpeed;
    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        // The step is cut off at the target, so a long frame cannot overshoot and make the bar
        // swing back and forth.
        if (m_shown[slot] < m_target[slot])
            m_shown[slot] = m_shown[slot] + step < m_target[slot] ? m_shown[slot] + step : m_target[slot];
        else if (m_shown[slot] > m_target[slot])
            m_shown[slot] = m_shown[slot] - step > m_target[slot] ? m_shown[slot] - step : m_target[slot];
    }
}

void CPlayerInfoPanel::Render()
{
    if (IsGuardianMode())
        RenderGuardian();
    else
        RenderNormal();
}

void CPlayerInfoPanel::RenderNormal()
{
    CTennisPlayer* local = m_match->GetLocalPlayer();
    if (local != nullptr && !local->IsSpectator())
        RenderCard(local, 0.0f, 5.0f, false);
    const int localId = local != nullptr ? local->GetId() : -1;
    if (g_clientContext.IsSinglesMatch())
    {
        // The two singles players have ids 0 and 1, so 1 - localId is the other one.
        if (CTennisPlayer* opponent = m_match->FindPlayerById(1 - localId))
            RenderCard(opponent, 0.0f, 73.0f, false);
        return;
    }
    const int gameType = IMatch::GetGameType();
    const bool online = gameType >= 0 && gameType <= 2;
    float opponentY = 141.0f;
    // The loop variable is an id, not an index, so gaps in the ids come back as null and are
    // skipped.
    for (int id = 0; id < m_match->GetPlayerCount(); ++id)
    {
        CTennisPlayer* player = m_match->FindPlayerById(id);
        if (player == nullptr || player == local || player->IsSpectator())
            continue;
        const int control = player->GetControlType();
        // The conditional binds last: online, a player needs remote or partner control to get a
        // card; otherwise, the test is an id of 3 or less.
        if (online ? control != CTennisPlayer::kRemote && control != CTennisPlayer::kPartner : id > 3)
            continue;
        if (local != nullptr && player->GetTeam() == local->GetTeam())
        {
            // The team-mate has the fixed place under the local card, while opponents stack from
            // 141 in steps of 68, the second at 209.
            RenderCard(player, 0.0f, 73.0f, false);
            continue;
        }
        RenderCard(player, 0.0f, opponentY, false);
        opponentY += kCardStep;
    }
}

void CPlayerInfoPanel::RenderGuardian()
{
    const int mode = IMatch::GetGuardianMode();
    if (mode == 2)
    {
        float y = 85.0f;
        for (int id = 10; id <= 12; ++id)
        {
            if (CTennisPlayer* partner = m_match->FindPlayerById(id))
            {
                RenderCard(partner, 0.0f, y, true);
                y += kCardStep;
            }
        }
    }
    // Moves the remaining cards below the partners. With two partners the offset is 136, so the
    // local card is at 221 and the next at 289.
    const float offset = mode == 2 ? m_partnerCount * kCardStep : 0.0f;
    CTennisPlayer* local = m_match->GetLocalPlayer();
    if (local != nullptr && !local->IsSpectator())
        RenderCard(local, 0.0f, offset + 85.0f, true);
    const int localId = local != nullptr ? local->GetId() : -1;
    if (g_clientContext.IsSinglesMatch())
    {
        if (CTennisPlayer* opponent = m_match->FindPlayerById(1 - localId))
            RenderCard(opponent, 0.0f, offset + 153.0f, true);
        return;
    }
    int card = 0;
    // The first pass draws the local player's team-mates and the second the others, so team-mates
    // come first whatever their ids. The card counter runs on across both passes, leaving no gap.
    // Without a local player, everyone falls into the second pass.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int id = 0; id <= 3; ++id)
        {
            CTennisPlayer* player = m_match->FindPlayerById(id);
            if (player == nullptr || player == local || player->IsSpectator())
                continue;
            const bool mate = local != nullptr && player->GetTeam() == local->GetTeam();
            if (mate != (pass == 0))
                continue;
            RenderCard(player, 0.0f, offset + 153.0f + kCardStep * card++, true);
        }
    }
}

void CPlayerInfoPanel::RenderCard(CTennisPlayer* player, float x, float y, bool guardianLayout)
{
    const bool partner = player->GetControlType() == CTennisPlayer::kPartner;
    const int portrait = PortraitIndex(player->GetControlType(), player->GetModel());
    int team = player->GetTeam();
    int slot = player->GetId();
    const bool computerPartner = IsComputerPartner(player);
    if (computerPartner)
    {
        // A computer partner's backing follows its model instead of its team: models up to 2 use
        // row 2, higher ones row 3.
        team = player->GetModel() > 2 ? 3 : 2;
        slot = player->GetId() - 6;
    }
    if (team >= 0 && team <= 3)
        DrawHudQuad(m_match->GetHudTexture(4), kBackings[team], x + 21.0f, y + 9.0f, 79.0f, 64.0f);
    if (CGuiCachedFont* font = DefaultFont(4))
    {
        const wchar_t* name = partner ? player->GetPetName() : player->GetName();
        font->DrawTextInRect(CGuiRect(static_cast<int>(x) + 80, static_cast<int>(y) + 35, static_cast<int>(x) + 280,
                                      static_cast<int>(y) + 51),
                             name, 2, 0xFF000000, 0xFFFFFFFF);
    }
    HudRect source = kPortraits[portrait];
    IKepObject* model = player->GetModelObject();
    if (guardianLayout && computerPartner && model != nullptr)
    {
        int variant = 0;
        int skin = 0;
        model->GetPartSelection(0, &variant, &skin);
        // The skins of a portrait lie side by side, 64 texels apart, so skin 2 moves the source
        // 128 to the right. Both edges must move or the width changes.
        if (skin > 0)
            source.left += 64 * skin, source.right += 64 * skin;
    }
    DrawHudQuad(m_match->GetHudTexture(portrait >= 5 ? 6 : 4), source, x, y, 64.0f, 68.0f);
    // Badges exist for the court slots 0 to 3 only; the computer partners' 4 to 6 show none.
    if (slot >= 0 && slot <= 3)
        DrawHudQuad(m_match->GetHudTexture(4), kBadges[slot], x + 56.0f, y + 40.0f, 20.0f, 12.0f);
    if (guardianLayout)
        RenderHitPoints(player, x, y);
    // Guardian partners show the grade of slot 0, because their own slots lie above the court
    // players' range.
    if (IMatch::GetGameType() == 0)
        RenderConnection(player, player->IsGuardianPartner() ? 0 : slot, x, y);
}

void CPlayerInfoPanel::RenderHitPoints(CTennisPlayer* player, float x, float y)
{
    int maximum = player->GetMaxHitPoints();
    // The maximum divides the bar widths below, so it must not be zero.
    if (maximum <= 0)
        maximum = 1;
    const int hitPoints = player->GetHitPoints();
    const int slot = HitPointSlot(player);
    // Sets the goal for the next Update. A player without a slot has no stored value and gets a
    // trailing bar equal to the current one.
    if (slot >= 0)
        m_target[slot] = static_cast<float>(hitPoints);
    // With a maximum of 200, up to 40 points is low, up to 100 is middle, and anything above is
    // high.
    const HudRect& colour = hitPoints <= 0.2f * maximum ? kBarLow : hitPoints <= 0.5f * maximum ? kBarMiddle : kBarHigh;
    IKepTextureHandle* texture = m_match->GetHudTexture(4);
    DrawHudQuad(texture, kBarFrame, x + 48.0f, y + 53.0f, 134.0f, 16.0f);
    const float shown = slot >= 0 ? m_shown[slot] : static_cast<float>(hitPoints);
    // Drawn before the current bar so that only the excess stays visible. With 150 shown, 100
    // current and a maximum of 200, the widths are 97.5 and 65, leaving a 32.5-pixel strip that
    // shrinks as Update catches up.
    DrawHudQuad(texture, kBarTrailing, x + 50.0f, y + 55.0f, shown * 130.0f / maximum, 12.0f);
    DrawHudQuad(texture, colour, x + 50.0f, y + 55.0f, hitPoints * 130.0f / static_cast<float>(maximum), 12.0f);
    char text[32];
    std::snprintf(text, sizeof(text), "%d/%d", hitPoints, maximum);
    wchar_t wide[32];
    int length = 0;
    // The text holds just digits, a slash and perhaps a minus sign, so widening each character
    // keeps its meaning. Two ints and the slash fit in 32 characters with the terminator.
    for (; text[length] != '\0'; ++length)
        wide[length] = static_cast<wchar_t>(text[length]);
    wide[length] = L'\0';
    if (CGuiCachedFont* font = DefaultFont(5))
        font->DrawTextInRect(CGuiRect(static_cast<int>(x) + 70, static_cast<int>(y) + 56, static_cast<int>(x) + 170,
                                      static_cast<int>(y) + 69),
                             wide, 2, 0xFF000000, 0xFFFFFFFF);
}

void CPlayerInfoPanel::RenderConnection(const CTennisPlayer*, int slot, float x, float y)
{
    IKepTextureHandle* texture = m_match->GetHudTexture(4);
    // A dark plate one pixel larger than the bars on each side: four bars at a pitch of 5 plus the
    // border make 21 by 6.
    DrawHudQuadColour(texture, kConnection, x + 63.0f, y + 5.0f, 21.0f, 6.0f, 0xFF000000);
    CGameNet* session = GetGameNet();
    // Without a session the grade is -1, which matches no case below and leaves all four bars with
    // zero alpha.
    const int grade = session != nullptr ? session->GetPingGrade(slot) : -1;
    static const D3DCOLOR kRed = 0xFFFF0000;
    static const D3DCOLOR kYellow = 0xFFFFFF00;
    static const D3DCOLOR kGreen = 0xFF00FF00;
    for (int bar = 0; bar < 4; ++bar)
    {
        D3DCOLOR colour = 0x00000000;
        // Grade 0 lights one red bar, 1 two yellow, 2 three yellow and 3 all four in green.
        if (grade == 0 && bar < 1)
            colour = kRed;
        else if ((grade == 1 && bar < 2) || (grade == 2 && bar < 3))
            colour = kYellow;
        else if (grade == 3)
            colour = kGreen;
        DrawHudQuadColour(texture, kConnection, x + 64.0f + 5.0f * bar, y + 6.0f, 4.0f, 4.0f, colour);
    }
}
