/*
 * Tests VoTextLexer by writing text to a temporary file and comparing each token, with its kind
 * and both delimiters, against expected tables. LexerFile owns the file and reads tokens until
 * TK_EOF, checking that EOF leaves the outputs unwritten and repeats. Further tests cover line
 * pieces, the token length cap, Shift-JIS text under code page 932, the conversions at buffer
 * limits, and reopening after Close.
 */
#include "library/text/VoTextLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One token as ReadToken reports it; previous and ending are the delimiters around it, 0 at a
// line's start or end.
struct Tok
{
    int kind;
    std::string text;
    uint32_t previous, ending;
    bool operator==(const Tok& o) const
    {
        return kind == o.kind && text == o.text && previous == o.previous && ending == o.ending;
    }
};

std::ostream& operator<<(std::ostream& os, const Tok& t)
{
    return os << "{" << t.kind << ", \"" << t.text << "\", " << t.previous << ", " << t.ending
              << "}";
}

// Writes `content` to a temporary file and reads all its tokens (EOF ends).
class LexerFile
{
public:
    explicit LexerFile(const std::string& content)
    {
        char dir[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        GetTempFileNameA(dir, "vtl", 0, m_path);
        // Written in binary so "\r\n" reaches the file unchanged and the lexer's text mode has to
        // handle it.
        FILE* f = fopen(m_path, "wb");
        fwrite(content.data(), 1, content.size(), f);
        fclose(f);
    }
    ~LexerFile() { DeleteFileA(m_path); }
    std::vector<Tok> Tokens()
    {
        VoTextLexer lexer;
        EXPECT_EQ(1, lexer.Open(m_path));
        std::vector<Tok> out;
        // The guard stops a lexer that never returns TK_EOF from looping forever.
        for (int guard = 0; guard < 10000; ++guard) {
            char text[1024];
            // 0xEEEE marks outputs that ReadToken did not write.
            uint32_t previous = 0xEEEE, ending = 0xEEEE;
            int kind = lexer.ReadToken(text, &previous, &ending);
            if (kind == TK_EOF) {
                EXPECT_STREQ("", text);
                EXPECT_EQ(0xEEEEu, previous) << "EOF writes no delimiters";
                EXPECT_EQ(TK_EOF, lexer.ReadToken(text)) << "EOF repeats";
                break;
            }
            out.push_back({kind, text, previous, ending});
        }
        return out;
    }
    const char* Path() const { return m_path; }

private:
    char m_path[MAX_PATH];
};

// End-of-line token for lines whose last main scan ended at the terminator; Eol(d) builds the one
// for a line whose last scan ended at d.
const Tok kEol = {TK_EOL, "", 0, 0};

Tok Eol(uint32_t previous)
{
    return {TK_EOL, "", previous, 0};
}

struct LineCase
{
    const char* line;
    std::vector<Tok> tokens;
};

TEST(VoTextLexer, ClassifiesTokensOfOneLine)
{
    // Rows worth noting: blanks inside a name are dropped (A b c). A quoted text keeps inner and
    // trailing blanks but loses leading ones, and text before a quote is lost (x"y"). An unclosed
    // quote gives TK_VALUE, and a single slash also starts a comment. In a,,b the empty token
    // between the commas is TK_PLAIN.
    const LineCase cases[] = {
        {"[KEYEVENT]", {{TK_SECTION, "KEYEVENT", '[', ']'}, Eol('[')}},
        {"Copy = VK_CONTROL+VK_C",
         {{TK_NAME, "Copy", 0, '='},
          {TK_VALUE, "VK_CONTROL", '=', '+'},
          {TK_VALUE, "VK_C", '+', 0},
          kEol}},
        {"WHEELKEY::Mid, KEYEVENT::Copy",
         {{TK_PREFIX, "WHEELKEY", 0, ':'},
          {TK_DBLCOLON, "Mid", ':', ','},
          {TK_PREFIX, "KEYEVENT", ',', ':'},
          {TK_DBLCOLON, "Copy", ':', 0},
          kEol}},
        {"Mid = RNDWHEEL(3):AV",
         {{TK_NAME, "Mid", 0, '='},
          {TK_VALUE, "RNDWHEEL", '=', '('},
          {TK_PAREN, "3", '(', ')'},
          {TK_PLAIN, "", ')', ':'},
          {TK_COLON, "AV", ':', 0},
          kEol}},
        {"A b c = d", {{TK_NAME, "Abc", 0, '='}, {TK_VALUE, "d", '=', 0}, kEol}},
        {"\"a b\"", {{TK_QUOTED, "a b", '"', '"'}, Eol('"')}},
        {"\"  a b  \"", {{TK_QUOTED, "a b  ", '"', '"'}, Eol('"')}},
        {"x\"y\"", {{TK_QUOTED, "y", '"', '"'}, Eol('"')}},
        {"\"open a b", {{TK_VALUE, "open a b", '"', 0}, Eol('"')}},
        {"// note", {{TK_COMMENT, "// note", '/', 0}, Eol('/')}},
        {"/ note", {{TK_COMMENT, "// note", '/', 0}, Eol('/')}},
        {"x = 1 // tail",
         {{TK_NAME, "x", 0, '='},
          {TK_VALUE, "1", '=', '/'},
          {TK_COMMENT, "// tail", '/', 0},
          Eol('/')}},
        {"x/y", {{TK_VALUE, "x", 0, '/'}, {TK_VALUE, "y", '/', 0}, kEol}},
        {"[ APP ]", {{TK_SECTION, "APP", '[', ']'}, Eol('[')}},
        {"[A=B]", {{TK_SECTION, "A=B", '[', ']'}, Eol('[')}},
        {"ab[cd]", {{TK_VALUE, "ab", 0, '['}, {TK_SECTION, "cd", '[', ']'}, Eol(']')}},
        {"f(a,b",
         {{TK_VALUE, "f", 0, '('}, {TK_PAREN, "a", '(', ','}, {TK_PAREN, "b", ',', 0}, kEol}},
        {"a)b", {{TK_VALUE, "a", 0, ')'}, {TK_PAREN, "b", ')', 0}, kEol}},
        {"k>v w>z", {{TK_ANGLE, "vw", '>', '>'}, {TK_ANGLE, "z", '>', 0}, kEol}},
        {"a:b", {{TK_VALUE, "a", 0, ':'}, {TK_COLON, "b", ':', 0}, kEol}},
        {"@run x, @y", {{TK_AT_FIRST, "@runx", 0, ','}, {TK_AT, "@y", ',', 0}, kEol}},
        {"@n = 1", {{TK_AT_FIRST, "@n", 0, '='}, {TK_VALUE, "1", '=', 0}, kEol}},
        {"a,,b",
         {{TK_VALUE, "a", 0, ','}, {TK_PLAIN, "", ',', ','}, {TK_VALUE, "b", ',', 0}, kEol}},
        {"   \t ", {kEol}},
    };
    for (const LineCase& c : cases) {
        // A newline is appended so each case is read as one whole line.
        LexerFile f(std::string(c.line) + "\n");
        EXPECT_EQ(c.tokens, f.Tokens()) << c.line;
    }
}

TEST(VoTextLexer, LinesEndInEolAndDepthResetsEachLine)
{
    // The empty lines give no tokens, and "\r\n" ends c like "\n". The unterminated d still gets
    // an end-of-line. b is TK_PAREN, but c is not, because the depth restarts on each line.
    LexerFile f("a(b\n\n\nc\r\nd");
    std::vector<Tok> expect = {{TK_VALUE, "a", 0, '('},
                               {TK_PAREN, "b", '(', 0},
                               kEol,
                               {TK_VALUE, "c", 0, 0},
                               kEol,
                               {TK_VALUE, "d", 0, 0},
                               kEol};
    EXPECT_EQ(expect, f.Tokens());
}

TEST(VoTextLexer, EmptyFileAndUnopenedLexerGiveEof)
{
    // ReadLine skips both empty lines, so the first token is already TK_EOF.
    LexerFile f("\n\n");
    EXPECT_TRUE(f.Tokens().empty());
    // On a lexer that was never opened, ReadToken returns TK_EOF and clears the text.
    VoTextLexer closed;
    char text[1024] = "junk";
    EXPECT_EQ(TK_EOF, closed.ReadToken(text));
    EXPECT_STREQ("", text);
    EXPECT_EQ(0, closed.Open("C:\\no\\such\\file.txt"));
}

TEST(VoTextLexer, OpenRefusesSecondOpen)
{
    LexerFile f("a");
    VoTextLexer lexer;
    ASSERT_EQ(1, lexer.Open(f.Path()));
    // A second Open fails while the stream is open, and succeeds again after Close.
    EXPECT_EQ(0, lexer.Open(f.Path()));
    lexer.Close();
    EXPECT_EQ(1, lexer.Open(f.Path()));
}

TEST(VoTextLexer, LongLineArrivesInPieces)
{
    // 1500 letters arrive as a 1022-byte piece and then the remaining 478.
    LexerFile f(std::string(1500, 'x') + "\n");
    VoTextLexer lexer;
    ASSERT_EQ(1, lexer.Open(f.Path()));
    const wchar_t* first = lexer.ReadLine();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1022u, wcslen(first));
    const wchar_t* second = lexer.ReadLine();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(478u, wcslen(second));
    EXPECT_EQ(nullptr, lexer.ReadLine());
}

