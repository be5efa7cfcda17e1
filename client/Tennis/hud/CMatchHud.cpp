/*
 * Keeps the state of a match's overlay and draws it: timed banners, a countdown and a guardian
 * entrance, with the score board and cinema bars held as members. The start calls zero a clock and
 * often play or schedule a sound. Update advances the clocks, and Render turns each banner's
 * elapsed time into a position and an opacity, so drawing changes no banner state. Each kind of
 * banner has one slot: starting it again restarts it, while different kinds can run together.
 * ResetScoreBoard clears the display but keeps the score.
 */
#include "client/Tennis/hud/CMatchHud.h"

#include "client/Tennis/hud/HudDraw.h"
#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/match/IMatchSound.h"
#include "client/Tennis/match/IMatchStageHost.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/config/RunTrace.h"

#include <cmath>

namespace
{

const float kSlide = 0.5f;
const float kHold = 1.0f;

// The corners are inclusive texel positions: columns 0 to 374 make the 375 pixels of width that
// RenderBanner draws, and rows 187 to 370 make the 184 of height.
const HudRect kOddGameSprite = { 0, 187, 374, 370 };
const HudRect kGameEndSprite = { 322, 0, 511, 86 };
const HudRect kGuardianHead = { 0, 415, 405, 511 };
const HudRect kRoundTail = { 264, 91, 511, 182 };
const HudRect kRoundHead = { 0, 0, 148, 89 };
const HudRect kRoundHeadAlt = { 149, 0, 311, 89 };
const HudRect kGamePointHead = { 375, 318, 511, 371 };
const HudRect kMatchPointHead = { 359, 372, 511, 427 };
const HudRect kPointTail = { 359, 428, 511, 482 };
const HudRect kDecidingGameSprite = { 0, 319, 282, 390 };

// The anchor of a banner that slides in from `from` to the centre, holds, and slides out to `to`.
float SlideX(float elapsed, float from, float to)
{
    // 512 is half of the 1024-pixel screen. From -327, a quarter of a second is half the slide:
    // -327 + 839 * 0.25 / 0.5 = 92.5.
    const float centre = 512.0f;
    if (elapsed < kSlide)
        return from + (centre - from) * elapsed / kSlide;
    if (elapsed < kSlide + kHold)
        return centre;
    const float out = elapsed - kSlide - kHold;
    return out < kSlide ? centre + (to - centre) * out / kSlide : to;
}

// Total seconds each banner shows; the deciding-game banner blinks until cleared.
float BannerLength(int banner)
{
    switch (banner)
    {
    case CMatchHud::kOddGame:
        // These are the phases RenderBanner draws: 2.4 s unseen, 0.3 s fading in, 0.5 s at full
        // strength and 0.3 s fading out, 3.5 s in all. Change both together.
        return 2.4f + 0.3f + 0.5f + 0.3f;
    case CMatchHud::kGameEnd:
        return 2.0f;
    case CMatchHud::kDecidingGame:
        // A negative length means no time limit, so UpdateBanner leaves this banner up until Setup
        // or ResetScoreBoard takes it down.
        return -1.0f;
    default:
        return kSlide + kHold + kSlide;
    }
}

void PlayAfter(float delaySeconds, int sound)
{
    if (delaySeconds > 0.0f)
        GetMatchSound()->PlayEffectSoundDelayed(delaySeconds, sound, false);
    else
        GetMatchSound()->PlayEffectSound(sound, false);
}

}

CMatchHud::CMatchHud(IMatch* match) : m_match(match), m_board(match)
{
}

void CMatchHud::Setup()
{
    m_bars.Hide();
    for (BannerState& banner : m_banners)
        banner = BannerState();
    m_countdownRunning = false;
    m_countdownElapsed = 0.0f;
    m_countdownTime = 0.0f;
    m_board.Setup();
    m_guardianRunning = m_guardianShowPending = m_guardianShotPending = false;
    m_guardianElapsed = 0.0f;
}

