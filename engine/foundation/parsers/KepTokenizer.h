#pragma once

// Splits a text in place at a separator character, for the array readers of the INI and XML
// parsers. An empty piece between two separators is skipped, while one at the start is kept.
class KepTokenizer
{
public:
    KepTokenizer();

    void SetText(char* text);
    // The next piece (its separator overwritten by 0), or null when the text is used up.
    char* NextToken(char separator);

    // Pieces through strtol (base 0) or atof until count values or no piece; the number stored.
    static int QueryInts(int* out, int count, char separator, char* text);
    static int QueryFloats(float* out, int count, char separator, char* text);

private:
    char* m_token;
    char* m_cursor;
};
