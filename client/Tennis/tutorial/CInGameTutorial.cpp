/*
 * Runs the tutorial's lessons: it prepares the match for each one, judges what the player does and
 * shows the result. StartLesson clears the last attempt and sets the target for the lesson already
 * in m_lesson. Update then checks movement points or shots and raises m_count, and a separate call
 * to CheckLessonDone compares the count with the target and completes the lesson. The lesson and
 * the count together also select the zones, markers and drill positions, so each success can
 * change the drill. Shots are judged from the ball's pending record, and m_armed limits the
 * feedback to one verdict per player action.
 */
#include "client/Tennis/tutorial/CInGameTutorial.h"

#include "client/Tennis/ai/TennisAIBase.h"
#include "client/Tennis/court/GroundDrawing.h"
#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/match/IMatchMaps.h"
#include "client/Tennis/match/IMatchSound.h"
#include "client/Tennis/match/IMatchStageHost.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tutorial/ILessonTextScreen.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/IMainSession.h"
#include "client/data/UserInfo.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepTextureHandle.h"

#include <algorithm>
#include <cmath>

namespace
{

const char* const kTextureFile = "Res/GuiRes/Ingame/InGameTuto";
const char* const kTalkIndexFile = "Res/Script/Talk/TalkList.ini";
const wchar_t* const kTeamMateName = L"MyTeam";
const float kMarkerHeight = 0.5f;
const float kMovementMarkerSize = 15.0f;
// Measured each way from the point, so the accepted square is 15 wide, the same as
// kMovementMarkerSize; change the two together.
const float kMovementReach = 7.5f;
const float kServeResetSeconds = 1.5f;
const float kMarkerAlphaMin = 0.1f;
const float kMarkerAlphaMax = 0.6f;
// Alpha per second: the way from 0.1 to 0.6 takes one second, and so does the way back.
const float kMarkerAlphaSpeed = 0.5f;
const int kSpecialGaugeFill = 100;
const int kFinalStepPhase = 0;

// Shot rules: the lesson's type; 20 takes any type, 10 any special (10 and above).
const int kAnyShot = 20;
const int kAnySpecial = 10;
// Indexed by lesson. The -1 of lessons 0 and 10 matches no shot type, and lesson 8 is settled in
// IsShotRuleMet before this table is consulted.
const int kLessonShotType[CInGameTutorial::kLessonCount] = { -1, 0, 0, 2, kAnyShot, 1, 3, 7, 0, kAnySpecial, -1 };
// Only lesson 2 asks for a charged shot, which EvaluateShot takes as charge level 1 or more.
const bool kLessonNeedsCharge[CInGameTutorial::kLessonCount] = { false, false, true,  false, false, false,
                                                                 false, false, false, false, false };

// A cross around (0, -60) with its arms 40 away. The index is shared with m_pointReached.
const D3DXVECTOR3 kMovementPoints[CInGameTutorial::kMovementPointCount] = {
    D3DXVECTOR3(0, 0, -60), D3DXVECTOR3(40, 0, -60), D3DXVECTOR3(-40, 0, -60),
    D3DXVECTOR3(0, 0, -20), D3DXVECTOR3(0, 0, -100),
};

// No position: the drill players stay where they are.
const D3DXVECTOR3 kNoServePosition(-3000, -3000, 140);
const D3DXVECTOR3 kNoMovePosition(-3000, -3000, -140);

bool IsCountEven(int count)
{
    return count % 2 == 0;
}

}

CInGameTutorial::CInGameTutorial(IMatch* manager) : m_manager(manager)
{
    BuildSprite();
    ResetState();
}

CInGameTutorial::~CInGameTutorial()
{
    ReleaseTexture();
}

void CInGameTutorial::BuildSprite()
{
    m_sprite.SetSize(256.0f, 256.0f);
    m_sprite.SetPosition(400.0f, 200.0f);
    m_spriteBuilt = true;
}

void CInGameTutorial::LoadTexture()
{
    IKepEngine* engine = m_manager != nullptr ? m_manager->GetEngine() : nullptr;
    // A texture already held is kept, so activating again does not create a second one. After a
    // failed load the pointer is still null and the next activation tries again.
    if (engine == nullptr || m_texture != nullptr)
        return;
    IKepTextureHandle* texture = nullptr;
    if (engine->CreateKepTextureFromFile(kTextureFile, 1, 0, D3DFMT_A8R8G8B8, &texture) == 0)
        m_texture = texture;
}

