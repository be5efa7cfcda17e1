/*
 * Shows the score in three ways: a panel that slides across the centre for each call, a fading
 * count of games, and a standing score in the corner. StartScoreCall plays or schedules the sounds
 * at once and leaves the panel pending; Update waits out the same delay, starts the panel with its
 * flash, and steps three independent state machines. Render reads the stored points at draw time,
 * so the owner must store them before starting a call. The panel's backings and the game count
 * share m_countAlpha, so starting either one changes the other's opacity.
 */
#include "client/Tennis/hud/CScoreBoard.h"

#include "client/Tennis/hud/HudDraw.h"
#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/match/IMatchSound.h"

namespace
{

// Start and end lie equally far from the centre, 825 pixels each way, so the panel enters and
// leaves at the same speed.
const float kStartX = 1337.0f;
const float kCentreX = 512.0f;
const float kEndX = -313.0f;
const float kSlideTime = 0.3f;
const float kPulsePeriod = 0.3f;
const float kHoldTime = 0.7f;
const int kPulseTarget = 2;
const float kCountFade = 0.5f;
const float kCountHold = 0.8f;
const float kFlashHold = 1.0f;
const float kFlashCeiling = 0.8f;
const float kFlashFade = 0.6f;
const float kCentreY = 384.0f;
const float kCornerY = 721.0f;

const HudRect kBackLeft = { 0, 226, 166, 318 };
const HudRect kBackRight = { 167, 226, 367, 318 };
const HudRect kDash = { 219, 0, 290, 120 };
const HudRect kDeuceLabel = { 0, 121, 312, 225 };
const HudRect kAdvantageLabel = { 0, 0, 218, 120 };
// A tiny patch of two by two texels, which Render stretches into the band across the screen.
const HudRect kFlashStrip = { 250, 240, 251, 241 };
const HudRect kTicks[3] = { { 105, 121, 129, 153 }, { 130, 121, 154, 153 }, { 155, 121, 179, 153 } };
const HudRect kLeftEmblem = { 21, 118, 62, 160 };
const HudRect kRightEmblem = { 63, 118, 104, 160 };
const HudRect kSmallSeparator = { 0, 74, 35, 117 };
const HudRect kSmallDeuce = { 255, 118, 377, 161 };
const HudRect kSmallAdvantage = { 180, 118, 254, 161 };

// Love, 15, 30 and 40 of each pair of points; 0 calls nothing.
const int kCalls[4][4] = { { 0, 35, 36, 37 }, { 38, 39, 40, 41 }, { 42, 43, 44, 45 }, { 46, 47, 48, 53 } };

void PlayAfter(float delaySeconds, int sound)
{
    if (delaySeconds > 0.0f)
        GetMatchSound()->PlayEffectSoundDelayed(delaySeconds, sound, false);
    else
        GetMatchSound()->PlayEffectSound(sound, false);
}

// Moves value toward target by step, never past it; true once there.
bool Approach(float* value, float target, float step)
{
    // Landing exactly on the target matters, because the comparison at the end is exact and the
    // state machines move on only when it holds. Whatever is left of the step is dropped.
    if (*value < target)
    {
        *value += step;
        if (*value >= target)
            *value = target;
    }
    else if (*value > target)
    {
        *value -= step;
        if (*value <= target)
            *value = target;
    }
    return *value == target;
}

}

void CScoreBoard::Setup()
{
    m_gamesA = m_gamesB = m_pointsA = m_pointsB = 0;
    m_deuceCount = 0;
    m_pulsePhase = 0;
    m_panelShown = m_countShown = m_flashShown = false;
    m_panelState = m_countState = m_flashState = 0;
    m_panelX = kStartX;
    m_panelScale = 1.0f;
}

// Picks the sounds from the points stored now, so set the score first. The panel itself appears
// later, from Update.
void CScoreBoard::StartScoreCall(float delaySeconds)
{
    m_callDelay = delaySeconds;
    m_callPending = true;
    PlayCallSounds(delaySeconds);
}

