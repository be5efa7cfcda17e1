/*
 * Reads motion lists from encrypted INI files into a fixed set of slots and answers lookups by
 * name or index. GetHandle maps a player type and model to a slot and loads its list on first use
 * through LoadFile and LoadFromStream; the slot number then serves as the handle for the other
 * lookups. LoadFromStream reads faces before motions, because motions store their faces as indexes
 * into the same slot's face list. The lookups return pointers into the slots, which the manager
 * goes on owning.
 */
#include "client/actors/MotionManager.h"

#include "client/config/ErrorMessage.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

// The position is the slot number that GetHandle computes: 0 to 4 characters, 5 to 9 pets, 10 the
// special model. Reordering the names would give models another model's motions.
const char* const kSlotFiles[MotionManager::kSlotCount] = {
    "Res/Script/ETC/PlayerMotionA.ini", "Res/Script/ETC/PlayerMotionB.ini", "Res/Script/ETC/PlayerMotionC.ini",
    "Res/Script/ETC/PlayerMotionD.ini", "Res/Script/ETC/PlayerMotionE.ini", "Res/Script/ETC/PetMotionA.ini",
    "Res/Script/ETC/PetMotionB.ini",    "Res/Script/ETC/PetMotionC.ini",    "Res/Script/ETC/PetMotionD.ini",
    "Res/Script/ETC/PetMotionE.ini",    "Res/Script/ETC/OtherMotions.ini",
};

const char* const kErrorSource = ".\\MotionManager";

// The comma-separated items of a value (the INI reader has already dropped the spaces).
std::vector<std::string> SplitList(const char* text)
{
    // Empty items are kept so that skins and times stay paired by position: "1,,3" gives three
    // items with an empty middle one, and an empty text gives one empty item.
    std::vector<std::string> items;
    std::string item;
    for (const char* at = text; *at != '\0'; ++at)
    {
        if (*at == ',')
        {
            items.push_back(item);
            item.clear();
            continue;
        }
        item += *at;
    }
    items.push_back(item);
    return items;
}

// The index of the section of that name, -1 when there is none.
int FindSectionIndex(IKepIniParser* ini, const char* name)
{
    const int count = ini->GetSectionCount();
    for (int index = 0; index < count; ++index)
    {
        // The search moves the parser's selected section, so callers cannot rely on the earlier
        // selection afterwards; ReadPart selects each section itself.
        if (ini->SelectSectionByIndex(index) && _stricmp(ini->GetCurrentSectionName(), name) == 0)
            return index;
    }
    return -1;
}

// The sections after first up to the next whose name begins with '<'.
template <typename ReadSection>
bool ReadPart(IKepIniParser* ini, int first, ReadSection readSection)
{
    // Example: with <FacialAnim> at 0, two faces at 1 and 2 and <Motion> at 3, a start of 0 reads
    // 1 and 2 and stops at 3. Running out of sections also ends the part successfully, so the last
    // part needs no closing marker.
    const int count = ini->GetSectionCount();
    for (int index = first + 1; index < count; ++index)
    {
        if (!ini->SelectSectionByIndex(index))
            return false;
        // Tested before the reader runs, otherwise the next part's marker would be read as a
        // record and fail for its missing labels.
        if (ini->GetCurrentSectionName()[0] == '<')
            return true;
        if (!readSection())
            return false;
    }
    return true;
}

bool RequireLabel(IKepIniParser* ini, const char* key)
{
    // The typed getters are given defaults, so without this test a missing key would pass
    // unnoticed. Only the presence of the key is checked, not its value.
    if (ini->FindValue(key) != nullptr)
        return true;
    ShowNotFoundError(kErrorSource, __LINE__, "label", key);
    return false;
}

std::string ReadName(IKepIniParser* ini)
{
    // One more than the longest name, for the terminator.
    char name[MotionManager::kNameChars + 1] = {};
    ini->GetString("Name", "", name, sizeof(name));
    return name;
}

