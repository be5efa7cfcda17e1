/*
 * Sizes and cuts the rhythm game's sprites, then paints a frame back to front from the song time
 * and the running timers. SetUpSprites must run before the first Render, because the sprites get
 * their sizes there and, through the three state setters, their matching texture cells. Render
 * draws the lane, the drum and the coming notes first, lays the frame over them, and puts the
 * score, the judged notes and the burst on top. Apart from the flash timer that SetHitEffect
 * starts, the timers are only read here.
 */
#include "client/MapMgr/minigame/taiko/TaikoMgr.h"

#include "client/MapMgr/minigame/MiniGameMath.h"
#include "engine/include/IKepEngine.h"

#include <cmath>

// The screen side of the rhythm game: the fixed sprites made once, and one frame drawn from the
// settings' frame position and size.
namespace
{

// Right and bottom name the last pixel inside the cell, so a 64 pixel picture spans 0 to 63 and
// its sprite size is one more than the difference.
RECT Cell(int left, int top, int right, int bottom)
{
    return RECT{ left, top, right, bottom };
}

void SetSprite(CSprite2D* sprite, RECT source, float width, float height)
{
    sprite->SetSourceRect(source);
    sprite->SetSize(width, height);
}

void DrawAt(CSprite2D* sprite, IKepTextureHandle* texture, float x, float y)
{
    sprite->SetPosition(x, y);
    sprite->Render(texture);
}

// Note pictures 1 to 9 in texture 1; 9 shows the cell of 7 again.
const RECT kButtonCells[] = {
    { 0, 0, 0, 0 },         { 0, 64, 63, 127 },  { 0, 128, 63, 191 },   { 64, 128, 127, 191 },  { 128, 128, 191, 191 },
    { 192, 128, 255, 191 }, { 0, 192, 63, 255 }, { 64, 192, 127, 255 }, { 128, 192, 191, 255 }, { 64, 192, 127, 255 },
};

// Divides the distance travelled since a note's own time, so the fade follows pixels and not
// seconds: a higher scroll speed also fades faster.
const float kJudgedFadePixels = 200.0f;
const float kDegreesToRadians = 0.017453292f;

}

// The left part (104) and the right part (23) keep their widths and the middle takes the rest,
// hence width - 127: a frame 800 wide gets a middle of 673. Positions in Render rely on the same
// numbers, so change both together.
void TaikoMgr::SetUpSprites()
{
    const float width = SettingFloat(kFrameSizeX);
    const float height = SettingFloat(kFrameSizeY);
    SetSprite(&m_frameLeft, Cell(83, 35, 186, 127), 104.0f, height);
    SetSprite(&m_frameMiddle, Cell(187, 35, 190, 127), width - 127.0f, height);
    SetSprite(&m_frameRight, Cell(191, 35, 213, 127), 23.0f, height);
    SetSprite(&m_frameOrnament, Cell(214, 35, 255, 75), 42.0f, 41.0f);
    SetSprite(&m_framePlate, Cell(0, 33, 82, 48), 83.0f, 16.0f);
    SetSprite(&m_scorePlate, Cell(192, 192, 255, 210), 64.0f, 19.0f);
    SetSprite(&m_blinkLight, Cell(236, 77, 255, 98), 20.0f, 22.0f);
    SetSprite(&m_burst, Cell(0, 64, 63, 127), 64.0f, 64.0f);
    // Render places the lane 75 right of and 8 below the frame's corner, so these sizes leave 15
    // free at the right and 8 at the bottom. The flash has to match the lane, as it is drawn
    // exactly over it.
    m_lane.SetSize(width - 90.0f, height - 16.0f);
    m_laneFlash.SetSize(width - 90.0f, height - 16.0f);
    m_judgeMarker.SetSize(21.0f, 21.0f);
    // Passing the current values back in gives the three sprites their source cells, which would
    // otherwise stay unset until the next change of state.
    SetAnimMode(m_animMode);
    SetHitEffect(m_hitEffect);
    SetJudgeState(m_judgeState);
}

void TaikoMgr::SetAnimMode(int mode)
{
    m_animMode = mode;
    m_lane.SetSourceRect(mode == 1 ? Cell(0, 14, 255, 18) : Cell(0, 0, 255, 4));
}

void TaikoMgr::SetHitEffect(int kind)
{
    m_hitEffect = kind;
    // Only the colour strip changes with the kind; both strips are stretched over the whole lane.
    m_laneFlash.SetSourceRect(kind == 1 ? Cell(0, 7, 255, 11) : Cell(0, 21, 255, 25));
    // Set up from a reset (song time 0) the flash stays dark.
    if (m_songTime != 0.0f)
        m_laneFlashTimer = SettingFloat(kFadeTime);
}

