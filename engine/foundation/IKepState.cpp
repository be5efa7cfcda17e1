/*
 * Wraps one KepStatusCode; equality looks at that code alone, so comparing with another state or
 * with a bare code gives the same answer, and assignment copies nothing but the code.
 */
#include "engine/include/IKepState.h"

IKepState::IKepState()
{
}

IKepState::IKepState(KepStatusCode code) : m_code(code)
{
}

void IKepState::Set(KepStatusCode code)
{
    m_code = code;
}

IKepState& IKepState::operator=(const IKepState& other)
{
    m_code = other.m_code;
    return *this;
}

bool IKepState::operator==(const IKepState& other) const
{
    return m_code == other.m_code;
}

bool IKepState::operator==(KepStatusCode code) const
{
    return m_code == code;
}

bool IKepState::operator!=(const IKepState& other) const
{
    return m_code != other.m_code;
}

bool IKepState::operator!=(KepStatusCode code) const
{
    return m_code != code;
}