void CScoreBoard::PlayCallSounds(float delaySeconds) const
{
    const int a = m_pointsA;
    const int b = m_pointsB;
    if (IsDecidingGame())
    {
        // The deciding game counts plain points: 65 + n, and 72 for a tie.
        PlayAfter(delaySeconds, 65 + a);
        PlayAfter(delaySeconds + 1.0f, a == b ? 72 : 65 + b);
        return;
    }
    int call = 0;
    if (a >= 0 && a <= 3 && b >= 0 && b <= 3)
        call = kCalls[a][b];
    else if (a == b && a > 3)
        call = 53;
    if (call != 0)
        PlayAfter(delaySeconds, call);
    // One point apart counts as an advantage only after a deuce, so 3-2 on the way up gets its
    // plain call. Side a leading plays 50, side b 49.
    if (m_deuceCount > 0 && (a - b == 1 || b - a == 1))
        PlayAfter(delaySeconds, a > b ? 50 : 49);
}

void CScoreBoard::BeginScorePanel()
{
    m_panelX = kStartX;
    m_panelScale = 1.0f;
    m_holdTimer = 0.0f;
    m_pulseCount = 0;
    m_panelState = 0;
    m_panelShown = true;
    // The backings are drawn with this alpha, and Reset or a finished game count leaves it at 0.
    m_countAlpha = 1.0f;
    m_flashAlpha = 0.0f;
    m_flashTimer = 0.0f;
    m_flashState = 0;
    m_flashShown = true;
}

// Restarts the count from transparent; UpdateGameCount then fades it in, holds it and fades it
// out.
void CScoreBoard::ShowGameCountPanel()
{
    m_countShown = true;
    m_countState = 0;
    m_countAlpha = 0.0f;
    m_countHold = 0.0f;
}

void CScoreBoard::Pulse(float dt)
{
    const float step = dt * (1.1f - 0.9f) * 2.0f / kPulsePeriod;
    switch (m_pulsePhase)
    {
    case 0:
        if (Approach(&m_panelScale, 0.9f, step))
            m_pulsePhase = 1;
        break;
    case 1:
        if (Approach(&m_panelScale, 1.0f, step))
            m_pulsePhase = 2;
        break;
    case 2:
        if (Approach(&m_panelScale, 1.1f, step))
            m_pulsePhase = 3;
        break;
    case 3:
        if (Approach(&m_panelScale, 1.0f, step))
            m_pulsePhase = 4;
        break;
    default:
        // One extra update closes the pulse, counts it and rewinds the phase for the next one.
        m_pulsePhase = 0;
        ++m_pulseCount;
        break;
    }
}

// Slides in, pulses twice, holds and slides out: 0.3 + 0.6 + 0.7 + 0.3, about 1.9 s. Each state
// changes at most once per update, so slow frames stretch the sequence a little instead of
// skipping a part.
void CScoreBoard::UpdateCallPanel(float dt)
{
    const float speed = (kStartX - kCentreX) / kSlideTime;
    switch (m_panelState)
    {
    case 0:
        if (Approach(&m_panelX, kCentreX, dt * speed))
            m_panelState = 1;
        break;
    case 1:
        if (m_pulseCount < kPulseTarget)
        {
            Pulse(dt);
            break;
        }
        // Sets the scale to exactly 1 before the hold.
        m_panelScale = 1.0f;
        m_panelState = 2;
        break;
    case 2:
        m_holdTimer += dt;
        if (m_holdTimer >= kHoldTime)
            m_panelState = 3;
        break;
    case 3:
        if (Approach(&m_panelX, kEndX, dt * (kCentreX - kEndX) / kSlideTime))
            m_panelState = 4;
        break;
    default:
        m_panelShown = false;
        break;
    }
}

