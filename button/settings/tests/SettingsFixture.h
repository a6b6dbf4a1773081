/*
 * Lets the settings parser tests run without a plug-in: a registry object, the set of lists the
 * parser fills, a byte-level copy of a list's records, and helpers that write, read and locate
 * files. Tests build a ButtonLists, hand Set() to the parser, then compare AllRecords with the
 * bytes they expect.
 */
#pragma once

#include "button/commands/VoAction.h"
#include "button/commands/VoLaunch.h"
#include "button/settings/CCmdParser.h"
#include "library/plugin/VoRmfunc.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

// The APP entries and group names of a plug-in, without the plug-in.
class TestRegistry : public VoRmfunc
{
public:
    // Every plug-in hook answers 0 or -1 and does nothing; only the entry and group storage of
    // VoRmfunc is used.
    int32_t OnCallback(intptr_t, intptr_t) override { return 0; }
    int OnHostMessage(uint32_t, WPARAM, LPARAM) override { return 0; }
    int OnThreadMessage(uint32_t, WPARAM, LPARAM) override { return 0; }
    int Query(PluginRequest*) override { return -1; }
    int OpenSettings(PluginRequest*) override { return -1; }
    int Stop(PluginRequest*) override { return -1; }
    int Start(PluginRequest*) override { return -1; }
    int Transfer(PluginRequest*) override { return -1; }
};

// The four lists a settings text fills, as the plug-in connects them.
struct ButtonLists
{
    TestRegistry registry;
    VoCmdList keyEvent{9, "KeyEvent"};
    VoLaunch launch{nullptr};
    VoAction action;
    VoCmdList wheelKey{19, "Whkey"};

    // The rhythm list is left null, so the parser uses its do-nothing list there and skips that
    // section.
    CmdListSet Set() { return {&registry, nullptr, &keyEvent, &launch, &action, &wheelKey}; }
};

// One record of a list as the tests compare it.
struct Record
{
    std::string name;
    int32_t group;
    uint32_t size;
    std::vector<uint8_t> elements;
};

// Walks the entries in list order, so tests index records by position; each element block is
// copied as elementSize times elementCount bytes.
inline std::vector<Record> AllRecords(VoCmdList& list)
{
    std::vector<Record> records;
    VoLockedList& set = list.AllEntries();
    for (LinkNode* node = set.GetFirst(); node; node = set.GetNext(node)) {
        const CmdRecordHead* head = static_cast<const CmdRecordHead*>(set.GetData(node));
        const CmdElements* elements = VoCmdList::ElementsOf(set.GetData(node));
        const uint8_t* data = elements->Data();
        records.push_back({head->name, head->group, elements->elementSize,
                           std::vector<uint8_t>(data, data + elements->elementSize * elements->elementCount)});
    }
    return records;
}

inline std::string TempFolder()
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    return temp;
}

inline bool WriteText(const std::string& path, const std::string& text)
{
    // Binary mode keeps each "\n" as one byte, so the parser reads exactly the text given.
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
    return true;
}

inline std::string ReadText(const std::string& path)
{
    std::string text;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, n);
    fclose(file);
    return text;
}

inline std::string ExeFolder()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    // Keeps the trailing backslash; with no backslash, find_last_of gives npos, npos + 1 wraps to
    // 0 and the result is empty.
    return s.substr(0, s.find_last_of('\\') + 1);
}
