/*
 * Holds the mutation readers for the network code: packet streams, single packet records, match
 * datagrams, and the development server's scripts, cue file, matches and rooms. They come in
 * pairs, a Make function that builds a valid seed input and a Read function that feeds any bytes
 * to the code under test and returns whether it was accepted, a summary and a fault text.
 * ReadStream and ReadPacket carry the shared steps for streams and records. The server readers
 * first bring a DevMatch or DevRooms to a known state with valid packets, then judge what the
 * input alone makes it send through a recording link. The table at the end ties the pairs to
 * names, mutation seeds and expected summaries.
 */
#include "tests/mutation/MutationReaders.h"

#include "client/config/CClientContext.h"
#include "client/data/CLobbyRoomList.h"
#include "client/data/CMatchRecord.h"
#include "client/data/CRoomInfo.h"
#include "client/data/ContextPackets.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CPacketBuffer.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sockets/CTCPConnector.h"
#include "tests/support/net/RecordingClientNet.h"
#include "tools/devserver/DevFaults.h"
#include "tools/devserver/DevMatch.h"
#include "tools/devserver/DevRooms.h"
#include "tools/devserver/DevScript.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
// Spelled as single characters so there is no terminator and sizeof gives exactly the 16 bytes of
// the key.
const uint8_t kBlowFishKey[16] = { 'M', 'u', 't', 'a', 't', 'i', 'o', 'n', ' ', 'n', 'e', 't', ' ', 'k', 'e', 'y' };
const uint32_t kXorKey = 0x1F2E3D4C;
const int32_t kSerialRow = 3;

// Encode's sender and ReadStream's receiver are both set up here. The two must agree on mode, keys
// and serial row, or the receiver could not decode even the unchanged seed stream.
void SetUpCoder(CPacketBuffer* buffer, int16_t mode)
{
    buffer->SetMode(mode);
    buffer->SetXorKey(kXorKey);
    buffer->SetKey(kBlowFishKey, sizeof kBlowFishKey);
    buffer->SetSerialRow(kSerialRow);
}

CSendPacket MakePacket(int16_t command, int bodySize)
{
    CSendPacket packet(command);
    // The body is a pattern that depends on the command, cut to 8 bits: command 12 gives 12, 43,
    // 74 and so on. Packets with different commands therefore carry different bytes.
    for (int index = 0; index < bodySize; ++index)
        packet.AddByte(static_cast<uint8_t>(index * 31 + command));
    packet.SetSerial(static_cast<int16_t>(command * 3));
    // Set last, once the body and the serial are in place; a byte added afterwards would not be
    // part of what was summed.
    packet.SetCheckSum();
    return packet;
}

std::string Encode(int16_t mode, const std::vector<CSendPacket>& packets)
{
    // One sender codes the whole list, so whatever it carries from packet to packet runs on as it
    // would on a connection. Clearing it after each packet means the stream may grow longer than
    // the buffer itself.
    CPacketBuffer sender;
    SetUpCoder(&sender, mode);
    std::string stream;
    for (const CSendPacket& packet : packets)
    {
        sender.AddPacket(&packet);
        stream.append(reinterpret_cast<const char*>(sender.GetData()), static_cast<size_t>(sender.GetLength()));
        sender.Clear();
    }
    return stream;
}

std::string MakeStream(int16_t mode)
{
    // The body sizes cover the edges: empty, one byte, 7 and 8 on either side of a Blowfish block
    // of 8 bytes, and a large one of 8184 - 16 = 8168. The 2-byte packet at the end comes out
    // right only if the reader is still in step after the large one.
    return Encode(mode, { MakePacket(10, 0), MakePacket(11, 1), MakePacket(12, 7), MakePacket(13, 8),
                          MakePacket(14, 300), MakePacket(15, 8184 - 16), MakePacket(16, 2) });
}

std::string MakePlainStream()
{
    return MakeStream(CPacketCoder::kModePlain);
}
std::string MakeXorStream()
{
    return MakeStream(CPacketCoder::kModeXor);
}
std::string MakeBlowFishStream()
{
    return MakeStream(CPacketCoder::kModeBlowFish);
}

// The bytes arrive in pieces of changing size, as a socket hands them over; each packet taken
// is checked against its own header and handed to consume.
template <typename Consume>
MutationOutcome ReadStream(int16_t mode, const std::string& input, Consume consume)
{
    MutationOutcome outcome;
    std::unique_ptr<CPacketBuffer> receiver(new CPacketBuffer);
    SetUpCoder(receiver.get(), mode);
    std::unique_ptr<CReceivePacket> packet(new CReceivePacket);
    size_t fed = 0;
    size_t taken = 0;
    // The test for round 0 lets an empty input through once, so the receiver is also asked for a
    // packet when nothing has arrived.
    for (size_t round = 0; fed < input.size() || round == 0; ++round)
    {
        // The step runs 1, 398, 795 and so on up to 2780, then wraps to 177 in round 8, so pieces
        // end at changing places inside headers and bodies. Taking the smallest of the three
        // values keeps the copy within both the input and the receiver's free room.
        const size_t piece = std::min<size_t>(
            { input.size() - fed, 1 + (round * 397) % 3000, static_cast<size_t>(receiver->GetFreeLength()) });
        std::memcpy(receiver->GetFreeTail(), input.data() + fed, piece);
        receiver->Commit(static_cast<int>(piece));
        fed += piece;
        // Everything that is whole is taken out before more bytes go in. A result of 0 means no
        // further packet is ready, a negative one a broken packet, and a positive one a packet to
        // look at.
        for (int result = receiver->GetPacket(packet.get()); result != 0; result = receiver->GetPacket(packet.get()))
        {
            if (result < 0)
            {
                outcome.summary += "broken;";
                // In a for loop, continue still runs the step expression, so the next GetPacket
                // call follows at once. Broken packets are noted and do not end the stream.
                continue;
            }
            ++taken;
            const int length = packet->GetPacketLength();
            if (length < kPacketHeaderSize || length > kPacketAreaSize)
                outcome.fault = CheckAtMost("bytes in a packet", static_cast<size_t>(length), kPacketAreaSize);
            // One entry per packet: command, body size and whatever consume adds, such as "12:7;"
            // or "-102:16 key;".
            outcome.summary += std::to_string(packet->GetCommand()) + ":" + std::to_string(packet->GetBodySize()) +
                               consume(packet.get()) + ";";
        }
        // Nothing could be copied because there is no room, and draining freed none. No later
        // round could change that, so without this exit the loop would never end.
        if (piece == 0 && receiver->GetFreeLength() == 0)
        {
            outcome.fault = "the stream buffer is full without a whole packet";
            break;
        }
        // With room left in the buffer, a piece of 0 means there was nothing to feed, which is the
        // single round of an empty input.
        if (piece == 0)
            break;
    }
    // A stream that gave only broken packets counts as not opened.
    outcome.opened = taken > 0;
    // An earlier fault is kept, as it tells more than the count. The limit is one packet for every
    // 8 bytes of input and one over: 24 bytes allow 4 packets.
    if (outcome.fault.empty())
        outcome.fault = CheckAtMost("packets", taken, input.size() / 8 + 1);
    return outcome;
}