void CInGameTutorial::ReleaseTexture()
{
    if (m_texture != nullptr)
        m_texture->Release();
    // Nulled so that a second call releases nothing and LoadTexture may load again.
    m_texture = nullptr;
}

// Leaves the saved progress, the done flags and the reached points alone; LoadTalk sets those
// itself.
void CInGameTutorial::ResetState()
{
    m_lessonRunning = false;
    m_lessonCompleted = false;
    m_lesson = kNoLesson;
    m_count = 0;
    m_target = 0;
    m_shotSeen = false;
    m_hitZoneMet = false;
    m_landingZoneMet = false;
    m_image = kImageNone;
    m_imageMs = 0.0f;
    m_armed = false;
    m_muted = false;
    m_muteMs = 0.0f;
    m_serveResetSeconds = 0.0f;
    m_specialReturn = false;
    m_milestone = 0;
    m_newProgress = false;
    m_exitRequested = false;
}

void CInGameTutorial::LoadTalk()
{
    // CompleteLesson compares this number with the lesson's own to tell a new lesson from a
    // repeated one.
    m_progress = g_userInfo.GetTutorialProgress();
    ResetState();
    GetMatchMaps()->LoadTalkScripts(kTalkIndexFile);
    std::fill(std::begin(m_lessonDone), std::end(m_lessonDone), false);
    std::fill(std::begin(m_pointReached), std::end(m_pointReached), false);
}

void CInGameTutorial::SetActive(bool active)
{
    // Acts only on the change from inactive to active. Switching off keeps the texture for the
    // next time.
    if (active && !m_active)
    {
        if (!m_spriteBuilt)
            BuildSprite();
        LoadTexture();
    }
    m_active = active;
}

void CInGameTutorial::Reset()
{
    GetMatchMaps()->ClearTalkScripts();
    m_muteMs = 0.0f;
    m_serveResetSeconds = 0.0f;
    m_active = false;
    m_lessonRunning = false;
    m_lessonCompleted = false;
    m_count = 0;
    m_target = 0;
    m_muted = true;
}

void CInGameTutorial::StartLesson()
{
    m_imageMs = 0.0f;
    m_muteMs = 0.0f;
    m_serveResetSeconds = 0.0f;
    m_lessonRunning = true;
    m_lessonCompleted = false;
    m_count = 0;
    m_target = 0;
    m_image = kImageNone;
    m_armed = true;
    // Until RenderFeedback has counted kMuteMs, verdicts show no image and play no sound, though
    // they still disarm the feedback and successes still count.
    m_muted = true;
    m_hitZoneMet = false;
    m_landingZoneMet = false;
    m_specialReturn = false;
    m_exitRequested = false;
    std::fill(std::begin(m_pointReached), std::end(m_pointReached), false);

    if (CTennisBall* ball = GetBall())
    {
        // Far behind the drill positions, which reach z 140 at most, so the ball of the last
        // lesson is out of the way.
        ball->SetPosition(D3DXVECTOR3(0, 0, 500));
        ball->Reset();
    }
    if (m_manager != nullptr)
    {
        for (int i = 0; i < m_manager->GetPlayerCount(); ++i)
        {
            TennisAIBase* ai = m_manager->GetPlayer(i)->GetAI();
            if (ai != nullptr)
                ai->SetEnabled(false);
        }
    }
    // Type 0 for every lesson; lesson 10 replaces it with 1 below.
    g_clientContext.SetMatchType(0);
    ResetMatchState();
    if (m_manager != nullptr)
        m_manager->SetPhase(IMatch::kPhasePlay);

    switch (m_lesson)
    {
    case 7:
        m_target = 3;
        if (m_manager != nullptr)
            m_manager->LineUpForTutorial(1);
        break;
    case 8:
        // One success for each count from 0 to 5, since every count of this lesson has its own
        // positions and zones.
        m_target = 6;
        if (m_manager != nullptr)
            m_manager->LineUpForTutorial(2);
        // The feeding player's first serve comes 3000 ms sooner.
        AddFeedTime(3000.0f);
        break;
    case 9:
        m_target = 3;
        break;
    case 10:
        // Update judges no shots in this lesson; the count rises through OnItemUsed.
        m_target = 3;
        g_clientContext.SetMatchType(1);
        if (m_manager != nullptr)
        {
            m_manager->LineUpForTutorial(0);
            m_manager->EnableFieldItems();
            if (CTennisPlayer* local = GetLocalPlayer())
                local->Init();
        }
        break;
    default:
        // For lesson 0 the five are the movement points. A lesson number outside 0 to 10 keeps
        // target 0, which CheckLessonDone takes as reached at once, so m_lesson must be set before
        // this call.
        if (m_lesson >= 0 && m_lesson <= 6)
            m_target = 5;
        break;
    }
}

