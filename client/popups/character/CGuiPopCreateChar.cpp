/*
 * Takes a character whose model is chosen but which is not yet created through naming, spending
 * points and creation. OnOpen binds the popup to the current character and fills the views; Check
 * and Create both pass the typed name through the local rules before sending anything. Creation
 * keeps a copy of what it sent, and the successful reply writes that copy into the character.
 * Create does not depend on an earlier Check.
 */
#include "client/popups/character/CGuiPopCreateChar.h"

#include "client/config/CWordFilter.h"
#include "client/data/UserInfo.h"
#include "client/data/items/CPartsStatSum.h"
#include "client/gui/widgets/text/KepGuiIMEEditBox.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/character/CGuiCtrlCharStats.h"
#include "client/popups/character/CGuiCtrlCharacter.h"
#include "client/popups/character/CharacterReplies.h"
#include "client/popups/common/PopupChecks.h"
#include "client/popups/common/PopupServices.h"

#include <cstring>
#include <cwchar>

namespace
{
const GuiControlBinding kBindings[CGuiPopCreateChar::BindingCount] = {
    { 0, "stIllust", 0 }, { 1, "stCharName", 0 }, { 2, "cCharacter", 18 }, { 3, "imeNickName", 8 },
    { 4, "btCheck", 1 },  { 5, "cStats", 25 },    { 6, "btCreate", 1 },    { 7, "btCancel", 1 },
};

// The field holds at most 12 characters; one more tells a pasted overlong name apart.
const int kNameBufferUnits = CGuiPopCreateChar::MaxNameLength + 2;
}

CGuiPopCreateChar::CGuiPopCreateChar()
    : m_character(nullptr), m_stats(nullptr), m_view(nullptr), m_nameField(nullptr), m_creationSent(false),
      m_sentName(), m_sentStats(), m_sentPoints(0)
{
}

CGuiPopCreateChar::~CGuiPopCreateChar()
{
    Destroy();
}

void CGuiPopCreateChar::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_CreateChar.xml", kBindings, BindingCount, nullptr, false))
        return;
    m_nameField = GetControl(IdNickName)->AsIMEEditBox();
    m_nameField->SetMaxLength(MaxNameLength);
    m_stats = static_cast<CGuiCtrlCharStats*>(GetControl(IdStats));
    m_view = static_cast<CGuiCtrlCharacter*>(GetControl(IdCharacter));
    m_view->SetAnimate(false);
    CenterInParent();
    SetOpen(false);
}

bool CGuiPopCreateChar::OnOpen()
{
    CCharInfo* current = g_userInfo.GetCurrentChar();
    // Only a character with a model and without a finished creation may be opened here. A
    // successful reply sets m_created, so the same character is refused the next time.
    if (current == nullptr || current->m_created != 0 || current->m_charType < 0 || m_nameField == nullptr)
        return false;
    // The pointer is kept rather than a copy, because OnCreationReply must complete this very
    // object.
    m_character = current;
    m_nameField->ClearText();
    // Base stats and points are written into the character before the views read it, so each
    // opening starts from the model's own values and not from points spread earlier.
    GetCharacterBaseStats(current->m_stats, current->m_charType);
    current->m_statPoints = StartingPoints;
    SetElementSetChecked(GetControl(IdIllust), current->m_charType);
    SetElementSetChecked(GetControl(IdCharName), current->m_charType);
    m_view->SetCharacter(*current, CGuiCtrlCharacter::ModeCharacter);
    m_stats->SetCharStats(*current);
    return true;
}

const char* CGuiPopCreateChar::CheckName(const wchar_t* name)
{
    // A null name has length 0 and gets the same refusal as an empty one. One character is too
    // short, 2 to 12 pass and 13 is too long. The word filter comes last and sees only names of a
    // valid length.
    const size_t length = name != nullptr ? std::wcslen(name) : 0;
    if (length == 0)
        return "MSG_ENTER_NICK";
    if (length < MinNameLength || length > MaxNameLength)
        return "MSG_NICKNAME_LENGTH_LIMIT";
    if (!CWordFilter::GetInstance()->IsCharacterNameValid(name))
        return "MSG_INVAILD_NICK";
    return nullptr;
}

