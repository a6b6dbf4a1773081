/*
 * Splits a text file in the system ANSI code page into classified tokens. ReadLine fetches the
 * next non-empty line in pieces of at most 1022 bytes, widens it and keeps a copy in m_lines for
 * m_position to walk. NextToken cuts one token at the delimiters, rescanning to a narrower stop
 * set after a quote, '>', '[' or '/'. ReadToken classifies the token from the delimiters before
 * and after it, the parenthesis depth and its place in the line. ToWide and ToNarrow convert
 * without splitting a character, because tokens reach the caller in ANSI again.
 */
#include "library/text/VoTextLexer.h"

#include <cstring>
#include <cwchar>

namespace {
// Characters that end an unquoted token; blanks inside a token are dropped rather than ending it.
const wchar_t kDelimiters[] = L"[]=,+-:()/\">";
// Longest token ScanUntil stores, leaving room for the terminator in a 512-character buffer.
const size_t kTokenMax = 511;
// Longest piece of a line that one read takes.
const size_t kPieceMax = 1022;

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}
} // namespace

VoTextLexer::VoTextLexer()
    : m_stream(nullptr), m_position(nullptr), m_lineDelimiter(0), m_delimiters(kDelimiters),
      m_previous(0), m_current(0), m_depth(0), m_count(0)
{
    m_line[0] = 0;
    m_wideLine[0] = 0;
    m_token[0] = 0;
    m_scratch[0] = 0;
}

VoTextLexer::~VoTextLexer()
{
    Close();
}

int VoTextLexer::Open(const char* path)
{
    if (m_stream || !path) return 0;
    if (m_file.Set(nullptr, path) != 0) return 0;
    m_stream = fopen(m_file.m_path, "r");
    return m_stream ? 1 : 0;
}

// Resets the per-line state along with the stream, so Open may be called again and ReadToken
// starts on a fresh line. The stored lines are freed, which is why m_position is cleared with
// them.
void VoTextLexer::Close()
{
    if (m_stream) fclose(m_stream);
    m_stream = nullptr;
    m_lines.clear();
    m_position = nullptr;
    m_lineDelimiter = 0;
    // A reopened lexer starts at a fresh line, not in the middle of the last
    // file's line.
    m_previous = m_current = 0;
    m_depth = m_count = 0;
    m_token[0] = 0;
}

// Lines holding only a newline are skipped. A line of blanks is still returned and later yields
// just an end-of-line token. In text mode the CRT turns \r\n into \n, so stripping the newline
// also removes the carriage return.
const wchar_t* VoTextLexer::ReadLine()
{
    m_line[0] = 0;
    if (!m_stream) return nullptr;
    for (;;) {
        if (!fgets(m_line, kPieceMax + 1, m_stream)) {
            m_line[0] = 0;
            break;
        }
        if (m_line[0] != 0 && m_line[0] != '\n') break;
    }
    size_t l = strlen(m_line);
    if (l && m_line[l - 1] == '\n') {
        m_line[--l] = 0;
    } else if (l == kPieceMax) {
        // The piece was cut by the buffer, maybe between a lead byte and its
        // trail byte; a trail byte read on its own would pass for ASCII
        // ("@", "[", "]"). Leave the lead byte to the next piece.
        size_t i = 0;
        // Walks from the start by character length. For 1021 'a' plus a two-byte character, the
        // piece is 1021 letters and a lead byte; the walk ends at 1023, past l = 1022, so the lead
        // byte is pushed back. When the pair ends exactly at 1022, the walk stops at l and nothing
        // moves.
        while (i < l)
            i += IsDBCSLeadByte(static_cast<BYTE>(m_line[i])) ? 2 : 1;
        if (i > l && ungetc(static_cast<unsigned char>(m_line[l - 1]), m_stream) != EOF)
            m_line[--l] = 0;
    }
    // Null only at end of file, since empty lines were skipped above.
    if (l == 0) return nullptr;
    ToWide(m_line, m_wideLine, 1023);
    size_t wl = wcslen(m_wideLine);
    // The line is copied into m_lines so that m_position stays valid while m_wideLine is reused;
    // the copies live until Close.
    std::unique_ptr<wchar_t[]> copy(new wchar_t[wl + 1]);
    wmemcpy(copy.get(), m_wideLine, wl + 1);
    m_lines.push_back(std::move(copy));
    return m_wideLine;
}

