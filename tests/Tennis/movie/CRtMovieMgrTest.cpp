/*
 * Turns movie script texts into a header and a list of actors, then plays such movies and checks
 * what they do to players, models, effects, sounds and the ball. The first cases stop at the
 * parser; the others run on a match test bed whose engine and sound keep records as text, so many
 * expectations are compared strings. A text has to be parsed, added and given its actor models
 * before Start, and after that Update moves time on and Render and RenderOverlay draw. Showing,
 * hiding, waiting and steps are judged by the time elapsed before the current frame, so a case
 * often needs a second Update, even one of 0. The last fixture reaches the match's own manager
 * through the ball instead, which picks a movie by the shooter's model and the shot type.
 */
#include "client/Tennis/movie/CRtMovieMgr.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/match/MatchTestBed.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// The path decides the kind of an actor: ".Eft" makes kBurst an effect, while the other two become
// models.
const char kPillar[] = "Res/Test/Pillar.dat";
const char kOrb[] = "Res/Test/Orb.dat";
const char kBurst[] = "Res/Test/Burst.Eft";

// Gives back a movie the caller has to own, or null when the text is refused. Text and stream are
// both gone on return, so the movie must not refer to either.
RtMovie* Parse(std::string text)
{
    std::unique_ptr<IKepStream> stream = TextStream(text);
    return ParseRtMovie(stream.get());
}

// A movie of model 0 lasting a long time unless the text says, its actors after the header.
std::string Movie(const std::string& actors, const std::string& header = "TotalTime = 5\n")
{
    // A header passed in replaces the TotalTime line rather than adding to it. It has to end in a
    // newline, because the first actor section follows directly and would otherwise run into its
    // last value.
    return "[Default]\nMainActor = 0\n" + header + actors;
}

std::string Vector(const D3DXVECTOR3& vector)
{
    // The log's own format lets a vector be compared with places inside logged engine calls; whole
    // numbers come out without decimals, as in "10,2,-20".
    return MatchLogVector(&vector);
}

std::string Translation(const D3DXMATRIX& matrix)
{
    // Direct3D keeps the translation of a world matrix in its fourth row.
    return Vector(D3DXVECTOR3(matrix._41, matrix._42, matrix._43));
}

TEST(RtMovieParse, ReadsTheHeaderAndEveryLaterSectionAsAnActorWithItsDefaults)
{
    std::unique_ptr<RtMovie> movie(Parse("[Default]\nMainActor = 3\nTotalTime = 2.5\nBallHitTime = 1.25\n"
                                         "Camera = CAM_X\nItemRender = 0\n[Bare]\n[Actor]\nSound = 7\n"));
    ASSERT_NE(nullptr, movie);
    EXPECT_EQ(3, movie->m_mainModel);
    EXPECT_FLOAT_EQ(2.5f, movie->m_totalTime);
    EXPECT_FLOAT_EQ(1.25f, movie->m_ballHitTime);
    EXPECT_STREQ("CAM_X", movie->m_camera);
    EXPECT_FALSE(movie->m_itemRender);
    ASSERT_EQ(2u, movie->m_actors.size()) << "a section without keys is an actor too";
    const RtMovieActor& bare = *movie->m_actors[0];
    EXPECT_FALSE(bare.m_main);
    EXPECT_EQ(RtMovieActor::kKindModel, bare.m_kind);
    EXPECT_EQ(-1, bare.m_sound);
    EXPECT_FLOAT_EQ(1.0f, bare.m_scale);
    EXPECT_FLOAT_EQ(10.0f, bare.m_shadowSize);
    EXPECT_EQ(-1, bare.m_attachBoneIndex);
    EXPECT_EQ(-1, bare.m_shadowBoneIndex);
    EXPECT_TRUE(bare.m_steps.empty());
    EXPECT_EQ(7, movie->m_actors[1]->m_sound);

    // With nothing but the section name, the header falls back to its defaults: model 0 and a
    // racket that stays visible.
    std::unique_ptr<RtMovie> plain(Parse("[Default]\n"));
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(0, plain->m_mainModel) << "MainActor missing";
    EXPECT_TRUE(plain->m_itemRender);
}

TEST(RtMovieParse, RefusesATextWithoutItsDefaultSection)
{
    EXPECT_EQ(nullptr, Parse("[Actor]\nPath = A.dat\n"));
    EXPECT_EQ(nullptr, Parse(""));
}