std::string NoConsumer(CReceivePacket*)
{
    return std::string();
}

MutationOutcome ReadPlainStream(const std::string& input)
{
    return ReadStream(CPacketCoder::kModePlain, input, NoConsumer);
}
MutationOutcome ReadXorStream(const std::string& input)
{
    return ReadStream(CPacketCoder::kModeXor, input, NoConsumer);
}
MutationOutcome ReadBlowFishStream(const std::string& input)
{
    return ReadStream(CPacketCoder::kModeBlowFish, input, NoConsumer);
}

// The key messages use the coder's mode numbers as their commands, which is why the expected
// summary shows -101, -102 and -103. Their bodies are empty, four ints (16 bytes) and eight ints
// (32 bytes). Packet 40 is an ordinary one and must come out without the " key" mark.
std::string MakeKeyMessages()
{
    CSendPacket plain(CPacketCoder::kModePlain);
    plain.SetCheckSum();
    CSendPacket xorKey(CPacketCoder::kModeXor);
    for (int32_t value : { 0x11223344, 0x55667788, 2, 7 })
        xorKey.AddInt(value);
    xorKey.SetCheckSum();
    CSendPacket blowFish(CPacketCoder::kModeBlowFish);
    for (int32_t value = 1; value <= 8; ++value)
        blowFish.AddInt(value * 0x01010101);
    blowFish.SetCheckSum();
    return Encode(CPacketCoder::kModePlain, { plain, xorKey, blowFish, MakePacket(40, 4) });
}

MutationOutcome ReadKeyMessages(const std::string& input)
{
    // The keys are applied to this connector and not to ReadStream's receiver, which stays in
    // plain mode. That is why the whole seed stream, including what follows a key message, is
    // encoded plain.
    CTCPConnector connector;
    return ReadStream(CPacketCoder::kModePlain, input,
                      [&connector](CReceivePacket* packet) { return connector.ApplyKeyMessage(packet) ? " key" : ""; });
}

// One packet as the packet buffer hands it over: its header and at most the largest body.
template <typename ReadRecord>
MutationOutcome ReadPacket(const std::string& input, ReadRecord readRecord)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet(new CReceivePacket);
    // Zeroed first so that an input shorter than the area leaves zeros behind it and the same
    // input gives the same result on every run. A longer input is cut at kPacketAreaSize.
    std::memset(packet->GetBuffer(), 0, kPacketAreaSize);
    std::memcpy(packet->GetBuffer(), input.data(), std::min<size_t>(input.size(), kPacketAreaSize));
    // A header that claims a body outside 0..kPacketMaxBodySize ends here with the default
    // outcome, and readRecord is not called. The record readers may therefore rely on a body size
    // within that range.
    if (packet->GetBodySize() < 0 || packet->GetBodySize() > kPacketMaxBodySize)
        return outcome;
    outcome.summary = readRecord(packet.get(), &outcome.opened, &outcome.fault);
    // Checked after the record is read, and it replaces any fault readRecord set: a cursor beyond
    // the packet's length means the reader consumed bytes that are not part of the packet.
    if (packet->GetCursor() > packet->GetPacketLength())
        outcome.fault = "the record was read past the packet's body";
    return outcome;
}

std::string MakeRoomInfo()
{
    CSendPacket sent(500);
    sent.AddShort(-7);
    sent.AddWString(L"Sunday tennis", CRoomInfo::NameUnits);
    // The last bytes make the two forms tell themselves apart in the summary: the short form shows
    // 0xAA as level 170 and 0xBB as range -69, so the level is read as unsigned and the range as
    // signed.
    for (uint8_t value : { 2, 1, 2, 3, 0x80, 0xAA, 0xBB, 3 })
        sent.AddByte(value);
    sent.SetCheckSum();
    return std::string(reinterpret_cast<const char*>(sent.GetBuffer()), static_cast<size_t>(sent.GetPacketLength()));
}

std::string SummariseRoom(const CRoomInfo& room)
{
    return std::to_string(room.m_roomNumber) + " " + Utf8Of(room.m_name) + " mode " + std::to_string(room.m_mode) +
           " level " + std::to_string(room.m_level) + "/" + std::to_string(room.m_levelRange) + " court " +
           std::to_string(room.m_court) + " levels " + std::to_string(room.GetMinLevel()) + ".." +
           std::to_string(room.GetMaxLevel());
}

MutationOutcome ReadRoomInfo(const std::string& input)
{
    return ReadPacket(input,
                      [](CReceivePacket* packet, bool* opened, std::string* fault)
                      {
                          // Copied before the first read, because reading moves the packet's
                          // cursor. Both forms then start at the same place in the same bytes.
                          std::unique_ptr<CReceivePacket> again(new CReceivePacket(*packet));
                          CRoomInfo longForm;
                          *opened = longForm.ReadFromPacket(packet, true);
                          CRoomInfo shortForm;
                          const bool shortRead = shortForm.ReadFromPacket(again.get(), false);
                          const CRoomInfo fresh;
                          // A read that reports failure must leave its record byte for byte like a
                          // newly made one, so that a caller never sees it half filled. Both forms
                          // are compared separately.
                          if ((!*opened && std::memcmp(&longForm, &fresh, sizeof fresh) != 0) ||
                              (!shortRead && std::memcmp(&shortForm, &fresh, sizeof fresh) != 0))
                              *fault = "a failed read changed the room record";
                          std::string summary = SummariseRoom(longForm) + " | " + SummariseRoom(shortForm);
                          // The unit at index NameUnits is the terminator's place. Without a zero
                          // there, the summary would have run on into the next member, so the mark
                          // is added to the text.
                          if (longForm.m_name[CRoomInfo::NameUnits] != L'\0' ||
                              shortForm.m_name[CRoomInfo::NameUnits] != L'\0')
                              summary += " (name not terminated)";
                          // Only the long form decides whether the input counts as opened; a
                          // failure of the short form is shown here in the summary.
                          return summary + (shortRead ? "" : " short failed");
                      });
}

// A lobby page of three rooms out of order.
std::string MakeRoomList()
{
    CSendPacket sent(5006);
    // The page starts with its room count. A mutant can change it without changing the rooms that
    // follow, so the reader meets counts that do not match the data.
    sent.AddShort(3);
    for (int16_t number : { 12, 4, 30 })
    {
        sent.AddShort(number);
        sent.AddWString(L"Open court", CRoomInfo::NameUnits);
        for (uint8_t value : { 0, 1, 0, 4, 0, 2, 3, 0 })
            sent.AddByte(value);
    }
    sent.SetCheckSum();
    return std::string(reinterpret_cast<const char*>(sent.GetBuffer()), static_cast<size_t>(sent.GetPacketLength()));
}