void TaikoMgr::SetJudgeState(int state)
{
    // State 1 also enlarges the 21 pixel marker to about 23.
    m_judgeState = state;
    m_judgeMarker.SetSourceRect(state == 1 ? Cell(235, 107, 255, 127) : Cell(214, 107, 234, 127));
    m_judgeMarker.SetScale(state == 1 ? 1.1f : 1.0f);
}

void TaikoMgr::DrawButton(int picture, float x, float y, float alpha)
{
    // Pictures outside this range draw nothing, which also keeps the index below inside
    // kButtonCells.
    if (picture < kButtonBurst || picture > kButtonNote4)
        return;
    CSprite2D sprite;
    sprite.SetSourceRect(kButtonCells[picture]);
    sprite.SetSize(64.0f, 64.0f);
    sprite.SetPosition(x, y);
    sprite.SetAlpha(alpha);
    sprite.Render(m_textures[0]);
}

void TaikoMgr::DrawDigit(int digit, float x, float y, float alpha)
{
    CSprite2D sprite;
    // The digits stand side by side, 24 pixels apart: digit 3 takes columns 72 to 95.
    sprite.SetSourceRect(Cell(24 * digit, 0, 24 * digit + 23, 27));
    sprite.SetSize(24.0f, 28.0f);
    sprite.SetPosition(x, y);
    sprite.SetAlpha(alpha);
    sprite.Render(m_textures[1]);
}

void TaikoMgr::Render()
{
    if (!m_initialized || !m_active)
        return;
    const float frameX = SettingFloat(kTaikoPosX);
    const float frameY = SettingFloat(kTaikoPosY);
    const float width = SettingFloat(kFrameSizeX);
    const float buttonX = frameX + SettingFloat(kButtonOffsetX);
    const float buttonY = frameY + SettingFloat(kButtonOffsetY);
    const float fadeTime = SettingFloat(kFadeTime);
    const TaikoSong& song = CurrentSong();

    // Shiny mode shimmers between about 0.77 and 1 every 0.4 s.
    m_lane.SetAlpha(m_animMode == 1 ? std::cos(std::fmod(m_songTime * 100.0f, 40.0f) * kDegreesToRadians) : 1.0f);
    DrawAt(&m_lane, m_textures[0], frameX + 75.0f, frameY + 8.0f);
    DrawButton(kButtonDrum, buttonX, buttonY, 1.0f);
    // The alpha is 2 when the timer equals the fade time and 1 at half of it, so the glow only
    // drops below full strength in the second half.
    if (m_hitGlowTimer > 0.0f)
        DrawButton(kButtonDrumGlow, buttonX, buttonY, 2.0f * m_hitGlowTimer / fadeTime);
    // SetHitEffect starts the timer at the fade time, so the flash begins at alpha 1 and falls
    // evenly to 0.
    if (m_laneFlashTimer > 0.0f)
    {
        m_laneFlash.SetAlpha(m_laneFlashTimer / fadeTime);
        DrawAt(&m_laneFlash, m_textures[0], frameX + 75.0f, frameY + 8.0f);
    }
    DrawNotes(song);

    // Drawn after the notes so that the frame's borders cover those sliding in or out at its ends.
    DrawAt(&m_frameLeft, m_textures[0], frameX, frameY);
    DrawAt(&m_frameMiddle, m_textures[0], frameX + 104.0f, frameY);
    DrawAt(&m_frameRight, m_textures[0], frameX + width - 23.0f, frameY);
    DrawAt(&m_frameOrnament, m_textures[0], frameX + width - 43.0f, frameY + 63.0f);
    DrawAt(&m_framePlate, m_textures[0], frameX + width - 123.0f, frameY + 87.0f);
    DrawAt(&m_scorePlate, m_textures[0], frameX + 6.0f, frameY + 60.0f);
    DrawAt(&m_judgeMarker, m_textures[0], frameX + 90.0f, frameY + 6.0f);
    // Lit for the first half of every second.
    if (m_blinkTimer > 0.5f)
        DrawAt(&m_blinkLight, m_textures[0], frameX + width - 37.0f, frameY + 36.0f);

    DrawScore(song);
    // Comes after the frame because these notes leave the lane upward or downward and would
    // otherwise vanish behind the border.
    DrawJudgedNotes(song);
    if (m_hitGlowTimer > 0.0f)
    {
        // With 0.5 s of glow left the scale is 2, with 0.1 s left it is 2.8, while the alpha
        // shrinks.
        m_burst.SetAlpha(m_hitGlowTimer / fadeTime);
        // Grows as the glow runs down.
        m_burst.SetScale(2.0f * (1.5f - m_hitGlowTimer));
        DrawAt(&m_burst, m_textures[0], buttonX, buttonY);
    }
}

