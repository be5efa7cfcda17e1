/*
 * Checks the visible parts of fishing without a screen. A FishingLine gets its ends first, is then
 * built for a tension, and its vertices are read back or drawn on an engine that logs calls as
 * text. The spring is a plain function tested with hand-worked numbers. The remote gear is driven
 * the way the game drives it: motions are queued as steps on another character, the landing and
 * the bites are reported beside them, and the gear's step, float and effects are read after some
 * frames. The checks in that replay build on one another, so their order matters.
 */
#include "client/MapMgr/minigame/fishing/FishingLine.h"
#include "client/MapMgr/minigame/fishing/RemoteFishingGear.h"
#include "client/actors/CurveMath.h"
#include "tests/MapMgr/minigame/fishing/FishingFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

// The visible gear of fishing: the line's samples and its drawing on the recording engine, the
// spring that smooths its control points, and another player's float and line replayed from the
// motions it shows and what the server reports.
namespace
{

// The line's 60 vertices as "x,y,z" texts.
std::vector<D3DXVECTOR3> Vertices(const FishingLine& line)
{
    std::vector<D3DXVECTOR3> points;
    for (int vertex = 0; vertex < FishingLine::kSegments * 2; ++vertex)
    {
        // Vertices lie in pairs, two to a segment: segment n owns vertices 2n and 2n + 1.
        const FishingLineVertex& at = line.GetVertices()[vertex];
        points.push_back(D3DXVECTOR3(at.x, at.y, at.z));
    }
    return points;
}

// The played effects of that index.
int CountPlayed(const RecordingMapEffects& effects, int index)
{
    // The space after the number keeps a shorter index from matching a longer one: "3 " does not
    // match an entry that starts with "37 ".
    const std::string prefix = std::to_string(index) + " ";
    return static_cast<int>(std::count_if(effects.played.begin(), effects.played.end(),
                                          [&](const std::string& played)
                                          { return played.compare(0, prefix.size(), prefix) == 0; }));
}

}

TEST(FishingLine, ThirtySegmentsJoinedEndToEndAtAnyTensionAndAllOnTheRodTipAtZero)
{
    const D3DXVECTOR3 tip(1.0f, 10.0f, 2.0f);
    const D3DXVECTOR3 floatBone(21.0f, -3.0f, -18.0f);
    for (float tension : { 0.0f, 0.25f, 1.0f })
    {
        FishingLine line;
        // The two nulls leave both control points to SetEnds, which derives them from the ends.
        line.SetEnds(&tip, nullptr, nullptr, &floatBone, true);
        line.Build(tension);
        // Thirty segments need 31 samples, since the inner samples are shared by two segments.
        ASSERT_EQ(FishingLine::kSegments + 1, line.GetSampleCount()) << tension;
        const std::vector<D3DXVECTOR3> points = Vertices(line);
        EXPECT_EQ(tip, points.front()) << tension;
        // Starts at 1 because the first segment has no predecessor. For segment 1 it compares
        // vertex 1, the end of segment 0, with vertex 2.
        for (int segment = 1; segment < FishingLine::kSegments; ++segment)
            EXPECT_EQ(points[segment * 2 - 1], points[segment * 2])
                << "segment " << segment << " opens where the last ended";
        // The last sample's curve parameter equals the tension, so tension sets how far along the
        // curve the line reaches. At 0.25 the 30 segments cover the first quarter of the parameter
        // range.
        EXPECT_FLOAT_EQ(tension, line.GetParameter(FishingLine::kSegments));
        for (int vertex = 0; vertex < FishingLine::kSegments * 2; ++vertex)
            EXPECT_EQ(FishingLine::kColour, line.GetVertices()[vertex].colour);
        if (tension == 0.0f)
        {
            for (const D3DXVECTOR3& point : points)
                EXPECT_EQ(tip, point);
        }
        // Only at full tension does the curve run to its far end. The comparison allows for
        // rounding, unlike the one for the tip.
        if (tension == 1.0f)
        {
            EXPECT_NEAR(floatBone.x, points.back().x, 1e-4f);
            EXPECT_NEAR(floatBone.y, points.back().y, 1e-4f);
            EXPECT_NEAR(floatBone.z, points.back().z, 1e-4f);
        }
    }
}

