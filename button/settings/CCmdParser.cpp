/*
 * Reads the button plug-in's settings text, token by token, into the command lists of a
 * CmdListSet, the registry of named groups and a hotkey. Parse empties every list, then hands each
 * token to the handler of the current section, which fills the one entry being built. A finished
 * entry is wiped when the next token arrives, so its name is kept aside in m_entryName. Key steps
 * gather in m_steps, and EndOfLine turns each line into one record.
 */
#include "button/settings/CCmdParser.h"

#include "button/commands/VoAction.h"
#include "button/commands/VoLaunch.h"
#include "button/commands/WheelGesture.h"
#include "library/plugin/NamedRecord.h"
#include "library/plugin/VoRmfunc.h"

#include <climits>
#include <cstring>

namespace {

// These are the section numbers as VoAction::GetListType returns them for a section name. Parse
// turns its 0 for an unknown name into SEC_NONE. RHYTHM and CLASS are read but skipped.
enum Section
{
    SEC_NONE = -1,
    SEC_ACTION = 1,
    SEC_LAUNCH = 2,
    SEC_RHYTHM = 3,
    SEC_CONFIG = 4,
    SEC_KEYEVENT = 5,
    SEC_APP = 6,
    SEC_CLASS = 7,
    SEC_WHEELKEY = 8,
};

template <size_t N>
void SetField(char (&field)[N], const char* text)
{
    // Null text is stored as an empty field, and N - 1 is the longest text kept.
    CopyNameCut(field, text ? text : "", N - 1);
}

bool EndsStep(uint32_t ending)
{
    return ending == ',' || ending == '+' || ending == '-' || ending == '/' || ending == 0;
}

} // namespace

CCmdParser::CCmdParser(const CmdListSet& lists)
    : m_lists(lists), m_steps(0), m_section(SEC_NONE), m_group(-1), m_entry(), m_appIds(),
      m_appCount(0), m_hotkey(0)
{
    // Only the parser's own copy of the set changes. Null slots get m_dammy so that Parse can
    // empty each list without checks, and HandleToken drops the sections whose list is the dummy.
    VoCmdList** slots[] = {&m_lists.rhythm, &m_lists.keyEvent, &m_lists.launch, &m_lists.action,
                           &m_lists.wheelKey};
    for (VoCmdList** slot : slots)
        if (!*slot) *slot = &m_dammy;
    m_entryName[0] = '\0';
}

CCmdParser::~CCmdParser()
{
    Close();
    m_steps.RemoveAll();
}