// Stores the points and keeps the deuce count. Each call with a tie above 2 counts one more deuce,
// so 3-3 gives 1 and 4-4 gives 2; call it once per change of score. 0-0 starts a new count, while
// 1-1, 2-2 and uneven scores leave it alone, which lets the board recognise an advantage at 4-3.
void CMatchHud::SetScore(int a, int b)
{
    m_board.m_pointsA = a;
    m_board.m_pointsB = b;
    if (a != b)
        return;
    if (a > 2)
        ++m_board.m_deuceCount;
    else if (a == 0)
        m_board.m_deuceCount = 0;
}

void CMatchHud::StartScoreAnimation(float delaySeconds)
{
    m_board.StartScoreCall(delaySeconds);
}

void CMatchHud::SetGameCount(int a, int b)
{
    m_board.m_gamesA = a;
    m_board.m_gamesB = b;
    GetMatchSound()->PlayEffectSound(55, false);
}

void CMatchHud::ShowGameCountPanel()
{
    m_board.ShowGameCountPanel();
}

// Restarts the banner's clock even if it is already showing. The index is not checked here, so
// callers must pass a value below kBannerCount.
void CMatchHud::StartBanner(int banner, bool alt)
{
    BannerState& state = m_banners[banner];
    state.shown = true;
    state.alt = alt;
    state.elapsed = 0.0f;
}

void CMatchHud::ShowOddGameBanner()
{
    StartBanner(kOddGame, false);
    // The sound waits for the 2.4 s in which the banner is still transparent, so it starts with
    // the fade-in.
    PlayAfter(2.4f, 52);
}

void CMatchHud::PlayGameEndAnimation()
{
    StartBanner(kGameEnd, false);
    PlayAfter(0.0f, 58);
}

// Arms the entrance that UpdateGuardianRound plays out. Each pending flag lets its step happen
// once per call of this method.
void CMatchHud::StartRoundPlay()
{
    StartBanner(kGuardianRound, false);
    PlayAfter(0.0f, 150);
    m_guardianRunning = true;
    m_guardianShowPending = true;
    m_guardianShotPending = true;
    m_guardianElapsed = 0.0f;
}

void CMatchHud::ShowRoundStartBanner()
{
    StartBanner(kRoundStart, false);
    PlayAfter(0.0f, 54);
}

void CMatchHud::ShowRoundStartBannerAlt()
{
    StartBanner(kRoundStart, true);
    PlayAfter(0.0f, 60);
}

void CMatchHud::ShowGamePointBanner()
{
    StartBanner(kGamePoint, false);
    // 1.5 s is kSlide + kHold, so the sound comes as the banner begins to slide out.
    PlayAfter(1.5f, 64);
}

void CMatchHud::ShowMatchPointBanner()
{
    StartBanner(kGamePoint, true);
    PlayAfter(1.5f, 57);
}

void CMatchHud::ShowDecidingGameBanner()
{
    StartBanner(kDecidingGame, false);
    PlayAfter(1.5f, 61);
}

void CMatchHud::ShowCinemaBars()
{
    m_bars.Show();
}

void CMatchHud::ResetScoreBoard()
{
    // Clearing the flag is enough, because StartBanner sets the other fields again before the next
    // showing.
    for (BannerState& banner : m_banners)
        banner.shown = false;
    // Kept: the countdown's running flag does not change.
    m_countdownDone = false;
    m_board.Reset();
    m_bars.Hide();
}

// Starts the countdown with true and stops it with false. Either way the clocks and the done flag
// are cleared, so read IsCountdownDone before calling this again.
void CMatchHud::StartCountdown(bool on)
{
    m_countdownElapsed = 0.0f;
    m_countdownTime = 0.0f;
    m_countdownRunning = on;
    m_countdownDone = false;
}

bool CMatchHud::IsBannerShown(int banner) const
{
    return banner >= 0 && banner < kBannerCount && m_banners[banner].shown;
}

int CMatchHud::GetCountdownDigit() const
{
    if (!m_countdownRunning || m_countdownElapsed < kCountdownDelay)
        return -1;
    // The cast drops the fraction: after 3.2 s of counting, 10 - 3.2 = 6.8 shows 6, and the last
    // second shows 0.
    const int digit = static_cast<int>(kCountdownTime - m_countdownTime);
    if (digit < 0)
        return 0;
    // At the very start the difference can still be 10, which has no single digit, so it is held
    // at 9.
    return digit > 9 ? 9 : digit;
}

