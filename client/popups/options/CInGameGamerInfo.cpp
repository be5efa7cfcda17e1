/*
 * Loads the panel's three named images when the window is created and releases their textures in
 * Destroy, which the destructor also calls.
 */
#include "client/popups/options/CInGameGamerInfo.h"

void CInGameGamerInfo::Create(CGuiWindow* parent, CGuiRect rect, int id)
{
    CGuiWindow::Create(parent, rect, id);
    m_back.SetImage("InGame_GamerInfo_Back", 1);
    m_playerPos.SetImage("InGame_GamerInfo_PlayerPos", 4);
    m_portrait.SetImage("InGame_GamerInfo_Portrait", 2);
}

void CInGameGamerInfo::Destroy()
{
    m_back.ReleaseTexture();
    m_playerPos.ReleaseTexture();
    m_portrait.ReleaseTexture();
}