TEST(RtMovieParse, MakesAnEffectActorOfAPathHoldingEftWhateverElseItHolds)
{
    struct Case
    {
        const char* path;
        int kind;
    };
    // The search is for ".Eft" in exactly this case and at any place in the path, so "A.Eft.dat"
    // is an effect although it ends in ".dat", and "A.eft" is a model. An empty path counts as a
    // model.
    const Case cases[] = {
        { "Res/A.dat", RtMovieActor::kKindModel },      { "Res/A.Eft", RtMovieActor::kKindEffect },
        { "Res/A.dat.Eft", RtMovieActor::kKindEffect }, { "Res/A.Eft.dat", RtMovieActor::kKindEffect },
        { "Res/A.eft", RtMovieActor::kKindModel },      { "", RtMovieActor::kKindModel },
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<RtMovie> movie(Parse(Movie(std::string("[A]\nPath = ") + c.path + "\n")));
        ASSERT_NE(nullptr, movie);
        EXPECT_EQ(c.kind, movie->m_actors[0]->m_kind) << c.path;
    }
}

TEST(RtMovieParse, ReadsThePositionOnlyForPlacementRulesOneAndThree)
{
    // Rules 0 to 4 take in both neighbours of each rule that reads a position; for the others the
    // offset stays zero although the key is there.
    for (int rule = 0; rule <= 4; ++rule)
    {
        std::unique_ptr<RtMovie> movie(
            Parse(Movie("[A]\nPosType = " + std::to_string(rule) + "\nPosition = 1, 2, 3\n")));
        ASSERT_NE(nullptr, movie);
        const bool read = rule == 1 || rule == 3;
        EXPECT_EQ(read ? "1,2,3" : "0,0,0", Vector(movie->m_actors[0]->m_offset)) << "rule " << rule;
    }
    std::unique_ptr<RtMovie> without(Parse(Movie("[A]\nPosition = 1, 2, 3\n")));
    EXPECT_EQ("0,0,0", Vector(without->m_actors[0]->m_offset)) << "no PosType";
}

TEST(RtMovieParse, ReadsStepsUpToTheFirstMissingOneClampedAndTruncated)
{
    // A step is time, start, id. Step 0 gives start 1.5, clamped to 1, and id 12.7, cut to 12;
    // step 1 gives start -0.5, clamped to 0. Step 2 has a time alone. Reading ends at the missing
    // Add_Ani_3, so Add_Ani_4 is never reached and three steps remain. ShowTime with one number
    // sets the start and leaves the end at 0.
    std::unique_ptr<RtMovie> movie(Parse(Movie("[A]\nAdd_Ani_0 = 0, 1.5, 12.7\nAdd_Ani_1 = 0.5, -0.5, 3\n"
                                               "Add_Ani_2 = 0.75\nAdd_Ani_4 = 1, 0, 9\nShowTime = 0.25\n")));
    ASSERT_NE(nullptr, movie);
    const RtMovieActor& actor = *movie->m_actors[0];
    ASSERT_EQ(3u, actor.m_steps.size()) << "Add_Ani_3 is missing";
    EXPECT_FLOAT_EQ(1.0f, actor.m_steps[0].m_start);
    EXPECT_EQ(12, actor.m_steps[0].m_id);
    EXPECT_FLOAT_EQ(0.0f, actor.m_steps[1].m_start);
    EXPECT_FLOAT_EQ(0.75f, actor.m_steps[2].m_time);
    EXPECT_EQ(0, actor.m_steps[2].m_id) << "missing trailing numbers read as 0";
    EXPECT_FLOAT_EQ(0.25f, actor.m_showStart);
    EXPECT_FLOAT_EQ(0.0f, actor.m_showEnd);
}

TEST(RtMovieLoad, ReadsTheEncryptedFixturesAndRefusesOneWithoutDefault)
{
    // The script paths below are relative, so this tree has to stay alive until the last load.
    TennisFixtureTree tree;
    std::unique_ptr<RtMovie> movie(LoadRtMovie("Res/Script/Rtmovie/Cases.ini"));
    ASSERT_NE(nullptr, movie);
    EXPECT_EQ(2, movie->m_mainModel);
    ASSERT_EQ(2u, movie->m_actors.size());
    EXPECT_EQ(RtMovieActor::kKindModel, movie->m_actors[0]->m_kind);
    EXPECT_EQ(RtMovieActor::kKindEffect, movie->m_actors[1]->m_kind) << "\".Eft\" decides over \".dat\"";
    EXPECT_EQ(nullptr, LoadRtMovie("Res/Script/Rtmovie/NoDefault.ini"));
    EXPECT_EQ(nullptr, LoadRtMovie("Res/Script/Rtmovie/Missing.ini"));
}

