/*
 * Feeds account, character selection, room user and pet packets to the client's readers and
 * reports whether each was accepted, a one-line summary of the resulting records, and a fault if a
 * rule was broken. The Make functions build well-formed bytes, the Read functions turn bytes back
 * into a packet and judge the result, and the table at the end pairs them with the summary
 * expected. The account readers share the global g_userInfo, so they reset it, load base lists,
 * read the packet, summarise, and reset it again, in that order. The room user and compact pet
 * readers fill local records instead.
 */
#include "tests/mutation/MutationReaders.h"
#include "tests/mutation/PacketInputs.h"

#include "client/data/CCharInfo.h"
#include "client/data/UserInfo.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/stages/CharSelectPackets.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{

// The field order is the wire order and must match the client's reader. Part slots hold slot * 7,
// so they all differ and the last is 77, shown as p77 in the table; a reader that slips by a field
// would show another number.
void AddCharacterEntry(CSendPacket* packet, int32_t id, const wchar_t* name)
{
    packet->AddInt(id);
    packet->AddWString(name, 12);
    for (uint8_t value : { 14, 1, 0 })
        packet->AddByte(value);
    packet->AddInt(900);
    packet->AddByte(3);
    for (int32_t slot = 0; slot < 12; ++slot)
        packet->AddInt(slot * 7);
}

// withType is false when the caller has already written the type ahead of this body, and
// withRecord is false for a packet that ends before the match counters.
void AddPet(CSendPacket* packet, uint8_t type, bool withType, bool withRecord, uint8_t level = 12)
{
    if (withType)
        packet->AddByte(type);
    packet->AddWString(L"Mutt", 12);
    packet->AddByte(level);
    packet->AddInt(345);
    packet->AddInt(410);
    for (uint8_t stat : { 5, 6, 7, 8 })
        packet->AddByte(stat);
    packet->AddInt(70);
    packet->AddInt(60);
    packet->AddInt(25);
    // The low half comes first: 0x89ABCDEF under 0x01D9 makes 0x01D989ABCDEF, which is the
    // 2033829268975 shown as "end" in the table.
    packet->AddInt64(0x89ABCDEF, 0x01D9);
    if (!withRecord)
        return;
    packet->AddByte(1);
    // The eighth counter is the one summarised as games played: 7 * 2 gives w14.
    for (int32_t counter = 0; counter < 8; ++counter)
        packet->AddInt(counter * 2);
}

CSendPacket CharacterList()
{
    CSendPacket list(4101);
    list.AddInt(11);
    list.AddInt(2500);
    list.AddByte(4);
    // The id of the current character. It belongs to the second entry, so the table shows "current
    // 1", an index and not an id.
    list.AddInt(202);
    list.AddByte(1);
    // The number of entries that follow; change it together with the calls below.
    list.AddByte(2);
    AddCharacterEntry(&list, 101, L"Ann");
    AddCharacterEntry(&list, 202, L"Bob");
    return list;
}

CSendPacket PetList()
{
    CSendPacket list(5403);
    // The pet count, which must agree with the two AddPet calls.
    list.AddByte(2);
    AddPet(&list, 1, true, true);
    AddPet(&list, 3, true, true);
    return list;
}

// units is the size of the whole array, terminator included. The search stops at the array's end,
// so text that fills it without a zero gives false and nothing beyond it is read.
bool Terminated(const wchar_t* text, int units)
{
    return std::find(text, text + units, L'\0') != text + units;
}

// Shows the last part slot and the last stat in place of the whole arrays, because those are right
// only if the elements before them were read in step. An empty guild name leaves two spaces in a
// row, as in "k255  w0".
std::string SummariseChar(const CCharInfo& character)
{
    return std::to_string(character.m_charId) + " " + Utf8Of(character.m_name) + " L" +
           std::to_string(character.m_level) + " g" + std::to_string(character.m_gold) + " t" +
           std::to_string(character.m_charType) + " p" + std::to_string(character.m_partItems[11]) + " hp" +
           std::to_string(character.m_hp) + " s" + std::to_string(character.m_stats[3]) + "/" +
           std::to_string(character.m_statPoints) + " k" + std::to_string(character.m_petKey) + " " +
           Utf8Of(character.m_guildName) + " w" + std::to_string(character.m_matchStats.m_gamesPlayed);
}

