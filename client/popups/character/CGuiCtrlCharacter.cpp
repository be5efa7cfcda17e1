/*
 * Draws a character, its pet or both inside a GUI control, using player objects borrowed from the
 * scene. The setters store which character, pet and motions are wanted; RenderModel then looks the
 * players up anew on each draw, so no player pointer is held between frames. It starts waiting
 * motions, sets a camera for the control's rectangle, and draws by one of two paths, one for the
 * house room and one for the other scenes. EndDraw closes either path, after which the saved view
 * and projection go back.
 */
#include "client/popups/character/CGuiCtrlCharacter.h"

#include "client/data/UserInfo.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/windows/IGuiSystem.h"
#include "client/popups/character/ICharacterViewPlayer.h"
#include "client/popups/common/PopupServices.h"
#include "engine/include/IKepEngine.h"

#include <cmath>
#include <new>

namespace
{
// Vertical angle in radians, about 35 degrees.
const float kFieldOfView = 0.6108652f;
const float kNear = 1.0f;
const float kFar = 50000.0f;
const float kCameraDistance = 37.5f;
const float kCameraHeight = 11.0f;
// Characters that have not been named yet face away from the camera's default side.
const float kUnnamedTurn = 3.14f;
// Applied to either side of the centre, so a character and pet shown together stand 5 units apart.
const float kSideBySide = 2.5f;
const float kHouseViewScale = 1.2f;
const float kHouseMapScale = 0.7f;
// Direct3D 9's own numbers for the view and projection transforms.
const int kViewTransform = 2;
const int kProjectionTransform = 3;
}

KepGuiControl* CreateGuiCtrlCharacter(KepGuiDialog* owningLayout, int typeId)
{
    return new (std::nothrow) CGuiCtrlCharacter(owningLayout, typeId);
}

CGuiCtrlCharacter::CGuiCtrlCharacter(KepGuiDialog* owningLayout, int typeId)
    : CGuiModelViewControl(owningLayout, typeId), m_mode(ModeCharacterAndPet), m_characterMotionPending(0),
      m_characterMotion(RoomIdleMotion), m_petMotionPending(0), m_petMotion(RoomIdleMotion)
{
    SetDragRotation(false);
}