// The movie manager of a local match on the sample tree, apart from the match's own: a local
// player (id 0) at (0, 0, -80) and, when a case asks, a shooter (id 1) whose shot is the ball's
// last, with the ball at (5, 20, 40).
class Movies : public testing::Test
{
protected:
    // Members are destroyed in reverse order, so the movies go before the match they point to, and
    // both go before the test bed's engine and clock. Keep this order when adding a member.
    SampleFixtureTree tree;
    MatchTestBed bed{ 71 };
    ScopedClock clockHanded{ &bed.clock };
    ScopedReset queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    ScopedMatchRoom room{ 6, 0 };
    std::unique_ptr<TennisGameMgr> mgr;
    std::unique_ptr<CRtMovieMgr> movies;
    // Both players belong to the match. After Fresh the shooter still points into the old match,
    // so AddShooter must run before it is used again.
    CTennisPlayer* local = nullptr;
    CTennisPlayer* shooter = nullptr;

    void SetUp() override
    {
        mgr.reset(new TennisGameMgr(&bed.engine));
        ASSERT_TRUE(mgr->Init());
        movies.reset(new CRtMovieMgr(mgr.get()));
        local = mgr->CreatePlayer(0, 0, 0);
        ASSERT_NE(nullptr, local);
        local->SetPosition(D3DXVECTOR3(0, 0, -80));
    }

    // A new match and manager, the movies' before the match they stand on.
    void Fresh()
    {
        // SetUp alone would replace the match first and leave the old movies holding a pointer to
        // a match already destroyed.
        movies.reset();
        mgr.reset();
        SetUp();
    }

    // A negative z puts the shooter on the local player's side of the court, a positive one on the
    // far side, where movies are mirrored. Applying a shot with player id 1 is what makes this
    // player the last hitter, on whom Start then stands the movie.
    void AddShooter(float z)
    {
        shooter = mgr->CreatePlayer(1, 1, 0);
        ASSERT_NE(nullptr, shooter);
        shooter->SetPosition(D3DXVECTOR3(10, 0, z));
        CTennisBall* ball = mgr->CreateBall();
        ASSERT_NE(nullptr, ball);
        CShotRecord shot;
        shot.m_shotType = 0;
        shot.m_playerId = 1;
        shot.m_start = D3DXVECTOR3(5, 20, 40);
        shot.m_displacement = D3DXVECTOR3(0, 0, 60);
        ball->ApplyShot(shot);
        ball->SetPosition(D3DXVECTOR3(5, 20, 40));
        // Sounds from setting up the shot must not count among those a case expects of its movie.
        bed.sound.entries.clear();
    }

    // The movie of the text with its actors made; its number.
    int Load(const std::string& text)
    {
        // The manager takes over the raw pointer, so nothing is deleted here. The null check is an
        // EXPECT because gtest's ASSERT macros need a function returning void. A new movie goes to
        // the end, which makes its number the count less one.
        RtMovie* movie = Parse(text);
        EXPECT_NE(nullptr, movie);
        movies->Add(movie);
        movies->LoadActorModels();
        return movies->GetMovieCount() - 1;
    }

    // Neither number is checked: the movie's slot must be filled and the index within its actors.
    RtMovieActor* Actor(int movie, int index) const
    {
        return movies->GetMovie(movie)->m_actors[static_cast<size_t>(index)].get();
    }

    // The cast holds because the test bed's engine makes the models. It is meant for model actors
    // after LoadActorModels.
    RecordingKepObject* Model(int movie, int index) const
    {
        return static_cast<RecordingKepObject*>(Actor(movie, index)->m_model);
    }

    // Entries are found by a part of their text, so "PlayAnimation" also finds
    // "Res/Test/Pillar.dat.PlayAnimation 7 0.5 0" with its arguments.
    std::vector<std::string> CallsOn(const std::string& file, const std::string& call) const
    {
        return bed.engine.Calls(file + "." + call);
    }

    // Held and Free are not opposites: a player with just one of the two locks is neither, so a
    // half-finished release fails both checks.
    bool Held(const CTennisPlayer* player) const { return player->IsInputLocked() && player->IsFrozen(); }
    bool Free(const CTennisPlayer* player) const { return !player->IsInputLocked() && !player->IsFrozen(); }
};