std::string SummarisePet(const CPetInfo& pet)
{
    return std::to_string(pet.m_type) + " " + Utf8Of(pet.m_name) + " L" + std::to_string(pet.m_level) + " hp" +
           std::to_string(pet.m_hp) + " life" + std::to_string(pet.m_life) + " end" + std::to_string(pet.m_lifeEnd) +
           " a" + std::to_string(pet.m_alive) + " w" + std::to_string(pet.m_matchStats.m_gamesPlayed);
}

// Allows one record for every ten bytes of input, so a damaged count cannot claim more records
// than the bytes could carry. A negative count turns into a huge size_t and goes over the limit
// too.
std::string CheckRecords(size_t inputSize)
{
    std::string fault = CheckAtMost("characters", size_t(g_userInfo.GetCharCount()), inputSize / 10);
    if (fault.empty())
        fault = CheckAtMost("pets", size_t(g_userInfo.GetPetCount()), inputSize / 10);
    // The test on fault keeps the first fault found and skips walking the records when a count has
    // already been refused.
    for (int i = 0; fault.empty() && i < g_userInfo.GetCharCount(); ++i)
    {
        const CCharInfo* character = g_userInfo.GetCharByIndex(i);
        if (!Terminated(character->m_name, CCharInfo::NameUnits) ||
            !Terminated(character->m_guildName, CCharInfo::NameUnits))
            fault = "a character's text is not terminated";
    }
    for (int i = 0; fault.empty() && i < g_userInfo.GetPetCount(); ++i)
    {
        if (!Terminated(g_userInfo.GetPet(i)->m_name, CPetInfo::NameUnits))
            fault = "a pet's name is not terminated";
    }
    return fault;
}

// Characters and pets are listed in index order and the timer count comes last, so a lost, doubled
// or reordered record changes the text.
std::string SummariseAccount()
{
    std::string summary = "cash " + std::to_string(g_userInfo.GetCash()) + " house " +
                          std::to_string(g_userInfo.GetHouseLevel()) + "/" + std::to_string(g_userInfo.GetHouseFame()) +
                          " current " + std::to_string(g_userInfo.GetCurrentCharIndex());
    for (int i = 0; i < g_userInfo.GetCharCount(); ++i)
        summary += " | " + SummariseChar(*g_userInfo.GetCharByIndex(i));
    for (int i = 0; i < g_userInfo.GetPetCount(); ++i)
        summary += " | " + SummarisePet(*g_userInfo.GetPet(i));
    return summary + " timers " + std::to_string(g_userInfo.GetPetTimers().size());
}

// Called around a run of readers, so that nothing left in the global account by other code reaches
// the first summary.
void BeginAccount()
{
    g_userInfo.ResetForTests();
}

void EndAccount()
{
    g_userInfo.ResetForTests();
}

// Reads one packet through the account's handler on an account that already holds the
// character and pet lists (unless the packet is one of them).
MutationOutcome ReadAccountPacket(const std::string& input)
{
    MutationOutcome outcome;
    g_userInfo.ResetForTests();
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    // Bytes that do not form a packet are a normal result here: the outcome goes back as
    // constructed and the account stays empty.
    if (!packet)
        return outcome;
    for (const CSendPacket& list : { CharacterList(), PetList() })
    {
        // Leaves out the base list of the same kind, so the records come from the input alone.
        // When the character list is the input, the pet list is still loaded first, and the table
        // expects no pets or timers afterwards.
        if (list.GetCommand() == packet->GetCommand())
            continue;
        std::unique_ptr<CReceivePacket> setUp = PacketOf(Bytes(list));
        g_userInfo.HandlePacket(setUp.get());
    }
    // The handler's own result is not enough: a packet also counts as not opened if a read failed
    // on the way.
    outcome.opened = g_userInfo.HandlePacket(packet.get()) && !packet->HasReadError();
    // Checked for refused packets as well, since a reader must stay inside the body even when it
    // gives up.
    if (packet->GetCursor() > packet->GetPacketLength())
        outcome.fault = "the record was read past the packet's body";
    // Has to come before the reset below, which empties the account.
    outcome.summary = SummariseAccount();
    // The extra 2 * 60 bytes make room for the preloaded lists, which are not part of the input.
    // An input of 30 bytes gives (30 + 120) / 10, so at most 15 characters and 15 pets.
    if (outcome.fault.empty())
        outcome.fault = CheckRecords(input.size() + 2 * 60);
    g_userInfo.ResetForTests();
    return outcome;
}