MutationOutcome ReadRoomList(const std::string& input)
{
    return ReadPacket(input,
                      [](CReceivePacket* packet, bool* opened, std::string* fault)
                      {
                          CLobbyRoomList list;
                          // The seed's rooms 12, 4 and 30 are expected back as "3: 4 12 30", so
                          // ReadRoomList has to sort the page as well as read it.
                          const int kept = list.ReadRoomList(packet);
                          *opened = kept > 0;
                          std::string summary = std::to_string(kept) + ":";
                          // The lowest 16-bit value, so the first room passes whatever its number,
                          // negative ones included.
                          int previous = -32768;
                          for (int index = 0; index < list.GetCount(); ++index)
                          {
                              CRoomInfo room;
                              list.GetRoom(&room, unsigned(index));
                              summary += " " + std::to_string(room.m_roomNumber);
                              // Equal numbers pass, since only a smaller number after a larger one
                              // breaks the order.
                              if (room.m_roomNumber < previous)
                                  *fault = "the page is out of order";
                              previous = room.m_roomNumber;
                          }
                          // The returned count has to agree with the list's own and stay within
                          // 0..PageSize, whatever count the packet claimed.
                          if (kept != list.GetCount() || kept < 0 || kept > CLobbyRoomList::PageSize)
                              *fault = "more rooms than a page holds, or a count that disagrees";
                          return summary;
                      });
}

std::string MakeMatchRecord()
{
    CSendPacket sent(501);
    // Thirteen ints, 3 to 39, all different, so a value in the summary shows which place it was
    // read from: 3 is the first, 24 the eighth and the short form's 18 the sixth.
    for (int32_t value = 1; value <= 8 + 5; ++value)
        sent.AddInt(value * 3);
    sent.SetCheckSum();
    return std::string(reinterpret_cast<const char*>(sent.GetBuffer()), static_cast<size_t>(sent.GetPacketLength()));
}

MutationOutcome ReadMatchRecord(const std::string& input)
{
    return ReadPacket(input,
                      [](CReceivePacket* packet, bool* opened, std::string* fault)
                      {
                          std::unique_ptr<CReceivePacket> again(new CReceivePacket(*packet));
                          // The braces matter: this record, the short one and the fresh one all
                          // start from the same value-initialised state, and without that the
                          // memcmp below would compare leftover memory.
                          CMatchRecord record{};
                          *opened = record.ReadFromPacket(packet, true);
                          CMatchRecord shortRecord{};
                          const bool shortRead = shortRecord.ReadFromPacket(again.get(), false);
                          const CMatchRecord fresh{};
                          // As with rooms, a failed read must leave the record exactly as it
                          // began, in both the long and the short form.
                          if ((!*opened && std::memcmp(&record, &fresh, sizeof fresh) != 0) ||
                              (!shortRead && std::memcmp(&shortRecord, &fresh, sizeof fresh) != 0))
                              *fault = "a failed read changed the match record";
                          return std::to_string(record.m_basicWins) + " " + std::to_string(record.m_gamesPlayed) +
                                 " rate " + std::to_string(record.GetDisconnectRate()) + " | " +
                                 std::to_string(shortRecord.m_bestStreak);
                      });
}

std::string MakeNotice()
{
    CSendPacket sent(502);
    // The last character lies outside ASCII and is expected back as the UTF-8 bytes ED 95 9C, so
    // the test also notices a notice that loses its upper bytes.
    sent.AddWString(L"Server maintenance at 10:00 \xD55C", CClientContext::NoticeUnits);
    sent.SetCheckSum();
    return std::string(reinterpret_cast<const char*>(sent.GetBuffer()), static_cast<size_t>(sent.GetPacketLength()));
}

MutationOutcome ReadNotice(const std::string& input)
{
    return ReadPacket(input,
                      [](CReceivePacket* packet, bool* opened, std::string*)
                      {
                          SetNoticeFromPacket(packet);
                          *opened = !packet->HasReadError();
                          // The notice lives in the global client context, so its text is copied
                          // out before Reset. The reset keeps one mutant's notice from showing up
                          // in the next read.
                          const std::string notice = Utf8Of(g_clientContext.GetNotice());
                          g_clientContext.Reset();
                          return notice;
                      });
}

// Datagrams of the match protocol from the listed peer, each behind a length byte: game packets in
// and out of order and every system message the connector answers.
std::string MakeDatagrams()
{
    using namespace PacketCodecTables;
    // The first argument is the packet's order. Order 3 arrives before 2, yet the expected summary
    // has 1:100, 2:102, 3:101, so the connector must hold a packet back until the gap is filled.
    // Command 103 goes with order 0 and is delivered too, while the system messages do not appear
    // in the summary.
    const std::vector<std::vector<uint8_t>> datagrams = {
        ScriptedDatagramPort::Encode(0, kSysHello, WireBody().Int(ScriptedClientNet::kPeerId).bytes),
        ScriptedDatagramPort::Encode(1, 100, WireBody().Int(5).bytes),
        ScriptedDatagramPort::Encode(3, 101, WireBody().Int(6).Short(7).bytes),
        ScriptedDatagramPort::Encode(2, 102, {}),
        ScriptedDatagramPort::Encode(0, kSysPing, WireBody().Int(ScriptedClientNet::kPeerId).Int(9).bytes),
        ScriptedDatagramPort::Encode(0, kSysPingAnswer, WireBody().Int(ScriptedClientNet::kPeerId).Int(9).bytes),
        ScriptedDatagramPort::Encode(0, kSysAck, WireBody().Short(1).bytes),
        ScriptedDatagramPort::Encode(0, kSysResendRequest, WireBody().Short(1).Short(2).bytes),
        ScriptedDatagramPort::Encode(0, kSysSendOrderReport, WireBody().Short(4).bytes),
        ScriptedDatagramPort::Encode(0, 103, WireBody().Int(8).bytes),
    };
    std::string input;
    for (const std::vector<uint8_t>& datagram : datagrams)
    {
        // The length has to fit one byte, so a datagram added to the list may not be longer than
        // 255 bytes.
        input += static_cast<char>(datagram.size());
        input.append(datagram.begin(), datagram.end());
    }
    return input;
}

MutationOutcome ReadDatagrams(const std::string& input)
{
    MutationOutcome outcome;
    ScriptedClientNet client;
    if (!client.bound)
    {
        // Without a socket nothing would be tested, so this is reported as a fault and not passed
        // over as an input that did not open.
        outcome.fault = "no loopback socket";
        return outcome;
    }
    client.AddPeer();
    for (size_t at = 0; at < input.size();)
    {
        // A length byte that promises more than is left is cut to the rest: 200 with 10 bytes
        // remaining gives 10. The cast to uint8_t keeps values above 127 from turning negative. A
        // length of 0 gives an empty datagram, and the loop still moves on by one byte.
        const size_t length = std::min<size_t>(static_cast<uint8_t>(input[at]), input.size() - at - 1);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(input.data()) + at + 1;
        client.port.QueueBytes(std::vector<uint8_t>(bytes, bytes + length), ScriptedClientNet::PeerAddress());
        // Called after each queued datagram, so the connector meets them one at a time in the
        // order of the input.
        client.connector()->ReceivePacket();
        at += 1 + length;
    }
    outcome.opened = !client.net->packets.empty();
    for (const RecordingClientNet::Packet& packet : client.net->packets)
        outcome.summary += std::to_string(packet.order) + ":" + std::to_string(packet.command) + "/" +
                           std::to_string(packet.body.size()) + ";";
    return outcome;
}