TEST_F(Movies, StartsAnActorDueByOneHundredthInStartAndALaterOneInTheFirstUpdateItIsDue)
{
    AddShooter(-60);
    // Start shows what is due by 0.01, here the pillar and the effect. The orb at 0.02 waits: the
    // first Update of 0.02 still judges by 0, and the second judges by 0.02 and shows it, with its
    // sound and its first animation.
    const int movie =
        Load(Movie(std::string("[Early]\nPath = ") + kPillar + "\nShowTime = 0.01\n[Late]\nPath = " + kOrb +
                   "\nShowTime = 0.02\nSound = 31\n[Burst]\nPath = " + kBurst + "\nShowTime = 0.01\n"));
    movies->Start(movie);
    EXPECT_TRUE(Actor(movie, 0)->m_shown);
    EXPECT_FALSE(Actor(movie, 1)->m_shown);
    EXPECT_TRUE(Actor(movie, 2)->m_shown);
    EXPECT_EQ(1u, bed.engine.Calls(std::string("PlayEffect ") + kBurst).size());
    EXPECT_EQ(1u, movies->GetEffectInstances().size());
    movies->Update(0.02f);
    EXPECT_FALSE(Actor(movie, 1)->m_shown) << "the elapsed time before this frame was 0";
    movies->Update(0.02f);
    EXPECT_TRUE(Actor(movie, 1)->m_shown);
    EXPECT_EQ(std::vector<std::string>{ "31" }, bed.sound.entries);
    EXPECT_EQ(1u, CallsOn(kOrb, "PlayAnimation 0 0 0").size());
}

TEST_F(Movies, NeverPlaysStepsDueByATenthAndPlaysTwoDueStepsInTwoFrames)
{
    AddShooter(-60);
    // The first Update judges by 0 and plays no step. The three frames of no time then all judge
    // by 0.5: the first plays step 2 (id 7), the next step 3 (id 8), the last nothing. Ids 5 and 6
    // never appear, since their times are not above 0.1. The logged "0 0 0" comes from showing the
    // actor, not from a step.
    const int movie =
        Load(Movie(std::string("[A]\nPath = ") + kPillar +
                   "\nAdd_Ani_0 = 0, 0, 5\nAdd_Ani_1 = 0.1, 0, 6\nAdd_Ani_2 = 0.2, 0.5, 7\nAdd_Ani_3 = 0.3, 0, 8\n"));
    movies->Start(movie);
    movies->Update(0.5f);
    for (int frame = 0; frame < 3; ++frame)
        movies->Update(0.0f);
    const std::vector<std::string> expected = { "Res/Test/Pillar.dat.PlayAnimation 0 0 0",
                                                "Res/Test/Pillar.dat.PlayAnimation 7 0.5 0",
                                                "Res/Test/Pillar.dat.PlayAnimation 8 0 0" };
    EXPECT_EQ(expected, CallsOn(kPillar, "PlayAnimation")) << "step 0 is only the main player's opening motion";
}

TEST_F(Movies, KeepsAnActorWhoseEndIsATenthOrLessAndKeepsAHiddenOneHiddenAndSilent)
{
    AddShooter(-60);
    // An end of 0.1 counts as no end, so the pillar is drawn in all 8 frames. The orb ends at 0.2:
    // frame one judges by 0 and draws it, frame two judges by 0.25 and hides it. Its start time is
    // still passed in later frames, yet it must not be shown again or repeat sound 42.
    const int movie =
        Load(Movie(std::string("[Kept]\nPath = ") + kPillar + "\nShowTime = 0, 0.1\n[Hidden]\nPath = " + kOrb +
                   "\nShowTime = 0, 0.2\nSound = 42\n"));
    movies->Start(movie);
    for (int frame = 0; frame < 8; ++frame)
    {
        movies->Update(0.25f);
        movies->Render();
    }
    EXPECT_TRUE(Actor(movie, 0)->m_shown);
    EXPECT_FALSE(Actor(movie, 1)->m_shown);
    EXPECT_EQ(8u, CallsOn(kPillar, "Render").size());
    EXPECT_EQ(1u, CallsOn(kOrb, "Render").size()) << "hidden from the frame its end time passed";
    EXPECT_EQ(std::vector<std::string>{ "42" }, bed.sound.entries);
}