TEST(FishingLine, ControlPointsNotGivenHangAtAThirdAndTwoThirdsSaggingBelowTheWaterWhenAsked)
{
    const D3DXVECTOR3 tip(0.0f, 9.0f, 0.0f);
    const D3DXVECTOR3 end(30.0f, -3.0f, 0.0f);
    FishingLine line;
    line.SetEnds(&tip, nullptr, nullptr, &end, false);
    // The fractions are 0.33 and 0.66 rather than exact thirds: 0.33 x 30 = 9.9 and 9 - 0.33 x 12
    // = 5.04, then 0.66 x 30 = 19.8 and 9 - 0.66 x 12 = 1.08.
    EXPECT_NEAR(9.9f, line.GetControl1().x, 1e-4f);
    EXPECT_NEAR(5.04f, line.GetControl1().y, 1e-4f);
    EXPECT_NEAR(19.8f, line.GetControl2().x, 1e-4f);
    EXPECT_NEAR(1.08f, line.GetControl2().y, 1e-4f);
    // A null end keeps the one set before, while null control points are derived anew. With the
    // last argument true their heights become the fixed 0 and -3 instead of following the straight
    // line.
    line.SetEnds(nullptr, nullptr, nullptr, nullptr, true);
    EXPECT_EQ(tip, line.GetStart()) << "kept";
    EXPECT_EQ(0.0f, line.GetControl1().y);
    EXPECT_EQ(-3.0f, line.GetControl2().y);
    const D3DXVECTOR3 given(5.0f, 5.0f, 5.0f);
    // The sag is asked for here too, yet the given point keeps its height of 5: sagging applies to
    // derived points.
    line.SetEnds(nullptr, &given, nullptr, nullptr, true);
    EXPECT_EQ(given, line.GetControl1()) << "a given point is used as it is";
}

TEST(FishingLine, ASpringStepPullsTheControlPointByKnownAmounts)
{
    // In the formula below, w is the point minus the anchor, s the seconds and k the stiffness.
    // First case: 0.5 x (0 + 1 x (0.01 - 2)) = -0.995, so 2 becomes 1.005. In the third the
    // anchor's movement adds 0.5 x 0.5 x -4 = -1, giving 0.5 x (-1 - 1.99) = -1.495 and 0.505.
    struct Case
    {
        const char* why;
        D3DXVECTOR3 point, anchor, previousAnchor;
        float seconds, stiffness;
        D3DXVECTOR3 expected;
    };
    // L = s x (0.5 x s x ((previous - anchor) . w) / |w| + k x (0.01 - |w|)), along w / |w|.
    const Case cases[] = {
        { "the cast's spring, anchor still", { 2, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 }, 0.5f, 1.0f, { 1.005f, 0, 0 } },
        { "the reel's stiffer spring", { 0, 4, 0 }, { 0, 0, 0 }, { 0, 0, 0 }, 0.25f, 3.0f, { 0, 1.0075f, 0 } },
        { "the anchor moving away drags it further",
          { 2, 0, 0 },
          { 0, 0, 0 },
          { -4, 0, 0 },
          0.5f,
          1.0f,
          { 0.505f, 0, 0 } },
        { "within 0.001 of the anchor it stays",
          { 0.0005f, 0, 0 },
          { 0, 0, 0 },
          { -4, 0, 0 },
          0.5f,
          1.0f,
          { 0.0005f, 0, 0 } },
    };
    for (const Case& test : cases)
    {
        // The last two arguments are the formula's 0.5 and 0.01, the same for all cases.
        const D3DXVECTOR3 moved =
            SpringStep(test.point, test.anchor, test.previousAnchor, test.seconds, test.stiffness, 0.5f, 0.01f);
        EXPECT_NEAR(test.expected.x, moved.x, 1e-5f) << test.why;
        EXPECT_NEAR(test.expected.y, moved.y, 1e-5f) << test.why;
        EXPECT_NEAR(test.expected.z, moved.z, 1e-5f) << test.why;
    }
}

TEST(FishingLine, IsDrawnAsThirtyLineSegmentsOfSixteenByteVerticesInTheCustomStateBracket)
{
    MatchTestBed bed;
    FishingLine line;
    const D3DXVECTOR3 tip(0.0f, 9.0f, 0.0f);
    const D3DXVECTOR3 end(30.0f, -3.0f, 0.0f);
    line.Draw(&bed.engine);
    EXPECT_TRUE(bed.engine.log.empty()) << "nothing without samples";
    line.SetEnds(&tip, nullptr, nullptr, &end, true);
    line.Build(1.0f);
    line.Draw(&bed.engine);
    // The state changes must lie between the begin and end calls. The draw's 30 is the segment
    // count and 16 the vertex stride: three 4-byte floats and a 4-byte colour.
    const std::vector<std::string> expected = {
        "BeginCustomState",
        "SetTransform 256",
        "SetFVF " + std::to_string(D3DFVF_XYZ | D3DFVF_DIFFUSE),
        "SetRenderState " + std::to_string(D3DRS_LIGHTING) + " 0",
        "SetRenderState " + std::to_string(D3DRS_CULLMODE) + " " + std::to_string(D3DCULL_NONE),
        "SetTexture 0",
        "DrawPrimitiveUP " + std::to_string(D3DPT_LINELIST) + " 30 16",
        "EndCustomState",
    };
    // Asserted, because the loop below indexes the log by the expected calls.
    ASSERT_EQ(expected.size(), bed.engine.log.size());
    for (size_t call = 0; call < expected.size(); ++call)
        EXPECT_EQ(0u, bed.engine.log[call].find(expected[call])) << bed.engine.log[call];
}