std::string MakeDevScript()
{
    // Counts as 2 servers, 2 handlers and 4 actions: the login handler's send, and the game
    // handler's send, wait and close. The records block belongs to its send and is not an action
    // of its own.
    return "limits idle 5000 linger 100\n"
           "coding xor 0x11223344 0x55667788 3 5\n"
           "server login login free\n"
           "server game channel1 free\n"
           "on login kLogin\n"
           "  send kLoginReply\n"
           "    i16 0 guid {12345678-9ABC-DEF0-0102-030405060708} bytes 0102030405060708\n"
           "  end\n"
           "end\n"
           "on game kChannelListRequest\n"
           "  send kChannelList\n"
           "    records u8\n"
           "      record i16 11 u8 1 text \"127.0.0.1\" port channel1 i16 30\n"
           "    end\n"
           "  end\n"
           "  wait 10\n"
           "  close\n"
           "end\n";
}

MutationOutcome ReadDevScript(const std::string& input)
{
    MutationOutcome outcome;
    DevScript script;
    std::string error;
    outcome.opened = script.Parse(input, &error);
    if (!outcome.opened)
    {
        // A rejected script is a normal result for a mutant, but the message must begin with "line
        // " so that whoever wrote the script can find the place. Comparing from position 0 also
        // works for an empty message.
        if (error.compare(0, 5, "line ") != 0)
            outcome.fault = "an error without its line: " + error;
        return outcome;
    }
    size_t actions = 0;
    for (const ScriptHandler& handler : script.m_handlers)
        actions += handler.actions.size();
    outcome.summary = std::to_string(script.m_servers.size()) + " servers " + std::to_string(script.m_handlers.size()) +
                      " handlers " + std::to_string(actions) + " actions";
    // A parsed script may not hold more than kMaxServers, however many server lines the input has.
    outcome.fault = CheckAtMost("servers", script.m_servers.size(), DevScript::kMaxServers);
    return outcome;
}

std::string MakeCueFile()
{
    // Line ends are mixed on purpose of coverage: plain, with a carriage return, and an empty line
    // in between. The expected result is four cues and 0 unread, so the empty line counts as
    // neither.
    return "close game\nsilence login\r\n\nsilence proxy\nclose relay\n";
}

// The development server's cue file: each whole line taken once, as a fault or as a line it
// could not read.
MutationOutcome ReadCueFile(const std::string& input)
{
    MutationOutcome outcome;
    if (!WriteInputFile("cues.txt", input))
    {
        outcome.fault = "the input could not be written";
        return outcome;
    }
    DevFaults faults;
    faults.SetCuePath("cues.txt");
    std::vector<std::string> unreadable;
    // Lines that are not cues land in unreadable, so together the two lists account for the lines
    // that were taken.
    const std::vector<DevFault> cues = faults.TakeCues(0, &unreadable);
    outcome.opened = !cues.empty();
    for (const DevFault& cue : cues)
        outcome.summary += cue.Describe() + ";";
    outcome.summary += " " + std::to_string(unreadable.size()) + " unread";
    // A line needs at least one byte, so cues and unreadable lines together cannot outnumber the
    // bytes of the input; an empty file allows none.
    outcome.fault = CheckAtMost("lines", cues.size() + unreadable.size(), input.size());
    // Asks again one poll interval later with the file untouched. A cue coming back now would make
    // the server act twice on one line.
    if (!faults.TakeCues(DevFaults::kCuePollMs, &unreadable).empty())
        outcome.fault = "a line was taken twice";
    return outcome;
}

std::string MakeDevMatchScript()
{
    return "server game a free\n"
           "on a kRoomStart\n"
           "  match players 1 0 3 games 3 level 27 type 1\n"
           "end\n";
}

MutationOutcome ReadDevMatchScript(const std::string& input)
{
    // The general script checks run first, and a script they reject goes no further.
    MutationOutcome outcome = ReadDevScript(input);
    if (!outcome.opened)
        return outcome;
    DevScript script;
    std::string error;
    // Parsed a second time because ReadDevScript keeps its script to itself. The result is not
    // looked at, as the same text has just been accepted.
    script.Parse(input, &error);
    for (const ScriptHandler& handler : script.m_handlers)
    {
        for (const ScriptAction& action : handler.actions)
        {
            if (action.kind != ScriptAction::Match)
                continue;
            outcome.summary += " | players";
            for (int16_t id : action.match.players)
                outcome.summary += " " + std::to_string(id);
            outcome.summary += " best of " + std::to_string(action.match.games) + " level " +
                               std::to_string(action.match.level) + " type " + std::to_string(action.match.matchType);
            // The two sides of the != tie partners to the match type: a guardian match needs at
            // least one, and the other types must have none. A guardian match with an empty list
            // gives true != true, so it does not fit.
            bool partnersFit =
                action.match.partnerHitPoints.size() <= ScriptMatch::kMaxPartners &&
                action.match.partnerHitPoints.empty() != (action.match.matchType == ScriptMatch::kGuardian);
            for (int hitPoints : action.match.partnerHitPoints)
            {
                outcome.summary += " partner " + std::to_string(hitPoints);
                partnersFit = partnersFit && hitPoints >= 1 && hitPoints <= ScriptMatch::kMaxHitPoints;
            }
            // These repeat the parser's limits from outside: a line that breaks one should have
            // been refused. The number of games must be odd, so 3 passes and 2 does not, which
            // leaves no drawn match.
            if (action.match.players.empty() || action.match.players.size() > ScriptMatch::kMaxPlayers ||
                action.match.games % 2 == 0 || action.match.games > ScriptMatch::kMaxGames ||
                action.match.matchType < ScriptMatch::kBasic || action.match.matchType > ScriptMatch::kGuardian ||
                action.match.hitPoints < 1 || action.match.hitPoints > ScriptMatch::kMaxHitPoints || !partnersFit)
                outcome.fault = "a match line outside its rules was taken";
        }
    }
    return outcome;
}

// The server's match as its members see it: every packet sent, by command and body size.
class RecordingMatchLink : public IDevMatchLink
{
public:
    // The size noted is the body's, without the header, so a packet reads like "7:6208/5;":
    // connection, command, body bytes.
    void SendToConnection(int connection, CSendPacket* packet) override
    {
        sent += std::to_string(connection) + ":" + std::to_string(packet->GetCommand()) + "/" +
                std::to_string(packet->GetPacketLength() - kPacketHeaderSize) + ";";
    }
    void Note(const std::string&) override {}

    // Grows until a reader clears it, which the readers do after their set-up so that only the
    // answers to the input remain.
    std::string sent;
};