TEST_F(Movies, PlacesActorsByTheirRuleAndMirrorsRuleThreeAndEffectsOnTheFarSide)
{
    struct Case
    {
        int rule;
        float shooterZ;
        const char* place;
        const char* direction;
    };
    // Rule 0 takes the shooter's place, rule 1 the position as written, rule 2 the ball's place on
    // the ground, so (5, 20, 40) gives 5,0,40. Rule 3 adds the position to that ground point: 5 +
    // 10, 0 + 2, 40 - 20 gives 15,2,20. For a shooter at z 60 its x and z are subtracted instead:
    // 5 - 10 and 40 + 20 give -5,2,60. Effects there point to -z under rule 0 as well, though the
    // place itself is not mirrored.
    const Case cases[] = {
        { 0, -60, "10,0,-60", "0,0,1" }, { 1, -60, "10,2,-20", "0,0,1" }, { 2, -60, "5,0,40", "0,0,1" },
        { 3, -60, "15,2,20", "0,0,1" },  { 3, 60, "-5,2,60", "0,0,-1" },  { 0, 60, "10,0,60", "0,0,-1" },
    };
    for (const Case& c : cases)
    {
        Fresh();
        AddShooter(c.shooterZ);
        // The shooter faces +z on both sides, so a direction of 0,0,-1 can come only from the
        // mirroring.
        shooter->SetDirection(D3DXVECTOR3(0, 0, 1));
        const std::string place = "PosType = " + std::to_string(c.rule) + "\nPosition = 10, 2, -20\n";
        const int movie = Load(Movie(std::string("[Model]\nPath = ") + kPillar + "\n" + place +
                                     "[Effect]\nPath = " + kBurst + "\n" + place));
        // What loading logged is dropped, so that the one effect counted below was played by the
        // movie.
        bed.engine.log.clear();
        movies->Start(movie);
        movies->Update(0.0f);
        const std::vector<std::string> played = bed.engine.Calls("PlayEffect");
        ASSERT_EQ(1u, played.size());
        EXPECT_EQ(std::string("PlayEffect ") + kBurst + " 1 " + c.place + " " + c.direction + " group 1", played[0])
            << "rule " << c.rule << " at z " << c.shooterZ;
        EXPECT_EQ(c.place, Translation(Model(movie, 0)->world)) << "rule " << c.rule << " at z " << c.shooterZ;
    }
}

TEST_F(Movies, EndsAMovieOfNoLengthInItsFirstUpdateEvenWhilePaused)
{
    AddShooter(-60);
    const int movie = Load(Movie("", "TotalTime = 0\n"));
    movies->Start(movie);
    EXPECT_FALSE(movies->IsIdle());
    EXPECT_TRUE(Held(local) && Held(shooter));
    EXPECT_TRUE(movies->IsBallHitTimeReached()) << "a ball hit time of 0";
    // The end is checked even in a frame of no time: 0 of 0 has passed. Start itself does not end
    // the movie, which is why the players are held until this call.
    movies->Update(0.0f);
    EXPECT_TRUE(movies->IsIdle());
    EXPECT_TRUE(Free(local) && Free(shooter));
}

TEST_F(Movies, StandsOnTheLastHitterWithItsOpeningMotionAndItsRacketHidden)
{
    AddShooter(-60);
    // MainActor in the header names a model, but in an actor's section it marks the actor that
    // stands for the main player. Step 0 of that actor gives the opening motion, requested in
    // Start.
    const int movie = Load(Movie("[Main]\nMainActor = 1\nPath = " + std::string(kOrb) +
                                     "\nPosType = 1\nPosition = 4, 0, -50\nAdd_Ani_0 = 0, 0.25, 103\n",
                                 "TotalTime = 1\nItemRender = 0\nBallHitTime = 0.5\n"));
    movies->Start(movie);
    EXPECT_EQ(shooter, movies->GetMainPlayer());
    EXPECT_EQ(103, shooter->GetRequestedMotion()) << "MT_Special_Attack_0";
    EXPECT_FALSE(shooter->IsRacketShown());
    EXPECT_FALSE(movies->IsBallHitTimeReached());
    // Unlike steps and show times, the ball hit time and the end count the current frame: 0.5
    // reaches the hit at once, and the second 0.5 completes the total of 1 and ends the movie,
    // which brings the racket back.
    movies->Update(0.5f);
    EXPECT_EQ("4,0,-50", Vector(shooter->GetPosition())) << "the main actor moves the main player";
    EXPECT_TRUE(movies->IsBallHitTimeReached());
    movies->Update(0.5f);
    EXPECT_TRUE(movies->IsIdle());
    EXPECT_TRUE(shooter->IsRacketShown());
}

