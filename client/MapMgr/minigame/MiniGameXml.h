#pragma once

class IKepXmlParser;

// What the mini-game tables share in reading their encrypted XML files.

// The file read with the extension "set"; null, traced "[<reader>] Failed to open XML file
// (<path>).", when it cannot be opened or parsed.
IKepXmlParser* OpenMiniGameXml(const char* path, const char* reader);

// The attribute as one letter from "A": 0 for "A", 1 for "B", ...; -1 when it is missing, empty,
// longer than one letter (the tables read it into a two-character buffer) or no capital.
int ReadLetter(IKepXmlParser* parser, const char* name);
