/*
 * Reads timed key presses from text and replays them as match input. Load reads a file and hands
 * its bytes to Parse, which splits lines into words and turns each into a Press through ReadPress.
 * CScriptMatchInput keeps a running clock and asks FillRecord for the span of time each frame
 * covers. The script itself does not change during playback, so the clock is the only playback
 * state.
 */
#include "client/Tennis/input/CMatchKeyScript.h"

#include "client/Tennis/players/CTennisPlayer.h"

#include <cctype>
#include <cstdio>
#include <memory>

namespace
{

// The order must match the Key enum: KeyByName casts a position in this table to a Key, and
// KeyName indexes it by one.
const char* const kKeyNames[CMatchKeyScript::kKeyCount] = {
    "Left", "Right", "Up", "Down", "S", "A", "Space", "D", "Home", "Delete", "End", "PageDown",
};

std::string Lower(const std::string& text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool IsBlank(char c)
{
    // The carriage return counts as a blank so that files with Windows line ends parse like the
    // others.
    return c == ' ' || c == '\t' || c == '\r';
}

// The line's words up to a '#'; false at a byte no script holds (a NUL or another control byte).
bool SplitWords(const std::string& line, std::vector<std::string>* words)
{
    std::string word;
    for (char c : line)
    {
        // Whatever follows the mark is not looked at, so a control byte inside a comment does not
        // refuse the line.
        if (c == '#')
            break;
        if (IsBlank(c))
        {
            if (!word.empty())
                words->push_back(word);
            word.clear();
            continue;
        }
        // Compared as unsigned, so bytes from 0x80 up, negative in a signed char, are not taken
        // for control bytes.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
        word += c;
    }
    if (!word.empty())
        words->push_back(word);
    return true;
}

// A decimal number of at most limit, digits only.
bool ReadMilliseconds(const std::string& word, uint32_t limit, uint32_t* value)
{
    // Ten digits give at most 9999999999, which fits the 64-bit sum, so the limit can be checked
    // once after the loop. Leading zeros count toward the ten.
    if (word.empty() || word.size() > 10)
        return false;
    uint64_t number = 0;
    for (char c : word)
    {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + static_cast<uint64_t>(c - '0');
    }
    if (number > limit)
        return false;
    *value = static_cast<uint32_t>(number);
    return true;
}

std::string LineFault(size_t line, const std::string& what)
{
    return "line " + std::to_string(line) + ": " + what;
}

// The fields are written as they are read, so after a failure the press may be half filled and the
// caller must drop it.
bool ReadPress(const std::vector<std::string>& words, size_t line, CMatchKeyScript::Press* press, std::string* error)
{
    if (words.size() != 3)
    {
        *error =
            LineFault(line, "expected \"<at ms> <key> <hold ms>\", found " + std::to_string(words.size()) + " words");
        return false;
    }
    if (!ReadMilliseconds(words[0], CMatchKeyScript::kMaxTimeMs, &press->m_atMs))
    {
        *error = LineFault(line, "the time \"" + words[0] + "\" is not a whole number of ms from 0 to " +
                                     std::to_string(CMatchKeyScript::kMaxTimeMs));
        return false;
    }
    press->m_key = CMatchKeyScript::KeyByName(words[1]);
    if (press->m_key == CMatchKeyScript::kKeyCount)
    {
        *error = LineFault(line, "unknown key \"" + words[1] +
                                     "\" (Left, Right, Up, Down, S, A, Space, D, Home, Delete, End, PageDown)");
        return false;
    }
    if (!ReadMilliseconds(words[2], CMatchKeyScript::kMaxHoldMs, &press->m_holdMs))
    {
        *error = LineFault(line, "the hold \"" + words[2] + "\" is not a whole number of ms from 0 to " +
                                     std::to_string(CMatchKeyScript::kMaxHoldMs));
        return false;
    }
    return true;
}

}

CMatchKeyScript::Key CMatchKeyScript::KeyByName(const std::string& name)
{
    const std::string lower = Lower(name);
    for (int key = 0; key < kKeyCount; ++key)
    {
        if (lower == Lower(kKeyNames[key]))
            return static_cast<Key>(key);
    }
    return kKeyCount;
}

const char* CMatchKeyScript::KeyName(Key key)
{
    return key >= 0 && key < kKeyCount ? kKeyNames[key] : "";
}

bool CMatchKeyScript::Parse(const char* text, size_t size, std::string* error)
{
    // The old presses go before anything is checked, and the new ones gather in a local list
    // swapped in only at the end. A failed parse therefore leaves an empty script, not the
    // previous one or a part of the new one.
    m_presses.clear();
    std::string fault;
    if (text == nullptr && size != 0)
        fault = "no text";
    else if (size > kMaxBytes)
        fault = "the script holds " + std::to_string(size) + " bytes, more than " + std::to_string(kMaxBytes);
    std::vector<Press> presses;
    size_t start = 0;
    for (size_t line = 1; fault.empty() && start < size; ++line)
    {
        size_t end = start;
        while (end < size && text[end] != '\n')
            ++end;
        if (end - start > kMaxLineLength)
        {
            fault = LineFault(line, "longer than " + std::to_string(kMaxLineLength) + " characters");
            break;
        }
        std::vector<std::string> words;
        if (!SplitWords(std::string(text + start, end - start), &words))
        {
            fault = LineFault(line, "a control byte");
            break;
        }
        // A last line without a line break is read too: its end equals the size, so the next start
        // lies past it and the loop stops.
        start = end + 1;
        if (words.empty())
            continue;
        // Checked after blank and comment lines are skipped, so only real presses count: the
        // 4096th is kept and the 4097th refused.
        if (presses.size() == kMaxPresses)
        {
            fault = LineFault(line, "more than " + std::to_string(kMaxPresses) + " presses");
            break;
        }
        Press press{};
        if (!ReadPress(words, line, &press, &fault))
            break;
        presses.push_back(press);
    }
    if (!fault.empty())
    {
        if (error != nullptr)
            *error = fault;
        return false;
    }
    m_presses.swap(presses);
    return true;
}

bool CMatchKeyScript::Load(const char* path, std::string* error)
{
    m_presses.clear();
    const std::string name = path != nullptr ? path : "";
    // The pointer closes the file on each way out once it has opened.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(name.c_str(), "rb"), std::fclose);
    if (!file)
    {
        if (error != nullptr)
            *error = name + ": cannot be opened";
        return false;
    }
    // One byte past the limit tells a file that is too large from one that fits exactly.
    std::vector<char> bytes(kMaxBytes + 1);
    const size_t size = std::fread(bytes.data(), 1, bytes.size(), file.get());
    std::string fault;
    if (Parse(bytes.data(), size, &fault))
        return true;
    if (error != nullptr)
        *error = name + ": " + fault;
    return false;
}

void CMatchKeyScript::FillRecord(double fromMs, double toMs, MatchInputRecord* record) const
{
    // Each axis keeps its two directions apart, so the winner between opposite arrows does not
    // depend on the order of the presses in the script.
    float axisX[2] = { 0.0f, 0.0f };
    float axisZ[2] = { 0.0f, 0.0f };
    for (const Press& press : m_presses)
    {
        const double at = press.m_atMs;
        // The frame includes its start and excludes its end, so a press on the border of two
        // frames goes down once. For "200 Left 800" a frame from 990 to 1006 still holds the
        // arrow, as 990 is before 1000; a frame starting at 1000 does not.
        const bool wentDown = at >= fromMs && at < toMs;
        // An arrow is held from its press for its hold, and at least in the frame it went down.
        const bool held = wentDown || (at < fromMs && fromMs < at + press.m_holdMs);
        switch (press.m_key)
        {
        case kLeft:
            // A press that is not held keeps the value found so far, so it cannot cancel another
            // press of the same key.
            axisX[0] = held ? -1.0f : axisX[0];
            break;
        case kRight:
            axisX[1] = held ? 1.0f : axisX[1];
            break;
        case kUp:
            axisZ[0] = held ? 1.0f : axisZ[0];
            break;
        case kDown:
            axisZ[1] = held ? -1.0f : axisZ[1];
            break;
        case kShotS:
        case kShotA:
        case kShotSpace:
        case kShotD:
            if (wentDown)
                record->m_shotPressed[press.m_key - kShotS] = 1;
            break;
        case kExtraHome:
        case kExtraDelete:
        case kExtraEnd:
        case kExtraPageDown:
            if (wentDown)
                record->m_extraPressed[press.m_key - kExtraHome] = 1;
            break;
        default:
            break;
        }
    }
    // Right wins over Left and Down over Up, as the keyboard's snapshot has it.
    record->m_axisX = axisX[1] != 0.0f ? axisX[1] : axisX[0];
    record->m_axisZ = axisZ[1] != 0.0f ? axisZ[1] : axisZ[0];
}

void CScriptMatchInput::Fill(IMatch*, CTennisPlayer*, float elapsedMs, MatchInputRecord* record)
{
    const double from = m_clockMs;
    // The clock never runs backward. With no time passed the span is empty, so no key goes down,
    // though an arrow already held stays held.
    m_clockMs += elapsedMs > 0.0f ? elapsedMs : 0.0f;
    m_script.FillRecord(from, m_clockMs, record);
}