// The character selection's replies on an account that holds the character list.
MutationOutcome ReadCharSelectReply(const std::string& input)
{
    MutationOutcome outcome;
    g_userInfo.ResetForTests();
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    // Only characters are loaded here, so these rows end in "timers 0".
    std::unique_ptr<CReceivePacket> list = PacketOf(Bytes(CharacterList()));
    g_userInfo.HandlePacket(list.get());
    // 7020 is the deletion reply; a packet with another command is tried as character details.
    if (packet->GetCommand() == 7020)
    {
        int16_t result = 0;
        int32_t charId = 0;
        outcome.opened = ReadCharDeletedReply(packet.get(), &result, &charId);
        // Only a result of 0 removes the character. Removing 202 from the sample list leaves Ann
        // alone and moves the current index from 1 to 0.
        if (outcome.opened && result == 0)
            g_userInfo.DeleteChar(charId);
    }
    else
    {
        // A null return means the details were refused.
        outcome.opened = ReadCharDetails(packet.get()) != nullptr;
    }
    if (packet->GetCursor() > packet->GetPacketLength())
        outcome.fault = "the record was read past the packet's body";
    outcome.summary = SummariseAccount();
    if (outcome.fault.empty())
        outcome.fault = CheckRecords(input.size() + 2 * 60);
    g_userInfo.ResetForTests();
    return outcome;
}

// Addresses character 101, who is not the current one, so the row shows that the id picks the
// record. Slots run from 60 to 71 and the stats end in 14, giving "p71" and "s14".
std::string MakeCharDetails()
{
    CSendPacket details(4104);
    details.AddInt(101);
    details.AddByte(0);
    details.AddInt(4321);
    details.AddByte(2);
    for (int32_t slot = 0; slot < 12; ++slot)
        details.AddInt(slot + 60);
    for (uint8_t stat : { 11, 12, 13, 14 })
        details.AddByte(stat);
    details.AddInt(480);
    return Bytes(details);
}

// The result comes first and the id second, as ReadCharDeletedReply hands them back.
std::string MakeCharDeleted()
{
    CSendPacket deleted(7020);
    deleted.AddShort(0);
    deleted.AddInt(202);
    return Bytes(deleted);
}

std::string MakeCharacterList()
{
    return Bytes(CharacterList());
}
std::string MakePetList()
{
    return Bytes(PetList());
}

// Carries no character id, so the values land on the current character, Bob. The last counter is 7
// + 3, giving w10; 330 is the hp, 24 and 2 appear as "s24/2", and the final 3 is the pet key.
std::string MakeCurrentCharacter()
{
    CSendPacket full(4205);
    full.AddWString(L"Deuce", 12);
    full.AddByte(0);
    for (int32_t counter = 0; counter < 8; ++counter)
        full.AddInt(counter + 3);
    for (int32_t value : { 1500, 9, 4, 330 })
        full.AddInt(value);
    for (uint8_t value : { 21, 22, 23, 24, 2 })
        full.AddByte(value);
    full.AddInt(3);
    return Bytes(full);
}

// The leading 3 names the pet to update, so the body is written without its own type byte. Only
// the level differs from the list's pet: L12 becomes L20.
std::string MakePetUpdate()
{
    CSendPacket update(5405);
    update.AddByte(3);
    AddPet(&update, 3, false, true, 20);
    return Bytes(update);
}

// Type 4 is not in the base list, so this adds a third pet and a third timer. With no counters in
// the body, its games played stay at 0.
std::string MakeNewPet()
{
    CSendPacket pet(5408);
    AddPet(&pet, 4, true, false);
    return Bytes(pet);
}

// Applies to the current character: hp 275, the last stat 34 and 6 points become "hp275 s34/6".
std::string MakeStatsChanged()
{
    CSendPacket stats(7022);
    stats.AddInt(275);
    for (uint8_t value : { 31, 32, 33, 34, 6 })
        stats.AddByte(value);
    return Bytes(stats);
}

// The first byte and the second integer are what the summary shows, as "house 3/4500".
std::string MakeHouseInfo()
{
    CSendPacket house(5401);
    house.AddByte(3);
    house.AddInt(120);
    house.AddInt(4500);
    house.AddInt(17);
    for (uint8_t bonus : { 5, 10, 15, 20 })
        house.AddByte(bonus);
    return Bytes(house);
}

// The last counter is 7 * 5 + 1, so the current character's record reads w36.
std::string MakeMatchRecordUpdate()
{
    CSendPacket record(7023);
    for (int32_t counter = 0; counter < 8; ++counter)
        record.AddInt(counter * 5 + 1);
    return Bytes(record);
}

// The leading short is 0 and the 3 is the key of a pet in the base list; it turns the current
// character's k255 into k3.
std::string MakePetSelect()
{
    CSendPacket select(5407);
    select.AddShort(0);
    select.AddInt(3);
    return Bytes(select);
}