void CInGameTutorial::StartFinalStep()
{
    m_imageMs = 0.0f;
    m_serveResetSeconds = 0.0f;
    // With no lesson running, Update, DrawMarkers and RenderFeedback return at once.
    m_lessonRunning = false;
    m_lessonCompleted = false;
    m_count = 0;
    m_target = 0;
    m_lesson = kNoLesson;
    m_shotSeen = false;
    m_image = kImageNone;
    m_armed = true;
    m_hitZoneMet = false;
    m_landingZoneMet = false;
    m_specialReturn = false;
    // Raised only here; StartLesson and ResetState lower it again.
    m_exitRequested = true;
    if (CTennisBall* ball = GetBall())
        ball->SetPosition(D3DXVECTOR3(0, 0, 500));
    ResetMatchState();
    if (m_manager != nullptr)
        m_manager->SetPhase(kFinalStepPhase);
}

// Used at a lesson's start, at its completion and at the final step, so that field items, battle
// skills and effects of one drill do not run on into the next.
void CInGameTutorial::ResetMatchState()
{
    if (m_manager != nullptr)
    {
        for (int i = 0; i < m_manager->GetPlayerCount(); ++i)
            m_manager->GetPlayer(i)->ResetToRoom();
    }
    if (m_manager != nullptr)
    {
        m_manager->GetFieldItems()->Reset();
        m_manager->GetBattleSkills()->ReleaseAll();
    }
    IKepEngine* engine = m_manager != nullptr ? m_manager->GetEngine() : nullptr;
    if (engine != nullptr)
        engine->StopAllEffects();
}

void CInGameTutorial::GetProgress(int* count, int* target) const
{
    if (count != nullptr)
        *count = m_count;
    if (target != nullptr)
        *target = m_target;
}

bool CInGameTutorial::CheckLessonDone()
{
    // The count stays at the target after completion, so a second call before the next StartLesson
    // completes the lesson again and clears the milestone and new-progress flags. Read those flags
    // first.
    if (m_count >= m_target)
    {
        ResetMatchState();
        CompleteLesson();
    }
    return m_lessonCompleted;
}

void CInGameTutorial::CompleteLesson()
{
    m_lessonRunning = false;
    m_lessonCompleted = true;
    if (m_lesson >= 0 && m_lesson < kDoneFlagCount)
        m_lessonDone[m_lesson] = true;
    m_milestone = 0;
    m_newProgress = false;
    // Only the lesson that the progress points at moves it on: finishing lesson 3 with progress 3
    // gives 4, milestone 1 and a message to the server. Repeating lesson 1 then sets its done flag
    // and sends nothing.
    if (m_progress == m_lesson)
    {
        ++m_progress;
        g_userInfo.SetTutorialProgress(static_cast<uint8_t>(m_progress));
        SendProgress();
        m_newProgress = true;
        if (m_progress == 4)
            m_milestone = 1;
        // Reached by finishing lesson 10. Milestone 2 stands in place of the new-progress flag
        // here, not beside it.
        if (m_progress == 11)
        {
            m_milestone = 2;
            m_newProgress = false;
        }
    }
    if (m_manager != nullptr)
        m_manager->SetPhase(IMatch::kPhaseIdle);
}

void CInGameTutorial::SendProgress()
{
    IMainSession* session = GetMainSession();
    const int mode = session->GetSessionMode();
    // In other session modes nothing is sent, but the caller has already stored the progress in
    // g_userInfo.
    if (mode != 0 && mode != 2)
        return;
    CSendPacket packet(GameProtocol::kTutorialProgress);
    packet.AddByte(static_cast<uint8_t>(m_progress));
    session->SendTCP(&packet);
}

void CInGameTutorial::OnPlayerHit()
{
    // Lets the next EvaluateShot test the shot's zones; that call lowers the flag again at its
    // end.
    m_shotSeen = true;
}

void CInGameTutorial::MarkActionDone()
{
    m_armed = true;
}

void CInGameTutorial::OnLocalPlayerAction()
{
    // A hit or action still waiting for its evaluation is not replaced, and the feedback is not
    // armed a second time for it.
    if (m_shotSeen)
        return;
    m_shotSeen = true;
    m_armed = true;
}

void CInGameTutorial::OnItemUsed()
{
    if (!m_muted)
    {
        m_image = kImageSuccess;
        PlaySound(kSoundSuccess);
    }
    // Counts in any lesson, muted or not, and does not depend on m_armed.
    ++m_count;
}

