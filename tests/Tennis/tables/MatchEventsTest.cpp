/*
 * Checks the match event records: the type number each class carries after construction, the
 * packing of floats into 16-bit hundredths, and the trip of a shot through Pack and Unpack of
 * CBallShotEvent. The shot test fills one CShotRecord, reads some packed fields, then unpacks into
 * a second record to show what precision and what parts are lost. The last test deletes records
 * through CNetEvent pointers, with a subclass whose destructor sets a flag as the witness.
 */
#include "client/Tennis/tables/MatchEvents.h"
#include "client/Tennis/tables/CShotRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

TEST(MatchEvents, EachRecordCarriesItsType)
{
    EXPECT_EQ(-1, CNetEvent().m_type);
    EXPECT_EQ(1, CPlayerStateEvent().m_type);
    EXPECT_EQ(4, CBallShotEvent().m_type);
    EXPECT_EQ(5, CPlayerActionEvent().m_type);
}

TEST(MatchEvents, PacksHundredthsTruncatedTowardZero)
{
    struct Case
    {
        float value;
        int16_t packed;
    };
    // -12.345 scales to about -1234.5 and drops its fraction toward zero, giving -1234 where
    // rounding down would give -1235.
    const Case cases[] = {
        { 0.0f, 0 },
        { -12.345f, -1234 },
        { 12.345f, 1234 },
        { 0.009f, 0 },
        { -0.009f, 0 },
        { 327.67f, 32767 },
        // Beyond 16 bits the value is held at the end rather than wrapped to the other side.
        { 400.0f, 32767 },
        { -400.0f, -32768 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
        { std::numeric_limits<float>::infinity(), 32767 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.packed, PackHundredths(c.value)) << c.value;
    EXPECT_FLOAT_EQ(-12.34f, UnpackHundredths(PackHundredths(-12.345f)));
}

TEST(MatchEvents, AShotTravelsInHundredthsWithoutTheDisplacementsHeight)
{
    CShotRecord shot;
    shot.m_start = D3DXVECTOR3(-12.345f, 20.5f, -30.0f);
    // The height of 9 is not zero on purpose: the 0 expected after Unpack then shows that it was
    // left out of the packed event.
    shot.m_displacement = D3DXVECTOR3(4.567f, 9.0f, 60.25f);
    shot.m_curve = -1.5f;
    shot.m_addedSpeed = 2.25f;
    shot.m_shotType = 12;
    shot.m_hitRow = 13;
    shot.m_chargeLevel = 2;
    // 200 does not fit a signed byte and would come back as -56 if read as one.
    shot.m_unstableEffect = 200;
    shot.m_playerId = 3;
    CBallShotEvent event;
    event.Pack(0.75f, 1, shot);
    EXPECT_EQ(-1234, event.m_startX);
    EXPECT_EQ(456, event.m_displacementX);

    float parameter = 0.0f;
    int segment = 0;
    CShotRecord decoded;
    event.Unpack(&parameter, &segment, &decoded);
    EXPECT_FLOAT_EQ(0.75f, parameter);
    EXPECT_EQ(1, segment);
    EXPECT_FLOAT_EQ(-12.34f, decoded.m_start.x);
    EXPECT_FLOAT_EQ(20.5f, decoded.m_start.y);
    EXPECT_FLOAT_EQ(4.56f, decoded.m_displacement.x);
    EXPECT_FLOAT_EQ(0.0f, decoded.m_displacement.y);
    EXPECT_FLOAT_EQ(60.25f, decoded.m_displacement.z);
    EXPECT_FLOAT_EQ(-1.5f, decoded.m_curve);
    EXPECT_FLOAT_EQ(2.25f, decoded.m_addedSpeed);
    EXPECT_EQ(12, decoded.m_shotType);
    EXPECT_EQ(13, decoded.m_hitRow);
    EXPECT_EQ(2, decoded.m_chargeLevel);
    // The unstable effect is read back unsigned, the other bytes signed.
    EXPECT_EQ(200, decoded.m_unstableEffect);
    EXPECT_EQ(3, decoded.m_playerId);

    // A fresh record has player id -1. The decoded record still holds 3 from the first trip, so
    // the -1 below must come from this Unpack.
    CShotRecord nobody;
    event.Pack(0.0f, -1, nobody);
    event.Unpack(&parameter, &segment, &decoded);
    EXPECT_EQ(-1, segment);
    EXPECT_EQ(-1, decoded.m_playerId);
}

namespace
{

bool g_destroyed = false;

class WatchedShotEvent : public CBallShotEvent
{
public:
    ~WatchedShotEvent() override { g_destroyed = true; }
};

}

TEST(MatchEvents, DeletingThroughTheBaseDestroysTheWholeRecord)
{
    g_destroyed = false;
    std::unique_ptr<CNetEvent> event(new WatchedShotEvent);
    EXPECT_EQ(4, event->m_type);
    event.reset();
    EXPECT_TRUE(g_destroyed);
    for (CNetEvent* record :
         { static_cast<CNetEvent*>(new CPlayerStateEvent), static_cast<CNetEvent*>(new CBallShotEvent),
           static_cast<CNetEvent*>(new CPlayerActionEvent) })
        delete record;
}
