#pragma once

#include <cstdint>

class CReceivePacket;
class CSendPacket;
struct CGuildInfo;

// The head of a guild action's answer: the result word and the fields some commands carry with
// it. The records that follow a successful list or own-guild answer are CGuildData's to read.
struct GuildReply
{
    enum
    {
        NameChars = 12
    };

    int16_t m_command;
    int16_t m_result;
    // 8222: 1 approved, 0 rejected; 8226: 1 nominated, 0 dismissed.
    uint8_t m_choice;
    // 8210: the time until which the player may not join.
    uint64_t m_time;
    // 8234 on success: the guild gold left.
    int32_t m_guildGold;
    // 8206 result -1: the guild applied to and its master.
    wchar_t m_guildName[NameChars + 1];
    wchar_t m_masterName[NameChars + 1];
};

// The guild actions the guild window and its popups send, none waited for, and the reader of
// their answers' heads.
class CGuildPackets
{
public:
    enum
    {
        NameChars = 12,
        IntroductionChars = 50,
        NoticeChars = 30
    };

    // Sent only while the main session's mode is 0 or 2; false when it was not sent.
    static bool Send(CSendPacket* packet);

    static bool SendNameCheck(const wchar_t* name);
    // An entry level still 0 is sent as 1 and left as 1 in the record.
    static bool SendCreate(CGuildInfo* own);
    static bool SendJoin(int32_t guildId);
    static bool SendLeave();
    static bool SendInfoChange(const CGuildInfo& own);
    static bool SendDecideApplicant(bool approve, int32_t applicantId);
    static bool SendNominateMaster(int32_t memberId);
    static bool SendSubMaster(bool nominate, int32_t memberId);
    static bool SendExpel(int32_t memberId);
    static bool SendDissolve();
    static bool SendWithdrawGold(int32_t amount);

    // Whether the command is a guild answer the guild window handles.
    static bool IsReply(int16_t command);
    // Reads the head of a guild answer from the body's start; false (the reply zeroed but for the
    // command) when the command is not a guild answer or the head is cut short.
    static bool ReadReply(CReceivePacket* packet, GuildReply* reply);
};
