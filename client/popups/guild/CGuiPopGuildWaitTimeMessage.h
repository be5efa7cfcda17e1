#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

#include <cstdint>

struct CGuildInfo;
class KepGuiEditBox;

// A grave guild action confirmed by typing the guild's name exactly within 30 seconds: mode 0
// leaves the guild (8212), 1 hands it to a member (8223), 2 dissolves it (8230).
class CGuiPopGuildWaitTimeMessage : public CGuiDialogWindow
{
public:
    enum
    {
        ModeSecession = 0,
        ModeMasterNomination = 1,
        ModeDissolve = 2
    };
    static constexpr float TimeLimitSeconds = 30.0f;

    CGuiPopGuildWaitTimeMessage();
    ~CGuiPopGuildWaitTimeMessage() override;

    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;
    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    // elapsed in milliseconds, as the owner passes it on.
    bool FrameMove(float elapsed) override;

    void SetMode(int mode, const CGuildInfo* guild, const wchar_t* name, int memberId);
    int GetMode() const { return m_mode; }
    int GetMemberId() const { return m_memberId; }

private:
    int m_mode;
    float m_elapsedSeconds;
    const CGuildInfo* m_guild;
    int m_memberId;
    KepGuiEditBox* m_name;
};
