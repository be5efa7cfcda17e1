/*
 * Builds one well-formed packet for each of three match-result messages and reads input bytes back
 * through the client's own readers. A maker returns a packet's bytes; its reader wraps the input
 * in a receive packet, runs the client code on fresh local objects, and reports whether the read
 * succeeded, a summary of what was stored and a fault text. The table at the end ties maker and
 * reader to the summary the unaltered packet gives, so a change to a maker's values must be
 * matched there.
 */
#include "tests/mutation/MutationReaders.h"
#include "tests/mutation/PacketInputs.h"

#include "client/net/GameProtocol.h"
#include "client/popups/results/CGuardianRewardChoice.h"
#include "client/popups/results/GameResultRankRecord.h"

#include <memory>

// The match's finishing order and the guardian battle's reward packets, read as the result rank
// control and the reward choice read them.
namespace
{

std::string MakeRanking()
{
    CSendPacket sent(GameProtocol::kGameResultRank);
    sent.AddByte(3);
    // The ids are out of order so that the summary shows wire order being kept: id 2 carries
    // experience 200 and gold 100 and comes out first, as 2/200/100.
    for (int16_t id : { int16_t(2), int16_t(0), int16_t(3) })
    {
        sent.AddShort(id);
        sent.AddShort(int16_t(id + 10));
        sent.AddInt(100 * id);
        sent.AddInt(50 * id);
        sent.AddInt(0x10000 << id);
    }
    return Bytes(sent);
}

MutationOutcome ReadRanking(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    std::vector<GameResultRankRecord> records;
    outcome.opened = ReadGameResultRanking(packet.get(), &records);
    outcome.summary = "ranks";
    for (const GameResultRankRecord& record : records)
        outcome.summary += " " + std::to_string(record.m_playerId) + "/" + std::to_string(record.m_experience) + "/" +
                           std::to_string(record.m_gold);
    const size_t body = size_t(packet->GetBodySize());
    // One count byte precedes the records, so the 49-byte body from MakeRanking leaves 48 bytes
    // for them. An empty body is handled apart because body - 1 is unsigned and would wrap round
    // to a huge limit.
    outcome.fault =
        CheckAtMost("ranking records", records.size(), body > 0 ? (body - 1) / GameResultRankRecord::WireSize : 0);
    // The vector starts empty, so a record found after a refusal was stored before the reader gave
    // up.
    if (!outcome.opened && !records.empty())
        outcome.fault = "a refused ranking changed the records";
    if (packet->HasReadError())
        outcome.fault = "a ranking record was read past the body";
    return outcome;
}

std::string MakeRewards()
{
    CSendPacket sent(GameProtocol::kGuardianRewards);
    sent.AddByte(0);
    for (int i = 0; i < 4; ++i)
    {
        sent.AddByte(uint8_t(i & 1));
        sent.AddInt(300 + i);
        sent.AddInt(i + 1);
    }
    return Bytes(sent);
}

std::string Slots(const CGuardianRewardChoice& choice)
{
    std::string slots = "state " + std::to_string(choice.GetState()) + " pick " + std::to_string(choice.GetOwnPick());
    for (int card = 0; card < CGuardianRewardChoice::CardCount; ++card)
    {
        // Each card prints as taken:kind:item x count, so card 3 of MakeRewards reads 0:1:303x4.
        const GuardianRewardSlot& slot = choice.GetSlot(card);
        slots += " " + std::to_string(slot.m_taken) + ":" + std::to_string(slot.m_reward.m_kind) + ":" +
                 std::to_string(slot.m_reward.m_itemIndex) + "x" + std::to_string(slot.m_reward.m_count);
    }
    return slots;
}

MutationOutcome ReadRewards(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    CGuardianRewardChoice choice;
    outcome.opened = choice.ReadRewardItems(packet.get());
    outcome.summary = Slots(choice);
    if (!outcome.opened && choice.GetState() != CGuardianRewardChoice::StateIdle)
        outcome.fault = "a refused reward list changed the choice";
    if (packet->HasReadError())
        outcome.fault = "a reward was read past the body";
    return outcome;
}

std::string MakeChoice()
{
    CSendPacket sent(GameProtocol::kGuardianChoice);
    // ReadChoice passes this same 1 to the reader, which is why card 2 shows up as the own pick in
    // the expected summary.
    sent.AddByte(1);
    sent.AddByte(2);
    sent.AddByte(1);
    sent.AddInt(301);
    sent.AddInt(2);
    return Bytes(sent);
}

MutationOutcome ReadChoice(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    CGuardianRewardChoice choice;
    outcome.opened = choice.ReadItemChoice(packet.get(), 1);
    outcome.summary = Slots(choice);
    // NoPick lies outside the card range and is a legal value; a real pick has to be below
    // CardCount.
    if (choice.GetOwnPick() != CGuardianRewardChoice::NoPick && choice.GetOwnPick() >= CGuardianRewardChoice::CardCount)
        outcome.fault = "the own pick is outside the cards";
    if (packet->HasReadError())
        outcome.fault = "the choice was read past the body";
    return outcome;
}

}

const std::vector<MutationReader>& MatchResultMutationReaders()
{
    static const std::vector<MutationReader> readers = {
        { "game_result_ranking", 4201, MakeRanking, ReadRanking, "ranks 2/200/100 0/0/0 3/300/150" },
        { "guardian_reward_list", 4202, MakeRewards, ReadRewards,
          "state 1 pick 255 0:0:300x1 0:1:301x2 0:0:302x3 0:1:303x4" },
        { "guardian_item_choice", 4203, MakeChoice, ReadChoice, "state 0 pick 2 0:0:0x0 0:0:0x0 1:1:301x2 0:0:0x0" },
    };
    return readers;
}
