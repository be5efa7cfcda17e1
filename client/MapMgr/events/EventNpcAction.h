#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MapEvent;

// What an event's NPC does on the frames its event is selected but not running. Kinds 0, 2 and
// 3 do nothing; kind 1 wanders. The two values and the pairs of its file record are kept; nothing
// reads them.
class EventNpcAction
{
public:
    enum
    {
        KindStand = 0,
        KindWander = 1
    };

    struct Pair
    {
        uint32_t m_value;
        std::string m_text;
    };

    // Null for a kind outside 0-3.
    static EventNpcAction* Create(int kind);

    explicit EventNpcAction(int kind) : m_owner(nullptr), m_kind(kind), m_values{ 0.0f, 0.0f } {}
    virtual ~EventNpcAction() = default;

    virtual void Act(float seconds) { (void)seconds; }

    void Init(MapEvent* owner, float first, float second, const std::vector<Pair>& pairs);
    int GetKind() const { return m_kind; }

protected:
    MapEvent* m_owner;
    int m_kind;
    float m_values[2];
    std::vector<Pair> m_pairs;

private:
    EventNpcAction(const EventNpcAction&) = delete;
    EventNpcAction& operator=(const EventNpcAction&) = delete;
};

// Kind 1: every frame a heading in one of eight directions drawn from the C generator, given to
// the NPC unless the event is walk-on.
class EventNpcActionWander : public EventNpcAction
{
public:
    EventNpcActionWander() : EventNpcAction(KindWander) {}

    void Act(float seconds) override;
};