std::string MakeMatchPointReport()
{
    const MatchPointWire point = { 1, 1, 4 };
    // The struct's own bytes serve as the packet body, so the seed follows the wire layout if that
    // changes.
    return std::string(reinterpret_cast<const char*>(&point), sizeof point);
}

// The host's point report as the third point of a match at 2:0 (the mutants' team may win it).
MutationOutcome ReadMatchPointReport(const std::string& input)
{
    MutationOutcome outcome;
    ScriptMatch settings;
    settings.players = { 0, 1 };
    DevMatch match(settings, 7);
    RecordingMatchLink link;
    match.OnPacket(7, GameProtocol::kMatchReady, {}, 0, &link);
    match.OnPacket(7, GameProtocol::kMatchIntroDone, {}, 0, &link);
    const std::vector<uint8_t> teamA = { 0, 0, 1, 4 };
    for (int point = 0; point < 2; ++point)
    {
        match.OnPacket(7, GameProtocol::kMatchPoint, teamA, 1000, &link);
        // The clock is moved on by kNextPointMs after each point, so the match has gone on to the
        // next one before another report comes in.
        match.Update(1000 + DevMatch::kNextPointMs, &link);
    }
    link.sent.clear();
    match.OnPacket(7, GameProtocol::kMatchPoint, std::vector<uint8_t>(input.begin(), input.end()), 9000, &link);
    outcome.opened = !link.sent.empty();
    outcome.summary = link.sent;
    // The input may be refused, giving nothing, or be answered with exactly one 6208 of 5 bytes.
    // By tennis scoring one more point at 2:0 cannot finish a game, so further packets would be
    // wrong here.
    if (outcome.opened && link.sent != "7:6208/5;")
        outcome.fault = "a point report gave more than its score: " + link.sent;
    return outcome;
}

std::string MakeHitPointChange()
{
    // Takes 40 from player 1, so the expected summary ends in "0:400 1:360" with player 0
    // untouched.
    const MatchHitPointChangeWire change = { 1, -40, 4, 0, 0.0f, 0.0f };
    return std::string(reinterpret_cast<const char*>(&change), sizeof change);
}

// A hit-point change the host reports in a battle of players 0 and 1 at 400 hit points each: the
// answer to every member, and the match's end when it knocks a team out, never more.
MutationOutcome ReadHitPointChange(const std::string& input)
{
    MutationOutcome outcome;
    ScriptMatch settings;
    settings.players = { 0, 1 };
    settings.matchType = ScriptMatch::kBattle;
    settings.hitPoints = 400;
    DevMatch match(settings, 7);
    RecordingMatchLink link;
    match.OnPacket(7, GameProtocol::kMatchReady, {}, 0, &link);
    match.OnPacket(7, GameProtocol::kMatchIntroDone, {}, 0, &link);
    link.sent.clear();
    match.OnPacket(7, GameProtocol::kHitPointChange, std::vector<uint8_t>(input.begin(), input.end()), 1000, &link);
    outcome.opened = !link.sent.empty();
    outcome.summary = link.sent;
    for (int16_t id : settings.players)
    {
        const int hitPoints = match.GetHitPoints(id);
        outcome.summary += " " + std::to_string(id) + ":" + std::to_string(hitPoints);
        // Whatever amount a mutant asks for, both players must stay within 0 and the 400 they
        // started with: a change of -1000 may bring 0 but nothing below.
        if (hitPoints < 0 || hitPoints > settings.hitPoints)
            outcome.fault = "hit points outside 0.." + std::to_string(settings.hitPoints);
    }
    const std::string answer = "7:6222/15;";
    // rfind with position 0 asks whether the text starts with the given prefix. The match's end
    // must follow the answer in this order, and only the size of the 6216 packet and what comes
    // after it are left open.
    if (outcome.opened && link.sent != answer && link.sent.rfind(answer + "7:6212/0;7:6214/61;7:6216/", 0) != 0)
        outcome.fault = "a hit-point change gave more than its answer and the match's end: " + link.sent;
    return outcome;
}

std::string MakeGuardianPick()
{
    // One byte, the index of the chosen card, counted from 0.
    return std::string(1, '\x02');
}

// A reward card picked (7506) by the winner of a guardian battle against two partners, both
// knocked out: the card revealed to the room and handed over, once, or nothing.
MutationOutcome ReadGuardianPick(const std::string& input)
{
    MutationOutcome outcome;
    ScriptMatch settings;
    settings.players = { 0 };
    settings.matchType = ScriptMatch::kGuardian;
    settings.partnerHitPoints = { 60, 45 };
    DevMatch match(settings, 7);
    RecordingMatchLink link;
    match.OnPacket(7, GameProtocol::kMatchReady, {}, 0, &link);
    match.OnPacket(7, GameProtocol::kMatchIntroDone, {}, 0, &link);
    for (int16_t partner : { 10, 11 })
    {
        // A loss of 100 is more than either partner's 60 or 45 hit points, so both are out after
        // one change each and the match is won before the pick arrives.
        const MatchHitPointChangeWire change = { partner, -100, 4, 0, 0.0f, 0.0f };
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&change);
        match.OnPacket(7, GameProtocol::kHitPointChange, std::vector<uint8_t>(bytes, bytes + sizeof change), 1000,
                       &link);
    }
    link.sent.clear();
    const std::vector<uint8_t> body(input.begin(), input.end());
    match.OnPacket(7, GameProtocol::kGuardianPick, body, 2000, &link);
    outcome.opened = !link.sent.empty();
    outcome.summary = link.sent;
    // The log is not cleared between the two picks, so a second pick that is refused leaves it
    // equal to this copy.
    const std::string picked = link.sent;
    match.OnPacket(7, GameProtocol::kGuardianPick, body, 2000, &link);
    if (link.sent != picked)
        outcome.fault = "a second pick took another card: " + link.sent;
    // An accepted pick is answered by exactly two packets, 7507 with 11 bytes and 7508 with 26.
    if (outcome.opened && picked != "7:7507/11;7:7508/26;")
        outcome.fault = "a pick gave more than its card: " + picked;
    // The test for an empty body comes first, so body[0] is read only when there is a byte to
    // read.
    if (outcome.opened && (body.empty() || body[0] >= DevMatch::kRewardCards))
        outcome.fault = "a card outside the four was picked";
    return outcome;
}

std::string MakeRoomsScript()
{
    // The second character has a pet and the first has none, so the reader sees both forms of the
    // line.
    return "rooms shared games 3 relay on\n"
           "character 1001 \"Ria\" model 0 level 12\n"
           "character 1002 \"Tomas\" model 2 level 27 pet 1 \"Mossy\" level 14\n"
           "proxy loss 20 duplicate 5 latency 50 jitter 30 seed 8101\n"
           "server game a free\n";
}

