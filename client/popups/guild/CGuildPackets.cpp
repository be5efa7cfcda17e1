/*
 * Translates guild actions into request packets and server answers into a GuildReply. Every
 * request is written field by field in a fixed order and leaves through CGuildPackets::Send; the
 * small helpers cover the shapes that several commands share. ReadReply goes the other way: it
 * accepts only commands known to IsReply, decodes the leading fields and leaves any records that
 * follow in the packet for the caller.
 */
#include "client/popups/guild/CGuildPackets.h"

#include "client/data/CGuildData.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/common/PopupServices.h"

#include <cstring>

using namespace GameProtocol;

namespace
{
// Shared by creation and information change, so both send the rules in the same order: public
// flag, level, count, checks.
void AddEntryRules(CSendPacket* packet, const CGuildInfo& guild)
{
    packet->AddByte(guild.m_public);
    packet->AddByte(guild.m_entryLevel);
    // The record's list is ours, but a count byte cannot say more than 255.
    const size_t count = guild.m_entryChecks.size() < 255 ? guild.m_entryChecks.size() : 255;
    // The count byte and the loop use the same clamped value, so they cannot disagree: 300 checks
    // give a count of 255 followed by 255 bytes.
    packet->AddByte(uint8_t(count));
    for (size_t i = 0; i < count; ++i)
        packet->AddByte(guild.m_entryChecks[i]);
}

bool SendEmpty(int16_t command)
{
    CSendPacket packet(command);
    return CGuildPackets::Send(&packet);
}

bool SendId(int16_t command, int32_t id)
{
    CSendPacket packet(command);
    packet.AddInt(id);
    return CGuildPackets::Send(&packet);
}

// The choice byte goes before the id; swapping them would change the layout of both commands that
// use this helper.
bool SendChoiceAndId(int16_t command, bool choice, int32_t id)
{
    CSendPacket packet(command);
    packet.AddByte(choice ? 1 : 0);
    packet.AddInt(id);
    return CGuildPackets::Send(&packet);
}

// The destination must have room for GuildReply::NameChars characters.
bool ReadName(CReceivePacket* packet, wchar_t* name)
{
    return packet->GetWString(name, GuildReply::NameChars);
}
}

bool CGuildPackets::Send(CSendPacket* packet)
{
    return SendPopupRequest(packet);
}

bool CGuildPackets::SendNameCheck(const wchar_t* name)
{
    CSendPacket packet(kGuildNameCheck);
    packet.AddWString(name != nullptr ? name : L"", NameChars);
    return Send(&packet);
}

bool CGuildPackets::SendCreate(CGuildInfo* own)
{
    if (own == nullptr)
        return false;
    // A level of 0 is raised to 1 in the caller's own record as well as in the packet, which is
    // why this method takes a pointer it can write through.
    if (own->m_entryLevel == 0)
        own->m_entryLevel = 1;
    CSendPacket packet(kGuildCreate);
    packet.AddWString(own->m_name.c_str(), NameChars);
    packet.AddWString(own->m_introduction.c_str(), IntroductionChars);
    AddEntryRules(&packet, *own);
    return Send(&packet);
}

bool CGuildPackets::SendJoin(int32_t guildId)
{
    return SendId(kGuildJoin, guildId);
}

bool CGuildPackets::SendLeave()
{
    return SendEmpty(kGuildLeave);
}

bool CGuildPackets::SendInfoChange(const CGuildInfo& own)
{
    CSendPacket packet(kGuildInfoChange);
    packet.AddWString(own.m_introduction.c_str(), IntroductionChars);
    AddEntryRules(&packet, own);
    return Send(&packet);
}

bool CGuildPackets::SendDecideApplicant(bool approve, int32_t applicantId)
{
    return SendChoiceAndId(kGuildDecideApplicant, approve, applicantId);
}

bool CGuildPackets::SendNominateMaster(int32_t memberId)
{
    return SendId(kGuildNominateMaster, memberId);
}

bool CGuildPackets::SendSubMaster(bool nominate, int32_t memberId)
{
    return SendChoiceAndId(kGuildSubMaster, nominate, memberId);
}

bool CGuildPackets::SendExpel(int32_t memberId)
{
    return SendId(kGuildExpel, memberId);
}

bool CGuildPackets::SendDissolve()
{
    return SendEmpty(kGuildDissolve);
}

// The amount travels as the single integer of SendId and is not checked here, so limits are up to
// the caller.
bool CGuildPackets::SendWithdrawGold(int32_t amount)
{
    return SendId(kGuildWithdrawGold, amount);
}

// ReadReply turns away any command not listed here, so a new answer needs a case in this switch
// before it can be decoded.
bool CGuildPackets::IsReply(int16_t command)
{
    switch (command)
    {
    case kGuildNameCheckReply:
    case kGuildCreateReply:
    case kGuildOwn:
    case kGuildList:
    case kGuildJoinReply:
    case kGuildLeaveReply:
    case kGuildApplicants:
    case kGuildMembers:
    case kGuildDecideApplicantReply:
    case kGuildNominateMasterReply:
    case kGuildSubMasterReply:
    case kGuildExpelReply:
    case kGuildDissolveReply:
    case kGuildWithdrawGoldReply:
    case kGuildGoldLog:
        return true;
    default:
        return false;
    }
}

bool CGuildPackets::ReadReply(CReceivePacket* packet, GuildReply* reply)
{
    if (packet == nullptr || reply == nullptr)
        return false;
    // Clearing by bytes requires GuildReply to remain a plain struct; a member such as
    // std::wstring would be corrupted. It also leaves fields that an answer does not carry at
    // zero.
    std::memset(reply, 0, sizeof *reply);
    reply->m_command = packet->GetCommand();
    if (!IsReply(reply->m_command))
        return false;
    // Decoding starts from the beginning again, whatever an earlier reader has consumed.
    packet->Rewind();
    switch (reply->m_command)
    {
    case kGuildList:
        // The only answer without a result word: the records start at once.
        return true;
    case kGuildDecideApplicantReply:
    case kGuildSubMasterReply:
        // In these two answers the choice byte comes before the result word, so it must be read
        // first.
        reply->m_choice = packet->GetByte();
        break;
    default:
        break;
    }
    reply->m_result = packet->GetShort();
    if (reply->m_command == kGuildJoinReply)
    {
        uint32_t low = 0;
        uint32_t high = 0;
        packet->GetInt64(&low, &high);
        // The high half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined. With high 1 and low 2 the time is 4294967298.
        reply->m_time = (uint64_t(high) << 32) | low;
    }
    else if (reply->m_command == kGuildWithdrawGoldReply && reply->m_result == 0)
        reply->m_guildGold = packet->GetInt();
    else if (reply->m_command == kGuildOwn && reply->m_result == -1)
    {
        // Only a result of -1 carries these two names, guild first and then master; other results
        // leave the packet just behind the result word.
        ReadName(packet, reply->m_guildName);
        ReadName(packet, reply->m_masterName);
    }
    if (!packet->HasReadError())
        return true;
    // After a short read the half-filled fields are wiped and only the command is kept, so the
    // caller can still tell which answer failed.
    const int16_t command = reply->m_command;
    std::memset(reply, 0, sizeof *reply);
    reply->m_command = command;
    return false;
}
