/*
 * Builds four sample guild answers and reads an answer, whole or altered, through
 * CGuildPackets::ReadReply. Each table entry pairs a Make function, which returns packet bytes,
 * with ReadGuildReply, which turns bytes into an opened flag, a fault and a summary. The entry's
 * text is the summary that the unaltered sample gives.
 */
#include "tests/mutation/MutationReaders.h"
#include "tests/mutation/PacketInputs.h"

#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/guild/CGuildPackets.h"

#include <algorithm>
#include <memory>

namespace
{

bool Terminated(const wchar_t* text)
{
    // std::find returns its end pointer when it meets no zero, so the text must have NameChars + 1
    // readable elements, the last one leaving room for the terminator.
    return std::find(text, text + GuildReply::NameChars + 1, L'\0') != text + GuildReply::NameChars + 1;
}

// The guild window reads the head of every guild answer before it hands the records on.
MutationOutcome ReadGuildReply(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    GuildReply reply;
    outcome.opened = CGuildPackets::ReadReply(packet.get(), &reply);
    // The chain keeps the first fault it meets. A head that ReadReply refuses must leave result,
    // time and gold at zero.
    if (packet->GetCursor() > packet->GetPacketLength())
        outcome.fault = "the head was read past the packet's body";
    else if (!Terminated(reply.m_guildName) || !Terminated(reply.m_masterName))
        outcome.fault = "a name of the head is not terminated";
    else if (!outcome.opened && (reply.m_result != 0 || reply.m_time != 0 || reply.m_guildGold != 0))
        outcome.fault = "a refused head kept fields";
    outcome.summary = std::to_string(reply.m_command) + " result " + std::to_string(reply.m_result) + " choice " +
                      std::to_string(reply.m_choice) + " time " + std::to_string(reply.m_time) + " gold " +
                      std::to_string(reply.m_guildGold) + " " + Utf8Of(reply.m_guildName) + "/" +
                      Utf8Of(reply.m_masterName);
    return outcome;
}

std::string MakeJoinReply()
{
    CSendPacket reply(8210);
    reply.AddShort(-6);
    // The low half comes first: 1000 + 2 * 4294967296 gives the expected time 8589935592.
    reply.AddInt64(1000, 2);
    return Bytes(reply);
}

std::string MakePendingReply()
{
    CSendPacket reply(8206);
    reply.AddShort(-1);
    reply.AddWString(L"Lobbers", 12);
    reply.AddWString(L"Ann", 12);
    return Bytes(reply);
}

std::string MakeWithdrawReply()
{
    CSendPacket reply(8234);
    reply.AddShort(0);
    reply.AddInt(123456);
    return Bytes(reply);
}

std::string MakeDecisionReply()
{
    CSendPacket reply(8222);
    // For this command the choice byte goes ahead of the result, so the summary shows choice 1 and
    // result -4.
    reply.AddByte(1);
    reply.AddShort(-4);
    return Bytes(reply);
}

}

const std::vector<MutationReader>& GuildMutationReaders()
{
    static const std::vector<MutationReader> readers = {
        { "guild_join_reply", 931, MakeJoinReply, ReadGuildReply, "8210 result -6 choice 0 time 8589935592 gold 0 /" },
        { "guild_pending_reply", 932, MakePendingReply, ReadGuildReply,
          "8206 result -1 choice 0 time 0 gold 0 Lobbers/Ann" },
        { "guild_withdraw_reply", 933, MakeWithdrawReply, ReadGuildReply,
          "8234 result 0 choice 0 time 0 gold 123456 /" },
        { "guild_decision_reply", 934, MakeDecisionReply, ReadGuildReply, "8222 result -4 choice 1 time 0 gold 0 /" },
    };
    return readers;
}
