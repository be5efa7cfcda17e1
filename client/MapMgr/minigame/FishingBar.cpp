/*
 * Runs a timing bar that fills over a set time, judges whether the fill stands inside a zone, and
 * counts attempts until the bar fades out. Setup reads the settings and prepares the images,
 * SetGroup or SetupStruggle chooses time, attempts and zone, and Show(true) starts the run; both
 * choosers leave the bar closing, so Show has to come after them. Update moves the fill and the
 * fade, while Render draws and finally hides the bar. Fill is a fraction of 0-1, whereas zone
 * start and size are percentages of the bar.
 */
#include "client/MapMgr/minigame/FishingBar.h"

#include "client/MapMgr/minigame/MiniGameMath.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepStream.h"
#include "engine/include/IKepTextureHandle.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

// Both tables are indexed by group and must keep the same order: the first names the zone
// sections, the second begins the keys in [Default].
const char* const kGroupSections[FishingBar::kGroupCount] = { "Group A", "Group B", "Group C" };
const char* const kGroupKeys[FishingBar::kGroupCount] = { "GroupA_", "GroupB_", "GroupC_" };
const float kStartZoneImageWidth = 65.0f;

void Place(CSprite2D* sprite, RECT source, float width, float height)
{
    sprite->SetSourceRect(source);
    sprite->SetSize(width, height);
}

void DrawAt(CSprite2D* sprite, IKepTextureHandle* texture, float x, float y)
{
    sprite->SetPosition(x, y);
    sprite->Render(texture);
}

}

FishingBar::FishingBar()
    : m_texture(nullptr), m_successCounts{ -1, -1, -1 }, m_attemptCounts{ -1, -1, -1 }, m_barSpeeds{ 0.0f, 0.0f, 0.0f }
{
    Reset();
    // Reset leaves both lengths at 0, so they are set after it. After a later Reset, Setup has to
    // run again before the fill gets any width.
    m_barLength = kBarLength;
    m_zoneImageWidth = kStartZoneImageWidth;
}

void FishingBar::Reset()
{
    m_fadeTime = 0.0f;
    m_closing = 0;
    m_active = 0;
    m_visible = 0;
    m_duration = 0.0f;
    m_maximumAttemptIndex = 2;
    m_zoneSize = 0;
    m_zoneStart = 0;
    m_barLength = 0.0f;
    m_fillWidth = 0.0f;
    m_fill = 0.0f;
    m_attempts = 0;
    m_restart = 0;
    m_zoneImageWidth = 0.0f;
    m_position[0] = m_position[1] = m_position[2] = 0.0f;
    m_offset[0] = m_offset[1] = 0.0f;
    m_group = kNoGroup;
}

void FishingBar::Setup(IKepEngine* engine)
{
    LoadSettings(kSettingsFile);
    // A texture already held is kept, so calling Setup again does not load a second one.
    if (engine != nullptr && m_texture == nullptr)
    {
        IKepTextureHandle* texture = nullptr;
        if (engine->CreateKepTextureFromFile(kTextureFile, 1, 0, D3DFMT_A8R8G8B8, &texture) == 0)
            m_texture = texture;
    }
    Place(&m_background, RECT{ 0, 175, 255, 204 }, 256.0f, 30.0f);
    Place(&m_zoneImage, RECT{ 119, 208, 183, 223 }, kStartZoneImageWidth, 16.0f);
    Place(&m_frame, RECT{ 0, 208, 105, 253 }, 106.0f, 46.0f);
    Place(&m_cap, RECT{ 3, 157, 13, 171 }, 11.0f, 15.0f);
    m_zoneImageWidth = kStartZoneImageWidth;
    m_barLength = kBarLength;
    // Has to follow m_barLength, which SetFill multiplies by; it also gives the fill image the
    // rectangle and size it has not had from Place.
    SetFill(m_fill);
}

bool FishingBar::ReadZoneSection(IKepIniParser* ini, const char* path)
{
    // _stricmp needs a string, so a null name is replaced first.
    const char* name = ini->GetCurrentSectionName() != nullptr ? ini->GetCurrentSectionName() : "";
    for (int group = 0; group < kGroupCount; ++group)
    {
        if (_stricmp(name, kGroupSections[group]) != 0)
            continue;
        Zone zone = { 0, 0 };
        ini->GetInt("StartZone", 0, &zone.start);
        ini->GetInt("ZoneSize", 0, &zone.size);
        // Each section adds one zone: three [Group A] sections give group 0 three zones to draw
        // from.
        m_zones[group].push_back(zone);
        return true;
    }
    KepTraceA("(%s) ERROR: Unknown section name (%s). Aborting!\n", path, name);
    return false;
}