MutationOutcome ReadRoomsScript(const std::string& input)
{
    MutationOutcome outcome = ReadDevScript(input);
    if (!outcome.opened)
        return outcome;
    DevScript script;
    std::string error;
    script.Parse(input, &error);
    outcome.summary += std::string(" | rooms ") + (script.m_sharedRooms ? "shared" : "own") + " games " +
                       std::to_string(script.m_roomGames) + " relay " + (script.m_roomRelay ? "on" : "off");
    for (const ScriptCharacter& character : script.m_characters)
    {
        outcome.summary += " | " + std::to_string(character.id) + " " + Utf8Of(character.name.c_str()) + " model " +
                           std::to_string(character.model) + " level " + std::to_string(character.level);
        // A name may have 1 to kNameUnits units, the room a name has in the room records.
        if (character.name.empty() || character.name.size() > DevRooms::kNameUnits)
            outcome.fault = "a character's name the room records cannot carry was taken";
        if (character.petLevel != 0)
            outcome.summary += " pet " + std::to_string(character.petType) + " " + Utf8Of(character.petName.c_str()) +
                               " level " + std::to_string(character.petLevel);
        // Level 0 stands for no pet, so the pet's name and type are judged only for a character
        // that has one.
        if (character.petLevel != 0 &&
            (character.petName.empty() || character.petName.size() > DevRooms::kNameUnits ||
             character.petType >= ScriptCharacter::kPetTypes || character.petLevel > ScriptCharacter::kPetMaxLevel))
            outcome.fault = "a pet the room records or the clients cannot carry was taken";
    }
    const NetImpairmentSettings& proxy = script.m_proxy;
    outcome.summary += " | loss " + std::to_string(proxy.lossPercent) + " duplicate " +
                       std::to_string(proxy.duplicatePercent) + " latency " + std::to_string(proxy.latencyMs) +
                       " jitter " + std::to_string(proxy.jitterMs) + " seed " + std::to_string(proxy.seed);
    // Percentages end at 100, and the rooms' number of games must be odd, as in a match line.
    if (proxy.lossPercent > 100 || proxy.duplicatePercent > 100 || script.m_roomGames % 2 == 0)
        outcome.fault = "a rooms or proxy setting outside its rules was taken";
    return outcome;
}

// The shared rooms as their members see them: every packet sent, by connection, command and
// body size, and the proxy ports asked for.
class RecordingRoomsLink : public IDevRoomsLink
{
public:
    void SendToConnection(int connection, CSendPacket* packet) override
    {
        sent += std::to_string(connection) + ":" + std::to_string(packet->GetCommand()) + "/" +
                std::to_string(packet->GetPacketLength() - kPacketHeaderSize) + ";";
    }
    void Note(const std::string&) override {}
    void StartMatch(int connection, const ScriptMatch&) override { sent += std::to_string(connection) + ":match;"; }
    // No port is opened. The guest and the host's port are noted, and a fixed number is returned
    // so that the same input gives the same answers on every run.
    uint16_t OpenProxyPort(int, int guest, uint16_t hostPort) override
    {
        sent += std::to_string(guest) + ":proxy@" + std::to_string(hostPort) + ";";
        return 50000;
    }
    uint16_t GetRelayPort() const override { return 41000; }

    std::string sent;
};

std::vector<uint8_t> Utf16Bytes(const wchar_t* text)
{
    std::vector<uint8_t> bytes;
    for (; *text != 0; ++text)
    {
        // Low byte first, then the high byte, and two zero bytes as terminator: "Ria" becomes 52
        // 00 69 00 61 00 00 00.
        bytes.push_back(uint8_t(*text & 0xFF));
        bytes.push_back(uint8_t(*text >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// Ria (connection 1) and Tomas (2) logged in to the rooms.
void LogInTwo(DevRooms* rooms, RecordingRoomsLink* link)
{
    // The login body is the four bytes of the character's id. The ids must be those in
    // TwoCharacters, or the rooms would not know who logs in.
    const int32_t ria = 1001;
    const int32_t tomas = 1002;
    rooms->OnPacket(
        1, GameProtocol::kCharacterLogin,
        std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&ria), reinterpret_cast<const uint8_t*>(&ria) + 4), link);
    rooms->OnPacket(
        2, GameProtocol::kCharacterLogin,
        std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&tomas), reinterpret_cast<const uint8_t*>(&tomas) + 4),
        link);
}

std::vector<ScriptCharacter> TwoCharacters()
{
    std::vector<ScriptCharacter> characters(2);
    characters[0].id = 1001;
    characters[0].name = L"Ria";
    characters[1].id = 1002;
    characters[1].name = L"Tomas";
    characters[1].model = 2;
    return characters;
}

std::string MakeRoomRequest()
{
    std::vector<uint8_t> body = Utf16Bytes(L"Dusk");
    // The name takes 10 bytes with its terminator and the tail 7, so the request is 17 bytes long.
    const uint8_t tail[] = { 0, 0, 1, 2, 0, 2, 0xFF };
    body.insert(body.end(), tail, tail + sizeof tail);
    return std::string(body.begin(), body.end());
}

std::string MakePetRoomRequest()
{
    std::vector<uint8_t> body = Utf16Bytes(L"Dusk");
    // Differs from the plain request only in the first byte after the name, which is 2 here and 0
    // there.
    const uint8_t tail[] = { 2, 0, 1, 2, 0, 2, 0xFF };
    body.insert(body.end(), tail, tail + sizeof tail);
    return std::string(body.begin(), body.end());
}

// A room request (5001) from Ria, then Tomas's entry into room 1; with pets, both have one.
MutationOutcome ReadRoomRequestOf(const std::string& input, bool pets)
{
    MutationOutcome outcome;
    std::vector<ScriptCharacter> characters = TwoCharacters();
    for (ScriptCharacter& character : characters)
    {
        // Both members get the same pet or none. The expected room packets show the difference:
        // 5012 grows from 74 to 104 bytes with one member and from 150 to 210 with two, 30 bytes
        // for each.
        character.petName = pets ? L"Mossy" : L"";
        character.petLevel = pets ? 14 : 0;
    }
    DevRooms rooms(characters, 1);
    RecordingRoomsLink link;
    // The log is not cleared after this. The expected summary starts with the answer 5002, so the
    // logins themselves send nothing.
    LogInTwo(&rooms, &link);
    rooms.OnPacket(1, GameProtocol::kMakeRoom, std::vector<uint8_t>(input.begin(), input.end()), &link);
    rooms.OnPacket(2, GameProtocol::kEnterRoom, { 1, 0, 0 }, &link);
    outcome.opened = rooms.GetRoomOf(1) != 0;
    outcome.summary = link.sent;
    // A mutated request may make a room that Tomas cannot enter, which is fine. The two conditions
    // must only agree: he is in a room exactly when he has place 1.
    if (outcome.opened && (rooms.GetRoomOf(2) != 0) != (rooms.GetRoomId(2) == 1))
        outcome.fault = "the second member did not take the free place 1";
    // Measured in characters of the log, not in packets. The plain seed's log is 69 characters
    // long, so 400 leaves ample room for a normal answer.
    if (link.sent.size() > 400)
        outcome.fault = "one request gave more answers than a room has";
    return outcome;
}