void CScoreBoard::UpdateGameCount(float dt)
{
    switch (m_countState)
    {
    case 0:
        if (Approach(&m_countAlpha, 1.0f, dt / kCountFade))
            m_countState = 1;
        break;
    case 1:
        // The hold value grows by 1.25 per second up to 0.8, so this state lasts 0.64 s.
        if (Approach(&m_countHold, kCountHold, dt / kCountHold))
            m_countState = 2;
        break;
    case 2:
        if (Approach(&m_countAlpha, 0.0f, dt / kCountFade))
            m_countState = 3;
        break;
    default:
        m_countShown = false;
        break;
    }
}

void CScoreBoard::UpdateFlash(float dt)
{
    switch (m_flashState)
    {
    case 0:
        // The rate is for a full range of 1, so reaching 0.8 takes 0.48 s. With the one-second
        // hold and an equal fall, the flash lasts about 1.96 s, close to the panel's own time.
        if (Approach(&m_flashAlpha, kFlashCeiling, dt / kFlashFade))
            m_flashState = 1;
        break;
    case 1:
        m_flashTimer += dt;
        if (m_flashTimer >= kFlashHold)
            m_flashState = 2;
        break;
    case 2:
        if (Approach(&m_flashAlpha, 0.0f, dt / kFlashFade))
            m_flashState = 3;
        break;
    default:
        m_flashShown = false;
        break;
    }
}

void CScoreBoard::Update(float elapsedMs)
{
    const float dt = elapsedMs * 0.001f;
    if (m_callPending)
    {
        m_callWaited += dt;
        // The comparison is strict, so a call with no delay still waits for the first update with
        // time in it. The panel then moves in that same update.
        if (m_callWaited > m_callDelay)
        {
            BeginScorePanel();
            m_callPending = false;
            m_callWaited = 0.0f;
        }
    }
    if (m_panelShown)
        UpdateCallPanel(dt);
    if (m_countShown)
        UpdateGameCount(dt);
    if (m_flashShown)
        UpdateFlash(dt);
}

void CScoreBoard::Reset()
{
    // Nothing of the board plays on once it is cleared (kept in this order).
    for (int sound : { 119, 118, 120, 121 })
        GetMatchSound()->StopEffectSound(sound);
    // The stored scores, the deuce count and a pending call stay.
    m_panelX = kStartX;
    // This hides the animated parts; the corner score has no such flag and goes on being drawn
    // from the stored points.
    m_panelShown = m_countShown = m_flashShown = false;
    m_panelState = m_countState = m_flashState = 0;
    m_holdTimer = m_countAlpha = m_countHold = m_flashAlpha = m_flashTimer = 0.0f;
    m_pulseCount = 0;
}

void CScoreBoard::RenderCentreDigit(int digit, float x, float alpha, float scale)
{
    HudRect source;
    // A digit that has no sprite is left out, with no substitute drawn.
    if (LargeDigitRect(digit, &source))
        DrawHudQuad(m_match->GetHudTexture(1), source, x, kCentreY, 93.0f, 113.0f, alpha, scale);
}

void CScoreBoard::RenderCentrePoints(int points, bool teamA, float alpha, float scale)
{
    const float x = m_panelX;
    if (points == 0)
    {
        // A lone 0 sits midway between the two digit places: -222 and -129 average -175.5, and 36
        // and 129 average 82.5.
        RenderCentreDigit(0, teamA ? x - 175.5f : x + 82.5f, alpha, scale);
        return;
    }
    // 15, 30 and 40 in two digits; more than 3 points shows nothing outside a deuce.
    static const int kTens[4] = { 0, 1, 3, 4 };
    static const int kUnits[4] = { 0, 5, 0, 0 };
    if (points < 1 || points > 3)
        return;
    RenderCentreDigit(kTens[points], teamA ? x - 222.0f : x + 36.0f, alpha, scale);
    RenderCentreDigit(kUnits[points], teamA ? x - 129.0f : x + 129.0f, alpha, scale);
}