// Runs OnInit as part of loading, so a character set before the load is replaced by the current
// one.
bool CGuiCtrlCharacter::LoadFromXml(const char* name, IKepXmlParser* parser,
                                    const KepGuiControlTemplate* controlTemplate)
{
    if (!KepGuiControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    return OnInit();
}

bool CGuiCtrlCharacter::OnInit()
{
    CGuiModelViewControl::OnInit();
    // The defaults remain when there is no current character.
    m_character.SetDefaults();
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    if (current != nullptr)
        m_character.CopyFrom(*current);
    return true;
}

// ModeAuto is settled here from whether the character has a pet, so m_mode holds a real choice
// afterwards. An explicit mode is kept even when there is no pet, and m_pet is then a default one.
void CGuiCtrlCharacter::SetCharacter(CCharInfo info, int mode)
{
    m_character.CopyFrom(info);
    const CPetInfo* pet = m_character.GetPetInfo();
    if (mode == ModeAuto)
        mode = pet != nullptr ? ModeCharacterAndPet : ModeCharacter;
    m_mode = mode;
    m_pet = pet != nullptr ? *pet : CPetInfo();
}

// m_character is left as it was, and its m_created still decides which side the camera looks from.
void CGuiCtrlCharacter::SetPet(const CPetInfo* pet)
{
    m_mode = ModePet;
    m_pet = pet != nullptr ? *pet : CPetInfo();
}

void CGuiCtrlCharacter::SetPetMotion(int index)
{
    m_petMotion = index;
    m_petMotionPending = 1;
}

void CGuiCtrlCharacter::SetCharacterMotion(int index)
{
    m_characterMotion = index;
    m_characterMotionPending = 1;
}

// Turns the stored character and pet into live players. In the house room a map character is
// taken, with the local one as fallback, and the pet stays null. Elsewhere a negative m_roomId
// skips the lookup and goes straight to the local player. The player found for the pet must be a
// partner; otherwise the source's pet player is used.
CGuiCtrlCharacter::Choice CGuiCtrlCharacter::ChoosePlayers(bool houseRoom)
{
    ICharacterViewSource* source = GetCharacterViewSource();
    Choice choice = { nullptr, nullptr };
    if (houseRoom)
    {
        choice.m_character = source->FindMapCharacter(m_character.m_roomId);
        if (choice.m_character == nullptr)
            choice.m_character = source->GetLocalMapCharacter();
        return choice;
    }
    if (m_mode == ModeCharacterAndPet || m_mode == ModeCharacter)
    {
        if (m_character.m_roomId >= 0)
            choice.m_character = source->FindPlayerById(m_character.m_roomId);
        if (choice.m_character == nullptr)
            choice.m_character = source->GetLocalPlayer();
    }
    if (m_mode == ModeCharacterAndPet || m_mode == ModePet)
    {
        ICharacterViewPlayer* pet = source->FindPlayerByShortId(m_pet.m_matchPosition);
        choice.m_pet = pet != nullptr && pet->IsPartner() ? pet : source->GetPetPlayer();
    }
    return choice;
}

// A request stays pending until its player exists, so a motion asked for too early is not lost. In
// the house room a pet motion therefore waits until the view is drawn in another scene.
void CGuiCtrlCharacter::PlayPendingMotions(const Choice& choice)
{
    if (m_characterMotionPending && choice.m_character != nullptr)
    {
        m_characterMotionPending = 0;
        choice.m_character->PlayMotion(m_characterMotion);
    }
    if (m_petMotionPending && choice.m_pet != nullptr)
    {
        m_petMotionPending = 0;
        choice.m_pet->PlayMotion(m_petMotion);
    }
}

void CGuiCtrlCharacter::SetCamera(IKepEngine* engine, const RECT& screen)
{
    const int width = screen.right - screen.left;
    const int height = screen.bottom - screen.top;
    engine->SetViewport(screen.left, screen.top, width, height);
    D3DXMATRIX projection;
    // A control with no height gets an aspect of 1, which avoids a division by zero.
    D3DXMatrixPerspectiveFovLH(&projection, kFieldOfView, height > 0 ? float(width) / float(height) : 1.0f, kNear,
                               kFar);
    engine->SetTransform(kProjectionTransform, &projection);
    IDirect3DDevice9* device = engine->GetDevice();
    // The viewport must already be set: a clear without rectangles covers just the viewport, so
    // depth is reset inside the control and the model is not hidden by what was drawn there
    // before.
    if (device != nullptr)
        device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // The eye circles the y axis, level with its target. At angle 0 it is at (0, 11, 37.5), on the
    // side the players' direction (0, 0, 1) points to; with m_created zero, half a turn puts it
    // near z = -37.5, behind them.
    const float angle = m_rotation + (m_character.m_created == 0 ? kUnnamedTurn : 0.0f);
    const D3DXVECTOR3 eye(kCameraDistance * std::sin(angle), kCameraHeight, kCameraDistance * std::cos(angle));
    const D3DXVECTOR3 target(0.0f, kCameraHeight, 0.0f);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &target, &up);
    engine->SetTransform(kViewTransform, &view);
}

void CGuiCtrlCharacter::RenderModel()
{
    IKepEngine* engine = GetGuiEngine();
    if (engine == nullptr)
        return;
    D3DXMATRIX savedView;
    D3DXMATRIX savedProjection;
    engine->GetTransform(kViewTransform, &savedView);
    engine->GetTransform(kProjectionTransform, &savedProjection);
    const SceneKind scene = GetCurrentScene();
    const Choice choice = ChoosePlayers(scene == SceneKind::HouseRoom);
    // Nothing has been changed yet, so there is nothing to put back. As the house room has no pet,
    // passing this test also means DrawMapCharacter gets a character.
    if (choice.m_character == nullptr && choice.m_pet == nullptr)
        return;
    PlayPendingMotions(choice);
    SetCamera(engine, GetScreenRect());
    if (scene == SceneKind::HouseRoom)
        DrawMapCharacter(engine, choice.m_character);
    else
        DrawMatchPlayers(engine, choice, scene == SceneKind::ChatRoom);
    engine->SetTransform(kViewTransform, &savedView);
    engine->SetTransform(kProjectionTransform, &savedProjection);
}