bool FishingBar::LoadSettings(const char* path)
{
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt(path, "set", nullptr));
    if (!stream)
    {
        KepTraceA("(%s) could not be opened. Crash!\n", path);
        return false;
    }
    // Each group's zone section repeats.
    std::unique_ptr<IKepIniParser> ini(IKepIniParserFactory::OpenFromStream(stream.get(), 1));
    if (!ini)
    {
        KepTraceA("An error has occurred trying to open (%s) for parsing.\n", path);
        return false;
    }
    if (!ini->SelectSection("Default"))
    {
        KepTraceA("(%s) ERROR : Failed to find section [Default]\n", path);
        return false;
    }
    for (int group = 0; group < kGroupCount; ++group)
    {
        char key[40];
        snprintf(key, sizeof key, "%sSuccessAttempt", kGroupKeys[group]);
        ini->GetInt(key, -1, &m_successCounts[group]);
        snprintf(key, sizeof key, "%sMaxAttempt", kGroupKeys[group]);
        ini->GetInt(key, -1, &m_attemptCounts[group]);
        snprintf(key, sizeof key, "%sBarSpeed", kGroupKeys[group]);
        ini->GetFloat(key, 0.0f, &m_barSpeeds[group]);
        // Emptied before the sections are read, so loading again does not double the zones. A load
        // that fails further down keeps the values read up to then.
        m_zones[group].clear();
    }
    const int sectionCount = ini->GetSectionCount();
    // Section 0 is skipped as [Default]. At a later index, ReadZoneSection would refuse that name
    // and end the load.
    for (int section = 1; section < sectionCount; ++section)
    {
        if (!ini->SelectSectionByIndex(section))
        {
            KepTraceA("(%s) ERROR: Failed to read section by index(%d).\n", path, section);
            return false;
        }
        if (!ReadZoneSection(ini.get(), path))
            return false;
    }
    return true;
}

const std::vector<FishingBar::Zone>& FishingBar::GetZones(int group) const
{
    // The result is a reference, so a group out of range needs an empty list that outlives the
    // call.
    static const std::vector<Zone> none;
    return IsGroup(group) ? m_zones[group] : none;
}

void FishingBar::SetPosition(float x, float y, float z)
{
    m_position[0] = x;
    m_position[1] = y;
    m_position[2] = z;
}

void FishingBar::SetZoneSize(int size)
{
    if (size <= 0)
    {
        m_zoneSize = 0;
        return;
    }
    m_zoneSize = size > 100 ? 100 : size;
    // A size of 25 gives 0.25 * 218 = 54.5 units.
    m_zoneImageWidth = static_cast<float>(m_zoneSize) * 0.01f * kBarLength;
    m_zoneImage.SetSize(m_zoneImageWidth, 16.0f);
}

// The zone stays on the bar: not before its start, not past its end.
void FishingBar::PlaceZone(int size, int start)
{
    // The size comes first because the end check below uses the limited m_zoneSize: size 30 at
    // start 90 moves to start 70, and size 150 becomes 100 at start 0.
    SetZoneSize(size);
    if (start < 0)
        start = 0;
    if (start + m_zoneSize > 100)
        start = 100 - m_zoneSize;
    m_zoneStart = start;
}

void FishingBar::SetupStruggle(float duration, int maximumAttemptIndex, int zoneSize, int zoneStart)
{
    m_duration = duration;
    m_maximumAttemptIndex = maximumAttemptIndex;
    PlaceZone(zoneSize, zoneStart);
    m_group = kNoGroup;
    m_active = 0;
    m_closing = 1;
}

bool FishingBar::SetGroup(int group)
{
    if (!IsGroup(group))
    {
        KepTraceA("FishingBar: no group %d; the bar is left as it was.\n", group);
        return false;
    }
    m_group = group;
    // Despite its name the bar speed is the time in seconds for one full fill, so a larger value
    // runs slower.
    m_duration = m_barSpeeds[group];
    // Update closes the bar once the count exceeds this index: with 3 attempts the index is 2, and
    // the end of the third one closes it.
    m_maximumAttemptIndex = m_attemptCounts[group] - 1;
    const Zone zone = PickZone(group);
    PlaceZone(zone.size, zone.start);
    m_active = 0;
    m_closing = 1;
    return true;
}

// A group without zones has no zone: size 0.
FishingBar::Zone FishingBar::PickZone(int group) const
{
    const std::vector<Zone>& zones = GetZones(group);
    // An empty list has no index to draw, so it is answered before the draw.
    if (zones.empty())
        return Zone{ 0, 0 };
    return zones[static_cast<size_t>(DrawModulo(static_cast<int>(zones.size())))];
}