bool CMatchHud::IsScoreBoardDrawn() const
{
    const int guardianMode = IMatch::GetGuardianMode();
    if (guardianMode == 1 || guardianMode == 2)
        return false;
    const int gameType = IMatch::GetGameType();
    if (gameType == 0 || gameType == 2 || gameType == 4 || gameType == 6)
        return true;
    return gameType == 5 && GetMatchStageHost()->GetCurrentScene() == SceneKind::QuestRoom;
}

void CMatchHud::UpdateBanner(int banner, float dt)
{
    BannerState& state = m_banners[banner];
    if (!state.shown)
        return;
    state.elapsed += dt;
    const float length = BannerLength(banner);
    if (length >= 0.0f && state.elapsed >= length)
        state.shown = false;
}

void CMatchHud::UpdateGuardianRound(float dt)
{
    if (!m_guardianRunning)
        return;
    // The clock runs even while no guardian is found, so a guardian that appears late gets its
    // overdue steps at the next update.
    m_guardianElapsed += dt;
    CTennisPlayer* guardian = nullptr;
    for (int index = 0; index < m_match->GetPlayerCount() && guardian == nullptr; ++index)
    {
        CTennisPlayer* player = m_match->GetPlayer(index);
        if (player->IsGuardian())
            guardian = player;
    }
    if (guardian == nullptr)
        return;
    if (m_guardianElapsed >= 1.0f && m_guardianShowPending)
    {
        guardian->SetShown(true);
        TraceRunLine("match guardian shown at %.0f,%.0f\n", guardian->GetPosition().x, guardian->GetPosition().z);
        m_match->PlayEffect(22, 1.0f, &guardian->GetPosition(), nullptr, nullptr);
        GetMatchSound()->PlayEffectSound(148, false);
        m_guardianShowPending = false;
    }
    // The steps are separate tests rather than alternatives, so one long frame can show the
    // guardian and play the shot in the right order.
    if (m_guardianElapsed >= 1.5f && m_guardianShotPending)
    {
        guardian->PlayGuardianShot();
        m_guardianShotPending = false;
    }
    if (m_guardianElapsed >= 4.0f)
    {
        // The sequence keeps running with both pending flags already down, so later rounds of the
        // clock do nothing but hide the guardian again.
        m_guardianElapsed = 0.0f;
        // The sequence hides it every 4 s: only the first hiding is news.
        if (guardian->IsShown())
            TraceRunLine("match guardian hidden\n");
        guardian->SetShown(false);
    }
}

void CMatchHud::Update(float elapsedMs)
{
    const float dt = elapsedMs * 0.001f;
    for (int banner = 0; banner < kBannerCount; ++banner)
        UpdateBanner(banner, dt);
    if (m_countdownRunning)
    {
        m_countdownElapsed += dt;
        // The ten seconds start to count after the two-second delay, so the done flag rises about
        // 12 s after StartCountdown(true).
        if (m_countdownElapsed >= kCountdownDelay)
            m_countdownTime += dt;
        if (m_countdownTime >= kCountdownTime)
        {
            m_countdownDone = true;
            m_countdownRunning = false;
        }
    }
    // Mind the units: the board takes milliseconds, the bars and the guardian round take seconds.
    m_board.Update(elapsedMs);
    m_bars.Update(dt);
    UpdateGuardianRound(dt);
}

