/*
 * Tests two guards. ReadRecordCount accepts a packet's record count only if it lies within the
 * caller's maximum and the body holds that many records; SetElementSetChecked falls back to set
 * zero for an index the control lacks.
 */
#include "client/popups/common/PopupChecks.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/popups/common/CGuiPopMessageBox.h"
#include "tests/support/screens/PopupTestBed.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// Copies the body in behind the header and rewinds, so that reading starts at the body. The caller
// owns the packet and deletes it.
CReceivePacket* MakePacket(const std::vector<uint8_t>& body)
{
    CReceivePacket* packet = new CReceivePacket();
    packet->SetCommand(7436);
    packet->SetBodySize(static_cast<int16_t>(body.size()));
    if (!body.empty())
        std::memcpy(packet->GetBuffer() + kPacketHeaderSize, body.data(), body.size());
    packet->Rewind();
    return packet;
}

}

TEST(PopupChecks, ARecordCountIsAppliedOnlyWhenItsRecordsFitTheBody)
{
    struct Case
    {
        int count;
        int bodyRecords;
        bool accepted;
        const char* why;
    };
    const Case cases[] = {
        { 0, 0, true, "an empty list" },
        { 2, 2, true, "two records of 22 bytes" },
        { 3, 2, false, "a count past the body's end" },
        { -1, 2, false, "a negative count" },
        { 0x7FFF, 2, false, "an oversized count" },
        { 11, 11, false, "more than the caller's maximum of 10" },
    };
    for (const Case& test : cases)
    {
        std::vector<uint8_t> body;
        PopupTestBed::AddShort(&body, test.count);
        // The third case claims 3 records, or 66 bytes, but only 44 follow the count.
        body.resize(body.size() + static_cast<size_t>(test.bodyRecords) * 22, 0x5A);
        CReceivePacket* packet = MakePacket(body);
        // No case expects -7, so a refused read passes only if it really stores 0.
        int count = -7;
        EXPECT_EQ(test.accepted, ReadRecordCount(packet, 22, 10, &count)) << test.why;
        EXPECT_EQ(test.accepted ? test.count : 0, count) << test.why;
        delete packet;
    }
}

TEST(PopupChecks, ABodyTooShortForTheCountIsARefusedReadNotAZeroCount)
{
    // One byte cannot hold the two-byte count, so the read itself fails.
    CReceivePacket* packet = MakePacket(std::vector<uint8_t>{ 1 });
    int count = -7;
    EXPECT_FALSE(ReadRecordCount(packet, 22, 10, &count));
    EXPECT_TRUE(packet->HasReadError());
    EXPECT_EQ(0, count);
    delete packet;
}

TEST(PopupChecks, AnElementSetTheLayoutLacksShowsSetZero)
{
    PopupTestBed bed;
    CGuiPopMessageBox* box = bed.Build<CGuiPopMessageBox>();
    KepGuiButton* button = box->GetButton(CGuiPopMessageBox::IdOk);
    ASSERT_NE(nullptr, button);
    // Three element sets, as a layout with Stage 1 and 2 states gives them.
    ASSERT_EQ(S_OK, button->SetElement(2, nullptr));
    const int sets = button->GetElementCount();
    ASSERT_EQ(3, sets);
    SetElementSetChecked(button, sets - 1);
    EXPECT_EQ(sets - 1, button->GetStage());
    for (int index : { sets, -1, 1000 })
    {
        // Each round starts from the last set again, so a stage of 0 proves a change and not a
        // leftover of the round before.
        SetElementSetChecked(button, sets - 1);
        SetElementSetChecked(button, index);
        EXPECT_EQ(0, button->GetStage()) << index;
    }
    // A null control must be accepted; the test passes by getting past this call.
    SetElementSetChecked(nullptr, 3);
}
