#pragma once

#include "client/Tennis/input/IMatchInputSource.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct MatchInputRecord;

// A script of timed key presses that plays a match player in automated runs. The text, one press
// a line:
//
//     # a comment; blank lines are skipped
//     <at ms> <key> <hold ms>        e.g. "1500 S 0" or "200 Left 800"
//
// "at" counts the match's frame time from the first frame the script plays (paused frames do not
// count). Keys, case ignored: Left, Right, Up, Down (held for the hold time, at least the frame
// they go down in; Right wins over Left and Down over Up, as on the keyboard), S, A, Space, D (the
// four shot buttons) and Home, Delete, End, PageDown (the four extra keys), which count only in
// the frame they go down. Presses may come in any order.
class CMatchKeyScript
{
public:
    enum Key
    {
        kLeft,
        kRight,
        kUp,
        kDown,
        kShotS,
        kShotA,
        kShotSpace,
        kShotD,
        kExtraHome,
        kExtraDelete,
        kExtraEnd,
        kExtraPageDown,
        kKeyCount
    };

    struct Press
    {
        uint32_t m_atMs;
        Key m_key;
        uint32_t m_holdMs;
    };

    static constexpr size_t kMaxBytes = 64 * 1024;
    static constexpr size_t kMaxLineLength = 200;
    static constexpr size_t kMaxPresses = 4096;
    static constexpr uint32_t kMaxTimeMs = 3600000;
    static constexpr uint32_t kMaxHoldMs = 600000;

    // Reads a script's text whole; false, nothing kept and the first fault with its line number in
    // *error when any line is not a press.
    bool Parse(const char* text, size_t size, std::string* error);
    // Parse of a file's bytes; a missing or larger file is refused by name.
    bool Load(const char* path, std::string* error);

    const std::vector<Press>& GetPresses() const { return m_presses; }
    // The keys of the frame that runs from fromMs up to toMs: shot and extra keys that went down
    // in it, arrows held during it.
    void FillRecord(double fromMs, double toMs, MatchInputRecord* record) const;

    // The key of a name ("space", "PageDown"), kKeyCount for none.
    static Key KeyByName(const std::string& name);
    static const char* KeyName(Key key);

private:
    std::vector<Press> m_presses;
};

// A key script playing one player: its clock runs on the frame times it is given.
class CScriptMatchInput : public IMatchInputSource
{
public:
    explicit CScriptMatchInput(const CMatchKeyScript& script) : m_script(script) {}

    void Fill(IMatch* match, CTennisPlayer* player, float elapsedMs, MatchInputRecord* record) override;
    double GetClockMs() const { return m_clockMs; }

private:
    CMatchKeyScript m_script;
    double m_clockMs = 0.0;
};
