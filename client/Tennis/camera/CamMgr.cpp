/*
 * Loads named camera flights from an XML list and plays one of them at a time. LoadList opens each
 * listed file through LoadAnimFile, where AnimFileReader turns text lines into steps and control
 * points before the paths are built. Play picks a flight from the map, and each Update moves it on
 * and writes eye, target and field of view, with NextStep changing steps. The playing flight is a
 * plain pointer into the map, so Clear has to stop it before deleting the entries.
 */
#include "client/Tennis/camera/CamMgr.h"

#include "client/config/ErrorMessage.h"
#include "engine/include/IKepStream.h"
#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepFactories.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>

namespace
{
const char kErrorSource[] = ".\\Tennis\\CamMgr";
const int kPathSize = 260;
const int kLineSize = 512;
const int kTokenSize = 128;
const int kMaxTokens = 4;

// A line's first four whitespace-separated words, each cut to kTokenSize - 1 characters.
struct LineTokens
{
    char m_words[kMaxTokens][kTokenSize] = {};
    int m_count = 0;

    // Words past the fourth are ignored. The array starts zeroed and at most 127 characters are
    // stored, so every word is terminated, and a word the line lacks reads as an empty string.
    explicit LineTokens(const char* line)
    {
        const char* cursor = line;
        while (m_count < kMaxTokens)
        {
            while (*cursor == ' ' || *cursor == '\t' || *cursor == '\r' || *cursor == '\n')
                ++cursor;
            if (*cursor == '\0')
                break;
            int length = 0;
            for (; *cursor != '\0' && *cursor != ' ' && *cursor != '\t' && *cursor != '\r' && *cursor != '\n'; ++cursor)
            {
                if (length < kTokenSize - 1)
                    m_words[m_count][length++] = *cursor;
            }
            ++m_count;
        }
    }

    bool Is(int index, const char* keyword) const { return index < m_count && _stricmp(m_words[index], keyword) == 0; }
};

float ReadFloat(const char* word)
{
    float value = 0.0f;
    return std::sscanf(word, "%f", &value) == 1 ? value : 0.0f;
}

int ReadInt(const char* word)
{
    int value = 0;
    return std::sscanf(word, "%d", &value) == 1 ? value : 0;
}

// Word 0 is the keyword. A missing coordinate is an empty word and becomes 0, so "EyePos 3 5"
// gives (3, 5, 0).
D3DXVECTOR3 ReadPoint(const LineTokens& tokens)
{
    return D3DXVECTOR3(ReadFloat(tokens.m_words[1]), ReadFloat(tokens.m_words[2]), ReadFloat(tokens.m_words[3]));
}

// The animation file's keywords, one line at a time.
class AnimFileReader
{
public:
    explicit AnimFileReader(CamAnim* anim) : m_anim(anim) {}

    void ReadLine(const char* line)
    {
        const LineTokens tokens(line);
        if (tokens.m_count == 0 || std::strncmp(tokens.m_words[0], "//", 2) == 0 || tokens.m_words[0][0] == '{')
            return;
        // An open step sees the line first, yet the keywords below are still tested, so a
        // CamAniStep line starts a new step even when the previous one was not closed.
        if (m_step != nullptr)
            ReadStepLine(tokens);
        if (tokens.Is(0, "CamAniStep"))
        {
            m_anim->m_steps.emplace_back(new CamAniStep);
            // The steps live on the heap, so this pointer stays good when the vector grows.
            m_step = m_anim->m_steps.back().get();
            m_inControls = false;
        }
        else if (tokens.Is(0, "Cycle"))
        {
            m_anim->m_cycle = ReadInt(tokens.m_words[1]) != 0;
        }
    }

private:
    void ReadStepLine(const LineTokens& tokens)
    {
        // Blocks nest two deep: the first closing brace after AddControl ends the control points,
        // the next one ends the step.
        if (tokens.m_words[0][0] == '}')
        {
            if (m_inControls)
                m_inControls = false;
            else
                m_step = nullptr;
            return;
        }
        if (m_inControls)
        {
            if (tokens.Is(0, "EyePos"))
                m_step->m_eyePath.AddControlPoint(ReadPoint(tokens));
            else if (tokens.Is(0, "TarPos"))
                m_step->m_targetPath.AddControlPoint(ReadPoint(tokens));
            return;
        }
        if (tokens.Is(0, "Link"))
            m_step->m_link = ReadInt(tokens.m_words[1]);
        else if (tokens.Is(0, "Time"))
            m_step->m_time = ReadFloat(tokens.m_words[1]);
        else if (tokens.Is(0, "FOV"))
            m_step->m_fov = ReadFloat(tokens.m_words[1]);
        else if (tokens.Is(0, "AddControl"))
            m_inControls = true;
    }

    CamAnim* m_anim;
    CamAniStep* m_step = nullptr;
    bool m_inControls = false;
};

void TransformPoints(const D3DXMATRIX* frame, D3DXVECTOR3* eye, D3DXVECTOR3* target)
{
    D3DXVec3TransformCoord(eye, eye, frame);
    D3DXVec3TransformCoord(target, target, frame);
}
}

CamMgr::CamMgr() = default;

CamMgr::~CamMgr()
{
    Clear();
}

