#pragma once

#include "library/files/VoPathname.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

// Token kinds returned by VoTextLexer::ReadToken.
enum VoTokenKind
{
    TK_EOF = 0,
    TK_PLAIN = 1,
    TK_COMMENT = 2,
    TK_NAME = 3,
    TK_EOL = 4,
    TK_SECTION = 5,
    TK_VALUE = 6,
    TK_PAREN = 7,
    TK_COLON = 8,
    TK_DBLCOLON = 9,
    TK_PREFIX = 10,
    TK_QUOTED = 11,
    TK_ANGLE = 14,
    TK_AT = 15,
    TK_AT_FIRST = 16,
};

// Reads a text file in the system code page line by line and cuts each line
// into tokens at a fixed set of delimiters, classifying every token.
class VoTextLexer
{
public:
    VoTextLexer();
    ~VoTextLexer();
    VoTextLexer(const VoTextLexer&) = delete;
    VoTextLexer& operator=(const VoTextLexer&) = delete;

    int Open(const char* path);
    void Close();
    // The next token as ANSI text (1,024 bytes) and its kind; the delimiter
    // before and after it go to the outputs that are given (not at TK_EOF).
    int ReadToken(char* text, uint32_t* previous = nullptr, uint32_t* ending = nullptr);
    // The next non-empty line as wide text, or null at the end of the file.
    const wchar_t* ReadLine();

    // Conversions that never write past n and never cut a character in two.
    static wchar_t* ToWide(const char* text, wchar_t* buffer, int n);
    static char* ToNarrow(const wchar_t* text, char* buffer, int n);
    // Scans one token (at most 511 characters) from `position` up to a
    // character of `set`; the position after it, or null when only blanks
    // remain. `token` holds 512 characters.
    static const wchar_t* ScanUntil(const wchar_t* position, const wchar_t* set, wchar_t* token,
                                    uint32_t* ending);
    static const wchar_t* SkipBlanks(const wchar_t* position);
    wchar_t PeekChar() const;

private:
    uint32_t NextToken(uint32_t* previous);

    VoPathname m_file;
    FILE* m_stream;
    char m_line[1024];
    wchar_t m_wideLine[1024];

    std::vector<std::unique_ptr<wchar_t[]>> m_lines;
    const wchar_t* m_position; // in the current line; null when none
    uint32_t m_lineDelimiter;
    const wchar_t* m_delimiters;

    uint32_t m_previous;
    uint32_t m_current;
    int32_t m_depth;
    int32_t m_count;
    wchar_t m_token[512];
    wchar_t m_scratch[512];
};