void CInGameTutorial::GiveFeedback(bool positive)
{
    // A landed shot stays in the ball's record, so later updates reach the same verdict again;
    // disarming keeps the image and sound to one per action.
    if (!m_armed)
        return;
    if (!m_muted)
    {
        m_image = positive ? kImageSuccess : kImageFailure;
        PlaySound(positive ? kSoundSuccess : kSoundFailure);
    }
    m_armed = false;
}

void CInGameTutorial::PlaySound(int index)
{
    GetMatchSound()->PlayEffectSound(index, false);
}

void CInGameTutorial::ShowWarning(const char* textKey)
{
    if (GetMatchStageHost()->GetCurrentScene() == SceneKind::Tutorial)
        GetLessonTextScreen()->ShowLessonText(textKey);
}

void CInGameTutorial::HideWarning()
{
    if (GetMatchStageHost()->GetCurrentScene() == SceneKind::Tutorial)
        GetLessonTextScreen()->HideLessonText();
}

CTennisBall* CInGameTutorial::GetBall() const
{
    return m_manager != nullptr ? m_manager->GetBall(0) : nullptr;
}

CTennisPlayer* CInGameTutorial::GetLocalPlayer() const
{
    return m_manager != nullptr ? m_manager->GetLocalPlayer() : nullptr;
}

// Finds the team-mate by a fixed name. The result may be null, and the callers fall back to the
// local player.
CTennisPlayer* CInGameTutorial::FindTeamMate() const
{
    if (m_manager == nullptr)
        return nullptr;
    return m_manager->GetPlayer(m_manager->FindPlayerIndexByName(kTeamMateName));
}

void CInGameTutorial::Update(float seconds)
{
    if (!m_active || !m_lessonRunning)
        return;
    UpdateMarkerAlpha(seconds);
    if (m_lesson == 0)
        CheckMovementPoints();
    if (m_lesson == 7)
        UpdateServeReset(seconds);
    // Must come before EvaluateShot, which clears the m_shotSeen flag that this step reads.
    if (m_lesson == 9)
        UpdateSpecialReturn();
    if (m_lesson >= 1 && m_lesson <= 9)
        EvaluateShot();
}

void CInGameTutorial::UpdateMarkerAlpha(float seconds)
{
    const float step = seconds * kMarkerAlphaSpeed;
    if (m_markerRising)
    {
        m_markerAlpha += step;
        if (m_markerAlpha >= kMarkerAlphaMax)
        {
            m_markerAlpha = kMarkerAlphaMax;
            m_markerRising = false;
        }
    }
    else
    {
        m_markerAlpha -= step;
        if (m_markerAlpha <= kMarkerAlphaMin)
        {
            m_markerAlpha = kMarkerAlphaMin;
            m_markerRising = true;
        }
    }
}

void CInGameTutorial::CheckMovementPoints()
{
    CTennisPlayer* local = GetLocalPlayer();
    if (local == nullptr)
        return;
    const D3DXVECTOR3& position = local->GetPosition();
    for (int i = 0; i < kMovementPointCount; ++i)
    {
        if (m_pointReached[i])
            continue;
        // The point (40, -60) accepts x from 32.5 to 47.5 and z from -67.5 to -52.5, edges
        // included. The flag set below makes each point count once.
        if (std::fabs(position.x - kMovementPoints[i].x) <= kMovementReach &&
            std::fabs(position.z - kMovementPoints[i].z) <= kMovementReach)
        {
            m_pointReached[i] = true;
            ++m_count;
            PlaySound(kSoundPointReached);
        }
    }
}

void CInGameTutorial::UpdateServeReset(float seconds)
{
    CTennisBall* ball = GetBall();
    if (ball == nullptr)
        return;
    const int type = ball->GetCurrentShotType();
    // Time runs only for a serve (7) or a smash (3) in play at z above 0. Updates that fail this
    // test leave the sum as it is.
    if ((type != 7 && type != 3) || !ball->IsInPlay() || ball->GetPosition().z <= 0.0f)
        return;
    m_serveResetSeconds += seconds;
    if (m_serveResetSeconds < kServeResetSeconds)
        return;
    m_serveResetSeconds = 0.0f;
    ball->Reset();
    // The ball goes behind the player's own end and the line-up is repeated, so the player can
    // serve again.
    ball->SetPosition(D3DXVECTOR3(0, 0, -500));
    if (m_manager != nullptr)
        m_manager->LineUpForTutorial(1);
}

