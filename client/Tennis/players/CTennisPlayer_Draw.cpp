/*
 * Draws the player, the attached parts, the shadow and the screen labels. UpdateAttachments comes
 * first: it builds m_world, gives the parts their bone matrices and draws the opaque pass. Render
 * then adds the translucent pass, and RenderShadow reuses m_world. While a transformation model
 * stands in for the player, it is drawn in place of the body and its parts. The screen positions
 * come from Project, which applies the engine's current view and projection.
 */
#include "client/Tennis/players/CTennisPlayer.h"

#include "client/Tennis/court/CShotStreak.h"
#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/match/IMatchStageHost.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/actors/CAttachedItemModel.h"
#include "client/config/CClientContext.h"
#include "client/gui/windows/CGuiFontCache.h"
#include "client/gui/windows/CSprite2D.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"
#include "engine/include/KepExports.h"

#include <cwchar>

namespace
{

// The transformation model's roll with a tilt, handed to the rotation as radians (kept: 50 radians
// turn it about 15 degrees the other way, the sway the struggle has always shown).
const float kTransformationRoll = 50.0f;
const int kGradeIconSize = 22;

IKepEngine* MatchEngine(const IMatch* match)
{
    return match != nullptr ? match->GetEngine() : nullptr;
}

// The engine's view and projection applied to a point: normalised x, y and the depth.
bool Project(IKepEngine* engine, const D3DXVECTOR3& world, D3DXVECTOR3* out, int* width, int* height)
{
    if (engine == nullptr)
        return false;
    D3DXMATRIX view;
    D3DXMATRIX projection;
    D3DXMatrixIdentity(&view);
    D3DXMatrixIdentity(&projection);
    engine->GetTransform(2, &view);
    engine->GetTransform(3, &projection);
    D3DXMATRIX both;
    D3DXMatrixMultiply(&both, &view, &projection);
    // This call divides by w, so points in view come out with x and y from -1 to 1 and z from 0 to
    // 1.
    D3DXVec3TransformCoord(out, &world, &both);
    *width = *height = 0;
    engine->GetScreenSize(width, height);
    return true;
}

}

// Needs both the model and condition 1 or 8: the model can outlive its condition, and a failed
// load leaves the condition without a model.
bool CTennisPlayer::IsTransformed() const
{
    return m_transformModel != nullptr && (HasCondition(1) || HasCondition(8));
}

// Callers check IsTransformed first, as m_transformModel is used here without a test.
void CTennisPlayer::PlaceTransformationModel()
{
    D3DXMATRIX world;
    KepMatrixRotByVector1(&world, &m_direction);
    world._41 = m_position.x;
    world._42 = m_position.y;
    world._43 = m_position.z;
    D3DXMATRIX roll;
    D3DXMatrixRotationZ(&roll, m_transformTilt > 0 ? kTransformationRoll
                                                   : (m_transformTilt < 0 ? -kTransformationRoll : 0.0f));
    D3DXMATRIX scaled;
    D3DXMatrixScaling(&scaled, m_modelScale, m_modelScale, m_modelScale);
    // D3DX multiplies row vectors, so the order is scale, roll, then facing and position. A roll
    // applied after the world matrix would swing the model around the world's origin instead of
    // its own axis.
    D3DXMatrixMultiply(&scaled, &scaled, &roll);
    D3DXMatrixMultiply(&scaled, &scaled, &world);
    m_transformModel->SetWorldMatrix(&scaled);
}

void CTennisPlayer::UpdateAttachments(float elapsedMs)
{
    if (!m_shown || m_modelObject == nullptr)
        return;
    // Built before the transformed branch because RenderShadow reads m_world in both cases.
    BuildWorldMatrix(&m_world);
    if (IsTransformed())
    {
        PlaceTransformationModel();
        m_transformModel->Render();
        return;
    }
    D3DXMATRIX scaled;
    D3DXMatrixScaling(&scaled, m_modelScale, m_modelScale, m_modelScale);
    D3DXMatrixMultiply(&scaled, &scaled, &m_world);
    m_modelObject->SetWorldMatrix(&scaled);
    m_modelObject->Render();
    for (const std::unique_ptr<CAttachedItemModel>& part : m_partModels)
    {
        if (part == nullptr)
            continue;
        D3DXMATRIX bone;
        // GetBoneMatrix returns 0 on success. When it fails, the part gets null instead of a
        // matrix that was never filled.
        const bool found = m_modelObject->GetBoneMatrix(&bone, part->GetBone()) == 0;
        part->SetWorldMatrix(found ? &bone : nullptr);
        part->Update(elapsedMs);
    }
    RenderPartsOpaque();
}

