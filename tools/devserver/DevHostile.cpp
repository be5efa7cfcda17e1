/*
 * Turns a few settings into bursts of reproducible bad packets for a game client under test. Parse
 * reads a burst's text, OnRequest arms the first waiting burst whose trigger matches, and Update,
 * called again and again with the clock, works out how many packets are due and has Make build
 * them one by one. Make draws everything from a generator seeded by the burst's seed and the
 * packet's number, so it keeps no state between calls. A burst goes from waiting to started to
 * ended and does not return, and its end mark follows its last packet.
 */
#include "tools/devserver/DevHostile.h"

#include "client/net/GameProtocol.h"
#include "client/net/packets/CPacket.h"
#include "client/net/packets/CSendPacket.h"
#include "tools/devserver/DevMatch.h"
#include "tools/devserver/DevScript.h"
#include "tools/netsim/Mutator.h"

#include <algorithm>
#include <cstdlib>

using namespace GameProtocol;

namespace
{
// A command without a body of the script's starts from this many zeros: room for a count and a
// few records.
const size_t kZeroBody = 24;
// A text without an end runs on for at most this many bytes past the cut.
const size_t kLongestEndlessText = 600;

// Takes plain decimal digits, so a sign, a space or an empty text is refused. On false the value
// is left as it was, which lets the caller try the text as something else.
bool ReadNumber(const std::string& text, uint32_t limit, uint32_t* value)
{
    // Ten digits are enough for 4294967295 and keep the parsed number far below the 64-bit limit,
    // so the comparison with limit below sees the true value.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 10)
        return false;
    const unsigned long long parsed = std::strtoull(text.c_str(), nullptr, 10);
    if (parsed > limit)
        return false;
    *value = uint32_t(parsed);
    return true;
}

// Scans the shared name table from front to back; Make uses it to throw away a random number that
// happens to be a real command.
bool IsNamed(int16_t command)
{
    for (const CommandName& entry : kCommandNames)
    {
        if (entry.command == command)
            return true;
    }
    return false;
}
}