// Carries no character id, so the summary starts with 0. The body holds the fields of both read
// steps in a row, and the guild name is the very last field.
std::string MakeRoomUser()
{
    CSendPacket user(600);
    user.AddShort(2);
    user.AddWString(L"Bob", 12);
    for (uint8_t value : { 17, 0, 1, 1, 4, 0 })
        user.AddByte(value);
    user.AddInt(260);
    for (uint8_t stat : { 9, 8, 7, 6 })
        user.AddByte(stat);
    for (int32_t slot = 0; slot < 12; ++slot)
        user.AddInt(slot + 40);
    for (int32_t counter = 0; counter < 8; ++counter)
        user.AddInt(counter);
    user.AddInt(12);
    user.AddInt(13);
    user.AddWString(L"Lobbers", 12);
    return Bytes(user);
}

MutationOutcome ReadRoomUser(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    CCharInfo user;
    // The second call goes on from where the first left the cursor, so their order is fixed, and
    // it is skipped if the first fails.
    outcome.opened = user.ReadRoomUser(packet.get()) && user.ReadRoomUserStats(packet.get());
    if (packet->GetCursor() > packet->GetPacketLength())
        outcome.fault = "the record was read past the packet's body";
    // Runs after the cursor check and overwrites its fault, so when both rules are broken the text
    // is the one reported.
    if (!Terminated(user.m_name, CCharInfo::NameUnits) || !Terminated(user.m_guildName, CCharInfo::NameUnits))
        outcome.fault = "a room user's text is not terminated";
    outcome.summary =
        SummariseChar(user) + " room " + std::to_string(user.m_roomId) + " obs " + std::to_string(user.m_observer);
    return outcome;
}

// Here the level comes before the type, the reverse of AddPet's order. There are no life or end
// values in the body, so the "life30 end0" in the table are the defaults of a new pet.
std::string MakeCompactPet()
{
    CSendPacket pet(601);
    pet.AddWString(L"Nibbles", 12);
    pet.AddByte(9);
    pet.AddByte(2);
    pet.AddInt(500);
    for (uint8_t stat : { 1, 2, 3, 4 })
        pet.AddByte(stat);
    pet.AddInt(55);
    pet.AddInt(66);
    return Bytes(pet);
}

// Works on a local pet and leaves the account alone; the stomach is added because SummarisePet
// does not show it.
MutationOutcome ReadCompactPet(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    CPetInfo pet;
    outcome.opened = pet.ReadFromPacket(packet.get());
    if (packet->GetCursor() > packet->GetPacketLength())
        outcome.fault = "the record was read past the packet's body";
    if (!Terminated(pet.m_name, CPetInfo::NameUnits))
        outcome.fault = "a pet's name is not terminated";
    outcome.summary = SummarisePet(pet) + " stomach " + std::to_string(pet.m_stomach);
    return outcome;
}

}

