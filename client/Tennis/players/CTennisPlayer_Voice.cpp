/*
 * Turns a player's motion id into a voice or court sound and plays it through the match sound
 * sink. PlayMotionVoice is the gate: it drops calls that come too early, from the wrong player or
 * as quick repeats, and then takes one of three routes. Brake motions get a sound from the court,
 * failed swings a fixed one, and the rest go through VoiceCategory and the voice table. A sound of
 * -1 means silence on every route, and PlaySound is where it is dropped. m_lastVoicedMotion and
 * m_voiceClock carry the repeat check from one call to the next.
 */
#include "client/Tennis/players/CTennisPlayer.h"

#include "client/Tennis/match/IMatchSound.h"
#include "client/config/CClientContext.h"
#include "engine/include/KepClock.h"

namespace
{

const int kVoiceCategories = 22;
// Per category: the five character models, then the five partner models.
const int kVoiceColumns = 10;
const int kVoiceEntries = kVoiceCategories * kVoiceColumns;
// The same motion voices again only after this long.
const unsigned kVoiceRepeatMs = 500;
// A new player stays silent for its first model updates.
const uint32_t kSilentUpdates = 30;
const int kFailSwingSound = 13;

// A row is a category and -1 marks no sound: categories 14 to 21 have voices for the five
// character models only. The rows must stay in the order of the numbers VoiceCategory returns.
const int16_t kVoiceTable[kVoiceEntries] = {
    12,  74,  100, 87,  272, 233, 308, 308, 308, 308, //
    25,  77,  103, 90,  284, 236, 312, 312, 312, 312, //
    24,  76,  102, 89,  282, 234, 310, 310, 310, 310, //
    195, 196, 198, 197, 283, 235, 311, 311, 311, 311, //
    29,  78,  104, 91,  285, 237, 313, 313, 313, 313, //
    26,  79,  105, 92,  286, 238, 314, 314, 314, 314, //
    191, 192, 194, 193, 287, 239, 315, 315, 315, 315, //
    32,  80,  106, 93,  288, 240, 316, 316, 316, 316, //
    33,  81,  107, 94,  289, 241, 317, 317, 317, 317, //
    27,  82,  108, 95,  290, 242, 318, 318, 318, 318, //
    30,  83,  109, 96,  291, 243, 319, 319, 319, 319, //
    28,  84,  110, 97,  292, 244, 320, 320, 320, 320, //
    31,  85,  111, 98,  293, 245, 321, 321, 321, 321, //
    34,  86,  112, 99,  294, 246, 322, 322, 322, 322, //
    156, 164, 172, 180, 275, -1,  -1,  -1,  -1,  -1,  //
    157, 165, 173, 181, 276, -1,  -1,  -1,  -1,  -1,  //
    158, 166, 174, 182, 277, -1,  -1,  -1,  -1,  -1,  //
    159, 167, 175, 183, 278, -1,  -1,  -1,  -1,  -1,  //
    160, 168, 176, 184, 279, -1,  -1,  -1,  -1,  -1,  //
    161, 169, 177, 185, 280, -1,  -1,  -1,  -1,  -1,  //
    162, 170, 178, 186, 273, -1,  -1,  -1,  -1,  -1,  //
    163, 171, 179, 187, 274, -1,  -1,  -1,  -1,  -1,  //
};

bool IsBrakeMotion(int32_t motion)
{
    return motion >= 9 && motion <= 16;
}

unsigned TickCount()
{
    KepClock* clock = KepClock::GetCurrent();
    return clock != nullptr ? clock->GetMilliseconds() : 0;
}

void PlaySound(int32_t sound)
{
    IMatchSound* sink = GetMatchSound();
    if (sound >= 0 && sink != nullptr)
        sink->PlayEffectSound(sound, false);
}

}

int32_t CTennisPlayer::VoiceSound(int32_t category, int32_t model, bool partner)
{
    // Kept: a non-partner of model 5 reads on into the partner column of model 0. Anything further
    // would read another category's voice or past the table.
    if (category < 0 || category >= kVoiceCategories || model < 0 || model >= (partner ? 5 : 6))
        return -1;
    // Motion 23 is category 5, so character model 2 reads entry 5 * 10 + 0 + 2 = 52, sound 105,
    // and partner model 0 reads entry 55, sound 238.
    return kVoiceTable[category * kVoiceColumns + (partner ? 5 : 0) + model];
}

int32_t CTennisPlayer::VoiceCategory(int32_t motion)
{
    struct Range
    {
        int32_t first;
        int32_t last;
        int32_t category;
    };
    // The ranges do not overlap, so their order is free: motion 29 lies between 26-28 and 30-32
    // and gets category 9, not 10. Brake motions, 21 and 22 are absent because PlayMotionVoice
    // handles them first.
    static const Range kRanges[] = {
        { 20, 20, 7 },   { 23, 23, 5 },   { 102, 102, 5 }, { 26, 28, 10 },  { 30, 32, 10 }, { 34, 36, 10 },
        { 38, 40, 10 },  { 29, 29, 9 },   { 33, 33, 9 },   { 37, 37, 9 },   { 41, 41, 9 },  { 52, 57, 12 },
        { 58, 61, 11 },  { 65, 76, 13 },  { 77, 88, 4 },   { 90, 90, 14 },  { 91, 91, 15 }, { 92, 92, 16 },
        { 93, 93, 17 },  { 94, 94, 18 },  { 95, 95, 19 },  { 97, 97, 20 },  { 98, 98, 21 }, { 99, 99, 0 },
        { 100, 100, 1 }, { 103, 112, 8 }, { 117, 117, 3 }, { 118, 118, 6 },
    };
    for (const Range& range : kRanges)
    {
        if (motion >= range.first && motion <= range.last)
            return range.category;
    }
    return -1;
}

int32_t CTennisPlayer::CourtSound(int32_t court)
{
    switch (court)
    {
    case 1:
        return 113;
    case 2:
        return 114;
    case 3:
    case 4:
        return 115;
    case 0:
    case 5:
    case 6:
    case 7:
        return 116;
    default:
        return -1;
    }
}

int32_t CTennisPlayer::GetVoiceSound(int32_t category) const
{
    const bool partner = m_controlType == kPartner;
    return VoiceSound(category, partner ? m_petInfo.m_type : GetModel(), partner);
}

void CTennisPlayer::PlayVoice(int32_t category)
{
    PlaySound(GetVoiceSound(category));
}

void CTennisPlayer::PlayMotionVoice(int32_t motion, bool onlyLocal)
{
    if (m_voiceClock <= kSilentUpdates || (onlyLocal && m_controlType != kLocal))
        return;
    const unsigned now = TickCount();
    // With the same motion and the clock at 1000, a call at 1400 is silent and one at 1500 plays;
    // a different motion is not held back.
    if (motion == m_lastVoicedMotion && now - m_voiceClock < kVoiceRepeatMs)
        return;
    if (IsBrakeMotion(motion))
    {
        PlaySound(CourtSound(g_clientContext.GetCourt()));
        m_lastVoicedMotion = motion;
        return;
    }
    // This route leaves both fields untouched, so a failed swing starts no repeat window.
    if (motion == 21 || motion == 22)
    {
        PlaySound(kFailSwingSound);
        return;
    }
    const int32_t category = VoiceCategory(motion);
    if (category < 0)
        return;
    PlayVoice(category);
    m_lastVoicedMotion = motion;
    m_voiceClock = now;
}