TEST(VoTextLexer, OverLongTokenIsCutAt511)
{
    std::string letters;
    for (int i = 0; i < 600; ++i)
        letters += char('a' + i % 26);
    LexerFile f(letters + "\n");
    std::vector<Tok> t = f.Tokens();
    // For 600 letters: 511 go in the first token, the letter at index 511 is consumed as its
    // ending, the 88 from index 512 form the second token, and then comes the end of line.
    ASSERT_EQ(3u, t.size());
    EXPECT_EQ(letters.substr(0, 511), t[0].text);
    EXPECT_EQ(static_cast<uint32_t>(letters[511]), t[0].ending);
    EXPECT_EQ(letters.substr(512), t[1].text);
    EXPECT_EQ(TK_EOL, t[2].kind);
}

TEST(VoTextLexer, ShiftJisTokensRoundTrip)
{
    ASSERT_EQ(932u, GetACP());
    // "表" and "ソ" end in 0x5C, "ポ" in 0x7C: none of them splits a token.
    LexerFile f("表示 = ソポ,\"ポ ソ\"\n");
    std::vector<Tok> expect = {{TK_NAME, "表示", 0, '='},
                               {TK_VALUE, "ソポ", '=', ','},
                               {TK_QUOTED, "ポ ソ", '"', '"'},
                               Eol('"')};
    EXPECT_EQ(expect, f.Tokens());
}

