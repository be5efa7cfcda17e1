/*
 * Checks the reference counting, child ownership and flag handling of KepGameObj. JournalNode
 * stands in as a child and writes what happens to it into a vector shared by the nodes of a test,
 * so a single comparison covers both which nodes were reached and in what order. The journal is
 * only borrowed and has to outlive the nodes, because their destructors write to it too.
 */
#include "client/gui/widgets/base/KepGameObj.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A node that writes its updates, renders and destruction into a shared journal.
class JournalNode : public KepGameObj
{
public:
    JournalNode(std::vector<std::string>* journal, const char* name, bool updateAnswer = true)
        : m_journal(journal), m_name(name), m_updateAnswer(updateAnswer)
    {
    }
    ~JournalNode() override { m_journal->push_back(m_name + ".deleted"); }

    bool Update(float elapsedSeconds) override
    {
        // Written before the base class runs, so a node's own entry would come ahead of those of
        // its children.
        m_journal->push_back(m_name + ".update");
        KepGameObj::Update(elapsedSeconds);
        // The base class's answer is dropped in favour of the fixed one, which lets a test make a
        // chosen child fail.
        return m_updateAnswer;
    }
    void Render() override
    {
        m_journal->push_back(m_name + ".render");
        KepGameObj::Render();
    }

private:
    std::vector<std::string>* m_journal;
    std::string m_name;
    bool m_updateAnswer;
};

}

TEST(KepGameObj, ReleaseDeletesAtTheLastReferenceAndNeverBelowZero)
{
    std::vector<std::string> journal;
    JournalNode* node = new JournalNode(&journal, "n");
    // A new object already carries one reference, its creator's. Two AddRef calls make 3, so it
    // takes three Release calls to delete it, and the last one returns 0.
    EXPECT_EQ(1, node->GetRefCount());
    EXPECT_EQ(2, node->AddRef());
    EXPECT_EQ(3, node->AddRef());
    EXPECT_EQ(2, node->Release());
    EXPECT_EQ(1, node->Release());
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(0, node->Release());
    EXPECT_EQ(std::vector<std::string>{ "n.deleted" }, journal);
}

TEST(KepGameObj, ParentOwnsChildrenAsAddChildHandsThemOver)
{
    std::vector<std::string> journal;
    KepGameObj* parent = new KepGameObj();
    JournalNode* handedOver = new JournalNode(&journal, "handed");
    JournalNode* shared = new JournalNode(&journal, "shared");
    JournalNode* last = new JournalNode(&journal, "last");
    // With false the parent takes over the creator's reference and the count stays 1. With true it
    // adds its own, so shared goes to 2 and the test keeps one to release.
    parent->AddChild(handedOver, false);
    parent->AddChild(shared, true);
    parent->AddChild(last, false);
    // A null child is ignored: last still ends the chain below.
    parent->AddChild(nullptr, true);
    EXPECT_EQ(parent, shared->GetParent());
    EXPECT_EQ(2, shared->GetRefCount());
    EXPECT_EQ(handedOver, parent->GetFirstChild());
    EXPECT_EQ(shared, handedOver->GetNextSibling());
    EXPECT_EQ(last, shared->GetNextSibling());
    EXPECT_EQ(nullptr, last->GetNextSibling());

    parent->Release();
    // From the last sibling back to the first.
    EXPECT_EQ((std::vector<std::string>{ "last.deleted", "handed.deleted" }), journal);
    // The parent gave back only its own reference, 2 - 1 = 1, which is why the journal has no
    // entry for shared.
    EXPECT_EQ(1, shared->GetRefCount());
    // The survivor no longer points at its deleted parent.
    EXPECT_EQ(nullptr, shared->GetParent());
    shared->Release();
}

TEST(KepGameObj, FlagsDecideWhichChildrenAreUpdatedAndDrawn)
{
    // Declared before the parent, so that it is destroyed after it and nodes deleted along with
    // the parent can still write.
    std::vector<std::string> journal;
    KepGameObj parent;
    JournalNode* plain = new JournalNode(&journal, "plain");
    JournalNode* paused = new JournalNode(&journal, "paused");
    JournalNode* inactive = new JournalNode(&journal, "inactive");
    JournalNode* invisible = new JournalNode(&journal, "invisible");
    for (KepGameObj* child : { static_cast<KepGameObj*>(plain), static_cast<KepGameObj*>(paused),
                               static_cast<KepGameObj*>(inactive), static_cast<KepGameObj*>(invisible) })
        parent.AddChild(child, false);
    paused->SetPaused(true);
    inactive->SetActive(false);
    invisible->SetVisible(false);

    EXPECT_TRUE(parent.Update(0.25f));
    EXPECT_FLOAT_EQ(0.25f, parent.GetLastElapsed());
    EXPECT_FLOAT_EQ(0.25f, plain->GetLastElapsed());
    parent.Render();
    // Paused stops updates but not drawing, invisible stops drawing but not updates, and inactive
    // stops both.
    EXPECT_EQ((std::vector<std::string>{ "plain.update", "invisible.update", "plain.render", "paused.render" }),
              journal);

    journal.clear();
    // Show sets the active and the visible flag together. Each of these two nodes had just one of
    // them cleared, and both end with the pair set.
    invisible->Show(true);
    inactive->Show(true);
    EXPECT_TRUE(inactive->IsActive() && inactive->IsVisible() && invisible->IsActive() && invisible->IsVisible());
    invisible->Show(false);
    EXPECT_FALSE(invisible->IsActive() || invisible->IsVisible());
}

TEST(KepGameObj, AFalseChildFailsTheUpdateButTheOthersStillRun)
{
    std::vector<std::string> journal;
    KepGameObj parent;
    parent.AddChild(new JournalNode(&journal, "first"), false);
    // The failing node sits in the middle, so the entry of the third shows that the loop does not
    // stop at a false answer.
    parent.AddChild(new JournalNode(&journal, "second", false), false);
    parent.AddChild(new JournalNode(&journal, "third"), false);
    EXPECT_FALSE(parent.Update(0.1f));
    EXPECT_EQ((std::vector<std::string>{ "first.update", "second.update", "third.update" }), journal);
}

TEST(KepGameObj, CreateKeepsTheParentOutOfItsChainAndResetReachesEveryChild)
{
    KepGameObj parent;
    KepGameObj* child = new KepGameObj();
    EXPECT_FALSE(child->IsCreated());
    EXPECT_TRUE(child->Create(&parent));
    EXPECT_TRUE(child->IsCreated());
    EXPECT_EQ(&parent, child->GetParent());
    EXPECT_EQ(nullptr, parent.GetFirstChild());
    // Create only set the parent pointer. This call links the child into the chain and hands its
    // reference over, so the test does not release it.
    parent.AddChild(child, false);
    child->SetActive(false);
    parent.ResetStateTime();
    EXPECT_FLOAT_EQ(0.0f, child->GetStateTime());
}