void CInGameTutorial::UpdateSpecialReturn()
{
    if (m_shotSeen)
    {
        // Refilled after each shot seen, so the player need not earn the gauge again before the
        // next special.
        if (CTennisPlayer* local = GetLocalPlayer())
            local->GetSpecialGauge()->Add(kSpecialGaugeFill);
    }
    CTennisBall* ball = GetBall();
    if (ball != nullptr && ball->HasPendingShot())
    {
        const int type = ball->GetPendingShot().m_shotType;
        // Types 10 and 11 make GetTargetPosition lengthen the feed interval from 4000 to 7000 ms.
        // Without a pending shot the last answer stands.
        m_specialReturn = type == 10 || type == 11;
    }
}

bool CInGameTutorial::IsShotRuleMet(int shotType) const
{
    // Takes a stroke, a slice or a lob, which a single number in the rule table could not express.
    if (m_lesson == 8)
        return shotType == 0 || shotType == 1 || shotType == 2;
    if (m_lesson < 0 || m_lesson >= kLessonCount)
        return false;
    const int rule = kLessonShotType[m_lesson];
    if (rule == kAnyShot)
        return true;
    if (rule == kAnySpecial)
        return shotType >= kAnySpecial;
    // Two rules are wider than their number: the smash lesson also takes type 8, and the serve
    // lesson also takes a smash, type 3.
    return shotType == rule || (rule == 3 && shotType == 8) || (rule == 7 && shotType == 3);
}

// Judges a shot in two stages spread over several updates. When a hit is seen, its start and
// landing point are tested and the results kept in the two zone flags. Once the ball has taken the
// shot and bounced, those flags decide together with the shot type and the charge.
void CInGameTutorial::EvaluateShot()
{
    CTennisPlayer* judged = GetLocalPlayer();
    CTennisBall* ball = GetBall();
    // At counts 4 and 5 of lesson 8 the team-mate has to play the ball, so his shot is judged
    // instead of the local player's.
    const bool relayCount = m_lesson == 8 && (m_count == 4 || m_count == 5);
    CTennisPlayer* mate = relayCount ? FindTeamMate() : nullptr;
    // Without a team-mate the local player alone is judged.
    if (mate != nullptr && ball != nullptr)
    {
        if (ball->HasPendingShot() && judged != nullptr && ball->GetPendingShot().m_playerId == judged->GetId())
        {
            // The local player took a ball meant for the team-mate. It is a failure if he stood
            // nearer to z 0: at z -60 with the mate at -100, for example. The mate's swing is
            // called off in either case.
            if (m_armed && std::fabs(mate->GetPosition().z) > std::fabs(judged->GetPosition().z))
            {
                GiveFeedback(false);
                ShowWarning("GUI_TUT_WARNING_RECEIVE_1");
            }
            mate->PlayMotion("MT_RootIdle", 0.0f, 0, 0);
            mate->CancelSwing();
        }
        judged = mate;
    }
    if (judged == nullptr || ball == nullptr)
        return;

    // The last shot stays in the pending record after the ball took it.
    const CShotRecord& shot = ball->GetPendingShot();
    const bool own = shot.m_playerId == judged->GetId();
    const bool shotRuleMet = IsShotRuleMet(shot.m_shotType);
    // The team-mate's shot counts as seen without a call to OnPlayerHit.
    if (relayCount && own)
        m_shotSeen = true;
    // The range tests come first because they guard the table index.
    const bool chargeRuleMet =
        m_lesson < 0 || m_lesson >= kLessonCount || !kLessonNeedsCharge[m_lesson] || shot.m_chargeLevel >= 1;

    Zone hitZone{}, landingZone{};
    const bool zoned = GetShotZones(m_lesson, m_count, &hitZone, &landingZone);
    if (m_shotSeen && own && zoned)
    {
        if (IsInZone(hitZone, shot.m_start.x, shot.m_start.z))
            m_hitZoneMet = true;
        // A start at z -100 with a displacement of 170 lands at z 70, inside lesson 1's landing
        // zone of 45 to 125.
        const D3DXVECTOR3 landing = shot.m_start + shot.m_displacement;
        if (IsInZone(landingZone, landing.x, landing.z))
            m_landingZoneMet = true;
    }

    // Someone else's shot has bounced twice on the player's half, so the player missed it. This
    // stays true over several updates; m_armed keeps it to one verdict.
    if (!own && ball->GetPosition().z < 0.0f && ball->GetBounceCount() >= 2)
        GiveFeedback(false);

    const int countBefore = m_count;
    // Waits until the shot is no longer pending and the ball has bounced.
    if (ball->GetBounceCount() >= 1 && !ball->HasPendingShot() && own)
    {
        if (m_hitZoneMet && m_landingZoneMet && shotRuleMet)
        {
            if (chargeRuleMet)
            {
                ++m_count;
                // A counted shot uses up both flags; otherwise the next update would find the same
                // bounce and count it again.
                m_hitZoneMet = false;
                m_landingZoneMet = false;
                GiveFeedback(true);
                HideWarning();
            }
            else if (m_armed)
            {
                GiveFeedback(false);
                ShowWarning("GUI_TUT_WARNING_CHARGE");
            }
        }
        else if (m_armed)
        {
            GiveFeedback(false);
            // Only the first reason is shown: a wrong place before a wrong shot type. A shot that
            // merely lands outside its zone fails without a text.
            if (!m_hitZoneMet)
                ShowWarning("GUI_TUT_WARNING_MOVEMENT");
            else if (!shotRuleMet)
            {
                switch (m_lesson)
                {
                case 1:
                case 5:
                    ShowWarning("GUI_TUT_WARNING_USE_S_KEY");
                    break;
                case 3:
                    ShowWarning("GUI_TUT_WARNING_USE_A_KEY");
                    break;
                case 6:
                    ShowWarning("GUI_TUT_WARNING_SMASH");
                    break;
                case 9:
                    ShowWarning("GUI_TUT_WARNING_USE_SPACE_KEY");
                    break;
                default:
                    break;
                }
            }
        }
    }

    // A new count may change who plays next. The effect marks the local player up to count 3 and
    // the team-mate at 4 and 5; at 6, the target, nobody is marked.
    if (m_lesson == 8 && m_count != countBefore)
    {
        CTennisPlayer* picked = nullptr;
        if (m_count <= 3)
            picked = GetLocalPlayer();
        else if (m_count <= 5)
        {
            picked = FindTeamMate();
            if (picked == nullptr)
                picked = GetLocalPlayer();
            else if (picked->IsMotionEnded())
                picked->PlayMotion("MT_RootIdle", 0.0f, 0, 0);
        }
        if (picked != nullptr)
            picked->PlayMarkerEffect();
    }
    // The hit is used up, so later updates do not test its zones again.
    m_shotSeen = false;
}