bool ReadFacialAnim(IKepIniParser* ini, const char* file, FacialAnimRecord* record)
{
    // The chain stops at the first missing label, so one bad section shows a single error box.
    if (!RequireLabel(ini, "Name") || !RequireLabel(ini, "Random") || !RequireLabel(ini, "Repeat"))
        return false;
    record->m_name = ReadName(ini);
    ini->GetFloat("Random", 0.0f, &record->m_randomSeconds);
    unsigned repeat = 0;
    ini->GetUInt("Repeat", 0, &repeat);
    record->m_repeat = repeat;
    const char* frames = ini->FindValue("Frame");
    if (frames == nullptr)
    {
        KepTraceA("(%s) ERROR : 'Frame' label not found.\n", file);
        return false;
    }
    const char* times = ini->FindValue("FrameTime");
    if (times == nullptr)
    {
        KepTraceA("(%s) ERROR : 'FrameTime' label not found.\n", file);
        return false;
    }
    const std::vector<std::string> skins = SplitList(frames);
    const std::vector<std::string> seconds = SplitList(times);
    // A time without a skin rejects the record, but a skin without a time is accepted below. Skins
    // "1,2,3" with times "0.5,0.2" give skin 3 no time and a total of 0.7.
    if (seconds.size() > skins.size())
        return false;
    for (size_t index = 0; index < skins.size(); ++index)
    {
        FacialAnimRecord::Frame frame;
        // Text that does not begin with a number gives skin 0.
        frame.m_skin = static_cast<int32_t>(std::strtol(skins[index].c_str(), nullptr, 10));
        frame.m_seconds = index < seconds.size() ? std::strtof(seconds[index].c_str(), nullptr) : 0.0f;
        // A time that is no finite number would stall the face: it lasts no time.
        if (!std::isfinite(frame.m_seconds))
            frame.m_seconds = 0.0f;
        // LayDownFacial divides by this sum, so it has to match the stored frames. Finite times
        // can still overflow it, which is why that method tests the sum again.
        record->m_totalSeconds += frame.m_seconds;
        record->m_frames.push_back(frame);
    }
    return true;
}

}

MotionManager* MotionManager::GetInstance()
{
    // Made on the first call and shared by all callers until the program ends.
    static MotionManager manager;
    return &manager;
}

int MotionManager::GetHandle(int playerType, int model)
{
    int slot = -1;
    // Types 0 to 2 share the same five lists, so type 0 model 3 and type 2 model 3 both get handle
    // 3. A pet, type 3 model 2, gets 7.
    if (playerType >= 0 && playerType <= 2 && model >= 0 && model <= 4)
        slot = model;
    else if (playerType == 2 && model == 5)
        slot = 10;
    else if (playerType == 3 && model >= 0 && model <= 4)
        slot = 5 + model;
    // The range test guards the array index. A list that failed to load leaves the flag unset, so
    // the next call tries the file again.
    if (slot >= 0 && (m_slots[slot].m_loaded || LoadFile(slot)))
        return slot;
    // Reached for a list that failed to load as well as for an unknown pair.
    KepTraceA("Invalid player type(%d) or model(%d)\n", playerType, model);
    return -1;
}

bool MotionManager::LoadFile(int slot)
{
    if (slot < 0 || slot >= kSlotCount)
        return false;
    const char* file = kSlotFiles[slot];
    // The stream is owned here and stays open until LoadFromStream has returned.
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt(file, "set", nullptr));
    if (!stream)
    {
        KepTraceA("(%s) could not be opened.\n", file);
        return false;
    }
    return LoadFromStream(slot, stream.get(), file);
}

bool MotionManager::LoadFromStream(int slot, IKepStream* stream, const char* name)
{
    if (slot < 0 || slot >= kSlotCount || stream == nullptr)
        return false;
    const char* file = name != nullptr ? name : "";
    std::unique_ptr<IKepIniParser> ini(IKepIniParserFactory::OpenFromStream(stream, 1));
    if (!ini)
    {
        KepTraceA("(%s) could not be parsed.\n", file);
        return false;
    }
    // All three markers are required before the slot is touched. <Default> is tested only for
    // being there; none of its values are read.
    const int motionSection = FindSectionIndex(ini.get(), "<Motion>");
    if (motionSection < 0)
    {
        KepTraceA("(%s) ERROR : <Motion> section not found.\n", file);
        return false;
    }
    const int facialSection = FindSectionIndex(ini.get(), "<FacialAnim>");
    if (facialSection < 0)
    {
        KepTraceA("(%s) ERROR : <FacialAnim> section not found.\n", file);
        return false;
    }
    if (FindSectionIndex(ini.get(), "<Default>") < 0)
    {
        KepTraceA("(%s) ERROR : <Default> section not found.\n", file);
        return false;
    }
    // Up to this point a failure leaves the slot's contents as they were; from here on, records
    // read before a failure stay in it.
    Slot& target = m_slots[slot];
    // Motions already read keep their place (a player may point at them); their faces are read
    // again.
    target.m_facialAnims.clear();
    IKepIniParser* parser = ini.get();
    // Has to run before the motions are read, whatever the order of the parts in the file, because
    // FindFacialAnim searches the list filled here.
    const bool facesRead = ReadPart(parser, facialSection,
                                    [&]()
                                    {
                                        FacialAnimRecord record;
                                        // Read into a local record and added only when complete,
                                        // so a failed section leaves no half-filled face in the
                                        // list.
                                        if (!ReadFacialAnim(parser, file, &record))
                                            return false;
                                        target.m_facialAnims.push_back(std::move(record));
                                        return true;
                                    });
    if (!facesRead)
        return false;
    const bool motionsRead = ReadPart(parser, motionSection,
                                      [&]()
                                      {
                                          if (!RequireLabel(parser, "Name") || !RequireLabel(parser, "CharAnim") ||
                                              !RequireLabel(parser, "QVMCharAnim") || !RequireLabel(parser, "Loop"))
                                              return false;
                                          // A fresh record per section keeps the faces of one
                                          // motion from carrying over to the next.
                                          MotionRecord record;
                                          record.m_name = ReadName(parser);
                                          int animation = -1;
                                          parser->GetInt("CharAnim", -1, &animation);
                                          record.m_matchAnimation = animation;
                                          parser->GetInt("QVMCharAnim", -1, &animation);
                                          record.m_townAnimation = animation;
                                          parser->GetBool("Loop", false, &record.m_loop);
                                          const char* faces = parser->FindValue("FacialAnim");
                                          if (faces == nullptr)
                                          {
                                              KepTraceA("(%s) ERROR : 'FacialAnim' label not found.\n", file);
                                              return false;
                                          }
                                          // The comparison minds case. "NULL" leaves the groups
                                          // empty, which PlayEmotion takes as a motion that keeps
                                          // the running face.
                                          if (std::strcmp(faces, "NULL") != 0)
                                          {
                                              for (const std::string& face : SplitList(faces))
                                              {
                                                  // With faces named smile, wink and blink in that
                                                  // order, "smile,blink" is stored as 0 and 2. An
                                                  // unknown name fails the whole load. The lookup
                                                  // works here because FindFacialAnim, unlike
                                                  // FindMotion, does not require the slot to be
                                                  // loaded.
                                                  const int index = FindFacialAnim(slot, face.c_str());
                                                  if (index < 0)
                                                      return false;
                                                  record.m_facialGroups.push_back(index);
                                              }
                                          }
                                          // The map copies the name as its key before the record
                                          // is moved from. A repeated name overwrites the earlier
                                          // record in place, so the last one wins and pointers to
                                          // that motion stay valid.
                                          target.m_motions[record.m_name] = std::move(record);
                                          return true;
                                      });
    if (!motionsRead)
        return false;
    // Set last, so a first load that fails midway is never handed out by GetHandle.
    target.m_loaded = true;
    return true;
}

