/*
 * Opens the mini-game tables' XML files and turns their one-letter attributes into numbers.
 */
#include "client/MapMgr/minigame/MiniGameXml.h"

#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <cstring>

IKepXmlParser* OpenMiniGameXml(const char* path, const char* reader)
{
    IKepXmlParser* parser = IKepXmlParserFactory::OpenFromFile(path, "set");
    if (parser == nullptr)
        KepTraceA("[%s] Failed to open XML file (%s).\n", reader, path);
    return parser;
}

int ReadLetter(IKepXmlParser* parser, const char* name)
{
    char text[8] = {};
    // The buffer holds more than one letter so that longer values show: "AB" gives -1, "C" gives
    // 2.
    if (!parser->QueryString(name, text, sizeof text) || strlen(text) != 1)
        return -1;
    return text[0] >= 'A' && text[0] <= 'Z' ? text[0] - 'A' : -1;
}
