#pragma once

// Hands an interface down through the very setter client/app uses (a double, or the real
// object), and hands the one before back when it goes, even when an assertion fails. The setters
// answer the one before (null: the stand-in).
//
//   RecordingStageHost stage;
//   ScopedHandDown<IStageHost, SetStageHost> handed(&stage);
//   ScopedObjectHandDown<CGameNet, IPacketReceiver, &CGameNet::SetPacketReceiver> table(main, &routes);

// A library's setter (free-function code).
template <class Interface, Interface* (*Set)(Interface*)>
class ScopedHandDown
{
public:
    explicit ScopedHandDown(Interface* handed) : m_previous(Set(handed)) {}
    ~ScopedHandDown() { Set(m_previous); }
    ScopedHandDown(const ScopedHandDown&) = delete;
    ScopedHandDown& operator=(const ScopedHandDown&) = delete;

private:
    Interface* m_previous;
};

// An object's setter.
template <class Object, class Interface, Interface* (Object::*Set)(Interface*)>
class ScopedObjectHandDown
{
public:
    ScopedObjectHandDown(Object* object, Interface* handed) : m_object(object), m_previous((object->*Set)(handed)) {}
    ~ScopedObjectHandDown() { (m_object->*Set)(m_previous); }
    ScopedObjectHandDown(const ScopedObjectHandDown&) = delete;
    ScopedObjectHandDown& operator=(const ScopedObjectHandDown&) = delete;

private:
    Object* m_object;
    Interface* m_previous;
};