TEST_F(Movies, StandsOnTheLocalPlayerWithoutALastHitterAndPlaysNoOpeningMotion)
{
    // No shooter is added, so the movie falls back to the local player. Placing and racket hiding
    // work as for a hitter; just the opening motion 103 is left out, which shows as a requested
    // motion unchanged from before Start.
    const int requested = local->GetRequestedMotion();
    const int movie = Load(Movie("[Main]\nMainActor = 1\nPath = " + std::string(kOrb) +
                                     "\nPosType = 1\nPosition = 4, 0, -50\nAdd_Ani_0 = 0, 0, 103\n",
                                 "TotalTime = 0.5\nItemRender = 0\n"));
    movies->Start(movie);
    EXPECT_EQ(local, movies->GetMainPlayer());
    EXPECT_EQ(requested, local->GetRequestedMotion());
    EXPECT_FALSE(local->IsRacketShown());
    movies->Update(0.25f);
    EXPECT_EQ("4,0,-50", Vector(local->GetPosition()));
    movies->Update(0.25f);
    EXPECT_TRUE(movies->IsIdle());
    EXPECT_TRUE(local->IsRacketShown());
}

TEST_F(Movies, FreezesAWaitingActorUntilItsWaitTime)
{
    AddShooter(-60);
    // Start sets the animation speed to 0, on the player for the main actor and on the model for
    // the other. The first Update of 0.5 still judges by 0; the next, though it adds no time,
    // judges by 0.5 and sets the speed back to 1.
    const int movie = Load(Movie(std::string("[Main]\nMainActor = 1\nPath = ") + kOrb +
                                 "\nWaitTime = 0.5\n[Other]\nPath = " + kPillar + "\nWaitTime = 0.5\n"));
    movies->Start(movie);
    EXPECT_FLOAT_EQ(0.0f, shooter->GetAnimationSpeed());
    EXPECT_EQ(1u, CallsOn(kPillar, "SetAnimationSpeed 0").size());
    movies->Update(0.5f);
    EXPECT_FLOAT_EQ(0.0f, shooter->GetAnimationSpeed()) << "the elapsed time before this frame was 0";
    movies->Update(0.0f);
    EXPECT_FLOAT_EQ(1.0f, shooter->GetAnimationSpeed());
    EXPECT_EQ(1u, CallsOn(kPillar, "SetAnimationSpeed 1").size());
}

TEST_F(Movies, DrawsShownActorsAndTheMainActorsAttachmentButNotItsModel)
{
    AddShooter(-60);
    // The orb is the main actor's model and must not show up in the log, as the player stands in
    // for it; the pillar attached to it does. All solid draws come from Render before the
    // translucent ones from RenderOverlay.
    const int movie = Load(Movie(std::string("[Main]\nMainActor = 1\nPath = ") + kOrb + "\nAttachPath = " + kPillar +
                                 "\n[Other]\nPath = Res/Test/Other.dat\nShadowSize = 12\n"));
    movies->Start(movie);
    movies->Update(0.0f);
    bed.engine.log.clear();
    movies->Render();
    movies->RenderOverlay();
    const std::vector<std::string> expected = { "Res/Test/Pillar.dat.Render", "Res/Test/Other.dat.Render",
                                                "Res/Test/Pillar.dat.RenderTranslucent",
                                                "Res/Test/Other.dat.RenderTranslucent" };
    // The log also holds calls that are not model draws, such as those of the shadow, so it is
    // narrowed to ".Render", which covers RenderTranslucent too.
    std::vector<std::string> draws;
    for (const std::string& entry : bed.engine.log)
    {
        if (entry.find(".Render") != std::string::npos)
            draws.push_back(entry);
    }
    EXPECT_EQ(expected, draws);
    EXPECT_FALSE(bed.engine.Calls("DrawPrimitiveUP").empty()) << "the other actor's ground shadow";
}

// The faults mended.

