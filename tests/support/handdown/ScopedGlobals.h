#pragma once

#include "engine/include/KepExports.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

// Guards for the process-wide state a test changes: each puts it back when it goes, so a failed
// ASSERT leaves nothing behind for the next test (header only; the current directory's guard is
// ScopedCurrentDirectory in TempDirectory.h, the resource manager's ScopedResources.h).

// Saves a variable (a global, a static member, a struct of hooks) and puts its value back:
//     ScopedValue<CClientConfig> config(g_clientConfig);
//     ScopedValue<bool> held(g_numpadHeld, true);
template <typename T>
class ScopedValue
{
public:
    explicit ScopedValue(T& variable) : m_variable(variable), m_saved(variable) {}
    ScopedValue(T& variable, T value) : m_variable(variable), m_saved(variable) { m_variable = std::move(value); }
    ~ScopedValue() { m_variable = m_saved; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& m_variable;
    T m_saved;
};

template <typename T>
struct ScopedNonDeduced
{
    using Type = T;
};

// Calls a setter with a value now and with the value to come back to when it goes, for state
// behind a setter that has no getter:
//     ScopedSetting still(KepGuiTimer::SetSource, &StillClock, nullptr);
template <typename Value>
class ScopedSetting
{
public:
    ScopedSetting(void (*set)(Value), typename ScopedNonDeduced<Value>::Type value,
                  typename ScopedNonDeduced<Value>::Type restored)
        : m_set(set), m_restored(restored)
    {
        m_set(value);
    }
    ~ScopedSetting() { m_set(m_restored); }
    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;

private:
    void (*m_set)(Value);
    Value m_restored;
};

// Runs a reset now and again on every way out, for singletons that offer a reset rather than a
// saved state: ScopedReset dialogs(&KepGuiDialog::ResetForTests);
class ScopedReset
{
public:
    explicit ScopedReset(std::function<void()> reset) : m_reset(std::move(reset)) { m_reset(); }
    ~ScopedReset() { m_reset(); }
    ScopedReset(const ScopedReset&) = delete;
    ScopedReset& operator=(const ScopedReset&) = delete;

private:
    std::function<void()> m_reset;
};

// The data key of the encrypted "set" files for the guard's life. The engine never gives its
// key back, so the guard leaves none behind, as between tests.
class ScopedDataKey
{
public:
    explicit ScopedDataKey(const char* keyText) { KepSetDataKey(keyText); }
    ~ScopedDataKey() { KepSetDataKey(nullptr); }
    ScopedDataKey(const ScopedDataKey&) = delete;
    ScopedDataKey& operator=(const ScopedDataKey&) = delete;
};

// A variable of the process's environment as the C runtime reads it (std::getenv) for the guard's
// life; the value before comes back (an empty value: the variable removed):
//     ScopedEnvironmentVariable input("KORVEL_MATCH_INPUT", "auto:2");
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable(const char* name, const char* value) : m_name(name)
    {
        const char* before = std::getenv(name);
        m_saved = before != nullptr ? before : "";
        Put(value);
    }
    ~ScopedEnvironmentVariable() { Put(m_saved.c_str()); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    // The runtime keeps its own copy of the text.
    void Put(const char* value) { _putenv((m_name + "=" + value).c_str()); }

    std::string m_name;
    std::string m_saved;
};
