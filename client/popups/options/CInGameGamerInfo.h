#pragma once

#include "client/gui/windows/CGuiImage.h"
#include "client/gui/windows/CGuiWindow.h"

// The in-game gamer panel: a plain window holding its back, player-position and portrait images.
// Nothing draws them yet: its Render draws nothing.
class CInGameGamerInfo : public CGuiWindow
{
public:
    ~CInGameGamerInfo() override { Destroy(); }

    void Create(CGuiWindow* parent, CGuiRect rect, int id) override;
    void Destroy() override;
    void Render() override {}

    const CGuiImage& GetBack() const { return m_back; }
    const CGuiImage& GetPlayerPos() const { return m_playerPos; }
    const CGuiImage& GetPortrait() const { return m_portrait; }

private:
    CGuiImage m_back;
    CGuiImage m_playerPos;
    CGuiImage m_portrait;
};