TEST_F(Movies, StopAndClearEndTheRunningMovieBeforeTheActorsGo)
{
    // The first round ends the movie through Stop, the second through Clear; both must free the
    // players, show the racket, stop the effect and release the models.
    for (int call = 0; call < 2; ++call)
    {
        Fresh();
        AddShooter(-60);
        const int movie = Load(Movie(std::string("[A]\nPath = ") + kPillar + "\n[B]\nPath = " + kBurst + "\n",
                                     "TotalTime = 5\nItemRender = 0\n"));
        movies->Start(movie);
        // Fetched beforehand, because after Clear the movie can no longer be asked for its actor.
        // The recording object can still be read after its release, which the released flag below
        // relies on.
        RecordingKepObject* pillar = Model(movie, 0);
        if (call == 0)
            movies->Stop();
        else
            movies->Clear();
        EXPECT_TRUE(movies->IsIdle()) << call;
        EXPECT_EQ(-1, movies->GetCurrentMovie());
        EXPECT_TRUE(Free(local) && Free(shooter)) << call;
        EXPECT_TRUE(shooter->IsRacketShown()) << call;
        EXPECT_TRUE(pillar->released);
        EXPECT_EQ(1u, bed.engine.Calls("StopEffect").size()) << call;
        bed.engine.log.clear();
        movies->Update(0.1f);
        movies->Render();
        movies->RenderOverlay();
        EXPECT_TRUE(bed.engine.Calls(kPillar).empty()) << "nothing touches a released actor: " << call;
    }
}

TEST_F(Movies, EndsTheMovieWhenItsMainPlayerLeavesTheMatch)
{
    AddShooter(-60);
    const int movie = Load(Movie(std::string("[Main]\nMainActor = 1\nPath = ") + kOrb + "\n"));
    movies->Start(movie);
    ASSERT_EQ(shooter, movies->GetMainPlayer());
    // The manager must drop its main player at once, as the player is gone from the match. The
    // movie itself ends in the next Update, which frees those who remain; the shooter pointer is
    // not used after this.
    mgr->RemovePlayer(1);
    EXPECT_EQ(nullptr, movies->GetMainPlayer());
    movies->Update(0.1f);
    EXPECT_TRUE(movies->IsIdle());
    EXPECT_TRUE(Free(local));
}

TEST_F(Movies, StaysIdleForANegativeOrUnknownNumberAndWithoutAnyoneToStandOn)
{
    const int movie = Load(Movie(""));
    // The one movie loaded has number 0, so movie + 1 is the first number past the end.
    for (int number : { -1, -2, movie + 1 })
    {
        movies->Start(number);
        EXPECT_TRUE(movies->IsIdle()) << number;
        EXPECT_TRUE(Free(local)) << number;
    }
    mgr->RemovePlayer(0);
    movies->Start(movie);
    EXPECT_TRUE(movies->IsIdle()) << "no last hitter and no local player";
    // While idle, the hit time counts as reached, so a shot waiting for it is not held by a movie
    // that never started.
    EXPECT_TRUE(movies->IsBallHitTimeReached());
}

TEST_F(Movies, KeepsOneSlotPerFileSoAMissingFileShiftsNoLaterMovie)
{
    TennisFixtureTree fixtures;
    EXPECT_TRUE(movies->Load("Res/Script/Rtmovie/Cases.ini"));
    EXPECT_FALSE(movies->Load("Res/Script/Rtmovie/Missing.ini"));
    EXPECT_FALSE(movies->Load("Res/Script/Rtmovie/NoDefault.ini"));
    EXPECT_TRUE(movies->Load("Res/Script/Rtmovie/Cases.ini"));
    // A failed load still takes a slot: numbers 1 and 2 are null and the second Cases.ini keeps
    // number 3. The ball picks movies by number, so closing the gaps would give later models the
    // wrong movie. Making models and starting must both cope with a null slot.
    ASSERT_EQ(4, movies->GetMovieCount());
    EXPECT_EQ(nullptr, movies->GetMovie(1));
    EXPECT_EQ(nullptr, movies->GetMovie(2));
    EXPECT_NE(nullptr, movies->GetMovie(3));
    movies->LoadActorModels();
    movies->Start(1);
    EXPECT_TRUE(movies->IsIdle());
    EXPECT_TRUE(Free(local));
    movies->Start(3);
    EXPECT_EQ(3, movies->GetCurrentMovie());
}

// The ball's special shots on the match's own manager with the sample's ten movies.
class BallMovies : public Movies
{
protected:
    CTennisBall* ball = nullptr;