TEST(RemoteFishingGear, ReplaysAnotherPlayersCastWaitStruggleAndReelFromItsMotions)
{
    FishingBed bed;
    MapCharacter* other = bed.map.Make(MapObject::KindRemote, 2, 10, 8);
    ASSERT_NE(nullptr, other);
    RemoteFishingGear* gear = other->GetFishingGear();
    // The server's steps of that player, each played as it comes.
    const auto step = [&](int motion)
    {
        // The step names the cell the character already stands on, so the motion is what changes.
        other->QueueRemoteStep(0, 0, 10, 8, static_cast<uint8_t>(motion), 0);
        bed.Frames(kFrame * 2);
    };
    step(MapCharacter::MotionThrowLure);
    EXPECT_EQ(RemoteFishingGear::kCast, gear->GetStep());
    bed.Frames(2.0f);
    EXPECT_EQ(RemoteFishingGear::kWaiting, gear->GetStep()) << "the wait follows the throw";
    EXPECT_FALSE(gear->IsFloatPlaced()) << "no float before the server says where it came down";
    // Emptied so that the counts below cover this one Render.
    bed.map.bed.engine.log.clear();
    other->Render();
    const std::string floatDrawn = std::string(FishFloat::kModelFile) + ".Render";
    EXPECT_EQ(0, std::count(bed.map.bed.engine.log.begin(), bed.map.bed.engine.log.end(), floatDrawn));
    EXPECT_EQ(0, std::count(bed.map.bed.engine.log.begin(), bed.map.bed.engine.log.end(), "BeginCustomState"))
        << "no line";

    const D3DXVECTOR3 landing(50.0f, -3.0f, -20.0f);
    // The landing arrives apart from the motions, here after the throw has already ended.
    gear->SetLanding(landing);
    bed.Frames(1.0f);
    EXPECT_TRUE(gear->IsFloatPlaced());
    EXPECT_EQ(landing, gear->GetFloat()->GetPosition());
    EXPECT_EQ(1, CountPlayed(bed.effects, RemoteFishingGear::kLandingEffect)) << "one splash";
    other->OnFloatBitten();
    bed.Frames(1.0f);
    other->OnFloatBitten();
    bed.Frames(1.0f);
    EXPECT_EQ(1, CountPlayed(bed.effects, RemoteFishingGear::kNibbleEffect)) << "the ripple starts once";
    EXPECT_TRUE(gear->IsNibbleEffectPlaying());
    EXPECT_EQ(FishFloat::kNibble, gear->GetFloat()->GetRequestedAnimation());
    bed.map.bed.engine.log.clear();
    other->Render();
    EXPECT_EQ(1, std::count(bed.map.bed.engine.log.begin(), bed.map.bed.engine.log.end(), floatDrawn));
    EXPECT_EQ(1, std::count(bed.map.bed.engine.log.begin(), bed.map.bed.engine.log.end(), "BeginCustomState"));

    step(MapCharacter::MotionStruggle);
    EXPECT_EQ(RemoteFishingGear::kStruggle, gear->GetStep());
    EXPECT_FALSE(gear->IsNibbleEffectPlaying()) << "the struggle stops the ripple";
    // The log was last cleared before the previous Render, so this counts stops since then.
    EXPECT_EQ(1, std::count(bed.map.bed.engine.log.begin(), bed.map.bed.engine.log.end(), "StopEffect 101"));
    EXPECT_EQ(FishFloat::kPulledUnder, gear->GetFloat()->GetRequestedAnimation());

    step(MapCharacter::MotionFishFinish);
    EXPECT_EQ(RemoteFishingGear::kReeling, gear->GetStep());
    bed.Frames(0.25f);
    EXPECT_NE(landing, gear->GetFloat()->GetPosition()) << "reeled towards the player";
    EXPECT_LE(gear->GetFloat()->GetScale(), RemoteFishingGear::kFloatScale);

    // A motion outside fishing ends the replay, and the gear must forget the landing and the fish
    // so that neither leaks into a next cast.
    step(MapCharacter::MotionChatIdle);
    bed.Frames(1.0f);
    EXPECT_FALSE(gear->IsLandingKnown()) << "cleared once the fishing motions end";
    EXPECT_EQ(-1, gear->GetFishId());
    EXPECT_EQ(1, CountPlayed(bed.effects, RemoteFishingGear::kNibbleEffect));
}
