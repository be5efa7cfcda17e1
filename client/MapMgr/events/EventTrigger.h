#pragma once

class MapEvent;

// What starts an event: asked once a frame while the event is selected. The running flag it
// keeps is the event's: set while the event's commands run.
class EventTrigger
{
public:
    enum
    {
        KindActionKey = 0,
        KindStep = 1,
        KindNever = 2,
        KindAuto = 3
    };

    // Null for a kind outside 0-3.
    static EventTrigger* Create(int kind, MapEvent* owner);

    EventTrigger(int kind, MapEvent* owner, bool running) : m_owner(owner), m_kind(kind), m_running(running) {}
    virtual ~EventTrigger() = default;

    virtual bool IsTriggered() = 0;

    int GetKind() const { return m_kind; }
    bool IsRunning() const { return m_running; }
    void SetRunning() { m_running = true; }
    void ClearRunning() { m_running = false; }

protected:
    // The cell the local player watches: its own with the event's walk-on flag, else the one it
    // faces. False without a local player.
    bool GetWatchedCell(int* col, int* row) const;
    bool IsWatchingSpot() const;

    MapEvent* m_owner;
    int m_kind;
    bool m_running;

private:
    EventTrigger(const EventTrigger&) = delete;
    EventTrigger& operator=(const EventTrigger&) = delete;
};

// Kind 0: the action key D (or a click on the shown talk window) while the player watches the
// spot; never while the map's input is locked.
class EventTriggerActionKey : public EventTrigger
{
public:
    explicit EventTriggerActionKey(MapEvent* owner) : EventTrigger(KindActionKey, owner, false) {}

    bool IsTriggered() override;
};

// Kind 1: once each time the watched cell becomes the spot.
class EventTriggerStep : public EventTrigger
{
public:
    explicit EventTriggerStep(MapEvent* owner) : EventTrigger(KindStep, owner, false), m_onCell(false) {}

    bool IsTriggered() override;

private:
    bool m_onCell;
};

// Kind 2: never.
class EventTriggerNever : public EventTrigger
{
public:
    explicit EventTriggerNever(MapEvent* owner) : EventTrigger(KindNever, owner, false) {}

    bool IsTriggered() override { return false; }
};

// Kind 3: running from the start, so the event runs once when first selected and never again
// while the map stays loaded.
class EventTriggerAuto : public EventTrigger
{
public:
    explicit EventTriggerAuto(MapEvent* owner) : EventTrigger(KindAuto, owner, true) {}

    bool IsTriggered() override { return m_running; }
};