const MotionManager::Slot* MotionManager::FindSlot(int slot) const
{
    // Checks the range only; callers that need a loaded slot test m_loaded themselves.
    if (slot < 0 || slot >= kSlotCount)
        return nullptr;
    return &m_slots[slot];
}

const MotionRecord* MotionManager::FindMotion(int slot, const char* name) const
{
    const Slot* found = FindSlot(slot);
    if (found == nullptr || !found->m_loaded)
    {
        KepTraceA("Facial emotion for this character type has not yet been loaded.\n");
        return nullptr;
    }
    // A null name is searched as an empty one, since a std::string cannot be built from null.
    const auto motion = found->m_motions.find(name != nullptr ? name : "");
    if (motion == found->m_motions.end())
    {
        KepTraceA("There is no motion animation by this name (%s).\n", name != nullptr ? name : "");
        return nullptr;
    }
    // Map nodes do not move when others are added, so the pointer holds until Reset.
    // FacialEmotionPlayer relies on this to keep its motions between frames.
    return &motion->second;
}

int MotionManager::FindFacialAnim(int slot, const char* name) const
{
    const Slot* found = FindSlot(slot);
    if (found != nullptr && name != nullptr)
    {
        for (size_t index = 0; index < found->m_facialAnims.size(); ++index)
        {
            if (_stricmp(found->m_facialAnims[index].m_name.c_str(), name) == 0)
                return static_cast<int>(index);
        }
    }
    KepTraceA("There is no facial animation by this name (%s).\n", name != nullptr ? name : "");
    return -1;
}

const FacialAnimRecord* MotionManager::GetFacialAnim(int slot, int index) const
{
    const Slot* found = FindSlot(slot);
    if (found == nullptr || index < 0 || static_cast<size_t>(index) >= found->m_facialAnims.size())
        return nullptr;
    // This points into a vector that a new load of the slot clears, so fetch it again by index, as
    // LayDownFacial does, and do not store it.
    return &found->m_facialAnims[static_cast<size_t>(index)];
}

bool MotionManager::IsLoaded(int slot) const
{
    const Slot* found = FindSlot(slot);
    return found != nullptr && found->m_loaded;
}

int MotionManager::GetFacialAnimCount(int slot) const
{
    const Slot* found = FindSlot(slot);
    return found != nullptr ? static_cast<int>(found->m_facialAnims.size()) : 0;
}

const std::map<std::string, MotionRecord>* MotionManager::GetMotions(int slot) const
{
    const Slot* found = FindSlot(slot);
    // Not tied to loading: a slot within range that was never loaded gives an empty map, not null.
    return found != nullptr ? &found->m_motions : nullptr;
}

void MotionManager::Reset()
{
    for (Slot& slot : m_slots)
        slot = Slot();
}
