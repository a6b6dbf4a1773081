#pragma once

#include "button/commands/VoCmdList.h"
#include "button/commands/VoDammy.h"
#include "button/keys/VoVkName.h"
#include "library/containers/VoLinkList.h"
#include "library/text/VoTextLexer.h"

#include <cstdint>

class VoRmfunc;

// The lists one settings text fills. A list that is not given is replaced by
// a do-nothing list whose section is skipped.
struct CmdListSet
{
    VoRmfunc* registry; // APP entries and group names
    VoCmdList* rhythm;
    VoCmdList* keyEvent;
    VoCmdList* launch;
    VoCmdList* action;
    VoCmdList* wheelKey;
};

// Reads the button settings text into the command lists and the APP entries.
// One object parses one file; it reports no syntax errors: what it does not
// understand it skips.
class CCmdParser : public VoTextLexer
{
public:
    explicit CCmdParser(const CmdListSet& lists);
    ~CCmdParser();

    // 0 when the file cannot be opened: nothing is changed then, so a
    // reload that meets a locked or half-renamed file keeps the lists it
    // had. Otherwise every list and the APP entries are emptied and refilled,
    // the hotkey of the last CONFIG HOTKEY line (0 when none) goes to
    // `hotkey`, and the result is 1.
    int Parse(const char* path, int32_t* hotkey);

    // Appends one key step to the step list of the KEYEVENT line being read.
    void AddKeyStep(int code, int number, int press, int release);

    // Decimal digits up to the first other character (0 when none); a value
    // past the int32 range saturates.
    static int32_t ToNumber(const char* text);

private:
    struct Entry
    {
        char name[1024];
        // KEYEVENT
        int32_t code;
        int32_t number;
        // LAUNCH
        int32_t kind;
        char file[1031];
        char parameters[1031];
        // ACTION and CONFIG
        char type1[32];
        char name1[32];
        char type2[32];
        char name2[32];
        char text[1024];
        // WHEELKEY
        int32_t pattern;
        int32_t button;
        int32_t complete;
    };

    bool HandleToken(int kind, const char* text, uint32_t previous, uint32_t ending);
    bool KeyEventStep(int kind, const char* text, uint32_t previous, uint32_t ending);
    bool LaunchStep(int kind, const char* text);
    bool ActionStep(int kind, const char* text);
    bool WheelStep(int kind, const char* text);
    bool ConfigStep(int kind, const char* text);
    bool AppStep(int kind, const char* text);
    void EndOfLine();
    VoCmdList* ListNamed(const char* name) const;

    CmdListSet m_lists;
    VoDammy m_dammy;
    VoVkName m_keys;
    VoLinkList m_steps;
    int m_section;
    int32_t m_group;
    Entry m_entry;
    char m_entryName[1024];
    int32_t m_appIds[16];
    uint32_t m_appCount;
    int32_t m_hotkey;
};
