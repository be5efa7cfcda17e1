#pragma once

#include "engine/include/KepExports.h"

// What every interface client/app hands down shares: a slot that holds the handed one, or its
// stand-in while none is (before start-up and after shutdown), and the stand-ins' traces.

// Every slot that exists, so a test program can tell which ones a test left off what it found
// (tests/support/handdown/HandedDownCheck.h). Only the slots are listed; nothing is looked up here.
class HandedDownSlot
{
public:
    HandedDownSlot(const HandedDownSlot&) = delete;
    HandedDownSlot& operator=(const HandedDownSlot&) = delete;

    static HandedDownSlot* First() { return Head(); }
    HandedDownSlot* Next() const { return m_next; }
    // What is handed down, for the check to name.
    const char* GetName() const { return m_name; }
    bool IsOnStandIn() const { return Held() == StandIn(); }
    // The one held, as the check compares and puts it back.
    virtual const void* Held() const = 0;
    virtual void PutBack(const void* held) = 0;
    void TakeBack() { PutBack(StandIn()); }

protected:
    explicit HandedDownSlot(const char* name) : m_name(name), m_next(Head()) { Head() = this; }
    ~HandedDownSlot()
    {
        for (HandedDownSlot** link = &Head(); *link != nullptr; link = &(*link)->m_next)
        {
            if (*link == this)
            {
                *link = m_next;
                break;
            }
        }
    }
    virtual const void* StandIn() const = 0;

private:
    static HandedDownSlot*& Head()
    {
        static HandedDownSlot* head = nullptr;
        return head;
    }

    const char* m_name;
    HandedDownSlot* m_next;
};

// The slot of one interface: the stand-in (null where callers check for none) until one is
// handed down; handing down null takes it back.
//
//   NoStageHost g_noHost;
//   HandedDown<IStageHost> g_host("the stage host", &g_noHost);
//   IStageHost* SetStageHost(IStageHost* host) { return g_host.Set(host); }
template <class Interface>
class HandedDown final : public HandedDownSlot
{
public:
    HandedDown(const char* name, Interface* standIn) : HandedDownSlot(name), m_standIn(standIn), m_handed(standIn) {}

    Interface* Get() const { return m_handed; }
    // Answers the one it replaces, null for the stand-in, so a scoped hand-down can hand the one
    // before back.
    Interface* Set(Interface* handed)
    {
        Interface* previous = m_handed != m_standIn ? m_handed : nullptr;
        m_handed = handed != nullptr ? handed : m_standIn;
        return previous;
    }
    void Reset() { m_handed = m_standIn; }

    const void* Held() const override { return m_handed; }
    void PutBack(const void* held) override { m_handed = static_cast<Interface*>(const_cast<void*>(held)); }

private:
    const void* StandIn() const override { return m_standIn; }

    Interface* const m_standIn;
    Interface* m_handed;
};

// A stand-in's call, traced the first time only: "<call> before <owner> was handed down<what
// the stand-in did>".
inline void TraceStandInOnce(bool* traced, const char* call, const char* owner, const char* outcome = ": nothing done")
{
    if (!*traced)
        KepTraceA("%s before %s was handed down%s.\n", call, owner, outcome);
    *traced = true;
}