TEST(VoTextLexer, ScanUntilWithOwnSet)
{
    wchar_t token[512];
    uint32_t ending = 99;
    const wchar_t* text = L" 1, 2 ,3";
    // The leading blank is skipped, and p then points just after the first comma.
    const wchar_t* p = VoTextLexer::ScanUntil(text, L",", token, &ending);
    EXPECT_STREQ(L"1", token);
    EXPECT_EQ(uint32_t(','), ending);
    p = VoTextLexer::ScanUntil(p, L",", token, &ending);
    EXPECT_STREQ(L"2", token);
    p = VoTextLexer::ScanUntil(p, L",", token, &ending);
    // The last piece ends at the terminator with ending 0 and a non-null position; only the scan
    // after it returns null and an empty token.
    EXPECT_STREQ(L"3", token);
    EXPECT_EQ(0u, ending);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(nullptr, VoTextLexer::ScanUntil(p, L",", token, &ending));
    EXPECT_STREQ(L"", token);
    EXPECT_EQ(nullptr, VoTextLexer::SkipBlanks(L" \t "));
}

TEST(VoTextLexer, ConversionsCutAtWholeCharacters)
{
    ASSERT_EQ(932u, GetACP());
    struct NarrowCase
    {
        std::wstring text;
        int room;
        std::string expect;
    };
    // room includes the terminator, so 64 keeps 63 letters and 3 keeps "ab". A two-byte character
    // that does not fit whole is left out: 6 bytes hold two of them and the terminator, and 7 hold
    // all three.
    const NarrowCase narrow[] = {
        {std::wstring(100, L'a'), 64, std::string(63, 'a')},
        {L"abc", 4, "abc"},
        {L"abc", 3, "ab"},
        // Two-byte characters never lose their trail byte.
        {L"\x8868\x8868\x8868", 6, "表表"},
        {L"\x8868\x8868\x8868", 7, "表表表"},
        {L"a\x8868", 3, "a"},
        {L"x", 1, ""},
    };
    for (const NarrowCase& c : narrow) {
        // Eight extra '#' entries past room reveal any write beyond the limit.
        std::vector<char> buffer(c.room + 8, '#');
        VoTextLexer::ToNarrow(c.text.c_str(), buffer.data(), c.room);
        EXPECT_EQ(c.expect, buffer.data()) << c.room;
        EXPECT_EQ('#', buffer[c.room]) << "wrote past the buffer";
    }
    struct WideCase
    {
        std::string text;
        int room;
        std::wstring expect;
    };
    // Here room counts wide characters: "表ソ" needs 3 with the terminator, so room 2 keeps only 表.
    const WideCase wide[] = {
        {"abcdef", 4, L"abc"},
        {"表ソ", 3, L"\x8868\x30BD"},
        {"表ソ", 2, L"\x8868"},
        {"abc", 4, L"abc"},
    };
    for (const WideCase& c : wide) {
        std::vector<wchar_t> buffer(c.room + 8, L'#');
        VoTextLexer::ToWide(c.text.c_str(), buffer.data(), c.room);
        EXPECT_EQ(c.expect, buffer.data()) << c.text;
        EXPECT_EQ(L'#', buffer[c.room]) << "wrote past the buffer";
    }
}

} // namespace