// The notes to come, clipped to the frame by the viewport, which is put back after.
void TaikoMgr::DrawNotes(const TaikoSong& song)
{
    const float frameX = SettingFloat(kTaikoPosX);
    const float width = SettingFloat(kFrameSizeX);
    const float buttonX = frameX + SettingFloat(kButtonOffsetX);
    const float buttonY = SettingFloat(kTaikoPosY) + SettingFloat(kButtonOffsetY);
    const float pixelsPerSecond = static_cast<float>(SettingInt(kPixelToSecond));
    const int screenWidth = m_engine != nullptr ? m_engine->GetScreenWidth() : 0;
    const int screenHeight = m_engine != nullptr ? m_engine->GetScreenHeight() : 0;
    const int viewX = WholeOf(frameX);
    int viewWidth = WholeOf(width);
    // Cuts the viewport at the right screen edge: a frame at 300 and 800 wide on a 1024 screen
    // gets 724.
    if (viewX + viewWidth > screenWidth)
        viewWidth = screenWidth - viewX;
    // A frame starting beyond the right edge would give a negative width.
    if (viewWidth < 0)
        viewWidth = 0;
    if (m_engine != nullptr)
        m_engine->SetViewport(viewX, 0, viewWidth, screenHeight);
    for (const auto& entry : song.notes)
    {
        const TaikoNote& note = entry.second;
        if (note.button == kButtonNone || note.attempted)
            continue;
        // At 200 pixels per second a note due in 1.5 s stands 300 pixels right of the drum. It
        // reaches the drum at its own time and runs on to the left until it is marked attempted.
        const float x = buttonX + (note.time - m_songTime) * pixelsPerSecond;
        if (frameX < x && x < frameX + width)
            DrawButton(note.button, x, buttonY, 1.0f);
    }
    // Sets the whole screen, not the viewport found on entry, so a caller using its own must set
    // it again.
    if (m_engine != nullptr)
        m_engine->SetViewport(0, 0, screenWidth, screenHeight);
}

void TaikoMgr::DrawScore(const TaikoSong& song)
{
    const float frameX = SettingFloat(kTaikoPosX);
    const float y = SettingFloat(kTaikoPosY) + 25.0f;
    // A song without notes shows 0 instead of dividing by zero.
    const int percent =
        song.noteCount > 0 ? WholeOf(static_cast<float>(m_hits) * 100.0f / static_cast<float>(song.noteCount)) : 0;
    if (percent < 10)
    {
        DrawDigit(percent < 0 ? 0 : percent, frameX + 27.0f, y, 1.0f);
        return;
    }
    if (percent < 100)
    {
        DrawDigit(percent / 10, frameX + 13.0f, y, 1.0f);
        DrawDigit(percent % 10, frameX + 37.0f, y, 1.0f);
        return;
    }
    // Anything from 100 up is shown as 100.
    DrawDigit(1, frameX + 2.0f, y, 1.0f);
    DrawDigit(0, frameX + 22.0f, y, 1.0f);
    DrawDigit(0, frameX + 46.0f, y, 1.0f);
}

// Hit notes fly up from the drum, missed ones fall, each fading over 200 pixels of travel.
void TaikoMgr::DrawJudgedNotes(const TaikoSong& song)
{
    const float buttonX = SettingFloat(kTaikoPosX) + SettingFloat(kButtonOffsetX);
    const float buttonY = SettingFloat(kTaikoPosY) + SettingFloat(kButtonOffsetY);
    const float pixelsPerSecond = static_cast<float>(SettingInt(kPixelToSecond));
    for (const auto& entry : song.notes)
    {
        const TaikoNote& note = entry.second;
        if (note.button == kButtonNone || !note.attempted)
            continue;
        // Negative once the note's time has passed. At 200 pixels per second, 0.5 s later gives
        // -100: alpha 0.5, a hit drawn 100 above the drum and a miss 100 below.
        const float ahead = (note.time - m_songTime) * pixelsPerSecond;
        const float alpha = 1.0f + ahead / kJudgedFadePixels;
        // Attempted notes stay in the song, so those that have faded out are skipped here each
        // frame.
        if (!(alpha > 0.0f))
            continue;
        if (note.hit)
            DrawButton(kButtonHitAway, buttonX, buttonY + ahead, alpha);
        else
            DrawButton(kButtonMissAway, buttonX, buttonY - ahead, alpha);
    }
}