    // Sends a special shot of player 1 through the ball's queue, as play would, and runs one ball
    // frame, which takes the shot up and asks for its movie. The ball's Update counts
    // milliseconds, the movie manager's seconds: 16 and 0.016 are the same frame.
    void Serve(int model, int shotType)
    {
        shooter = mgr->CreatePlayer(1, 1, model);
        ASSERT_NE(nullptr, shooter);
        shooter->SetPosition(D3DXVECTOR3(0, 0, 60));
        ball = mgr->CreateBall();
        ASSERT_NE(nullptr, ball);
        CShotRecord special;
        special.m_shotType = shotType;
        special.m_playerId = 1;
        special.m_hitRow = 13;
        special.m_start = D3DXVECTOR3(0, 20, 30);
        special.m_displacement = D3DXVECTOR3(0, 0, -60);
        ball->QueueShot(0.0f, 0, &special, true);
        ball->Update(16.0f);
    }
};

TEST_F(BallMovies, PlaysMovieTwiceTheModelAndOneMoreForTheDefensiveTypes)
{
    struct Case
    {
        int model;
        int shotType;
        int movie;
    };
    // The movie is twice the model, plus one for types 11, 14, 15 and 16: model 2 with type 14
    // gives 2 * 2 + 1 = 5. Model 5 would give 10 and 11, past the ten movies, and plays those of
    // model 0 instead.
    const Case cases[] = {
        { 0, 12, 0 }, { 0, 11, 1 }, { 2, 13, 4 }, { 2, 14, 5 }, { 4, 17, 8 },
        { 4, 15, 9 }, { 4, 16, 9 }, { 5, 12, 0 }, { 5, 16, 1 },
    };
    for (const Case& c : cases)
    {
        Fresh();
        ASSERT_EQ(10, mgr->GetMovies()->GetMovieCount());
        Serve(c.model, c.shotType);
        EXPECT_TRUE(ball->IsHeld()) << "model " << c.model << " type " << c.shotType;
        EXPECT_EQ(c.movie, mgr->GetMovies()->GetCurrentMovie()) << "model " << c.model << " type " << c.shotType;
    }
}

TEST_F(BallMovies, HoldsTheShotUntilTheMoviesBallHitTimeAndGivesThePlayersBackAtItsEnd)
{
    Serve(0, 12);
    const RtMovie* movie = mgr->GetMovies()->GetMovie(0);
    ASSERT_NE(nullptr, movie);
    ASSERT_GT(movie->m_ballHitTime, 0.0f);
    int frames = 0;
    // The limit of 600 frames, 9.6 seconds, turns a ball that is never let go into a failed check
    // rather than an endless loop. The movie is moved on before the ball, so the ball sees the hit
    // time in the frame that reaches it.
    for (; frames < 600 && ball->IsHeld(); ++frames)
    {
        mgr->GetMovies()->Update(0.016f);
        ball->Update(16.0f);
    }
    EXPECT_FALSE(ball->IsHeld());
    // The small allowance covers float rounding between the product here and the sum the manager
    // builds frame by frame.
    EXPECT_GE(frames * 0.016f + 0.0001f, movie->m_ballHitTime);
    EXPECT_EQ(1, ball->GetShotCount());
    for (int frame = 0; frame < 600 && !mgr->GetMovies()->IsIdle(); ++frame)
        mgr->GetMovies()->Update(0.016f);
    ball->Update(16.0f);
    EXPECT_TRUE(Free(local) && Free(shooter));
}

TEST_F(BallMovies, GivesThePlayersBackWhenTheModelsMovieSlotIsEmpty)
{
    {
        // The test scripts' tree is in place for these loads alone; the block ends before the
        // serve. Clearing removes the sample's ten movies, and the failed load then leaves slot 0
        // empty, the one that model 0 with type 12 picks.
        TennisFixtureTree fixtures;
        mgr->GetMovies()->Clear();
        mgr->GetMovies()->Load("Res/Script/Rtmovie/Missing.ini");
        mgr->GetMovies()->Load("Res/Script/Rtmovie/Cases.ini");
    }
    Serve(0, 12);
    EXPECT_TRUE(mgr->GetMovies()->IsIdle());
    // The players are held for the shot although no movie runs. The next ball frame finds nothing
    // to wait for, frees both and counts the shot.
    EXPECT_TRUE(Held(local));
    ball->Update(16.0f);
    EXPECT_TRUE(Free(local) && Free(shooter));
    EXPECT_EQ(1, ball->GetShotCount());
}

}