// Effects are drawn while the control's camera and viewport still apply. Null shaders return the
// device to the fixed pipeline for whatever is drawn next, and the viewport goes back to the full
// screen.
void CGuiCtrlCharacter::EndDraw(IKepEngine* engine)
{
    engine->UpdateAndRenderEffects();
    IDirect3DDevice9* device = engine->GetDevice();
    if (device != nullptr)
    {
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
    }
    engine->SetViewport(0, 0, engine->GetScreenWidth(), engine->GetScreenHeight());
}

// The character belongs to the map, so it is moved to the origin for this draw and its position
// and direction are restored afterwards. The body is drawn without blending and the parts with it.
void CGuiCtrlCharacter::DrawMapCharacter(IKepEngine* engine, ICharacterViewPlayer* character)
{
    const D3DXVECTOR3 position = character->GetPosition();
    const D3DXVECTOR3 direction = character->GetDirection();
    character->SetScale(kHouseViewScale);
    character->SetPosition(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    character->SetDirection(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    character->SetAlpha(1.0f);
    engine->BeginCustomState();
    GetCharacterViewSource()->SetDefaultRenderStates();
    engine->SetAlphaBlendMode(false);
    character->Render();
    engine->SetAlphaBlendMode(true);
    character->RenderParts();
    engine->SetAlphaBlendMode(false);
    EndDraw(engine);
    character->SetPosition(position);
    character->SetDirection(direction);
    // The scale is not read beforehand: the character is set to the fixed map scale of 0.7,
    // whatever it had before.
    character->SetScale(kHouseMapScale);
}

// Placement is saved and restored for the character in the chat room; in other scenes, and for the
// pet, the placement given here stays.
void CGuiCtrlCharacter::DrawMatchPlayers(IKepEngine* engine, const Choice& choice, bool chatRoom)
{
    ICharacterViewPlayer* character = choice.m_character;
    ICharacterViewPlayer* pet = choice.m_pet;
    const bool both = character != nullptr && pet != nullptr;
    D3DXVECTOR3 savedPosition(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 savedDirection(0.0f, 0.0f, 1.0f);
    if (chatRoom && character != nullptr)
    {
        savedPosition = character->GetPosition();
        savedDirection = character->GetDirection();
    }
    ICharacterViewPlayer* players[2] = { character, pet };
    // A lone player stands in the centre. With two, the character is at x = 2.5 and the pet at
    // -2.5; seen from the camera's default side, +x is on the left, so the character is the left
    // one.
    const float placesX[2] = { both ? kSideBySide : 0.0f, both ? -kSideBySide : 0.0f };
    const int motions[2] = { m_characterMotion, m_petMotion };
    // With animation off the models advance by zero time and hold their pose, while
    // UpdateAttachments below still gets the real frame time.
    const float elapsed = m_animate ? engine->GetFrameTime() : 0.0f;
    for (int index = 0; index < 2; ++index)
    {
        if (players[index] == nullptr)
            continue;
        players[index]->SetPosition(D3DXVECTOR3(placesX[index], 0.0f, 0.0f));
        players[index]->SetDirection(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
        players[index]->SetAlpha(1.0f);
    }
    engine->BeginCustomState();
    GetCharacterViewSource()->SetDefaultRenderStates();
    for (int index = 0; index < 2; ++index)
    {
        if (players[index] == nullptr)
            continue;
        players[index]->UpdateModel(elapsed);
        // Outside the chat room the idle motion loops; there it plays once.
        if (!chatRoom && players[index]->IsMotionEnded())
            players[index]->PlayMotion(motions[index]);
    }
    engine->SetAlphaBlendMode(false);
    for (ICharacterViewPlayer* player : players)
    {
        if (player != nullptr)
            player->UpdateAttachments(engine->GetFrameTime());
    }
    engine->SetAlphaBlendMode(true);
    for (ICharacterViewPlayer* player : players)
    {
        if (player == nullptr)
            continue;
        player->Render();
        player->RenderParts();
    }
    engine->SetAlphaBlendMode(false);
    EndDraw(engine);
    // Restored after EndDraw, when the models and effects have been drawn at the temporary place.
    if (chatRoom && character != nullptr)
    {
        character->SetPosition(savedPosition);
        character->SetDirection(savedDirection);
    }
}