void CInGameTutorial::DrawMarkers()
{
    if (!m_active || !m_lessonRunning || m_manager == nullptr)
        return;
    IKepEngine* engine = m_manager->GetEngine();
    if (engine == nullptr)
        return;
    const D3DCOLOR colour = D3DCOLOR_COLORVALUE(0.0f, 1.0f, 0.0f, m_markerAlpha);
    // Without this the markers could be drawn with whatever texture was bound last.
    engine->SetTexture(0, nullptr);
    if (m_lesson == 0)
    {
        for (int i = 0; i < kMovementPointCount; ++i)
        {
            if (m_pointReached[i])
                continue;
            const D3DXVECTOR3 centre(kMovementPoints[i].x, kMarkerHeight, kMovementPoints[i].z);
            DrawGroundQuad(engine, centre, kMovementMarkerSize, colour);
        }
        return;
    }
    Zone zones[2];
    const int count = GetMarkerZones(m_lesson, m_count, zones, 2);
    for (int i = 0; i < count; ++i)
        DrawGroundRect(engine, D3DXVECTOR3(zones[i].x, kMarkerHeight, zones[i].z), zones[i].width, zones[i].depth,
                       colour);
}

void CInGameTutorial::RenderFeedback(float elapsedMs)
{
    if (!m_active || !m_lessonRunning)
        return;
    // Counted before the return below, since the mute has to run out even while there is no image
    // to draw.
    m_muteMs += elapsedMs;
    if (m_muteMs >= kMuteMs)
        m_muted = false;
    if (m_muted || m_image == kImageNone)
        return;
    RECT source;
    // The success image is the right half of the 512-wide area, the failure image the left half.
    if (m_image == kImageSuccess)
        source = RECT{ 256, 0, 511, 255 };
    else
        source = RECT{ 0, 0, 255, 255 };
    m_sprite.SetSourceRect(source);
    m_sprite.Render(m_texture);
    m_imageMs += elapsedMs;
    if (m_imageMs >= kImageMs)
    {
        m_image = kImageNone;
        m_imageMs = 0.0f;
    }
}