namespace {

// The lines ReadLine hands out for a file, as ANSI text again.
std::vector<std::string> Pieces(const std::string& content)
{
    LexerFile f(content);
    VoTextLexer lexer;
    EXPECT_EQ(1, lexer.Open(f.Path()));
    std::vector<std::string> out;
    while (const wchar_t* line = lexer.ReadLine()) {
        // A 2048-byte buffer is larger than any 1022-byte piece, so converting back never shortens
        // a piece.
        char narrow[2048];
        out.push_back(VoTextLexer::ToNarrow(line, narrow, sizeof(narrow)));
    }
    return out;
}

} // namespace

TEST(VoTextLexer, LongLineIsNeverCutInsideADoubleByteCharacter)
{
    ASSERT_EQ(932u, GetACP());
    // Trail bytes 0x40, 0x5B and 0x5D read alone are "@", "[" and "]".
    struct Case
    {
        size_t letters;
        const char* tail;
        std::vector<std::string> pieces;
    };
    // 1021 letters plus a two-byte character would cut between its bytes at 1022, so the lead byte
    // moves to the second piece. With 1022 letters the cut already falls before the character.
    const std::string a1021(1021, 'a'), a1020(1020, 'a');
    const Case cases[] = {
        {1021, "ーb", {a1021, "ーb"}},
        {1021, "院b", {a1021, "院b"}},
        {1021, "云b", {a1021, "云b"}},
        // The pair ends exactly at the cut: nothing moves.
        {1020, "ーb", {a1020 + "ー", "b"}},
        {1022, "ーb", {std::string(1022, 'a'), "ーb"}},
    };
    for (const Case& c : cases) {
        std::string line = std::string(c.letters, 'a') + c.tail;
        EXPECT_EQ(c.pieces, Pieces(line + "\n")) << c.letters << " " << c.tail;
    }
    // A token of the second piece is the whole text, not a section or an at sign.
    LexerFile f(a1021 + "ー]b\n");
    // The 1021 letters yield a 511-letter token, a 509-letter one after the letter consumed as its
    // ending, and an end of line. So t[3] is the second piece's first token: ー ending at ']'.
    std::vector<Tok> t = f.Tokens();
    ASSERT_GE(t.size(), 4u);
    EXPECT_EQ((Tok{TK_VALUE, "ー", 0, ']'}), t[3]);
}

TEST(VoTextLexer, ReopenedLexerStartsAtTheFirstToken)
{
    // Closed after the first token of a line, after a whole line, and at the end.
    struct Case
    {
        const char* content;
        int readBeforeClose;
    };
    const Case cases[] = {{"a,b\nc\n", 1}, {"a,b\nc\n", 3}, {"[s] x\n", 1}, {"a\n", 3}};
    for (const Case& c : cases) {
        LexerFile f(c.content);
        VoTextLexer lexer;
        ASSERT_EQ(1, lexer.Open(f.Path()));
        char text[1024];
        for (int i = 0; i < c.readBeforeClose; ++i)
            lexer.ReadToken(text);
        lexer.Close();
        ASSERT_EQ(1, lexer.Open(f.Path()));
        uint32_t previous = 0xEEEE, ending = 0xEEEE;
        // After reopening, the first token must equal the first token a fresh lexer reads from the
        // same file, delimiters included.
        const int kind = lexer.ReadToken(text, &previous, &ending);
        const Tok first = f.Tokens().front();
        EXPECT_EQ(first, (Tok{kind, text, previous, ending}))
            << c.content << " after " << c.readBeforeClose;
    }
}
