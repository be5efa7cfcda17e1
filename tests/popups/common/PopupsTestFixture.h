#pragma once

#include "client/config/CClientContext.h"
#include "client/config/CWordFilter.h"
#include "client/data/CRoomUserList.h"
#include "client/data/UserInfo.h"
#include "client/gui/windows/CGuiCustomControl.h"
#include "tests/support/handdown/ScopedPlayerDataLinks.h"
#include "tests/support/screens/PopupTestBed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

// The popup test bed with the custom controls registered, the sample word lists loaded and the
// account (its player data handed down), the chat switches and the room settings as after
// start-up.
class PopupsTest : public testing::Test
{
protected:
    ScopedPlayerDataLinks m_playerData;

    void SetUp() override
    {
        CGuiCustomControl::RegisterTypes();
        CWordFilter::GetInstance()->Load();
        g_userInfo.ResetForTests();
        ResetChatBlockList();
        g_clientContext.GetRoomUserList()->RemoveAll();
    }
    void TearDown() override
    {
        CWordFilter::GetInstance()->Clear();
        g_userInfo.ResetForTests();
        ResetChatBlockList();
        g_clientContext.GetRoomUserList()->RemoveAll();
    }

    // A named character of the account, made current.
    CCharInfo* AddCurrentCharacter(int type, int id, const wchar_t* name, bool created)
    {
        g_userInfo.AddChar(type, id, true);
        CCharInfo* info = g_userInfo.GetCharByIndex(g_userInfo.GetCharCount() - 1);
        std::wcsncpy(info->m_name, name, CCharInfo::NameUnits - 1);
        info->m_created = created ? 1 : 0;
        g_userInfo.SelectChar(g_userInfo.GetCharCount() - 1);
        return info;
    }

    // The key of the last message box shown, empty when none was.
    std::string LastBoxKey() const { return bed.Boxes().empty() ? std::string() : bed.Boxes().back().key; }

    static std::vector<uint8_t> Bytes(std::initializer_list<int> values)
    {
        std::vector<uint8_t> bytes;
        for (int value : values)
            bytes.push_back(uint8_t(value));
        return bytes;
    }

    PopupTestBed bed;
};