const std::vector<MutationReader>& AccountMutationReaders()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The text in a row is the summary of that row's own input, so changing a value
    // in a Make function or a base list means changing it here: a new gold value in
    // AddCharacterEntry touches the rows that list those characters.
    static const std::vector<MutationReader> readers = {
        { "account_character_list", 801, MakeCharacterList, ReadAccountPacket,
          "cash 2500 house 1/0 current 1 | "
          "101 Ann L14 g900 t3 p77 hp200 s0/0 k255  w0 | "
          "202 Bob L14 g900 t3 p77 hp200 s0/0 k255  w0 timers 0",
          BeginAccount, EndAccount },
        { "account_pet_list", 802, MakePetList, ReadAccountPacket,
          "cash 2500 house 1/0 current 1 | "
          "101 Ann L14 g900 t3 p77 hp200 s0/0 k255  w0 | "
          "202 Bob L14 g900 t3 p77 hp200 s0/0 k255  w0 | "
          "1 Mutt L12 hp410 life25 end2033829268975 a1 w14 | "
          "3 Mutt L12 hp410 life25 end2033829268975 a1 w14 timers 2",
          BeginAccount, EndAccount },
        { "account_current_character", 803, MakeCurrentCharacter, ReadAccountPacket,
          "cash 2500 house 1/0 current 1 | "
          "101 Ann L14 g900 t3 p77 hp200 s0/0 k255  w0 | "
          "202 Bob L14 g900 t3 p77 hp330 s24/2 k3 Deuce w10 | "
          "1 Mutt L12 hp410 life25 end2033829268975 a1 w14 | "
          "3 Mutt L12 hp410 life25 end2033829268975 a1 w14 timers 2",
          BeginAccount, EndAccount },
        { "account_pet_update", 804, MakePetUpdate, ReadAccountPacket,
          "cash 2500 house 1/0 current 1 | "
          "101 Ann L14 g900 t3 p77 hp200 s0/0 k255  w0 | "
          "202 Bob L14 g900 t3 p77 hp200 s0/0 k255  w0 | "
          "1 Mutt L12 hp410 life25 end2033829268975 a1 w14 | "
          "3 Mutt L20 hp410 life25 end2033829268975 a1 w14 timers 2",
          BeginAccount, EndAccount },
        { "account_new_pet", 805, MakeNewPet, ReadAccountPacket,
          "cash 2500 house 1/0 current 1 | "
          "101 Ann L14 g900 t3 p77 hp200 s0/0 k255  w0 | "
          "202 Bob L14 g900 t3 p77 hp200 s0/0 k255  w0 | "
          "1 Mutt L12 hp410 life25 end2033829268975 a1 w14 | "
          "3 Mutt L12 hp410 life25 end2033829268975 a1 w14 | "
          "4 Mutt L12 hp410 life25 end2033829268975 a1 w0 timers 3",
          BeginAccount, EndAccount },
        { "account_stats_changed", 806, MakeStatsChanged, ReadAccountPacket,
          "cash 2500 house 1/0 current 1 | "
          "101 Ann L14 g900 t3 p77 hp200 s0/0 k255  w0 | "
          "202 Bob L14 g900 t3 p77 hp275 s34/6 k255  w0 | "
          "1 Mutt L12 hp410 life25 end2033829268975 a1 w14 | "
          "3 Mutt L12 hp410 life25 end2033829268975 a1 w14 timers 2",
          BeginAccount, EndAccount },
        { "account_house_info", 807, MakeHouseInfo, ReadAccountPacket,
          "cash 2500 house 3/4500 current 1 | "
          "101 Ann L14 g900 t3 p77 hp200 s0/0 k255  w0 | "
          "202 Bob L14 g900 t3 p77 hp200 s0/0 k255  w0 | "
          "1 Mutt L12 hp410 life25 end2033829268975 a1 w14 | "
          "3 Mutt L12 hp410 life25 end2033829268975 a1 w14 timers 2",
          BeginAccount, EndAccount },
        { "account_match_record", 808, MakeMatchRecordUpdate, ReadAccountPacket,
          "cash 2500 house 1/0 current 1 | "
          "101 Ann L14 g900 t3 p77 hp200 s0/0 k255  w0 | "
          "202 Bob L14 g900 t3 p77 hp200 s0/0 k255  w36 | "
          "1 Mutt L12 hp410 life25 end2033829268975 a1 w14 | "
          "3 Mutt L12 hp410 life25 end2033829268975 a1 w14 timers 2",
          BeginAccount, EndAccount },
        { "account_pet_select", 809, MakePetSelect, ReadAccountPacket,
          "cash 2500 house 1/0 current 1 | "
          "101 Ann L14 g900 t3 p77 hp200 s0/0 k255  w0 | "
          "202 Bob L14 g900 t3 p77 hp200 s0/0 k3  w0 | "
          "1 Mutt L12 hp410 life25 end2033829268975 a1 w14 | "
          "3 Mutt L12 hp410 life25 end2033829268975 a1 w14 timers 2",
          BeginAccount, EndAccount },
        { "account_room_user", 810, MakeRoomUser, ReadRoomUser,
          "0 Bob L17 g0 t4 p51 hp260 s6/0 k255 Lobbers w7 room 2 obs 0", BeginAccount, EndAccount },
        { "account_compact_pet", 811, MakeCompactPet, ReadCompactPet, "2 Nibbles L9 hp500 life30 end0 a1 w0 stomach 55",
          BeginAccount, EndAccount },
        { "charselect_details", 4401, MakeCharDetails, ReadCharSelectReply,
          "cash 2500 house 1/0 current 1 | "
          "101 Ann L14 g4321 t2 p71 hp480 s14/0 k255  w0 | "
          "202 Bob L14 g900 t3 p77 hp200 s0/0 k255  w0 timers 0",
          BeginAccount, EndAccount },
        { "charselect_deleted", 4402, MakeCharDeleted, ReadCharSelectReply,
          "cash 2500 house 1/0 current 0 | "
          "101 Ann L14 g900 t3 p77 hp200 s0/0 k255  w0 timers 0",
          BeginAccount, EndAccount },
    };
    return readers;
}