// Splits the text at its colons, then reads the parts in order. The fields are filled as they are
// read, so after a false the earlier ones may already hold new values.
bool DevHostileSettings::Parse(const std::string& text, std::string* error)
{
    std::vector<std::string> parts;
    size_t from = 0;
    // The loop has no condition of its own because the last part has no colon behind it: it is
    // pushed first and the break follows. "5:7:1000:20" gives four parts, and "5::1000:20" gives
    // four as well, the second one empty, which ReadNumber then refuses.
    for (size_t colon = text.find(':');; colon = text.find(':', from))
    {
        parts.push_back(text.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
        if (colon == std::string::npos)
            break;
        from = colon + 1;
    }
    if (parts.size() != 4)
    {
        *error = "a hostile burst is <command>:<seed>:<milliseconds>:<count>, not " + text;
        return false;
    }
    uint32_t number = 0;
    // A number is tried before a name. Text such as "-1" or "40000" fails as a number here and is
    // then looked up as a name.
    if (ReadNumber(parts[0], 32767, &number))
        trigger = int16_t(number);
    else if (!FindCommandNumber(parts[0], &trigger))
    {
        *error = "no command " + parts[0];
        return false;
    }
    // A burst is bounded: at most ten minutes, at most a hundred thousand packets.
    if (!ReadNumber(parts[1], 0xFFFFFFFFu, &seed) || !ReadNumber(parts[2], 600000, &milliseconds) ||
        milliseconds == 0 || !ReadNumber(parts[3], 100000, &count) || count == 0)
    {
        *error = "a hostile burst needs a seed, 1-600000 milliseconds and 1-100000 packets: " + text;
        return false;
    }
    // Both milliseconds and count are at least 1 from here on; DevHostileRun::Update divides by
    // milliseconds and relies on it.
    return true;
}

// The bodies are copied into the object, so the caller's map need not outlive it.
DevHostile::DevHostile(uint32_t seed, const std::map<int16_t, std::vector<uint8_t>>& bodies)
    : m_seed(seed), m_bodies(bodies)
{
}

// The list is built on the first call and shared afterwards. Make picks from it by position, so
// adding, removing or moving an entry changes which packets an existing seed produces.
const std::vector<int16_t>& DevHostile::GetCommands()
{
    static const std::vector<int16_t> commands = {
        // The main session's own.
        kPingList, kRemoteObject, kNetObject, kNetObjectEvent, kServerTime, kAddressRequest, kUdpTestStart,
        kUdpTestResult, kUdpTestAddress, kRelayInfo,
        // The client's command table.
        kRelayServer, kRelayJoinResult, kRelayFailed, kRelayHostServer, kRelayPeerInfo, kRelayClosed, kNotice,
        kMoneyUpdate, kEventNotice, kCharacterList, kCurrentCharacter, kHouseInfo, kPetList, kPetUpdate,
        kPetSelectReply, kNewPet, kStatsChanged, kMatchRecordUpdate, kAccountNotice1, kAccountNotice2, kInventoryList,
        kItemsRemoved, kWearReply, kItemsChanged, kSpecialSlots, kItemCount, kItemRemoved, kQuickSlots, kPetItemSlots,
        kInventoryIgnored, kCardSlots, kToolSlots, kItemsReceived, kFriendRequestResult, kFriendRequests, kFriendList,
        kFriendAdded, kFriendChannel, kFriendDeleted, kFriendDeletedNotices, kMemoSent, kMemoReceived, kMemoPage,
        kGiftReceived, kParcelReceived, kParcelPage, kHouseInviteResult, kHouseInvite, kHouseInviteAnswer,
        kDungeonGateOpened, kDungeonGateClosed, kCharDetails, kDeleteCharacterReply, kChannelList, kNameCheckReply,
        kCreateCharacterReply, kSelectModelReply, kMakeRoomResult, kEnterRoomResult, kRoomList, kRoomUserList,
        kRoomUserAdded, kRoomUserLeft, kRoomUserInfo, kRoomClosed, kRoomMaster, kRoomReadyEcho, kRoomChatEcho,
        kRoomInfo, kRoomHostPeer, kRoomBack, kRoomAllReady, kRoomMoved, kRoomSwapped, kRoomCourt, kRoomKicked,
        kRoomMatchHost, kRoomProbeAddresses, kRoomHostAddress, kRoomMatchStart, kRoomStartRefused, kRoomMatchType,
        kRoomEquipment, kRoomPlacesClosed, kRoomPlaceClosed, kRoomGuardianSlots, kRoomGuardianSlotInfo,
        kMatchPlayerLeft, kMatchIntro, kMatchCameraReset, kMatchLevelUp, kMatchGameRecords, kMatchTeams,
        kMatchScoreReset, kMatchRoundStart, kMatchPointResult, kMatchGameScore, kMatchOver, kMatchOwnResult,
        kGameResultRank, kMatchLineUp, kMatchGuardianRound, kHitPointResult, kSkillCastStart, kCastBlock, kPlayerStats,
        kStruggleDirection, kStruggleFree, kGuardianRewards, kGuardianChoice, kGuardianItemsAdded, kFieldItemSpawn,
        kFieldItemExpire, kFieldItemPickup, kFieldItemGive, kDropObjectPlaced, kDropObjectTriggered, kDropObjectTouched,
        kAreaObjectTouched, kAreaObjectRemoved, kAreaSkillPlaced, kAreaObjectSpawned, kChatRoomWalk, kMapRemoteStep,
        kMapMonsterStep, kHouseMotion, kHouseMapMove, kHouseFurnitureList, kHouseItemsAdded, kMaterialObtained,
        kMonsterSpawn, kMonsterSpawning, kItemBoxSpawn, kItemBoxRemove, kFishBite, kBaitRemoved, kStartFishingReply,
        kRemoteFloat, kShakeTreeReply, kTreeShakeEnded, kFruitDropped, kFishSpawn, kFishState, kFishDestroy, kFishGoes,
        kFishDashes, kFishCaught, kGuildNameCheckReply, kGuildCreateReply, kGuildOwn, kGuildList, kGuildJoinReply,
        kGuildLeaveReply, kGuildApplicants, kGuildMembers, kGuildDecideApplicantReply, kGuildNominateMasterReply,
        kGuildSubMasterReply, kGuildExpelReply, kGuildDissolveReply, kGuildWithdrawGoldReply, kGuildGoldLog,
        kBuyProductsReply, kGiftProductReply, kCouponReply, kSellPrice, kSellReply, kItemsSold, kSplitReply,
        kMergeReply, kParcelSendReply, kTransmuteReply, kLotteryResult, kPetRenameReply, kPetReviveReply,
        kRankingSearchAnswer, kRankingPage, kParcelCancelResult, kParcelReturnResult, kParcelAcceptResult, kMapQuestLog
    };
    return commands;
}

// The draws come in a fixed order: the kind of packet, the command, then the damage. About one
// packet in ten is an unknown command, one in ten a whole body, and the rest are damaged, a
// quarter of those by an endless text and the others by the mutator. Adding or reordering a draw
// changes the packets that known seeds give.
DevHostilePacket DevHostile::Make(uint64_t index) const
{
    Mutator::Random random(Mutator::MutantSeed(m_seed, index));
    DevHostilePacket packet;
    const std::vector<int16_t>& commands = GetCommands();
    switch (random.Below(10))
    {
    // The number is drawn again while it has a name or is 32700 or more. Without the second test a
    // garbage packet could pass for an end mark and make the burst look finished too early.
    case 0:
    {
        // A command no table knows, negative ones too.
        do
            packet.command = int16_t(random.Next());
        while (IsNamed(packet.command) || packet.command >= kFirstEndMark);
        // The length is 0 to 63 bytes, so an unknown command may also come with no body.
        packet.body.resize(random.Below(64));
        for (uint8_t& byte : packet.body)
            byte = uint8_t(random.Next());
        packet.steps = "a command the client does not know\n";
        return packet;
    }
    // The steps text doubles as a flag: being filled in here, it makes both damaging branches
    // below pass the body by.
    case 1:
        packet.command = commands[random.Below(commands.size())];
        packet.steps = "the well-formed body, wherever the client is\n";
        break;
    default:
        packet.command = commands[random.Below(commands.size())];
        break;
    }
    const auto known = m_bodies.find(packet.command);
    // The string serves as a byte buffer for the mutator; it is built from a range or a length, so
    // zero bytes inside it are kept.
    std::string body = known != m_bodies.end() ? std::string(known->second.begin(), known->second.end())
                                               : std::string(kZeroBody, '\0');
    if (packet.steps.empty() && random.OneIn(4))
    {
        // A text without an end: from a cut on, letters to the packet's end.
        const size_t cut = random.Below(body.size() + 1) & ~size_t(1);
        // The cut has its lowest bit cleared and so is even: a draw of 7 cuts at 6. It may equal
        // the body's size, in which case nothing is lost and the letters simply follow the whole
        // body.
        body.resize(cut);
        body.append(1 + random.Below(kLongestEndlessText), 'A');
        packet.steps = "no zero from byte " + std::to_string(cut) + " on\n";
    }
    else if (packet.steps.empty())
    {
        // Each command mutates from a seed of its own, so its mutants differ from the others'.
        const Mutator mutator(body, m_seed ^ uint32_t(uint16_t(packet.command)) * 0x9E3779B1u);
        // In the seed the multiplication binds before the exclusive or, and the cast to 16 bits
        // keeps a negative command from spreading its sign into the upper half.
        body = mutator.Make(index, &packet.steps);
    }
    // Letters or mutations can make the body longer than a packet may carry, so the excess is cut
    // off here.
    body.resize(std::min(body.size(), size_t(kPacketMaxBodySize)));
    packet.body.assign(body.begin(), body.end());
    return packet;
}

// Bursts keep the order of the settings, and that position later selects their end mark. The
// members not listed in the braces take their defaults: not started, nothing sent.
DevHostileRun::DevHostileRun(const std::vector<DevHostileSettings>& bursts,
                             const std::map<int16_t, std::vector<uint8_t>>& bodies)
{
    for (const DevHostileSettings& settings : bursts)
        m_bursts.push_back({ settings, DevHostile(settings.seed, bodies) });
}

void DevHostileRun::OnRequest(int connection, int16_t command, uint32_t now, IDevMatchLink* link)
{
    for (Burst& burst : m_bursts)
    {
        // A started burst stays started, so the same request coming again passes it by and reaches
        // the next burst with that trigger, possibly from another connection.
        if (burst.started || burst.settings.trigger != command)
            continue;
        burst.started = true;
        burst.connection = connection;
        burst.startedAt = now;
        link->Note("hostile burst " + std::to_string(burst.settings.seed) + " starts on connection " +
                   std::to_string(connection) + " at " + GetCommandName(command) + ": " +
                   std::to_string(burst.settings.count) + " packets in " + std::to_string(burst.settings.milliseconds) +
                   " ms");
        // One burst a request: two with the same trigger start one after the other.
        return;
    }
}

// Sends what has fallen due since the last call, for each running burst on its own. Nothing is
// sent between calls, so the spacing is as fine as the caller's ticks.
void DevHostileRun::Update(uint32_t now, IDevMatchLink* link)
{
    for (size_t index = 0; index < m_bursts.size(); ++index)
    {
        Burst& burst = m_bursts[index];
        if (!burst.started || burst.ended)
            continue;
        // Unsigned subtraction gives the right span even when the millisecond clock wraps past its
        // 32-bit end during the burst.
        const uint32_t elapsed = now - burst.startedAt;
        // The first packet is due at once. With 100 packets in 1000 ms, 0 ms gives 1, 250 ms gives
        // 26 and 990 ms gives 100, where the minimum holds it. The product is taken in 64 bits, as
        // 100000 packets times 600000 ms does not fit in 32.
        const uint64_t due = std::min<uint64_t>(
            burst.settings.count, uint64_t(burst.settings.count) * elapsed / burst.settings.milliseconds + 1);
        // After a late call the whole backlog goes out here in one go. The running count is also
        // the packet's number for Make, so no number is skipped or repeated.
        while (burst.sent < due)
        {
            const DevHostilePacket made = burst.packets.Make(burst.sent);
            // The steps come one a line; joined with semicolons they keep the packet to a single
            // transcript note.
            std::string steps = made.steps;
            std::replace(steps.begin(), steps.end(), '\n', ';');
            link->Note("hostile " + std::to_string(burst.settings.seed) + "#" + std::to_string(burst.sent) + ": " +
                       steps);
            CSendPacket packet(made.command);
            if (!made.body.empty())
                packet.AddData(made.body.data(), int16_t(made.body.size()));
            link->SendToConnection(burst.connection, &packet);
            ++burst.sent;
        }
        // The count is usually reached first: in the example of 100 packets in 1000 ms the burst
        // closes at 990 ms. At the full time due equals count, so the loop above has already sent
        // everything.
        if (burst.sent >= burst.settings.count || elapsed >= burst.settings.milliseconds)
        {
            burst.ended = true;
            // Burst 0 gets 32767, burst 1 gets 32766. There are 68 marks, so the burst at position
            // 68 would use 32767 again.
            const int16_t mark = DevHostile::EndMark(index);
            link->Note("hostile burst " + std::to_string(burst.settings.seed) + " ended: " +
                       std::to_string(burst.sent) + " packets sent, then the end mark " + std::to_string(mark));
            CSendPacket end(mark);
            link->SendToConnection(burst.connection, &end);
        }
    }
}
