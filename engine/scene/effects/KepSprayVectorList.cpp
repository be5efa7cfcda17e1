/*
 * Reads a numbered list of offset vectors from an INI file and hands them out in rotation. Load
 * fills the list through ReadVectors, and Next moves a cursor that Load and Clear set back to the
 * start.
 */
#include "engine/scene/effects/KepSprayVectorList.h"

#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "engine/include/KepText.h"

#include <cstdio>

namespace
{
// Expects the section holding VectorCount to be selected already, since it reads the count before
// switching to VectorData.
void ReadVectors(IKepIniParser* parser, std::vector<D3DXVECTOR3>* vectors)
{
    unsigned count = 0;
    parser->GetUInt("VectorCount", 0, &count);
    if (!parser->SelectSection("VectorData"))
    {
        KepTraceA("ERROR: Failed to read section named 'VectorData' \n");
        return;
    }
    // A count from the file is trusted only as far as the section has keys for it.
    int keyCount = parser->GetKeyCount();
    // A count of 10 with 4 keys becomes 4. A count above the int range turns negative in the cast
    // and also falls back to the key count.
    if (static_cast<int>(count) > keyCount || static_cast<int>(count) < 0)
        count = static_cast<unsigned>(keyCount);
    vectors->clear();
    for (int index = 0; index < static_cast<int>(count); ++index)
    {
        char key[32];
        std::snprintf(key, sizeof(key), "Data%d", index);
        float values[3];
        parser->GetFloatArrayFill(key, 0.0f, values, 3, ',');
        vectors->push_back(D3DXVECTOR3(values[0], values[1], values[2]));
    }
}
}

KepSprayVectorList::KepSprayVectorList() : m_cursor(0)
{
}

bool KepSprayVectorList::Load(const char* path)
{
    IKepStream* stream = KepStreamFactory::OpenFromFile(path);
    if (stream == nullptr)
    {
        KepTraceA("ERROR: Failed to load KepSuperSpray Vector file - (%s).\n", path);
        return false;
    }
    m_cursor = 0;
    IKepIniParser* parser = IKepIniParserFactory::OpenFromStream(stream, 1);
    if (parser == nullptr)
        KepTraceA("ERROR: An error has occurred trying to parse open/read (%s).\n", path);
    else if (!parser->SelectSection("Default"))
        KepTraceA("ERROR : Failed to find section [Default]\n");
    else
        ReadVectors(parser, &m_vectors);
    delete parser;
    delete stream;
    return true;
}

// The pointer refers into the list, so it is good only until the next Load or Clear.
const D3DXVECTOR3* KepSprayVectorList::Next()
{
    if (m_vectors.empty())
        return nullptr;
    // The cursor may rest one past the end after the last vector: with 3 vectors the calls give 0,
    // 1, 2, then 0 again.
    if (m_cursor < 0 || m_cursor >= static_cast<int>(m_vectors.size()))
        m_cursor = 0;
    return &m_vectors[m_cursor++];
}

void KepSprayVectorList::Clear()
{
    m_vectors.clear();
    m_cursor = 0;
}
