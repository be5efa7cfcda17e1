/*
 * Runs callers through the delayed call queue and compares the order in which they ran with an
 * expected log. A test adds Call with a Caller as its object, then advances time with Update; Call
 * writes the caller's id to g_log and may act on the queue again from inside the callback. Simple
 * cases are scripts of steps run by one loop, while the tests on re-entry set up the callers by
 * hand. The queue is a single shared instance and the log a global, so the fixture scopes both to
 * one test.
 */
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "tests/support/handdown/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// What the callbacks ran, in order, as "id id ...".
std::string g_log;

struct Caller
{
    int id;
    // Run from the callback: queue another caller, clear, or drop an object.
    Caller* adds = nullptr;
    float addedDelay = 0.0f;
    bool clears = false;
    // Compared as an object address, so it can name a caller other than the one running.
    const void* removes = nullptr;
    // Runs the queue again from inside the callback.
    bool updates = false;
};

// The id is logged before anything else, so calls run by a nested Update appear after their
// parent. Adding comes before clearing, so a caller that did both would lose the call it had just
// added.
void Call(void* object)
{
    Caller* caller = static_cast<Caller*>(object);
    g_log += (g_log.empty() ? "" : " ") + std::to_string(caller->id);
    CDelayedCallQueue* queue = CDelayedCallQueue::GetInstance();
    if (caller->adds != nullptr)
        queue->Add(caller->addedDelay, Call, caller->adds);
    if (caller->clears)
        queue->Clear();
    if (caller->removes != nullptr)
        queue->RemoveObject(caller->removes);
    if (caller->updates)
        queue->Update(0);
}

class DelayedCallQueue : public testing::Test
{
protected:
    ScopedReset m_queue{ &CDelayedCallQueue::ResetForTests };
    ScopedValue<std::string> m_log{ g_log, std::string() };
    Caller m_callers[4] = { { 1 }, { 2 }, { 3 }, { 4 } };
    // Members are initialised in the order they are declared, so the instance is fetched after
    // m_queue has been set up.
    CDelayedCallQueue* queue = CDelayedCallQueue::GetInstance();
};

// One step of a script: add caller `id` with a delay, advance the frame, clear, or remove a caller.
struct Step
{
    // 'a' adds, 'u' updates, 'c' clears, and any other letter removes. The value is the delay for
    // 'a' and the frame time for 'u'. Ids count from 1, with 0 for steps that need no caller.
    char op;
    float value;
    int id;
};

struct Script
{
    const char* why;
    std::vector<Step> steps;
    const char* log;
};

}

TEST_F(DelayedCallQueue, RunsDueCallsInOrderAndHoldsTheRest)
{
    const Script scripts[] = {
        { "delay 0 runs at the next frame even when its time is 0", { { 'a', 0, 1 }, { 'u', 0, 0 } }, "1" },
        { "a negative delay runs at the next frame", { { 'a', -5, 1 }, { 'u', 0, 0 } }, "1" },
        { "equal delays run in the order they were added",
          { { 'a', 50, 2 }, { 'a', 50, 1 }, { 'a', 50, 3 }, { 'u', 50, 0 } },
          "2 1 3" },
        { "due calls run in insertion order, not by delay", { { 'a', 40, 1 }, { 'a', 10, 2 }, { 'u', 40, 0 } }, "1 2" },
        { "paused frames (time 0) hold a pending call",
          { { 'a', 100, 1 }, { 'u', 60, 0 }, { 'u', 0, 0 }, { 'u', 0, 0 }, { 'u', 0, 0 }, { 'u', 39, 0 } },
          "" },
        { "time is counted over frames", { { 'a', 100, 1 }, { 'u', 60, 0 }, { 'u', 0, 0 }, { 'u', 40, 0 } }, "1" },
        { "a call is counted from when it was added", { { 'u', 500, 0 }, { 'a', 100, 1 }, { 'u', 99, 0 } }, "" },
        { "Clear never calls what was pending",
          { { 'a', 0, 1 }, { 'a', 10, 2 }, { 'c', 0, 0 }, { 'u', 1000, 0 } },
          "" },
        { "RemoveObject drops only that object's calls",
          { { 'a', 10, 1 }, { 'a', 10, 2 }, { 'a', 20, 1 }, { 'r', 0, 1 }, { 'u', 1000, 0 } },
          "2" },
        { "a call runs once", { { 'a', 10, 1 }, { 'u', 10, 0 }, { 'u', 10, 0 } }, "1" },
    };
    for (const Script& script : scripts)
    {
        // A script may end with a call still pending: the paused one stops at 60 + 39 = 99 of 100.
        // Without this, that call would run in the next script.
        queue->Clear();
        g_log.clear();
        for (const Step& step : script.steps)
        {
            // Keeps the index in range for id 0, whose steps don't use the caller.
            Caller* caller = &m_callers[step.id > 0 ? step.id - 1 : 0];
            if (step.op == 'a')
                EXPECT_TRUE(queue->Add(step.value, Call, caller));
            else if (step.op == 'u')
                queue->Update(step.value);
            else if (step.op == 'c')
                queue->Clear();
            else
                queue->RemoveObject(caller);
        }
        EXPECT_EQ(script.log, g_log) << script.why;
    }
}