// Names must be unique across everything loaded since the last Clear, so loading the same list
// twice without Clear fails at its first entry.
bool CamMgr::LoadList(const char* listPath)
{
    if (listPath == nullptr)
        return false;
    std::unique_ptr<IKepXmlParser> parser(IKepXmlParserFactory::OpenFromFile(listPath, "set"));
    if (!parser)
        return false;
    TiXmlNode* list = parser->FindChild(parser->GetDocument(), "CamAnimList");
    if (list == nullptr)
        return false;
    std::string folder(listPath);
    const size_t slash = folder.find_last_of('/');
    // Animation paths are relative to the list's folder: "a/b/list.xml" with the entry "x.set"
    // gives "a/b/x.set".
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    for (TiXmlElement* entry = list->FirstChildElement("CamAnim"); entry != nullptr;
         entry = entry->NextSiblingElement("CamAnim"))
    {
        char name[CamAnim::kNameSize] = {};
        char file[kPathSize] = {};
        parser->SetCurrentNode(entry);
        if (!parser->QueryString("Name", name, sizeof(name)))
            return ShowNotFoundError(kErrorSource, 276, "label", "Name"), false;
        if (!parser->QueryString("Path", file, sizeof(file)))
            return ShowNotFoundError(kErrorSource, 277, "label", "Path"), false;
        if (m_animations.count(name) != 0)
            return false;
        char path[kPathSize];
        std::snprintf(path, sizeof(path), "%s/%s", folder.c_str(), file);
        std::unique_ptr<CamAnim> anim = LoadAnimFile(path);
        if (!anim)
            return false;
        std::memcpy(anim->m_name, name, sizeof(anim->m_name));
        m_animations[name] = std::move(anim);
    }
    return true;
}

std::unique_ptr<CamAnim> CamMgr::LoadAnimFile(const char* path)
{
    if (path == nullptr)
        return nullptr;
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt(path, "set", nullptr));
    if (!stream)
        return nullptr;
    std::unique_ptr<CamAnim> anim(new CamAnim);
    AnimFileReader reader(anim.get());
    while (stream->GetStatus() == IKepStream::StreamOk)
    {
        char line[kLineSize] = {};
        // The last line may end without a line break: its text is there although the read fails.
        const bool more = stream->ReadLine(line, sizeof(line));
        reader.ReadLine(line);
        if (!more)
            break;
    }
    // Measured only after the whole file is read: Evaluate answers just the last point for a path
    // that was not built.
    for (const auto& step : anim->m_steps)
    {
        step->m_eyePath.Build();
        step->m_targetPath.Build();
    }
    return anim;
}

bool CamMgr::Play(const char* name)
{
    const CamAnim* anim = Find(name);
    if (anim == nullptr)
        return false;
    m_current = anim;
    m_stepIndex = 0;
    m_stepTime = 0.0f;
    return true;
}

const CamAnim* CamMgr::Find(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = m_animations.find(name);
    return found != m_animations.end() ? found->second.get() : nullptr;
}

void CamMgr::Update(float seconds, const D3DXMATRIX* subjectFrame, const D3DXMATRIX* ballFrame, D3DXVECTOR3* eyeOut,
                    D3DXVECTOR3* targetOut, float* fovOut)
{
    if (m_current == nullptr)
        return;
    // An animation without steps has nothing to show.
    if (m_stepIndex < 0 || m_stepIndex >= static_cast<int>(m_current->m_steps.size()))
    {
        Stop();
        return;
    }
    // This reference stays valid through NextStep even when that clears m_current, because the map
    // still owns the steps.
    const CamAniStep& step = *m_current->m_steps[static_cast<size_t>(m_stepIndex)];
    *fovOut = step.m_fov;
    // A step without time ends at once instead of dividing by it.
    m_stepTime = step.m_time > 0.0f ? m_stepTime + seconds / step.m_time : 1.0f;
    // m_stepTime is the share of the step done, not seconds: 0.5 s into a 2 s step is 0.25. When a
    // step ends, this frame shows its exact end point and the next Update begins with the
    // following step, so one call ends at most one step.
    float at = m_stepTime;
    if (m_stepTime >= 1.0f)
    {
        at = 1.0f;
        NextStep(step);
    }
    *eyeOut = step.m_eyePath.Evaluate(at);
    *targetOut = step.m_targetPath.Evaluate(at);
    // When the linked frame is null the points stay as authored and are taken as world space.
    if (step.m_link == 1 && subjectFrame != nullptr)
        TransformPoints(subjectFrame, eyeOut, targetOut);
    else if (step.m_link == 2 && ballFrame != nullptr)
        TransformPoints(ballFrame, eyeOut, targetOut);
}

void CamMgr::NextStep(const CamAniStep& ended)
{
    // Carries the surplus seconds into the next step: a 2 s step at 1.1 ran over by 0.2 s, which
    // makes 0.05 of a 4 s step.
    const float overflow = ended.m_time > 0.0f ? (m_stepTime - 1.0f) * ended.m_time : 0.0f;
    if (m_stepIndex + 1 < static_cast<int>(m_current->m_steps.size()))
    {
        ++m_stepIndex;
        const float nextTime = m_current->m_steps[static_cast<size_t>(m_stepIndex)]->m_time;
        m_stepTime = nextTime > 0.0f ? overflow / nextTime : 0.0f;
        return;
    }
    // Past the last step a cycling flight begins again at step 0. Otherwise the cleared pointer
    // makes IsFinished true, in the same Update that still writes the final view.
    m_stepTime = 0.0f;
    m_stepIndex = 0;
    // The overflow past the last step is dropped.
    if (!m_current->m_cycle)
        m_current = nullptr;
}

void CamMgr::Stop()
{
    m_current = nullptr;
    m_stepIndex = 0;
    m_stepTime = 0.0f;
}

void CamMgr::Clear()
{
    Stop();
    m_animations.clear();
}