void CMatchHud::RenderBanner(int banner) const
{
    const BannerState& state = m_banners[banner];
    if (!state.shown)
        return;
    const float t = state.elapsed;
    IKepTextureHandle* banners = m_match->GetHudTexture(0);
    switch (banner)
    {
    case kOddGame:
    {
        // Stays 0 until 2.4 s, so the banner is active but invisible. At 2.55 s it is 0.5, and at
        // 3.35 s it is back at 0.5 on the way out.
        float alpha = 0.0f;
        if (t >= 2.4f && t < 2.7f)
            alpha = (t - 2.4f) / 0.3f;
        else if (t >= 2.7f && t < 3.2f)
            alpha = 1.0f;
        else if (t >= 3.2f)
            alpha = 1.0f - (t - 3.2f) / 0.3f;
        DrawHudQuad(banners, kOddGameSprite, 324.5f, 292.0f, 375.0f, 184.0f, alpha);
        break;
    }
    case kGameEnd:
        DrawHudQuad(banners, kGameEndSprite, 417.0f, 600.0f, 190.0f, 87.0f, t < 1.0f ? 1.0f : 1.0f - (t - 1.0f));
        break;
    case kGuardianRound:
    {
        // x is the middle of the two sprites joined: 406 + 248 = 654 wide, half of which is 327.
        // Starting at -327 and ending at 1024 + 327 puts the pair just off either edge.
        const float x = SlideX(t, -327.0f, 1351.0f);
        DrawHudQuad(m_match->GetHudTexture(4), kGuardianHead, x - 327.0f, 310.0f, 406.0f, 92.0f);
        DrawHudQuad(banners, kRoundTail, x + 79.0f, 310.0f, 248.0f, 92.0f);
        break;
    }
    case kRoundStart:
    {
        // Half the joined width again: (163 + 248) / 2 = 205.5 for the second form and (149 + 248)
        // / 2 = 198.5 for the first.
        const float offset = state.alt ? 205.5f : 198.5f;
        const float x = SlideX(t, -offset, 1024.0f + offset);
        if (state.alt)
            DrawHudQuad(banners, kRoundHeadAlt, x - 205.5f, 310.0f, 163.0f, 90.0f);
        else
            DrawHudQuad(banners, kRoundHead, x - 198.5f, 310.0f, 149.0f, 90.0f);
        DrawHudQuad(banners, kRoundTail, x - (state.alt ? 42.5f : 49.5f), 310.0f, 248.0f, 92.0f);
        break;
    }
    case kGamePoint:
    {
        const float offset = state.alt ? 153.0f : 145.0f;
        // The ends are swapped compared with the round banners, so this one enters from the right
        // and leaves on the left.
        const float x = SlideX(t, 1024.0f + offset, -offset);
        if (state.alt)
            DrawHudQuad(banners, kMatchPointHead, x - 153.0f, 402.0f, 153.0f, 56.0f);
        else
            DrawHudQuad(banners, kGamePointHead, x - 145.0f, 402.0f, 137.0f, 54.0f);
        DrawHudQuad(banners, kPointTail, state.alt ? x : x - 8.0f, 402.0f, 153.0f, 55.0f);
        break;
    }
    case kDecidingGame:
    {
        float x = 512.0f;
        float y = 402.0f;
        float alpha = 1.0f;
        // 1165.5 is 1024 plus half the sprite's 283 pixels, just beyond the right edge.
        if (t < kSlide)
            x = 1165.5f + (512.0f - 1165.5f) * t / kSlide;
        else if (t >= kSlide + kHold && t < 2.0f * kSlide + kHold)
            y = 402.0f + (696.0f - 402.0f) * (t - kSlide - kHold) / kSlide;
        else if (t >= 2.0f * kSlide + kHold)
        {
            y = 696.0f;
            // Down to 0 in 1 s and back up in 1 s, until the banner is cleared.
            const float blink = std::fmod(t - 2.0f * kSlide - kHold, 2.0f);
            // At t = 2.5 the alpha is 0.5, at t = 3 it is 0, and at t = 3.5 it is 0.5 again.
            alpha = blink < 1.0f ? 1.0f - blink : blink - 1.0f;
        }
        DrawHudQuad(m_match->GetHudTexture(2), kDecidingGameSprite, x - 141.5f, y, 283.0f, 72.0f, alpha);
        break;
    }
    default:
        break;
    }
}

void CMatchHud::Render()
{
    if (IsScoreBoardDrawn())
        m_board.Render();
    for (int banner = 0; banner < kBannerCount; ++banner)
        RenderBanner(banner);
    const int digit = GetCountdownDigit();
    HudRect source;
    if (digit >= 0 && LargeDigitRect(digit, &source))
        DrawHudQuad(m_match->GetHudTexture(1), source, 465.0f, 20.0f, 93.0f, 113.0f);
    m_bars.Render(m_match->GetHudTexture(1));
}