MutationOutcome ReadRoomRequest(const std::string& input)
{
    return ReadRoomRequestOf(input, false);
}

MutationOutcome ReadPetRoomRequest(const std::string& input)
{
    return ReadRoomRequestOf(input, true);
}

// A room of two where Ria just started: the datagram's name picks the host.
std::string MakePeerHello()
{
    const std::vector<uint8_t> body = Utf16Bytes(L"Ria");
    return std::string(body.begin(), body.end());
}

MutationOutcome ReadPeerHello(const std::string& input)
{
    MutationOutcome outcome;
    DevRooms rooms(TwoCharacters(), 1);
    RecordingRoomsLink link;
    LogInTwo(&rooms, &link);
    // The room is made with the valid seed request, so only the hello varies between mutants. The
    // guest has to enter and be ready before the host starts.
    const std::string request = MakeRoomRequest();
    rooms.OnPacket(1, GameProtocol::kMakeRoom, std::vector<uint8_t>(request.begin(), request.end()), &link);
    rooms.OnPacket(2, GameProtocol::kEnterRoom, { 1, 0, 0 }, &link);
    rooms.OnPacket(2, GameProtocol::kRoomReady, { 1 }, &link);
    rooms.OnPacket(1, GameProtocol::kRoomStart, {}, &link);
    link.sent.clear();
    // The port given here is expected back as "2:proxy@40000;", the proxy being opened for the
    // guest towards the host's port.
    rooms.OnPeerHello(std::vector<uint8_t>(input.begin(), input.end()), 40000, &link);
    outcome.opened = !link.sent.empty();
    outcome.summary = link.sent;
    // The first 8 bytes must be "Ria" in UTF-16 with its terminator. The explicit length is needed
    // because the literal contains zero bytes, and bytes after the terminator do not matter.
    if (outcome.opened && input.compare(0, 8, std::string("R\0i\0a\0\0\0", 8)) != 0)
        outcome.fault = "a hello that does not name the host set up its match: " + link.sent;
    return outcome;
}

// Ria's room of two, started by her; with the relay on, both members' probes sent, so the match
// moves to the relay server.
void StartRoom(DevRooms* rooms, RecordingRoomsLink* link, bool probed)
{
    LogInTwo(rooms, link);
    const std::string request = MakeRoomRequest();
    rooms->OnPacket(1, GameProtocol::kMakeRoom, std::vector<uint8_t>(request.begin(), request.end()), link);
    rooms->OnPacket(2, GameProtocol::kEnterRoom, { 1, 0, 0 }, link);
    rooms->OnPacket(2, GameProtocol::kRoomReady, { 1 }, link);
    rooms->OnPacket(1, GameProtocol::kRoomStart, {}, link);
    if (probed)
    {
        rooms->OnPeerHello(Utf16Bytes(L"Ria"), 40000, link);
        rooms->OnPacket(1, GameProtocol::kRoomProbesSent, {}, link);
        rooms->OnPacket(2, GameProtocol::kRoomProbesSent, {}, link);
    }
    // The log starts afresh, so callers judge only what their own input makes the rooms send.
    link->sent.clear();
}

// The host's answer (5901) to the address request of the start: its address and port.
std::string MakeAddressAnswer()
{
    std::vector<uint8_t> body = Utf16Bytes(L"10.0.0.5");
    // The port with its low byte first: 0x9C40 is 40000, the number the expected summary shows
    // behind "proxy@".
    body.push_back(0x40);
    body.push_back(0x9C);
    return std::string(body.begin(), body.end());
}

MutationOutcome ReadAddressAnswer(const std::string& input)
{
    MutationOutcome outcome;
    DevRooms rooms(TwoCharacters(), 1);
    RecordingRoomsLink link;
    // Started without probes, so the start is still open and the host's address answer is what
    // sets up the match.
    StartRoom(&rooms, &link, false);
    rooms.OnPacket(1, GameProtocol::kAddressAnswer, std::vector<uint8_t>(input.begin(), input.end()), &link);
    outcome.opened = !link.sent.empty();
    outcome.summary = link.sent;
    // A port of 0 cannot be reached, so an answer cut off before its port, or carrying 0, must not
    // lead to a proxy being opened.
    if (outcome.opened && link.sent.find(":proxy@0;") != std::string::npos)
        outcome.fault = "an answer without a port set up the match: " + link.sent;
    return outcome;
}

// A guest's join (1005) on the relay server: key (Tomas's connection), observer flag, four values.
std::string MakeRelayJoin()
{
    const int32_t values[] = { 2, 0, 1, 1, 0, 0 };
    std::vector<uint8_t> body;
    for (size_t i = 0; i < 6; ++i)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&values[i]);
        // The second value, the observer flag, takes one byte and the others four, so the join is
        // 4 + 1 + 16 = 21 bytes long.
        body.insert(body.end(), bytes, bytes + (i == 1 ? 1 : 4));
    }
    return std::string(body.begin(), body.end());
}

MutationOutcome ReadRelayJoin(const std::string& input)
{
    MutationOutcome outcome;
    DevRooms rooms(TwoCharacters(), 1, true);
    RecordingRoomsLink link;
    StartRoom(&rooms, &link, true);
    // Comes in on connection 9, a relay connection apart from the rooms' own 1 and 2. The result
    // is the group that was joined, and 0 means the join was refused.
    const int16_t group =
        rooms.OnRelayJoin(9, GameProtocol::kRelayJoin, std::vector<uint8_t>(input.begin(), input.end()), &link);
    outcome.opened = group != 0;
    outcome.summary = link.sent + " group " + std::to_string(group);
    // The key is the first four bytes, low byte first, and has to be 2 for Tomas; the other values
    // may differ without being a fault.
    if (outcome.opened && input.compare(0, 4, std::string("\2\0\0\0", 4)) != 0)
        outcome.fault = "a join of another key joined Tomas's match";
    return outcome;
}

// The host's answer (1029) to the relay's peer info: relay id (the room's number), value, four values.
std::string MakeRelayPeerAnswer()
{
    std::vector<uint8_t> body = { 1, 0 };
    // Two bytes of relay id, four of the value and sixteen for the last four values make 22;
    // resize fills the new bytes with zeros.
    body.resize(2 + 4 + 16);
    body[2] = 1;
    return std::string(body.begin(), body.end());
}

