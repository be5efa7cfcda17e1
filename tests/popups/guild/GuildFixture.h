/*
 * Supplies the guild tests with a known account and with answer bodies as raw bytes. Each builder
 * writes its fields in the order the window reads them and returns a Body, whose bytes a test
 * delivers to the bed or cuts short first. The character and the guild data are global, so they
 * are reset on both sides of each test.
 */
#pragma once

#include "client/data/CGuildData.h"
#include "client/data/UserInfo.h"
#include "client/gui/windows/CGuiCustomControl.h"
#include "tests/support/screens/PopupTestBed.h"

#include <gtest/gtest.h>

#include "tests/support/handdown/ScopedCustomControlTypes.h"
#include <cstring>
#include <string>
#include <vector>

// The guild window's world: the popup bed, a current character "Ann" with gold, and clean guild
// data. Reply bodies are written with the Body helpers.
class GuildTest : public testing::Test
{
protected:
    // The bed starts with no custom control types, as the client does before its start-up
    // registers them; the guild window's rows are custom controls.
    ScopedCustomControlTypes m_customTypes;

    void SetUp() override
    {
        CGuiCustomControl::RegisterTypes();
        CGuildData::GetInstance()->ResetForTests();
        g_userInfo.ResetForTests();
        // The list is empty after the reset, so the new character has index 0, the one selected
        // next. Its name can be written only once it is current.
        g_userInfo.AddChar(0, 7, true);
        g_userInfo.SelectChar(0);
        std::wcscpy(g_userInfo.GetCurrentChar()->m_name, L"Ann");
    }

    void TearDown() override
    {
        CGuildData::GetInstance()->ResetForTests();
        g_userInfo.ResetForTests();
    }

    static CGuildData* Guild() { return CGuildData::GetInstance(); }

    // Every call appends and returns the same object, so a chain of calls reads in wire order.
    // Byte keeps just the low eight bits.
    struct Body
    {
        std::vector<uint8_t> bytes;
        Body& Byte(int value)
        {
            bytes.push_back(uint8_t(value));
            return *this;
        }
        Body& Short(int value)
        {
            PopupTestBed::AddShort(&bytes, value);
            return *this;
        }
        Body& Int(int value)
        {
            PopupTestBed::AddInt(&bytes, value);
            return *this;
        }
        // Low half first, the order in which the reader puts a time together.
        Body& Int64(uint32_t low, uint32_t high) { return Int(int(low)).Int(int(high)); }
        Body& Text(const wchar_t* text)
        {
            for (const wchar_t* unit = text; *unit != 0; ++unit)
                Short(*unit);
            return Short(0);
        }
    };

    // The own-guild answer of a guild whose master is master, with those sub-masters.
    static Body OwnGuild(const wchar_t* master, const std::vector<const wchar_t*>& subMasters, int gold = 9000)
    {
        Body body;
        // Result 0 announces a guild. The sub-master count must equal the names that follow, or
        // each later field would be read from the wrong place.
        body.Short(0).Int(77).Int(5).Text(L"Lobbers").Text(master).Byte(int(subMasters.size()));
        for (const wchar_t* name : subMasters)
            body.Text(name);
        body.Byte(12).Byte(30).Byte(2).Byte(4);
        // The third integer is the guild's gold, which the withdrawal tests vary around 5000.
        for (int value : { 100, 200, gold, 4, 5, 3, 0 })
            body.Int(value);
        // The 3 counts the values 0, 1 and 3 after it; the last 1 is a field of its own.
        body.Byte(15).Byte(3).Byte(0).Byte(1).Byte(3).Byte(1);
        body.Text(L"We play on Sundays").Text(L"Bring rackets").Int64(0, 0);
        return body;
    }

    // Ids rise by one from firstId, one member for each grade. No grades give a valid answer with
    // count 0, which stands for the end of the list.
    static Body Members(int firstId, const std::vector<int>& grades, const wchar_t* name = L"Member")
    {
        Body body;
        body.Short(0).Byte(int(grades.size()));
        int id = firstId;
        for (int grade : grades)
            body.Int(id++).Byte(grade).Byte(30).Byte(2).Text(name).Int(500);
        return body;
    }

    // This list has no result word: its count comes first, unlike the members, applicants and gold
    // log.
    static Body GuildEntries(int firstId, int count)
    {
        Body body;
        body.Byte(count);
        for (int id = firstId; id < firstId + count; ++id)
        {
            body.Int(id).Int(1).Text(L"Aces").Byte(1).Text(L"Gus").Byte(3).Byte(10).Byte(8).Byte(20);
            body.Int(1).Int(2).Int(3).Int(4).Text(L"Hello").Int64(5, 0).Byte(3).Byte(0).Byte(2).Byte(4);
        }
        return body;
    }

    static Body Applicants(int firstId, int count)
    {
        Body body;
        body.Short(0).Byte(count);
        for (int id = firstId; id < firstId + count; ++id)
            body.Int(id).Byte(14).Byte(2).Text(L"Jo").Int64(0, 0);
        return body;
    }

    // The last field falls with each record: 999 for the first, 998 for the second.
    static Body GoldLog(int count)
    {
        Body body;
        body.Short(0).Byte(count);
        for (int id = 1; id <= count; ++id)
            body.Int(id).Int64(0, 0).Int(10).Text(L"Bob").Int(1000 - id);
        return body;
    }
};
