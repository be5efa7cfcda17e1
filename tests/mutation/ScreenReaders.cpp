/*
 * Feeds the screens' packet and settings readers with given bytes and judges how they behave. A
 * builder makes one whole input; the matching check turns an input into a packet or a file, calls
 * the client's reader and fills a MutationOutcome with acceptance, a summary of what was read and
 * a fault when a rule is broken. Output variables start from 99, so a refusal that still wrote
 * something shows. The table at the end ties builder, check and expected summary together.
 */
#include "tests/mutation/MutationReaders.h"
#include "tests/mutation/PacketInputs.h"

#include "client/net/GameProtocol.h"
#include "client/popups/character/CharacterReplies.h"
#include "client/popups/quest/MainAdSettings.h"
#include "client/stages/RankingPackets.h"
#include "client/stages/StageManagerPackets.h"

#include <algorithm>
#include <memory>

// What the screens read themselves: the character popups' replies, the stage manager's balance
// and event packets, the main menu's advert list and the ranking screen's answers.
namespace
{

std::string MakeResult(int16_t command, int16_t result)
{
    CSendPacket sent(command);
    sent.AddShort(result);
    return Bytes(sent);
}

std::string MakeNameCheckReply()
{
    return MakeResult(GameProtocol::kNameCheckReply, -1);
}

std::string MakeCreationReply()
{
    return MakeResult(GameProtocol::kCreateCharacterReply, -7);
}

// Serves both character replies. The 99 is a marker that neither builder sends, and after a
// refusal it must still be there.
MutationOutcome ReadResult(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    int16_t result = 99;
    outcome.opened = ReadCharacterResult(packet.get(), &result);
    outcome.summary = "result " + std::to_string(result);
    if (!outcome.opened && result != 99)
        outcome.fault = "a refused reply gave a result";
    // Comes after the refusal check, so when both rules are broken the read past the body is the
    // fault that is reported.
    if (packet->HasReadError())
        outcome.fault = "the result was read past the body";
    return outcome;
}

// The body is 2 + 4 + 1 = 7 bytes: result, character id and model, in the order the summary shows
// them.
std::string MakeSelectModelReply()
{
    CSendPacket sent(GameProtocol::kSelectModelReply);
    sent.AddShort(0);
    sent.AddInt(4321);
    sent.AddByte(1);
    return Bytes(sent);
}

MutationOutcome ReadSelectModel(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    SelectModelReply reply = { 99, 99, 99 };
    outcome.opened = ReadSelectModelReply(packet.get(), &reply);
    outcome.summary = "result " + std::to_string(reply.m_result) + " character " + std::to_string(reply.m_charId) +
                      " model " + std::to_string(reply.m_modelType);
    // Result 0 announces a selected character, which needs all 7 bytes; with another result a
    // shorter body is not held against the reader. All three fields are compared after a refusal,
    // so a partly filled reply is noticed too.
    if (!outcome.opened && (reply.m_result != 99 || reply.m_charId != 99 || reply.m_modelType != 99))
        outcome.fault = "a refused reply changed the selection";
    else if (outcome.opened && reply.m_result == 0 && packet->GetBodySize() < 2 + 4 + 1)
        outcome.fault = "a selected character was taken from a body too short for it";
    if (packet->HasReadError())
        outcome.fault = "the reply was read past the body";
    return outcome;
}

std::string MakeMoney()
{
    CSendPacket sent(7009);
    sent.AddInt(2500);
    sent.AddInt(-40);
    return Bytes(sent);
}

MutationOutcome ReadMoney(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    StageMoney money = { 99, 99 };
    outcome.opened = ReadStageMoney(packet.get(), &money);
    outcome.summary = "cash " + std::to_string(money.m_cash) + " gold " + std::to_string(money.m_gold);
    // A body that ends after the cash must not leave that cash behind: both amounts have to keep
    // their 99 when the balance is refused.
    if (!outcome.opened && (money.m_cash != 99 || money.m_gold != 99))
        outcome.fault = "a refused balance changed the money";
    if (packet->HasReadError())
        outcome.fault = "the balance was read past the body";
    return outcome;
}

// A gold event is one kind byte and two 32-bit numbers, 1 + 8 = 9 bytes, the length ReadEvent
// demands of an accepted one.
std::string MakeGoldEvent()
{
    CSendPacket sent(8501);
    sent.AddByte(StageEventGold);
    sent.AddInt(1000);
    sent.AddInt(3);
    return Bytes(sent);
}

MutationOutcome ReadEvent(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    int kind = 99;
    outcome.opened = ReadStageEvent(packet.get(), &kind);
    outcome.summary = "event " + std::to_string(kind);
    if (!outcome.opened && kind != 99)
        outcome.fault = "a refused event gave a kind";
    else if (outcome.opened && kind == StageEventGold && packet->GetBodySize() < 1 + 8)
        outcome.fault = "a gold event was taken from a body too short for it";
    if (packet->HasReadError())
        outcome.fault = "the event was read past the body";
    return outcome;
}

// Max is 3 although four addresses are listed, so the fourth must be missing from the result.
std::string MakeMainAd()
{
    return "; adverts of the main menu\r\n[Default]\r\nMax = 3\r\nURL_01 = http://korvel.example/news\r\n"
           "URL_02 = https://korvel.example/shop?item=12\r\nURL_03 = http://korvel.example/event\r\nURL_04 = "
           "http://unused.example/\r\n";
}

MutationOutcome ReadMainAd(const std::string& input)
{
    MutationOutcome outcome;
    // The reader takes a path, not bytes, so the input has to be on disk before the call.
    WriteInputFile("Res/Ad/Main_Ad.ini", input);
    MainAdSettings settings;
    settings.m_tabCount = 99;
    outcome.opened = ReadMainAdSettings("Res/Ad/Main_Ad.ini", &settings);
    outcome.summary = "tabs " + std::to_string(settings.m_tabCount);
    // Empty slots add their space as well: with three addresses in ten slots the expected summary
    // ends in seven spaces.
    for (int i = 0; i < MainAdSettings::MaxAds; ++i)
        outcome.summary += " " + settings.m_addresses[i];
    if (!outcome.opened && settings.m_tabCount != 99)
        outcome.fault = "a refused list changed the settings";
    else if (outcome.opened && (settings.m_tabCount < 1 || settings.m_tabCount > MainAdSettings::MaxAds))
        outcome.fault = "the tab count is outside 1..10";
    // Runs only while no fault is set, which keeps the first one found. With a tab count of 3,
    // indexes 0 to 2 may hold an address and the rest must be empty.
    for (int i = 0; i < MainAdSettings::MaxAds && outcome.fault.empty(); ++i)
    {
        if (settings.m_addresses[i].size() >= size_t(MainAdSettings::AddressUnits))
            outcome.fault = "an address is longer than its buffer";
        else if (i >= settings.m_tabCount && !settings.m_addresses[i].empty())
            outcome.fault = "an address was kept past the tab count";
    }
    return outcome;
}

// The rank goes first, and the last number, 1400, comes back as the points in RankingRowText.
void AddRankingRow(CSendPacket* sent, int32_t rank, const wchar_t* name)
{
    sent->AddInt(rank);
    sent->AddByte(1);
    sent->AddInt(0);
    sent->AddWString(name, 12);
    sent->AddByte(27);
    sent->AddInt(9100);
    sent->AddInt(14);
    sent->AddInt(9);
    sent->AddInt(1400);
}

// Result, season and kind are all 0, a combination in which ReadSearchAnswer allows a row to
// follow.
std::string MakeRankingSearchAnswer()
{
    CSendPacket sent(GameProtocol::kRankingSearchAnswer);
    sent.AddShort(0);
    sent.AddInt(0);
    sent.AddByte(0);
    AddRankingRow(&sent, 14, L"Tomas");
    return Bytes(sent);
}

std::string RankingRowText(const CRankingRow& row)
{
    return std::to_string(row.m_rank) + ":" + Utf8Of(row.m_name) + "/" + std::to_string(row.m_points);
}

// The search stops at NameUnits, so a name that fills its array without a zero yields the end
// pointer and false, and nothing beyond the array is read.
bool NameTerminated(const CRankingRow& row)
{
    return std::find(row.m_name, row.m_name + CRankingRow::NameUnits, L'\0') != row.m_name + CRankingRow::NameUnits;
}

MutationOutcome ReadSearchAnswer(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    RankingSearchAnswer answer = {};
    answer.m_result = 99;
    outcome.opened = ReadRankingSearchAnswer(packet.get(), &answer);
    outcome.summary = "result " + std::to_string(answer.m_result) + " season " + std::to_string(answer.m_season) +
                      " kind " + std::to_string(answer.m_kind) +
                      (answer.m_hasRow ? " row " + RankingRowText(answer.m_row) : "");
    // The chain reports one fault at most. A row is allowed just for result 0, kind 0 and a season
    // of 0 or below, so a row with season 3 is a fault.
    if (!outcome.opened && answer.m_result != 99)
        outcome.fault = "a refused answer gave a result";
    else if (answer.m_hasRow && (answer.m_result != 0 || answer.m_season > 0 || answer.m_kind != 0))
        outcome.fault = "a row was taken from an answer that carries none";
    else if (answer.m_hasRow && !NameTerminated(answer.m_row))
        outcome.fault = "the row's name is not terminated";
    // Running into the end of the body is allowed here as long as the answer is then refused; the
    // cursor check below holds in both cases.
    if (packet->HasReadError() && outcome.opened)
        outcome.fault = "an answer read past its body was taken";
    if (packet->GetCursor() > packet->GetPacketLength())
        outcome.fault = "the answer was read past the body";
    return outcome;
}

// Rank 2 is sent before rank 1, while the table expects 1:Kit before 2:Lee, so the rows do not
// come out in packet order.
std::string MakeRankingPageAnswer()
{
    CSendPacket sent(GameProtocol::kRankingPage);
    sent.AddShort(0);
    sent.AddInt(0);
    sent.AddByte(0);
    sent.AddByte(0);
    sent.AddByte(2);
    AddRankingRow(&sent, 2, L"Lee");
    AddRankingRow(&sent, 1, L"Kit");
    return Bytes(sent);
}

// Rows land in the shared CRankingData, not in a local reply, so it is emptied before the input is
// read and again at the end; rows left from an earlier input would otherwise be counted for this
// one.
MutationOutcome ReadPageAnswer(const std::string& input)
{
    MutationOutcome outcome;
    CRankingData* ranking = CRankingData::GetInstance();
    ranking->ResetForTests();
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    int16_t result = 99;
    outcome.opened = ReadRankingPageAnswer(packet.get(), ranking, &result);
    outcome.summary = "result " + std::to_string(result);
    int rows = 0;
    for (const bool listA : { true, false })
    {
        for (int i = 0;; ++i)
        {
            const CRankingRow* row = listA ? ranking->GetRowA(0, i) : ranking->GetRowB(0, i);
            if (row == nullptr)
                break;
            ++rows;
            outcome.summary += " " + RankingRowText(*row);
            if (!NameTerminated(*row))
                outcome.fault = "a ranking name is not terminated";
        }
    }
    if (!outcome.opened && (result != 99 || rows != 0))
        outcome.fault = "a refused answer held rows or gave a result";
    if (packet->GetCursor() > packet->GetPacketLength())
        outcome.fault = "the answer was read past the body";
    // The assignment replaces the fault, so it runs only when none was found. The limit ties the
    // rows to the bytes received, rounded down: 55 readable bytes allow one row.
    if (outcome.fault.empty())
        outcome.fault = CheckAtMost("ranking rows", size_t(rows), ReadableSize(input, *packet) / 28);
    ranking->ResetForTests();
    return outcome;
}

}