// Any output may be null. Those the lesson has no value for are not written, so the caller must
// set defaults first: lesson 0 gives a stand and an aim but no interval.
void CInGameTutorial::GetTargetPosition(D3DXVECTOR3* stand, int* action, float* intervalMs, int* shotParameter,
                                        D3DXVECTOR3* aim) const
{
    const int count = m_count;
    if (aim != nullptr)
    {
        // Over counts 0 to 4 the aim's x runs -35, 0, 35, 0, -35, which makes the player move
        // between shots.
        if (count == 0 || count == 4)
            *aim = D3DXVECTOR3(-35, 0, -55);
        else if (count == 2)
            *aim = D3DXVECTOR3(35, 0, -55);
        else
            *aim = D3DXVECTOR3(0, 0, -55);
    }
    auto give = [&](const D3DXVECTOR3& a, int act, float interval, int parameter)
    {
        if (stand != nullptr)
            *stand = a;
        if (action != nullptr)
            *action = act;
        if (intervalMs != nullptr)
            *intervalMs = interval;
        if (shotParameter != nullptr)
            *shotParameter = parameter;
    };
    const D3DXVECTOR3 baseline(0, 0, 110);
    switch (m_lesson)
    {
    case 0:
    case 7:
        if (stand != nullptr)
            *stand = baseline;
        break;
    case 1:
    case 2:
    case 3:
        give(baseline, 69, 4000.0f, 0);
        break;
    case 9:
        give(baseline, 69, m_specialReturn ? 7000.0f : 4000.0f, 0);
        break;
    case 5:
        give(baseline, 69, 5000.0f, 0);
        break;
    case 4:
    case 6:
        give(baseline, 69, 4000.0f, m_lesson == 4 ? 0 : 2);
        // The same pattern in x, but deeper: z -90 instead of -55.
        if (aim != nullptr)
        {
            if (count == 0 || count == 4)
                *aim = D3DXVECTOR3(-35, 0, -90);
            else if (count == 2)
                *aim = D3DXVECTOR3(35, 0, -90);
            else
                *aim = D3DXVECTOR3(0, 0, -90);
        }
        break;
    case 8:
        if (intervalMs != nullptr)
            *intervalMs = 7000.0f;
        if (count >= 0 && count <= 5)
        {
            // Even counts feed from x -30 to x 25 and odd ones the other way round, which is the
            // side where GetShotZones expects the hit: x 30 for even, -30 for odd.
            const bool even = IsCountEven(count);
            if (stand != nullptr)
                *stand = even ? D3DXVECTOR3(-30, 0, 140) : D3DXVECTOR3(30, 0, 140);
            if (aim != nullptr)
                *aim = even ? D3DXVECTOR3(25, 0, -50) : D3DXVECTOR3(-25, 0, -50);
            if (action != nullptr)
                *action = 20;
        }
        break;
    case 10:
        if (stand != nullptr)
            *stand = D3DXVECTOR3(0, 0, 70);
        break;
    default:
        break;
    }
}

void CInGameTutorial::GetServePosition(D3DXVECTOR3* position) const
{
    if (position == nullptr)
        return;
    *position = kNoServePosition;
    // Other lessons, and counts 0 and 1 of this one, hand back the placeholder.
    if (m_lesson != 8)
        return;
    if (m_count == 2 || m_count == 4)
        *position = D3DXVECTOR3(30, 0, 80);
    else if (m_count == 3 || m_count == 5)
        *position = D3DXVECTOR3(-30, 0, 80);
}

void CInGameTutorial::GetMovePosition(D3DXVECTOR3* position, D3DXVECTOR3* aim, int* action) const
{
    // The position is written for every lesson and count, but the aim and action only at counts 4
    // and 5, so the caller must set those two beforehand. At counts 2 and 3 the place is on the
    // side away from the hit zone; at 4 and 5 it is inside it.
    D3DXVECTOR3 place = kNoMovePosition;
    if (m_lesson == 8)
    {
        switch (m_count)
        {
        case 2:
            place = D3DXVECTOR3(-30, 0, -80);
            break;
        case 3:
            place = D3DXVECTOR3(30, 0, -80);
            break;
        case 4:
            place = D3DXVECTOR3(30, 0, -100);
            if (aim != nullptr)
                *aim = D3DXVECTOR3(-30, 0, 70);
            if (action != nullptr)
                *action = 69;
            break;
        case 5:
            place = D3DXVECTOR3(-30, 0, -100);
            if (aim != nullptr)
                *aim = D3DXVECTOR3(30, 0, 70);
            if (action != nullptr)
                *action = 66;
            break;
        default:
            break;
        }
    }
    if (position != nullptr)
        *position = place;
}