// Tests the special scores first, since plain points go no higher than 3. The order is deuce,
// deciding game, advantage, then 15, 30 and 40. The deuce form returns before the dash is drawn,
// as its label takes that place.
void CScoreBoard::RenderCallPanel()
{
    const float x = m_panelX;
    const float scale = m_panelScale;
    const float alpha = m_countAlpha;
    IKepTextureHandle* labels = m_match->GetHudTexture(2);
    DrawHudQuad(labels, kBackLeft, x - 249.5f, 281.0f, 167.0f, 93.0f, alpha, scale);
    DrawHudQuad(labels, kBackRight, x + 82.5f, 281.0f, 201.0f, 93.0f, alpha, scale);
    const int a = m_pointsA;
    const int b = m_pointsB;
    if (a == b && a >= 3 && !IsDecidingGame())
    {
        DrawHudQuad(labels, kDeuceLabel, x - 277.0f, kCentreY, 313.0f, 105.0f, 1.0f, scale);
        // The number has room for two digits, so a count outside 0 to 99 leaves the label alone.
        if (m_deuceCount < 0 || m_deuceCount > 99)
            return;
        // A count of 12 puts 1 and 2 side by side; a count of 7 fills just the right-hand place.
        if (m_deuceCount >= 10)
            RenderCentreDigit(m_deuceCount / 10, x + 36.0f, 1.0f, scale);
        RenderCentreDigit(m_deuceCount % 10, x + 129.0f, 1.0f, scale);
        return;
    }
    DrawHudQuad(labels, kDash, x - 36.0f, kCentreY, 72.0f, 121.0f, 1.0f, scale);
    if (IsDecidingGame())
    {
        if (a > 6 || b > 6)
            return;
        RenderCentreDigit(a, x - 175.5f, 1.0f, scale);
        RenderCentreDigit(b, x + 82.5f, 1.0f, scale);
        return;
    }
    // The same test as in PlayCallSounds, so the picture and the voice agree. The leader's side
    // gets the label and the other side shows 40.
    if (m_deuceCount > 0 && (a - b == 1 || b - a == 1))
    {
        if (a > b)
        {
            DrawHudQuad(labels, kAdvantageLabel, x - 255.0f, kCentreY, 219.0f, 121.0f, 1.0f, scale);
            RenderCentreDigit(4, x + 36.0f, 1.0f, scale);
            RenderCentreDigit(0, x + 129.0f, 1.0f, scale);
        }
        else
        {
            DrawHudQuad(labels, kAdvantageLabel, x + 36.0f, kCentreY, 219.0f, 121.0f, 1.0f, scale);
            RenderCentreDigit(4, x - 222.0f, 1.0f, scale);
            RenderCentreDigit(0, x - 129.0f, 1.0f, scale);
        }
        return;
    }
    RenderCentrePoints(a, true, 1.0f, scale);
    RenderCentrePoints(b, false, 1.0f, scale);
}

void CScoreBoard::RenderGameCount()
{
    const float x = kCentreX;
    const float alpha = m_countAlpha;
    IKepTextureHandle* labels = m_match->GetHudTexture(2);
    DrawHudQuad(labels, kBackLeft, x - 249.5f, 281.0f, 167.0f, 93.0f, alpha);
    DrawHudQuad(labels, kBackRight, x + 82.5f, 281.0f, 201.0f, 93.0f, alpha);
    DrawHudQuad(labels, kDash, x - 36.0f, kCentreY, 72.0f, 121.0f, alpha);
    // The games are drawn as single digits in the places a lone 0 takes in the call panel.
    RenderCentreDigit(m_gamesA, x - 175.5f, alpha, 1.0f);
    RenderCentreDigit(m_gamesB, x + 82.5f, alpha, 1.0f);
}

void CScoreBoard::RenderCornerDigit(int digit, float x)
{
    HudRect source;
    if (SmallDigitRect(digit, &source))
        DrawHudQuad(m_match->GetHudTexture(1), source, x, kCornerY, 36.0f, 44.0f);
}