MutationOutcome ReadRelayPeerAnswer(const std::string& input)
{
    MutationOutcome outcome;
    DevRooms rooms(TwoCharacters(), 1, true);
    RecordingRoomsLink link;
    StartRoom(&rooms, &link, true);
    // The same 21 bytes as MakeRelayJoin's layout, with the key 2 and zeros in the rest.
    std::vector<uint8_t> guestJoin(21, 0);
    guestJoin[0] = 2;
    // The order is the point of this set-up: the host joins the relay on connection 8, the guest
    // on 9, and the guest reports the join on its room connection. Only then can the host's answer
    // on connection 1 start the match for both.
    rooms.OnRelayJoin(8, GameProtocol::kRelayHostJoin, { 1 }, &link);
    rooms.OnRelayJoin(9, GameProtocol::kRelayJoin, guestJoin, &link);
    rooms.OnPacket(2, GameProtocol::kRelayJoined, {}, &link);
    link.sent.clear();
    rooms.OnPacket(1, GameProtocol::kRelayPeerAnswer, std::vector<uint8_t>(input.begin(), input.end()), &link);
    outcome.opened = !link.sent.empty();
    outcome.summary = link.sent;
    // The first two bytes must be the room's number 1, low byte first; an answer for another relay
    // id has to be ignored.
    if (outcome.opened && input.compare(0, 2, std::string("\1\0", 2)) != 0)
        outcome.fault = "an answer of another relay id started the match: " + link.sent;
    return outcome;
}

// A chat line (6007) from Tomas in Ria's room.
std::string MakeRoomChat()
{
    // One type byte comes before the text, which ends with its terminator.
    std::vector<uint8_t> body = { 0 };
    const std::vector<uint8_t> text = Utf16Bytes(L"good game");
    body.insert(body.end(), text.begin(), text.end());
    return std::string(body.begin(), body.end());
}

MutationOutcome ReadRoomChat(const std::string& input)
{
    MutationOutcome outcome;
    DevRooms rooms(TwoCharacters(), 1);
    RecordingRoomsLink link;
    LogInTwo(&rooms, &link);
    const std::string request = MakeRoomRequest();
    rooms.OnPacket(1, GameProtocol::kMakeRoom, std::vector<uint8_t>(request.begin(), request.end()), &link);
    rooms.OnPacket(2, GameProtocol::kEnterRoom, { 1, 0, 0 }, &link);
    // The packets of making and entering the room are dropped, so the first size in the log
    // belongs to the chat line.
    link.sent.clear();
    rooms.OnPacket(2, GameProtocol::kRoomChat, std::vector<uint8_t>(input.begin(), input.end()), &link);
    outcome.opened = !link.sent.empty();
    outcome.summary = link.sent;
    // Type, the sender (Tomas), at most 83 units of text, each with its terminator.
    const size_t longest = 1 + 12 + 2 * DevRooms::kChatUnits + 2;
    const size_t slash = link.sent.find('/');
    // atoi stops at the semicolon, so it gives the body size of the first packet. For the seed
    // that is 1 + 12 + 20 = 33: the type, "Tomas" and "good game", both with terminators.
    if (slash != std::string::npos && size_t(std::atoi(link.sent.c_str() + slash + 1)) > longest)
        outcome.fault = "a chat line longer than the room shows went out: " + link.sent;
    return outcome;
}
}

const std::vector<MutationReader>& NetMutationReaders()
{
    // Each entry gives the name, the mutation seed, the two functions and the summary the
    // unchanged input must produce. Names and seeds have to be unique across the tables of all
    // areas. A change to a Make function, or to what the code under test sends, needs the matching
    // summary changed too.
    static const std::vector<MutationReader> readers = {
        { "net_stream_plain", 401, MakePlainStream, ReadPlainStream, "10:0;11:1;12:7;13:8;14:300;15:8168;16:2;" },
        { "net_stream_xor", 402, MakeXorStream, ReadXorStream, "10:0;11:1;12:7;13:8;14:300;15:8168;16:2;" },
        { "net_stream_blowfish", 403, MakeBlowFishStream, ReadBlowFishStream,
          "10:0;11:1;12:7;13:8;14:300;15:8168;16:2;" },
        { "net_key_messages", 404, MakeKeyMessages, ReadKeyMessages, "-101:0 key;-102:16 key;-103:32 key;40:4;" },
        { "net_room_info", 405, MakeRoomInfo, ReadRoomInfo,
          "-7 Sunday tennis mode 2 level 0/-1 court 0 levels 1..50 | -7 Sunday tennis mode 2 level 170/-69 court 0 "
          "levels 1..50" },
        { "net_lobby_room_list", 4400, MakeRoomList, ReadRoomList, "3: 4 12 30" },
        { "net_match_record", 406, MakeMatchRecord, ReadMatchRecord, "3 24 rate 87 | 18" },
        { "net_notice", 407, MakeNotice, ReadNotice, "Server maintenance at 10:00 \xED\x95\x9C" },
        { "net_datagrams", 408, MakeDatagrams, ReadDatagrams, "1:100/4;2:102/0;3:101/6;0:103/4;" },
        { "net_devserver_script", 409, MakeDevScript, ReadDevScript, "2 servers 2 handlers 4 actions" },
        { "net_devserver_cue_file", 4193, MakeCueFile, ReadCueFile,
          "close game;silence login;silence proxy;close relay; 0 unread" },
        { "net_devserver_match_line", 410, MakeDevMatchScript, ReadDevMatchScript,
          "1 servers 1 handlers 1 actions | players 1 0 3 best of 3 level 27 type 1" },
        { "net_devserver_match_point", 411, MakeMatchPointReport, ReadMatchPointReport, "7:6208/5;" },
        { "net_devserver_hit_point_change", 4190, MakeHitPointChange, ReadHitPointChange, "7:6222/15; 0:400 1:360" },
        { "net_devserver_guardian_pick", 4191, MakeGuardianPick, ReadGuardianPick, "7:7507/11;7:7508/26;" },
        { "net_devserver_rooms_script", 412, MakeRoomsScript, ReadRoomsScript,
          "1 servers 0 handlers 0 actions | rooms shared games 3 relay on | 1001 Ria model 0 level 12 | 1002 Tomas "
          "model 2 level 27"
          " pet 1 Mossy level 14 | loss 20 duplicate 5 latency 50 jitter 30 seed 8101" },
        { "net_devserver_room_request", 413, MakeRoomRequest, ReadRoomRequest,
          "1:5002/8;1:5012/74;1:6010/20;2:5004/8;2:5012/150;2:6010/20;1:5014/76;" },
        { "net_devserver_pet_room_request", 4192, MakePetRoomRequest, ReadPetRoomRequest,
          "1:5002/8;1:5012/104;1:6010/20;2:5004/8;2:5012/210;2:6010/20;1:5014/106;" },
        { "net_devserver_peer_hello", 414, MakePeerHello, ReadPeerHello, "2:proxy@40000;2:6106/24;1:6104/2;2:6104/2;" },
        { "net_devserver_room_chat", 415, MakeRoomChat, ReadRoomChat, "1:6008/33;2:6008/33;" },
        { "net_devserver_address_answer", 416, MakeAddressAnswer, ReadAddressAnswer,
          "2:proxy@40000;2:6106/24;1:6104/2;2:6104/2;" },
        { "net_devserver_relay_join", 417, MakeRelayJoin, ReadRelayJoin, "2:1007/1; group 1" },
        { "net_devserver_relay_peer_answer", 418, MakeRelayPeerAnswer, ReadRelayPeerAnswer,
          "1:6110/0;2:6110/0;1:match;2:match;" },
    };
    return readers;
}