TEST_F(DelayedCallQueue, RefusesANullCallback)
{
    EXPECT_FALSE(queue->Add(0, nullptr, &m_callers[0]));
    EXPECT_EQ(0u, queue->GetCount());
}

TEST_F(DelayedCallQueue, ACallbackThatRunsTheQueueAgainRunsEachCallOnce)
{
    m_callers[0].updates = true;
    queue->Add(0, Call, &m_callers[0]);
    queue->Add(0, Call, &m_callers[1]);
    queue->Add(50, Call, &m_callers[2]);
    // Caller 1 runs the queue again, which runs caller 2 inside the nested Update. The outer
    // Update must then repeat neither, and caller 3 stays pending at 50.
    queue->Update(0);
    EXPECT_EQ("1 2", g_log);
    EXPECT_EQ(1u, queue->GetCount());
}

TEST_F(DelayedCallQueue, ACallAddedByACallbackRunsInTheSameFrameWhenDue)
{
    m_callers[0].adds = &m_callers[1];
    m_callers[1].adds = &m_callers[2];
    m_callers[1].addedDelay = 30;
    queue->Add(10, Call, &m_callers[0]);
    // Caller 1 adds caller 2 with delay 0, which runs within this same Update. Caller 2 then adds
    // caller 3 with delay 30, counted from now: 29 isn't enough, and 1 more makes it due.
    queue->Update(10);
    EXPECT_EQ("1 2", g_log);
    EXPECT_EQ(1u, queue->GetCount());
    queue->Update(29);
    EXPECT_EQ("1 2", g_log);
    queue->Update(1);
    EXPECT_EQ("1 2 3", g_log);
    EXPECT_EQ(0u, queue->GetCount());
}

TEST_F(DelayedCallQueue, ACallbackThatClearsOrRemovesStopsTheCallsAfterItInTheSameFrame)
{
    m_callers[0].clears = true;
    queue->Add(0, Call, &m_callers[0]);
    queue->Add(0, Call, &m_callers[1]);
    // Caller 1 empties the queue while Update is still working through it, so caller 2, though
    // already due, must not run.
    queue->Update(0);
    EXPECT_EQ("1", g_log);
    EXPECT_EQ(0u, queue->GetCount());

    g_log.clear();
    // Left on, this would drop caller 4 as well and hide whether the removal touches only caller
    // 3.
    m_callers[0].clears = false;
    // A player going away mid-frame: its planned hit must not run on a destroyed object.
    m_callers[0].removes = &m_callers[2];
    queue->Add(0, Call, &m_callers[0]);
    queue->Add(0, Call, &m_callers[2]);
    queue->Add(0, Call, &m_callers[3]);
    queue->Update(0);
    EXPECT_EQ("1 4", g_log);
}