int32_t CCmdParser::ToNumber(const char* text)
{
    int64_t value = 0;
    // Only leading decimal digits count, so null or "-5" give 0 and "12ms" gives 12. The value
    // saturates at INT_MAX each digit, so a pause of twenty nines gives 2147483647 before int64_t
    // could overflow.
    for (const char* p = text; p && *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int32_t>(value);
}

int CCmdParser::Parse(const char* path, int32_t* hotkey)
{
    // The file is opened before anything is emptied: a file that cannot be
    // read now leaves the entries of the last good read in place.
    if (!Open(path)) return 0;

    // Every list, m_dammy included, is emptied, so a read replaces the entries rather than adding
    // to them.
    if (m_lists.registry) m_lists.registry->ClearLists();
    m_dammy.ClearAll();
    m_lists.keyEvent->ClearAll();
    m_lists.rhythm->ClearAll();
    m_lists.launch->ClearAll();
    m_lists.action->ClearAll();
    m_lists.wheelKey->ClearAll();
    m_steps.RemoveAll();

    m_section = SEC_NONE;
    m_group = -1;
    m_hotkey = 0;
    m_entryName[0] = '\0';
    memset(&m_entry, 0, sizeof(m_entry));
    m_entry.complete = 1;

    char token[1024];
    for (;;) {
        uint32_t previous = 0;
        uint32_t ending = 0;
        int kind = ReadToken(token, &previous, &ending);
        if (kind == TK_EOF) break;
        if (kind == TK_SECTION) {
            m_section = VoAction::GetListType(token);
            if (m_section == 0) m_section = SEC_NONE;
            m_entry.complete = 1;
            m_entryName[0] = '\0';
        } else if (kind == TK_AT_FIRST) {
            // An @group line sets the group that every later record is filed under, across
            // sections, until the next one. Without a registry it is -1.
            m_group = m_lists.registry ? m_lists.registry->GetNameId(token, 1, 0) : -1;
        }
        // An entry finished by an earlier token is wiped here, while an unfinished one keeps
        // gathering the tokens of its line.
        if (m_entry.complete) memset(&m_entry, 0, sizeof(m_entry));
        HandleToken(kind, token, previous, ending);
    }
    Close();
    m_steps.RemoveAll();
    if (hotkey) *hotkey = m_hotkey;
    // Gives 1 whenever the file opened, even when no entry was accepted.
    return 1;
}

VoCmdList* CCmdParser::ListNamed(const char* name) const
{
    if (strcmp(name, "LAUNCH") == 0) return m_lists.launch;
    if (strcmp(name, "KEYEVENT") == 0) return m_lists.keyEvent;
    if (strcmp(name, "ACTION") == 0) return m_lists.action;
    if (strcmp(name, "WHEELKEY") == 0) return m_lists.wheelKey;
    if (strcmp(name, "RHYTHMKEY") == 0) return m_lists.rhythm;
    return nullptr;
}

bool CCmdParser::HandleToken(int kind, const char* text, uint32_t previous, uint32_t ending)
{
    bool handled;
    switch (m_section) {
    case SEC_KEYEVENT:
        if (m_lists.keyEvent == &m_dammy) return false;
        handled = KeyEventStep(kind, text, previous, ending);
        break;
    case SEC_LAUNCH:
        if (m_lists.launch == &m_dammy) return false;
        handled = LaunchStep(kind, text);
        break;
    case SEC_ACTION:
        if (m_lists.action == &m_dammy) return false;
        handled = ActionStep(kind, text);
        break;
    case SEC_WHEELKEY:
        if (m_lists.wheelKey == &m_dammy) return false;
        handled = WheelStep(kind, text);
        break;
    case SEC_CONFIG:
        handled = ConfigStep(kind, text);
        break;
    case SEC_APP:
        if (!m_lists.registry) return false;
        handled = AppStep(kind, text);
        break;
    default:
        return false; // RHYTHM, CLASS and unknown sections
    }
    if (!handled) return false; // rejected

    // The name is kept aside because the finished entry is wiped at the next token, while records
    // are added only at the end of the line.
    if (m_entry.complete && m_entry.name[0]) SetField(m_entryName, m_entry.name);

    if (m_section == SEC_KEYEVENT && kind != TK_EOL && m_entry.complete && m_entryName[0]) {
        int code = m_entry.code;
        // A step is pressed unless a '-' came before it, and released unless '+' follows; a
        // release-all step is always released. In "VK_SHIFT+VK_Q:40000," Shift is only pressed,
        // and Q, finished by its pause, is pressed and released with 40000.
        int release = code == 0 || ending != '+';
        AddKeyStep(code, m_entry.number, previous != '-', release);
    }
    if (kind == TK_EOL) EndOfLine();
    return true;
}

// A second name, or a second value or pause within one step, rejects the token.
bool CCmdParser::KeyEventStep(int kind, const char* text, uint32_t previous, uint32_t ending)
{
    switch (kind) {
    case TK_NAME:
        if (m_entry.name[0]) return false;
        SetField(m_entry.name, text);
        return true;
    case TK_VALUE:
        if (m_entry.code != 0) return false;
        // "*" is code 0, which AddKeyStep turns into a release of every held key, and "!" is 255.
        // Other names go through m_keys.
        if (strcmp(text, "*") == 0)
            m_entry.code = 0;
        else if (strcmp(text, "!") == 0)
            m_entry.code = 255;
        else
            m_entry.code = m_keys.GetKeyCode(text);
        if (EndsStep(ending)) m_entry.complete = 1;
        return true;
    case TK_COLON:
        if (m_entry.number != 0) return false;
        m_entry.number = ToNumber(text);
        if (EndsStep(ending)) m_entry.complete = 1;
        return true;
    default:
        return true;
    }
}

void CCmdParser::AddKeyStep(int code, int number, int press, int release)
{
    KeyStep step;
    // The code is cut to a byte and the number to 16 bits, so the saturated pause of 2147483647
    // becomes 65535.
    step.code = static_cast<uint8_t>(code & 0xFF);
    step.value = static_cast<uint16_t>(number & 0xFFFF);
    uint8_t flags = 0;
    if (press) flags |= KS_PRESS;
    if (release) flags |= KS_RELEASE;
    if (step.value != 0) flags |= KS_NUMBER;
    // Extended is judged on the code before the cut. A code from kVkxBase up marks the step
    // extended and keeps only its low byte.
    if (code >= VoVkName::kVkxBase) flags |= KS_EXTENDED;
    // "*", "VK_$00" and "VKX_NON" release every held key.
    if (step.code == 0) flags = static_cast<uint8_t>((flags & 0x3F) | KS_RELEASE_ALL);
    step.flags = flags;
    LinkNode* node = m_steps.Add(sizeof(KeyStep));
    if (node) memcpy(m_steps.GetData(node), &step, sizeof(step));
}

bool CCmdParser::LaunchStep(int kind, const char* text)
{
    switch (kind) {
    case TK_NAME:
        if (m_entry.name[0]) return false;
        SetField(m_entry.name, text);
        return true;
    case TK_VALUE:
        if (m_entry.kind != 0) return false;
        m_entry.kind = VoLaunch::GetLaunchKind(text);
        return true;
    // A file in parentheses replaces any earlier one. Of the quoted texts, the first is the file
    // and each later one replaces the parameters.
    case TK_PAREN:
        SetField(m_entry.file, text);
        return true;
    case TK_QUOTED:
        if (!m_entry.file[0])
            SetField(m_entry.file, text);
        else
            SetField(m_entry.parameters, text);
        return true;
    case TK_EOL:
        // The entry counts as finished only with both a kind and a file, while EndOfLine adds a
        // record when the kind alone is set.
        if (m_entry.kind != 0 && m_entry.file[0]) m_entry.complete = 1;
        return true;
    default:
        return true;
    }
}

// The first prefix and the first name fill the first slot, and the second pair fills the second. A
// third of either rejects the token, and the line is finished only with both names.
bool CCmdParser::ActionStep(int kind, const char* text)
{
    switch (kind) {
    case TK_PREFIX:
        if (!m_entry.type1[0])
            SetField(m_entry.type1, text);
        else if (!m_entry.type2[0])
            SetField(m_entry.type2, text);
        else
            return false;
        return true;
    case TK_DBLCOLON:
        if (!m_entry.name1[0])
            SetField(m_entry.name1, text);
        else if (!m_entry.name2[0])
            SetField(m_entry.name2, text);
        else
            return false;
        return true;
    case TK_EOL:
        if (m_entry.name1[0] && m_entry.name2[0]) m_entry.complete = 1;
        return true;
    default:
        return true;
    }
}

bool CCmdParser::WheelStep(int kind, const char* text)
{
    switch (kind) {
    case TK_NAME:
        if (m_entry.name[0]) return false;
        SetField(m_entry.name, text);
        return true;
    case TK_VALUE:
        if (m_entry.kind != 0) return false;
        m_entry.kind = GetGestureKind(text);
        return true;
    case TK_PAREN: {
        int32_t n = ToNumber(text);
        // ENABLE collects a mask in which each number from 1 to 32 sets its bit. ENABLE(3) gives
        // 4, and a later (5) on the same line adds 16. Other numbers are ignored.
        if (m_entry.kind == GK_ENABLE) {
            if (n >= 1 && n <= 32)
                m_entry.button = static_cast<int32_t>(static_cast<uint32_t>(m_entry.button) |
                                                      (1u << (n - 1)));
            return true;
        }
        if (m_entry.button != 0) return false;
        // Other kinds store the button zero-based, so CLICK(3) gives 2. A second number is
        // rejected only once the stored one is not 0.
        m_entry.button = n - 1;
        return true;
    }
    case TK_COLON:
        if (m_entry.pattern != 0) return false;
        m_entry.pattern = ParsePattern(text);
        return true;
    case TK_EOL:
        if (m_entry.kind != 0) m_entry.complete = 1;
        return true;
    default:
        return true;
    }
}

// A CONFIG line names a list, a key and a value, as in KEYEVENT::HOTKEY = "VK_Q". It is finished
// only when the value is a nonzero number or a non-empty text.
bool CCmdParser::ConfigStep(int kind, const char* text)
{
    switch (kind) {
    case TK_PREFIX:
        if (m_entry.type1[0]) return false;
        SetField(m_entry.type1, text); // the list
        return true;
    case TK_DBLCOLON:
        if (m_entry.name1[0]) return false;
        SetField(m_entry.name1, text); // the key
        return true;
    case TK_VALUE:
        if (m_entry.number != 0) return false;
        m_entry.number = ToNumber(text);
        return true;
    case TK_QUOTED:
        if (m_entry.text[0]) return false;
        SetField(m_entry.text, text);
        return true;
    case TK_EOL:
        if (m_entry.type1[0] && m_entry.name1[0] && (m_entry.number != 0 || m_entry.text[0]))
            m_entry.complete = 1;
        return true;
    default:
        return true;
    }
}

bool CCmdParser::AppStep(int kind, const char* text)
{
    switch (kind) {
    case TK_NAME:
        if (m_entry.name[0]) return false;
        SetField(m_entry.name, text);
        m_appCount = 0;
        return true;
    case TK_AT: {
        // At most 16 groups are kept, the count LoadSettings copies back out, and a 17th rejects
        // the token. A name the registry does not know is skipped without taking a slot.
        if (m_appCount >= 16) return false;
        // The registry keeps group names cut to their length and compares
        // them cut the same way, so a long name still finds its group.
        int32_t id = m_lists.registry->GetNameId(text, 1, 1);
        if (id != -1) m_appIds[m_appCount++] = id;
        return true;
    }
    case TK_EOL:
        if (m_entry.name[0]) m_entry.complete = 1;
        return true;
    default:
        return true;
    }
}

void CCmdParser::EndOfLine()
{
    switch (m_section) {
    case SEC_KEYEVENT:
        // The steps of the whole line become one record filed under the current group. The steps
        // and the name are then emptied for the next line.
        if (m_steps.GetCount() > 0 && m_entryName[0])
            m_lists.keyEvent->AddKeyRecord(&m_steps, m_group, m_entryName);
        m_steps.RemoveAll();
        m_entryName[0] = '\0';
        break;
    case SEC_LAUNCH:
        if (m_entry.kind != 0)
            m_lists.launch->AddLaunchRecord(m_group, m_entryName, m_entry.kind, m_entry.file,
                                            m_entry.parameters);
        break;
    case SEC_ACTION:
        if (m_entry.name1[0] && m_entry.name2[0]) {
            ActionElement element = {};
            element.type1 = VoAction::GetListType(m_entry.type1);
            SetField(element.name1, m_entry.name1);
            element.type2 = VoAction::GetListType(m_entry.type2);
            SetField(element.name2, m_entry.name2);
            m_lists.action->AddActionRecord(m_group, m_entryName, element);
        }
        break;
    case SEC_WHEELKEY:
        if (m_entry.kind != 0)
            m_lists.wheelKey->AddWheelRecord(m_group, m_entryName, m_entry.kind, m_entry.button,
                                             m_entry.pattern);
        break;
    case SEC_CONFIG:
        if (m_entry.type1[0] && m_entry.name1[0]) {
            VoCmdList* list = ListNamed(m_entry.type1);
            if (list && list != &m_dammy) {
                int32_t r = list->SetConfig(m_entry.name1, m_entry.number, m_entry.text);
                // Only a nonzero result for the HOTKEY key becomes the hotkey that Parse hands
                // back.
                if (r != 0 && strcmp(m_entry.name1, "HOTKEY") == 0) m_hotkey = r;
            }
        }
        break;
    case SEC_APP:
        if (m_entryName[0] && m_lists.registry)
            m_lists.registry->AddNamedRecord(m_entryName, m_appIds, static_cast<int>(m_appCount), 1);
        break;
    default:
        break;
    }
}