int FishingBar::GetSuccessAttempts(int group) const
{
    if (!IsGroup(group))
    {
        KepTraceA("FishingBar: no group %d.\n", group);
        return -1;
    }
    return m_successCounts[group];
}

// Fades the background, fill and zone only; the frame and cap keep their alpha until Render hides
// the bar.
void FishingBar::SetOpacity(float alpha)
{
    m_background.SetAlpha(alpha);
    m_fillImage.SetAlpha(alpha);
    m_zoneImage.SetAlpha(alpha);
}

void FishingBar::Show(bool show)
{
    if (!show)
    {
        // Hiding only starts the fade; the bar stays visible until Render has drawn it fully
        // faded.
        m_active = 0;
        m_closing = 1;
        return;
    }
    m_fadeTime = 0.0f;
    m_active = 1;
    m_visible = 1;
    SetFill(0.0f);
    m_closing = 0;
    m_restart = 0;
    m_attempts = 0;
    SetOpacity(1.0f);
}

bool FishingBar::IsHit() const
{
    const int filled = WholeOf(m_fill * 100.0f);
    // Both ends count: start 40 and size 20 accept 40 through 60. A zone of size 0 is ruled out
    // first, since it would otherwise hit at its start.
    return m_zoneSize != 0 && m_zoneStart <= filled && filled <= m_zoneStart + m_zoneSize;
}

void FishingBar::SetFill(float fraction)
{
    m_fill = fraction;
    m_fillWidth = m_barLength * fraction;
    // The source rectangle widens along with the drawn size, so the picture is uncovered from the
    // left rather than stretched.
    m_fillImage.SetSourceRect(RECT{ 19, 157, 18 + WholeOf(m_fillWidth), 172 });
    m_fillImage.SetSize(m_fillWidth, 16.0f);
}

void FishingBar::Update(float seconds)
{
    if (!m_visible)
        return;
    if (m_closing)
    {
        // The fade takes one second and stops at 1, the value Render waits for.
        m_fadeTime = m_fadeTime + seconds < 1.0f ? m_fadeTime + seconds : 1.0f;
        SetOpacity(1.0f - m_fadeTime);
        return;
    }
    // A full bar is noticed one update after it filled, so it is shown full before the attempt is
    // counted.
    if (m_fill >= 1.0f || m_restart)
    {
        ++m_attempts;
        if (m_attempts > m_maximumAttemptIndex)
        {
            m_closing = 1;
            m_active = 0;
        }
        else
        {
            SetFill(0.0f);
            if (IsGroup(m_group))
            {
                // Taken as the list has it; the picture follows the zone judged.
                const Zone zone = PickZone(m_group);
                m_zoneStart = zone.start;
                m_zoneSize = zone.size;
                // Only the picture's width is limited to 0-100 here; m_zoneSize keeps the listed
                // value for IsHit.
                m_zoneImageWidth = static_cast<float>(zone.size < 0     ? 0
                                                      : zone.size > 100 ? 100
                                                                        : zone.size) *
                                   0.01f * kBarLength;
                m_zoneImage.SetSize(m_zoneImageWidth, 16.0f);
            }
        }
        m_restart = 0;
    }
    // A bar without a time fills at once rather than dividing by it.
    float fill = m_duration > 0.0f ? m_fill + seconds / m_duration : 1.0f;
    if (fill > 1.0f)
        fill = 1.0f;
    SetFill(fill);
}

void FishingBar::Render()
{
    if (!m_visible)
        return;
    // The position is the middle of the 256 x 30 background, hence half of each is taken off.
    const float left = m_offset[0] + m_position[0] - 128.0f;
    const float top = m_offset[1] + m_position[1] - 15.0f;
    DrawAt(&m_background, m_texture, left, top);
    if (m_fillWidth > 0.01f)
        DrawAt(&m_fillImage, m_texture, left + 19.0f, top + 7.0f);
    if (m_zoneSize > 0)
        DrawAt(&m_zoneImage, m_texture, left + 19.0f + static_cast<float>(m_zoneStart) / 100.0f * kBarLength,
               top + 7.0f);
    DrawAt(&m_frame, m_texture, left - 19.0f, top - 7.0f);
    DrawAt(&m_cap, m_texture, left + 19.0f, top + 7.0f);
    // Checked after drawing, and only here, so a bar that is updated but not rendered stays
    // visible.
    if (m_closing && m_fadeTime >= 1.0f)
        m_visible = 0;
}

void FishingBar::Release()
{
    if (m_texture != nullptr)
        m_texture->Release();
    // Cleared so that a second Release does nothing to the texture and a later Setup loads it
    // again. The zones go too, so until the settings are reloaded SetGroup gets a zone of size 0.
    m_texture = nullptr;
    for (std::vector<Zone>& zones : m_zones)
        zones.clear();
}