// The table is built on the first call and kept, so the returned reference stays valid. Each
// expected text follows from a builder's values and its check's wording, and changing either one
// changes it.
const std::vector<MutationReader>& ScreenMutationReaders()
{
    static const std::vector<MutationReader> readers = {
        { "character_name_check_reply", 4501, MakeNameCheckReply, ReadResult, "result -1" },
        { "character_creation_reply", 4502, MakeCreationReply, ReadResult, "result -7" },
        { "character_select_model_reply", 4503, MakeSelectModelReply, ReadSelectModel,
          "result 0 character 4321 model 1" },
        { "stage_money", 4504, MakeMoney, ReadMoney, "cash 2500 gold -40" },
        { "stage_event", 4505, MakeGoldEvent, ReadEvent, "event 0" },
        { "main_ad_ini", 4506, MakeMainAd, ReadMainAd,
          "tabs 3 http://korvel.example/news https://korvel.example/shop?item=12 http://korvel.example/event       " },
        { "ranking_search_answer", 4507, MakeRankingSearchAnswer, ReadSearchAnswer,
          "result 0 season 0 kind 0 row 14:Tomas/1400" },
        { "ranking_page_answer", 4508, MakeRankingPageAnswer, ReadPageAnswer, "result 0 1:Kit/1400 2:Lee/1400",
          [] { CRankingData::GetInstance()->ResetForTests(); }, [] { CRankingData::GetInstance()->ResetForTests(); } },
    };
    return readers;
}