bool CTennisPlayer::DrawsPart(int slot) const
{
    // The racket stays off while hidden and always in the chat room.
    if (slot != 0)
        return true;
    return m_racketShown && GetMatchStageHost()->GetCurrentScene() != SceneKind::ChatRoom;
}

void CTennisPlayer::RenderPartsOpaque()
{
    if (!m_shown)
        return;
    for (int slot = 0; slot < 5; ++slot)
    {
        if (m_partModels[slot] != nullptr && DrawsPart(slot))
            m_partModels[slot]->Render();
    }
}

void CTennisPlayer::RenderParts()
{
    // The attachments have no translucent pass of their own: the opaque one is drawn again over
    // the model's translucent parts.
    RenderPartsOpaque();
}

void CTennisPlayer::RenderPartShadows()
{
    if (!m_shown)
        return;
    for (int slot = 0; slot < 5; ++slot)
    {
        if (m_partModels[slot] != nullptr && DrawsPart(slot))
            m_partModels[slot]->RenderUntextured();
    }
}

void CTennisPlayer::Render()
{
    if (!m_shown || m_modelObject == nullptr || HasCondition(1) || HasCondition(8))
        return;
    m_modelObject->RenderTranslucent();
    RenderParts();
}

void CTennisPlayer::RenderShotStreak()
{
    const IMatch* match = m_match;
    if (m_shotStreak != nullptr && match != nullptr)
        m_shotStreak->Render(match->GetTrailObject(0));
}

void CTennisPlayer::RenderPartTrails()
{
    // The racket's trails are drawn with the match's first shared item texture.
    IKepTextureHandle* shared = m_match != nullptr ? m_match->GetSharedItemTexture(0) : nullptr;
    for (const std::unique_ptr<CAttachedItemModel>& part : m_partModels)
    {
        if (part != nullptr)
            part->ApplySharedTexture(shared);
    }
}

void CTennisPlayer::RenderShadow()
{
    if (!m_shown || m_modelObject == nullptr)
        return;
    D3DXMATRIX scaled;
    D3DXMatrixScaling(&scaled, m_modelScale, m_modelScale, m_modelScale);
    // m_world dates from the last UpdateAttachments. The transformation model needs no matrix
    // here, as it keeps the one PlaceTransformationModel gave it.
    D3DXMatrixMultiply(&scaled, &scaled, &m_world);
    m_modelObject->SetWorldMatrix(&scaled);
    if (IsTransformed())
    {
        m_transformModel->RenderUntextured();
        return;
    }
    m_modelObject->RenderUntextured();
    RenderPartShadows();
}

// Follows the shadow bone with y fixed at 0. The tests run left to right, so the bone matrix is
// used only once it has been filled; a failed test or a transforming condition gives m_position.
D3DXVECTOR3 CTennisPlayer::GetShadowPosition() const
{
    D3DXMATRIX bone;
    if (m_shadowBone < 0 || m_modelObject == nullptr || HasCondition(1) || HasCondition(8) ||
        m_modelObject->GetBoneMatrix(&bone, m_shadowBone) != 0)
        return m_position;
    return D3DXVECTOR3(bone._41, 0.0f, bone._43);
}

D3DXVECTOR3 CTennisPlayer::GetScreenPosition() const
{
    D3DXVECTOR3 point(0, 0, 0);
    int width = 0;
    int height = 0;
    if (!Project(MatchEngine(m_match), m_position, &point, &width, &height))
        return D3DXVECTOR3(0, 0, 0);
    // Maps -1 to 1 onto pixels with y turned over, then cuts to whole pixels: on an 800 by 600
    // screen, x 0.25 and y 0.5 give 500 and 150.
    const float x = static_cast<float>(static_cast<int>((point.x + 1.0f) * 0.5f * static_cast<float>(width)));
    const float y = static_cast<float>(static_cast<int>((1.0f - (point.y + 1.0f) * 0.5f) * static_cast<float>(height)));
    return D3DXVECTOR3(x, y, point.z);
}