bool CInGameTutorial::IsLessonDone(int lesson) const
{
    return lesson >= 0 && lesson < kDoneFlagCount && m_lessonDone[lesson];
}

bool CInGameTutorial::IsMovementPointReached(int index) const
{
    return index >= 0 && index < kMovementPointCount && m_pointReached[index];
}

const D3DXVECTOR3& CInGameTutorial::GetMovementPoint(int index)
{
    // The index is held to the table: -1 gives the first point and 9 the last.
    return kMovementPoints[std::min(std::max(index, 0), kMovementPointCount - 1)];
}

bool CInGameTutorial::IsInZone(const Zone& zone, float x, float z)
{
    // A zone is a centre with full sizes, edges included: depth 40 around z -120 takes -140 to
    // -100.
    return std::fabs(x - zone.x) <= zone.width * 0.5f && std::fabs(z - zone.z) <= zone.depth * 0.5f;
}

// Gives the zones a shot is judged by. Lessons without any, such as 0 and 10, return false and
// leave both outputs untouched.
bool CInGameTutorial::GetShotZones(int lesson, int count, Zone* hit, Zone* landing)
{
    Zone h{}, l{};
    switch (lesson)
    {
    case 1:
        h = { 0, -105, 120, 95 };
        l = { 0, 85, 100, 80 };
        break;
    case 2:
        h = { 0, -125, 120, 110 };
        l = { 0, 85, 100, 80 };
        break;
    case 3:
    case 6:
    case 9:
        h = { 0, -62, 120, 120 };
        l = { 0, 62, 100, 120 };
        break;
    case 4:
        h = { 0, -35, 120, 60 };
        l = { 0, 62.5f, 100, 120 };
        break;
    case 5:
        h = { 0, -120, 120, 40 };
        l = { 0, 62, 100, 120 };
        break;
    case 7:
        // A diagonal serve: hit from x -60 to 0 and z -150 to -130, landing at x 0 to 45 and z 2
        // to 62.
        h = { -30, -140, 60, 20 };
        l = { 22.5f, 32, 45, 60 };
        break;
    case 8:
        if (count >= 6)
        {
            h = { 0, -62, 120, 120 };
            l = { 0, 62, 120, 120 };
        }
        else
        {
            h = { IsCountEven(count) ? 30.0f : -30.0f, -95, 60, 60 };
            // The first two shots land in a zone 90 wide, x -45 to 45; later ones have 120, x -60
            // to 60.
            l = { 0, 62, count <= 1 ? 90.0f : 120.0f, 120 };
        }
        break;
    default:
        return false;
    }
    if (hit != nullptr)
        *hit = h;
    if (landing != nullptr)
        *landing = l;
    return true;
}

// Gives the zones to draw. The numbers are kept apart from GetShotZones and differ in places:
// lesson 3 draws a landing zone 90 wide where 100 is accepted. Moving a zone means changing both
// functions.
int CInGameTutorial::GetMarkerZones(int lesson, int count, Zone* zones, int capacity)
{
    Zone found[2];
    int n = 0;
    switch (lesson)
    {
    case 1:
    case 2:
        found[n++] = { 0, -105, 120, 95 };
        found[n++] = { 0, 85, 100, 80 };
        break;
    case 3:
    case 6:
    case 9:
        found[n++] = { 0, 62, 90, 120 };
        found[n++] = { 0, -62, 120, 120 };
        break;
    case 4:
        found[n++] = { 0, -35, 120, 60 };
        found[n++] = { 0, 62.5f, 100, 120 };
        break;
    case 5:
        found[n++] = { 0, 62, 90, 120 };
        found[n++] = { 0, -120, 120, 35 };
        break;
    case 7:
        found[n++] = { 22.5f, 32, 45, 60 };
        found[n++] = { -30, -140, 60, 20 };
        break;
    case 8:
        // From count 4 on, when the team-mate plays the ball, nothing is drawn.
        if (count == 0 || count == 1)
            found[n++] = { 0, 62, 90, 120 };
        else if (count == 2 || count == 3)
            found[n++] = { 0, 62, 120, 120 };
        if (count >= 0 && count <= 3)
            found[n++] = { IsCountEven(count) ? 30.0f : -30.0f, -95, 60, 60 };
        break;
    default:
        break;
    }
    // A negative capacity counts as 0. With null zones the number is still returned but nothing is
    // copied.
    const int given = std::min(n, std::max(capacity, 0));
    for (int i = 0; i < given && zones != nullptr; ++i)
        zones[i] = found[i];
    return given;
}
