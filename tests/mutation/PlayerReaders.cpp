/*
 * Feeds a given text through the player model table and the motion list as if it were the game's
 * own encrypted script file. Both readers share one path: write the text encrypted, empty the
 * singleton, load, record what came out in the summary, then test the result against fixed limits
 * and note a breach in the fault. The singletons outlive a run, so each reader empties them before
 * and after. The table at the end joins each sample maker to its reader and to the summary the
 * unchanged sample gives.
 */
#include "tests/mutation/MutationReaders.h"

#include "client/actors/CPlayerResTable.h"
#include "client/actors/FacialEmotionPlayer.h"
#include "client/actors/MotionManager.h"
#include "tests/support/files/SetFileWriter.h"

#include <cstdlib>
#include <string>

// The match players' files, each read through its loader from an encrypted file: the player
// models (PlayerRes.ini) and a motion list, whose every motion then plays its face for a while.
namespace
{

// The Default section yields no model, so the sample counts two. Pet leaves out both animation
// totals, which then read as 0, and lists two match files and no town file: it ends in "/0/0/2/0".
std::string MakePlayerRes()
{
    return "[Default]\r\n[Tavi]\r\nModelType = 0\r\nModelNo = 0\r\nDatName = Res/Char/Char00/Char00.Dat\r\nTotalAniCnt "
           "= 127\r\n"
           "AddAniPath0 = Res/Char/Char00/Char00_Match.ani\r\nTotalQvmAniCnt = 27\r\n"
           "AddQvmAniPath0 = Res/Char/Char00/Char00_Town.ani\r\n[Pet]\r\nModelType = 1\r\nModelNo = 3\r\n"
           "DatName = Res/Char/Pet00/Pet00.Dat\r\nAddAniPath0 = Pet_A.ani\r\nAddAniPath1 = Pet_B.ani\r\n";
}

MutationOutcome ReadPlayerRes(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Res/Script/ETC/PlayerRes.set", EncryptSetFile(input, kMutationDataKey));
    CPlayerResTable* table = CPlayerResTable::GetInstance();
    table->Clear();
    table->Load();
    // Success is judged by what was kept, so a text without any model section counts as not
    // opened.
    outcome.opened = table->GetEntryCount() > 0;
    outcome.summary = "models " + std::to_string(table->GetEntryCount());
    size_t files = 0;
    for (int index = 0; index < table->GetEntryCount(); ++index)
    {
        const PlayerResEntry& entry = *table->GetEntry(index);
        outcome.summary += " " + std::to_string(entry.m_modelType) + "/" + std::to_string(entry.m_modelNumber) + "/" +
                           entry.m_meshFile + "/" + std::to_string(entry.m_matchAnimationTotal) + "/" +
                           std::to_string(entry.m_townAnimationTotal) + "/" +
                           std::to_string(entry.m_matchAnimations.size()) + "/" +
                           std::to_string(entry.m_townAnimations.size());
        // Inside this loop a later breach replaces an earlier one; the two count checks below run
        // only when no breach was noted.
        if (entry.m_meshFile.size() > CPlayerResTable::kMeshFileChars)
            outcome.fault = "a mesh file name past its 511 characters";
        files += entry.m_matchAnimations.size() + entry.m_townAnimations.size();
        if (entry.m_matchAnimations.size() > CPlayerResTable::kMaxAnimationFiles ||
            entry.m_townAnimations.size() > CPlayerResTable::kMaxAnimationFiles)
            outcome.fault = "more than 64 animation files in a set";
    }
    // A section needs a header line of at least three bytes, a file a key of at least three.
    if (outcome.fault.empty())
        outcome.fault = CheckAtMost("models", static_cast<size_t>(table->GetEntryCount()), input.size() / 3);
    // The files are summed over both sets of all models: the sample has 1 + 1 + 2 + 0 = 4.
    if (outcome.fault.empty())
        outcome.fault = CheckAtMost("animation files", files, input.size() / 3);
    table->Clear();
    return outcome;
}

// The three motions cover one face, two faces and NULL, which gives 0 groups, and -1 for an
// animation missing on one side.
std::string MakeMotionList()
{
    return "[<Default>]\r\n[<FacialAnim>]\r\n[Face]\r\nName = Blink\r\nRandom = 0.5\r\nRepeat = 2\r\nFrame = 0,1\r\n"
           "FrameTime = 0.2,0.1\r\n[Face]\r\nName = Smile\r\nRandom = 0\r\nRepeat = 0\r\nFrame = 1\r\nFrameTime = "
           "0.5\r\n"
           "[<Motion>]\r\n[Motion]\r\nName = MT_RootIdle\r\nCharAnim = 0\r\nQVMCharAnim = -1\r\nLoop = 1\r\nFacialAnim "
           "= Blink\r\n"
           "[Motion]\r\nName = MT_Fun\r\nCharAnim = 119\r\nQVMCharAnim = 16\r\nLoop = 0\r\nFacialAnim = Smile,Blink\r\n"
           "[Motion]\r\nName = MT_QVM_CHAT_IDLE\r\nCharAnim = -1\r\nQVMCharAnim = 11\r\nLoop = 0\r\nFacialAnim = "
           "NULL\r\n";
}

MutationOutcome ReadMotionList(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Res/Script/ETC/PlayerMotionA.set", EncryptSetFile(input, kMutationDataKey));
    MotionManager* manager = MotionManager::GetInstance();
    manager->Reset();
    // The list is first asked for here, with the file already written and the manager reset; keep
    // that order, or an earlier run's motions could answer.
    outcome.opened = manager->GetHandle(0, 0) == 0;
    const auto* motions = manager->GetMotions(0);
    outcome.summary =
        "faces " + std::to_string(manager->GetFacialAnimCount(0)) + " motions " + std::to_string(motions->size());
    // The motions come in name order, not file order: MT_Fun is written second but leads the
    // expected summary.
    for (const auto& named : *motions)
    {
        const MotionRecord& motion = named.second;
        outcome.summary += " " + motion.m_name + "/" + std::to_string(motion.m_matchAnimation) + "/" +
                           std::to_string(motion.m_townAnimation) + "/" + std::to_string(motion.m_facialGroups.size());
    }
    if (outcome.opened)
    {
        // A fixed seed makes draws from std::rand repeat, so the same input plays the same way on
        // every run.
        std::srand(3);
        FacialEmotionPlayer face;
        face.Bind(0, 0, 0);
        for (const auto& named : *motions)
        {
            int animation = -1;
            face.PlayEmotion(named.first.c_str(), &animation);
            if (face.GetTimeline().size() > FacialEmotionPlayer::kMaxTimelineEntries)
                outcome.fault = "a face past 4096 entries";
            // Five steps of 0.25 advance 1.25 in all, past the 0.5 of Smile's single frame. The
            // skin is dropped, as only getting through the updates matters.
            for (int frame = 0; frame < 5; ++frame)
            {
                int skin = -1;
                face.Update(0.25f, &skin);
            }
        }
    }
    manager->Reset();
    return outcome;
}

}

const std::vector<MutationReader>& PlayerMutationReaders()
{
    static const std::vector<MutationReader> readers = {
        { "player_models", 5611, MakePlayerRes, ReadPlayerRes,
          "models 2 0/0/Res/Char/Char00/Char00.Dat/127/27/1/1 1/3/Res/Char/Pet00/Pet00.Dat/0/0/2/0" },
        { "motion_list", 5612, MakeMotionList, ReadMotionList,
          "faces 2 motions 3 MT_Fun/119/16/2 MT_QVM_CHAT_IDLE/-1/11/0 MT_RootIdle/0/-1/1" },
    };
    return readers;
}
