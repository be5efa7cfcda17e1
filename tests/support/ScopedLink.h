#pragma once

#include <functional>

// Hands a link down for one scope through its setter (which answers the link it replaces) and
// hands the replaced one back when the scope ends, also when an assertion ends the test early.
//
//   RecordingMainSession session;
//   ScopedLink<IMainSession> handed(SetMainSession, &session);
template <typename Link>
class ScopedLink
{
public:
    typedef std::function<Link*(Link*)> Setter;

    ScopedLink(Setter set, Link* link) : m_set(std::move(set)), m_previous(m_set(link)) {}
    ~ScopedLink() { m_set(m_previous); }
    ScopedLink(const ScopedLink&) = delete;
    ScopedLink& operator=(const ScopedLink&) = delete;

private:
    Setter m_set;
    Link* m_previous;
};