// Here n counts wide characters including the terminator. Text that fits is converted in one call.
// Otherwise bytes are taken one character at a time, a lead byte per VoPathname::IsLeadAt taking
// its trail with it, while the total stays within n - 1. For example, "abcdef" with n = 4 gives
// "abc".
wchar_t* VoTextLexer::ToWide(const char* text, wchar_t* buffer, int n)
{
    if (n <= 0) return buffer;
    int need = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (need > 0 && need <= n) {
        MultiByteToWideChar(CP_ACP, 0, text, -1, buffer, n);
        return buffer;
    }
    // Too long: take whole characters while they and the terminator fit.
    int bytes = 0, wide = 0;
    while (text[bytes]) {
        int step = VoPathname::IsLeadAt(text + bytes) ? 2 : 1;
        int w = MultiByteToWideChar(CP_ACP, 0, text + bytes, step, nullptr, 0);
        // A byte that converts to nothing still counts as one unit so the walk moves on.
        if (w <= 0) w = 1;
        if (wide + w > n - 1) break;
        wide += w;
        bytes += step;
    }
    int done = bytes ? MultiByteToWideChar(CP_ACP, 0, text, bytes, buffer, n - 1) : 0;
    buffer[done > 0 ? done : 0] = 0;
    return buffer;
}

// Same scheme in the other direction: n counts bytes including the terminator, and a surrogate
// pair is measured as one unit so it is never split. For example, "a表" with n = 3 needs 4 bytes;
// 'a' fits, but the two-byte 表 would make 3 > 2, so the result is "a".
char* VoTextLexer::ToNarrow(const wchar_t* text, char* buffer, int n)
{
    if (n <= 0) return buffer;
    int need = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (need > 0 && need <= n) {
        WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, n, nullptr, nullptr);
        return buffer;
    }
    int chars = 0, bytes = 0;
    while (text[chars]) {
        int step = (IS_HIGH_SURROGATE(text[chars]) && IS_LOW_SURROGATE(text[chars + 1])) ? 2 : 1;
        int b = WideCharToMultiByte(CP_ACP, 0, text + chars, step, nullptr, 0, nullptr, nullptr);
        if (b <= 0) b = 1;
        if (bytes + b > n - 1) break;
        bytes += b;
        chars += step;
    }
    int done =
        chars ? WideCharToMultiByte(CP_ACP, 0, text, chars, buffer, n - 1, nullptr, nullptr) : 0;
    buffer[done > 0 ? done : 0] = 0;
    return buffer;
}

// Returns null both for a null position and when only blanks remain; callers use this to detect
// the end of a line.
const wchar_t* VoTextLexer::SkipBlanks(const wchar_t* position)
{
    if (!position) return nullptr;
    while (IsBlank(*position))
        ++position;
    return *position ? position : nullptr;
}

// Blanks are skipped first and, except in a quoted scan, dropped from inside the token, so "A b c"
// gives "Abc". The stop character goes to ending and is consumed. After 511 stored characters
// without a stop, the next character is reported as ending and skipped as well. At the terminator,
// ending is 0 and the terminator's position is returned, so the next scan gives null.
const wchar_t* VoTextLexer::ScanUntil(const wchar_t* position, const wchar_t* set, wchar_t* token,
                                      uint32_t* ending)
{
    token[0] = 0;
    const wchar_t* p = SkipBlanks(position);
    if (!p) {
        *ending = 0;
        return nullptr;
    }
    // Only a quoted text keeps its blanks.
    bool keepBlanks = set[0] == L'"' && set[1] == 0;
    size_t n = 0;
    for (size_t i = 0; *p && i < kTokenMax; ++i, ++p) {
        if (wcschr(set, *p)) {
            token[n] = 0;
            *ending = *p;
            return p + 1;
        }
        if (keepBlanks || !IsBlank(*p)) token[n++] = *p;
    }
    token[n] = 0;
    *ending = *p;
    return *p ? p + 1 : p;
}

wchar_t VoTextLexer::PeekChar() const
{
    return m_position ? *m_position : 0;
}

