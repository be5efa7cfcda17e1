#pragma once

#include "client/data/CCharInfo.h"
#include "client/gui/windows/CGuiDialogWindow.h"

#include <cstdint>

class CGuiCtrlCharStats;
class CGuiCtrlCharacter;
class KepGuiIMEEditBox;

// Naming a chosen character and spending its five starting points: the name is checked here,
// then with the server (4121/4122), and the character is created with it (4123/4124).
class CGuiPopCreateChar : public CGuiDialogWindow
{
public:
    enum
    {
        IdIllust = 0,
        IdCharName = 1,
        IdCharacter = 2,
        IdNickName = 3,
        IdCheck = 4,
        IdStats = 5,
        IdCreate = 6,
        IdCancel = 7,
        BindingCount = 8,
        NotifyCharactersChanged = 37,
        MinNameLength = 2,
        MaxNameLength = 12,
        StartingPoints = 5,
    };

    CGuiPopCreateChar();
    ~CGuiPopCreateChar() override;

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void OnCommand(int id) override;
    bool OnPacket(CReceivePacket* packet) override;

    // The text key of the message that refuses name, or null for a name that may be sent.
    static const char* CheckName(const wchar_t* name);

private:
    bool ReadTypedName(wchar_t* out);
    void SendNameCheck(const wchar_t* name);
    void SendCreation(const wchar_t* name);
    void OnCreationReply(CReceivePacket* packet);

    CCharInfo* m_character;
    CGuiCtrlCharStats* m_stats;
    CGuiCtrlCharacter* m_view;
    KepGuiIMEEditBox* m_nameField;
    // What the last creation request sent: a late reply completes the character with these.
    bool m_creationSent;
    wchar_t m_sentName[CCharInfo::NameUnits];
    uint8_t m_sentStats[CCharInfo::StatCount];
    uint8_t m_sentPoints;
};
