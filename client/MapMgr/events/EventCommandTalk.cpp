/*
 * Shows talk lines to the player and raises talk flags. While parsing, the talk command looks its
 * labels up in TalkInfoRes and copies the pictures and text it finds into m_lines. Execute then
 * steps through them over many frames, with CMatchSetup as the meeting point: Show writes a line
 * there, and the advance and click signals are read back from it. The flag command collects three
 * values and passes them on in one call.
 */
#include "client/MapMgr/events/EventCommandTalk.h"
#include "client/MapMgr/talk/TalkInfoRes.h"

#include "client/MapMgr/events/IEventMaps.h"
#include "client/MapMgr/events/MapEvent.h"
#include "client/MapMgr/events/MapEventSpot.h"
#include "client/Tennis/match/IMatchControls.h"
#include "client/data/CMatchSetup.h"
#include "client/input/CPlayerControlInput.h"
#include "engine/include/IKepInput.h"
#include "engine/include/KepExports.h"

#include <cstdlib>

namespace
{

// Without an input object the key counts as not pressed, which leaves the click as the way to end
// the talk.
bool IsTalkKeyPressed()
{
    IKepInput* keys = GetMatchControls()->GetInput();
    return keys != nullptr && keys->IsKeyPressed(KEP_KEY_D);
}

}

int EventCommandTalk::Parse(MapEvent* owner, const std::vector<std::string>& lines, size_t first)
{
    const int consumed = EventCommand::Parse(owner, lines, first);
    if (m_lines.empty())
    {
        const MapEventSpot* spot = owner != nullptr ? owner->GetSpot() : nullptr;
        KepTraceA("A talk command of the event spot %s knows none of its lines; it ends at once.\n",
                  spot != nullptr ? spot->GetName() : "-");
    }
    return consumed;
}

void EventCommandTalk::ReadArgument(const char* line)
{
    if (!EventLineBeginsWith(line, "QST"))
        return;
    // The whole line serves as the label. One that is not found adds nothing, so m_lines can be
    // shorter than the list of labels.
    const TalkInfo* talk = TalkInfoRes::GetInstance()->FindByLabel(line);
    if (talk == nullptr)
        return;
    EventTalkLine found;
    found.m_left = talk->m_leftImg;
    found.m_middle = talk->m_middleImg;
    found.m_right = talk->m_rightImg;
    found.m_text = talk->m_text;
    m_lines.push_back(found);
}

// The index must be below GetLineCount; it is not checked here.
void EventCommandTalk::Show(int index)
{
    const EventTalkLine& line = m_lines[static_cast<size_t>(index)];
    CMatchSetup* setup = CMatchSetup::GetInstance();
    // The setup's return point is the map's talk line.
    setup->SetReturnPoint(line.m_left, line.m_middle, line.m_right, line.m_text.c_str());
    setup->m_returnPointSet = 1;
}

// m_shown is 0 before the talk, then the number of lines shown, which is also the index of the
// next one, and count + 1 at the end. With two lines it goes 0, 1, 2, 3: the first step needs no
// signal, the second needs an advance, the third an advance together with D or a click.
bool EventCommandTalk::Execute()
{
    const int count = GetLineCount();
    // Nothing would ever be shown to advance: it would hold its event for good.
    if (count == 0)
        return true;
    CMatchSetup* setup = CMatchSetup::GetInstance();
    // The setup's map-change-pending flag is the talk-advance flag, its house flag talk-clicked.
    if (m_shown > 0 && m_shown < count)
    {
        if (setup->m_mapChangePending != 0)
        {
            Show(m_shown);
            ++m_shown;
            // Taking the signal back makes one advance show one line; left set, it would bring up
            // the next line a frame later.
            setup->m_mapChangePending = 0;
        }
    }
    else if (m_shown == count)
    {
        // An advance alone does not end the talk. The flag stays set meanwhile, so D or the click
        // may come in a later frame.
        if (setup->m_mapChangePending != 0 && (IsTalkKeyPressed() || setup->m_house != 0))
            m_shown = count + 1;
    }
    else if (m_shown == 0)
    {
        Show(0);
        m_shown = 1;
    }
    if (m_shown <= count)
        return false;
    setup->m_returnPointSet = 0;
    setup->m_mapChangePending = 0;
    // Back at the start, so the same command shows its talk from the first line when it is run
    // again.
    m_shown = 0;
    return true;
}

void EventCommandChangeTalk::ReadArgument(const char* line)
{
    if (!EventLineBeginsWith(line, "QUEST_INFO"))
        return;
    const char* value = EventArgumentValue(line, 11);
    // The position among the "QUEST_INFO" lines decides the meaning: flag name, slot label, value.
    // A fourth line is counted but ignored.
    switch (m_infoLines++)
    {
    case 0:
        m_flagName = value;
        break;
    case 1:
        m_slotLabel = value;
        break;
    case 2:
        m_value = std::atoi(value);
        break;
    default:
        break;
    }
}

bool EventCommandChangeTalk::Execute()
{
    GetMaps()->RaiseTalkFlag(m_flagName.c_str(), m_slotLabel.c_str(), m_value);
    return true;
}