// The small version of RenderCentrePoints, at fixed places: digits 36 pixels apart, with a lone 0
// midway, so 794 and 830 give 812.
void CScoreBoard::RenderCornerPoints(int points, bool teamA)
{
    static const int kTens[4] = { 0, 1, 3, 4 };
    static const int kUnits[4] = { 0, 5, 0, 0 };
    if (points == 0)
    {
        RenderCornerDigit(0, teamA ? 812.0f : 920.0f);
        return;
    }
    if (points < 1 || points > 3)
        return;
    RenderCornerDigit(kTens[points], teamA ? 794.0f : 902.0f);
    RenderCornerDigit(kUnits[points], teamA ? 830.0f : 938.0f);
}

void CScoreBoard::RenderCorner()
{
    IKepTextureHandle* texture = m_match->GetHudTexture(1);
    DrawHudQuad(texture, kLeftEmblem, 748.0f, kCornerY, 42.0f, 43.0f);
    DrawHudQuad(texture, kRightEmblem, 978.0f, kCornerY, 42.0f, 43.0f);
    // The game counts index kTicks, which has three entries. If either count is out of range, both
    // ticks are left out.
    if (m_gamesA >= 0 && m_gamesA <= 2 && m_gamesB >= 0 && m_gamesB <= 2)
    {
        DrawHudQuad(texture, kTicks[m_gamesA], 756.0f, 726.0f, 25.0f, 33.0f);
        DrawHudQuad(texture, kTicks[m_gamesB], 987.0f, 726.0f, 25.0f, 33.0f);
    }
    const int a = m_pointsA;
    const int b = m_pointsB;
    if (IsDecidingGame())
    {
        if (a > 6 || b > 6)
            return;
        // The separator fills 866 to 902, exactly between team A's second digit and team B's
        // first.
        DrawHudQuad(texture, kSmallSeparator, 866.0f, kCornerY, 36.0f, 44.0f);
        RenderCornerDigit(a, 812.0f);
        RenderCornerDigit(b, 920.0f);
        return;
    }
    // The deciding game has returned by now, so a tie there shows its plain points and never the
    // deuce label.
    if (a == b && a > 2)
    {
        DrawHudQuad(texture, kSmallDeuce, 790.0f, kCornerY, 123.0f, 44.0f);
        if (m_deuceCount < 0 || m_deuceCount > 99)
            return;
        if (m_deuceCount >= 10)
            RenderCornerDigit(m_deuceCount / 10, 910.0f);
        RenderCornerDigit(m_deuceCount % 10, 942.0f);
        return;
    }
    if (m_deuceCount > 0 && (a - b == 1 || b - a == 1))
    {
        DrawHudQuad(texture, kSmallSeparator, 866.0f, kCornerY, 36.0f, 44.0f);
        if (a > b)
        {
            // The label's 75 pixels end at 866, against the separator; for the other side it
            // begins at 901.
            DrawHudQuad(texture, kSmallAdvantage, 791.0f, kCornerY, 75.0f, 44.0f);
            RenderCornerDigit(4, 902.0f);
            RenderCornerDigit(0, 938.0f);
        }
        else
        {
            DrawHudQuad(texture, kSmallAdvantage, 901.0f, kCornerY, 75.0f, 44.0f);
            RenderCornerDigit(4, 794.0f);
            RenderCornerDigit(0, 830.0f);
        }
        return;
    }
    RenderCornerPoints(a, true);
    RenderCornerPoints(b, false);
    DrawHudQuad(texture, kSmallSeparator, 866.0f, kCornerY, 36.0f, 44.0f);
}

void CScoreBoard::Render()
{
    // The band is drawn before the panel and the count, so they come on top of it.
    if (m_flashShown)
        DrawHudQuad(m_match->GetHudTexture(2), kFlashStrip, 0.0f, 309.0f, 1024.0f, 150.0f, m_flashAlpha);
    if (m_panelShown)
        RenderCallPanel();
    if (m_countShown)
        RenderGameCount();
    RenderCorner();
}