// Returns the delimiter that ends the token, and puts in previous the one that ended the last main
// scan. A quote or '>' discards any text before it and rescans to the matching character, so x"y"
// gives y and k>v w>z gives vw. '[' and '/' do this only when nothing precedes them; otherwise
// they simply end the token.
uint32_t VoTextLexer::NextToken(uint32_t* previous)
{
    *previous = m_lineDelimiter;
    uint32_t d = 0;
    m_position = ScanUntil(m_position, m_delimiters, m_token, &d);
    // Kept as the next token's previous even when a rescan below stops elsewhere. That is why a
    // line ending after a quoted text reports '"' before its end-of-line.
    m_lineDelimiter = d;
    switch (d) {
    case L'"':
        *previous = L'"';
        m_position = ScanUntil(m_position, L"\"", m_token, &d);
        return d;
    case L'>':
        *previous = L'>';
        m_position = ScanUntil(m_position, L">", m_token, &d);
        return d;
    case L'[':
        if (m_token[0]) return d;
        *previous = L'[';
        m_position = ScanUntil(m_position, L"]", m_token, &d);
        return d;
    case L'/': {
        if (m_token[0]) return d;
        const wchar_t* rest = m_position ? m_position : L"";
        // Skips the second slash of //, so "// note" and "/ note" both become "// note". The copy
        // is capped at 509 characters so the two slashes and the terminator still fit in 512.
        if (*rest == L'/') ++rest;
        *previous = L'/';
        // The comment keeps the rest of its line as written.
        size_t l = wcslen(rest);
        if (l > kTokenMax - 2) l = kTokenMax - 2;
        m_token[0] = L'/';
        m_token[1] = L'/';
        wmemcpy(m_token + 2, rest, l);
        m_token[2 + l] = 0;
        // Consumes the rest of the line and returns 0, so the next token is the end of line.
        m_position = rest + wcslen(rest);
        return 0;
    }
    default:
        return d;
    }
}

// A new line is read only after a token that ended the line (ending 0, empty token), and all
// per-line state restarts there. At end of file the text is emptied and the delimiter outputs are
// left untouched.
int VoTextLexer::ReadToken(char* text, uint32_t* previous, uint32_t* ending)
{
    if (m_current == 0 && m_token[0] == 0) {
        const wchar_t* line = ReadLine();
        if (!line) {
            text[0] = 0;
            m_position = nullptr;
            return TK_EOF;
        }
        m_position = m_lines.back().get();
        m_lineDelimiter = 0;
        m_current = m_previous = 0;
        m_depth = m_count = 0;
    }
    m_previous = m_current;
    m_current = NextToken(&m_previous);

    bool comment = false, quoted = false, doubleColon = false, atFirst = false, atLater = false;
    // In A::B the empty token between the colons is not reported. The token after it is fetched at
    // once and becomes TK_DBLCOLON, while A was already reported as TK_PREFIX by peeking at the
    // second colon.
    if (m_previous == L'/' && m_token[0] == L'/' && m_token[1] == L'/') {
        comment = true;
    } else if (m_previous == L'"' && m_current == L'"') {
        quoted = true;
    } else if (m_previous == L':' && m_current == L':' && m_token[0] == 0) {
        m_current = NextToken(&m_previous);
        doubleColon = true;
    } else if (m_token[0] == L'@') {
        (m_count == 0 ? atFirst : atLater) = true;
    }
    // Depth follows the delimiter before each token, so in f(a,b both a and b are inside. It is
    // not clamped: in a)b, b is at depth -1, which also counts as inside.
    if (m_previous == L'(') ++m_depth;
    if (m_previous == L')') --m_depth;

    int kind;
    // The order of these tests settles overlaps. In Mid = RNDWHEEL(3):AV, the empty token between
    // ')' and ':' falls through to TK_PLAIN, and AV, after ':', is TK_COLON.
    if (m_current == 0 && m_token[0] == 0)
        kind = TK_EOL;
    else if (comment)
        kind = TK_COMMENT;
    else if (quoted)
        kind = TK_QUOTED;
    else if (doubleColon)
        kind = TK_DBLCOLON;
    else if (atFirst)
        kind = TK_AT_FIRST;
    else if (m_previous == L'[' && m_current == L']')
        kind = TK_SECTION;
    else if (m_current == L'=')
        kind = TK_NAME;
    else if (m_previous == L'>')
        kind = TK_ANGLE;
    else if (m_previous == L':')
        kind = TK_COLON;
    else if (m_depth != 0)
        kind = TK_PAREN;
    else if (m_token[0])
        kind = (m_current == L':' && PeekChar() == L':') ? TK_PREFIX : atLater ? TK_AT : TK_VALUE;
    else
        kind = TK_PLAIN;

    if (previous) *previous = m_previous;
    if (ending) *ending = m_current;
    // The caller gets at most 1022 bytes plus a terminator.
    ToNarrow(m_token, text, 1023);
    // Counted per line, so only a leading token starting with @ is TK_AT_FIRST.
    ++m_count;
    return kind;
}