D3DXVECTOR3 CTennisPlayer::GetHeadScreenPosition() const
{
    D3DXVECTOR3 head = m_position;
    D3DXMATRIX bone;
    if (m_headBone >= 0 && m_modelObject != nullptr && m_modelObject->GetBoneMatrix(&bone, m_headBone) == 0)
    {
        // The point sits 7 units above the head bone, or 20 for guardian partners of model 3 or 4.
        // Without the bone, the player's own position is used.
        const bool tallPartner = m_guardianPartner && (GetModel() == 3 || GetModel() == 4);
        head = D3DXVECTOR3(bone._41, bone._42 + (tallPartner ? 20.0f : 7.0f), bone._43);
    }
    D3DXVECTOR3 point(0, 0, 0);
    int width = 0;
    int height = 0;
    if (!Project(MatchEngine(m_match), head, &point, &width, &height))
        return D3DXVECTOR3(0, 0, 0.5f);
    // Unlike GetScreenPosition, this keeps fractions and returns a fixed depth of 0.5, so z can't
    // tell whether the point is in view.
    return D3DXVECTOR3((point.x + 1.0f) * 0.5f * static_cast<float>(width),
                       (1.0f - (point.y + 1.0f) * 0.5f) * static_cast<float>(height), 0.5f);
}

void CTennisPlayer::DrawInfoHud(bool teamColour)
{
    const D3DXVECTOR3 at = GetScreenPosition();
    // A depth outside 0 to 1 lies beyond the near or far plane, so no label is drawn.
    if (at.z < 0.0f || at.z > 1.0f)
        return;
    const int x = static_cast<int>(at.x);
    const int y = static_cast<int>(at.y) + 5;
    const bool partner = m_controlType == kPartner;
    const wchar_t* name = partner ? m_petInfo.m_name : m_charInfo.m_name;
    D3DCOLOR colour = D3DCOLOR_ARGB(255, 0, 0, 0);
    if (teamColour)
        colour = m_team == 0 ? D3DCOLOR_ARGB(255, 255, 0, 0) : D3DCOLOR_ARGB(255, 0, 0, 255);
    CGuiCachedFont* font = CGuiFontCache::GetInstance()->GetFont(g_clientContext.GetDefaultFontFace().c_str(),
                                                                 g_clientContext.GetDefaultFontHeight(),
                                                                 DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    int nameWidth = 0;
    if (font != nullptr)
    {
        font->DrawTextInRect(CGuiRect(x - 100, y + 5, x + 100, y + 25), name, 2, colour,
                             D3DCOLOR_ARGB(255, 255, 255, 255));
        // The width serves only to place the icon. Without a font it stays 0, and the icon sits 25
        // pixels left of the centre.
        const RECT measured = font->MeasureText(name, static_cast<int>(std::wcslen(name)));
        nameWidth = measured.right - measured.left;
    }
    const IMatch* match = m_match;
    IKepTextureHandle* icons = match != nullptr ? match->GetHudTexture(3) : nullptr;
    if (icons == nullptr)
        return;
    const int grade = partner ? m_petInfo.GetGrade() : m_charInfo.GetGrade();
    CSprite2D icon;
    // A chat mark replaces the grade icon, though not for partners. Otherwise the grade picks a
    // 22-pixel cell in the top row: grade 3 passes 44, 0, 66, 22.
    if (!partner && m_charInfo.m_chatMark != 0)
        icon.SetSourceRectXYWH(22, 44, 44, 66);
    else
        icon.SetSourceRectXYWH((grade - 1) * kGradeIconSize, 0, (grade - 1) * kGradeIconSize + kGradeIconSize,
                               kGradeIconSize);
    icon.SetSize(static_cast<float>(kGradeIconSize), static_cast<float>(kGradeIconSize));
    // Places the icon left of the centred name: a 60-pixel name at x 400 puts it at 400 - 30 - 25
    // = 345.
    icon.SetPosition(static_cast<float>(x - nameWidth / 2 - 25), static_cast<float>(y));
    Sprite2DBegin();
    icon.Render(icons);
    Sprite2DEnd();
}

// Moves ball 0 to the bone's position. If the ball, the bone or its matrix can't be had, the ball
// stays where it is.
void CTennisPlayer::PlaceBallAtBone(const char* boneName)
{
    IMatch* match = m_match;
    CTennisBall* ball = match != nullptr ? match->GetBall(0) : nullptr;
    const int bone = FindBone(boneName);
    D3DXMATRIX matrix;
    if (ball == nullptr || bone < 0 || m_modelObject->GetBoneMatrix(&matrix, bone) != 0)
        return;
    ball->SetPosition(D3DXVECTOR3(matrix._41, matrix._42, matrix._43));
}

void CTennisPlayer::UpdateStatusHud(float elapsedMs)
{
    m_specialGauge.Update(elapsedMs);
    const int32_t marks = m_specialGauge.GetValue();
    // The pointer is to a local variable, so whoever receives the report must read the value
    // during the call.
    Report(25, -1, &marks);
    IMatch* match = m_match;
    if (match != nullptr && match->GetLocalPlayer() == this)
        m_specialGauge.Render(match->GetHudTexture(1));
}