// out must have room for kNameBufferUnits characters. When this returns false the player has
// already seen the reason, so the caller just stops.
bool CGuiPopCreateChar::ReadTypedName(wchar_t* out)
{
    m_nameField->GetTextCopy(out, kNameBufferUnits);
    const char* refusal = CheckName(out);
    if (refusal == nullptr)
        return true;
    ShowPopupMessageKey(refusal, 1);
    return false;
}

void CGuiPopCreateChar::OnCommand(int id)
{
    if (id == IdCancel)
    {
        SetOpen(false);
        return;
    }
    if ((id != IdCheck && id != IdCreate) || m_nameField == nullptr)
        return;
    wchar_t name[kNameBufferUnits] = {};
    if (!ReadTypedName(name))
        return;
    if (id == IdCheck)
        SendNameCheck(name);
    else
        SendCreation(name);
}

void CGuiPopCreateChar::SendNameCheck(const wchar_t* name)
{
    CSendPacket packet(GameProtocol::kNameCheck);
    packet.AddWString(name, MaxNameLength);
    SendPopupRequestAndWait(&packet, GameProtocol::kNameCheckReply);
}

void CGuiPopCreateChar::SendCreation(const wchar_t* name)
{
    if (m_character == nullptr)
        return;
    CSendPacket packet(GameProtocol::kCreateCharacter);
    packet.AddInt(m_character->m_charId);
    packet.AddWString(name, MaxNameLength);
    for (int stat = 0; stat < CCharInfo::StatCount; ++stat)
    {
        // Each value is read once, then both stored and sent, so the stored copy can't differ from
        // the packet even if the player moves points while the reply is on its way.
        m_sentStats[stat] = m_stats->GetStat(stat);
        packet.AddByte(m_sentStats[stat]);
    }
    m_sentPoints = m_stats->GetRemaining();
    packet.AddByte(m_sentPoints);
    std::wcsncpy(m_sentName, name, CCharInfo::NameUnits - 1);
    // wcsncpy writes no terminator when the name fills the whole count, so the last unit is set by
    // hand.
    m_sentName[CCharInfo::NameUnits - 1] = L'\0';
    m_creationSent = true;
    SendPopupRequestAndWait(&packet, GameProtocol::kCreateCharacterReply);
}

bool CGuiPopCreateChar::OnPacket(CReceivePacket* packet)
{
    const int command = packet->GetCommand();
    if (command == GameProtocol::kNameCheckReply)
    {
        int16_t result = -1;
        const bool read = ReadCharacterResult(packet, &result);
        // Only a result that was read and is 0 approves the name; a failed read shows the same
        // message as a refusal.
        ShowPopupMessageKey(read && result == 0 ? "MSG_VAILD_NICK" : "MSG_INVAILD_NICK", 1);
        return true;
    }
    if (command == GameProtocol::kCreateCharacterReply)
    {
        OnCreationReply(packet);
        return true;
    }
    return CGuiDialogWindow::OnPacket(packet);
}

void CGuiPopCreateChar::OnCreationReply(CReceivePacket* packet)
{
    int16_t result = 0;
    // A reply that can't be read, or that no creation request preceded, is dropped without a
    // message.
    if (!ReadCharacterResult(packet, &result) || !m_creationSent || m_character == nullptr)
        return;
    // -1 puts the blame on the name, any other nonzero result on the creation as a whole. Both
    // leave the popup open, so the player can change the name and send again.
    if (result == -1)
    {
        ShowPopupMessageKey("MSG_INVAILD_NICK", 1);
        return;
    }
    if (result != 0)
    {
        ShowPopupMessageKey("MSG_FAILED_CREATE_CHAR", 1);
        return;
    }
    m_creationSent = false;
    std::memcpy(m_character->m_name, m_sentName, sizeof(m_sentName));
    m_character->m_created = 1;
    std::memcpy(m_character->m_stats, m_sentStats, sizeof(m_sentStats));
    m_character->m_statPoints = m_sentPoints;
    // The parent is told only after name, stats and points are in place, so whatever it redraws
    // finds a complete character.
    if (m_parent != nullptr)
        m_parent->OnNotify(NotifyCharactersChanged, nullptr, 0);
    ShowPopupMessageKey("MSG_CHAR_CREATED", 1);
    SetOpen(false);
}
