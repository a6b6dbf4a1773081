#pragma once
#include <windows.h>
#include <stdint.h>

#include "library/containers/VoLinkList.h"
#include "library/containers/VoLinkLoop.h"
#include "library/finders/VoFindWindow.h"

// Where a window lies in the tree below its frame window: the depth-first
// level counters of levels 0..depth as they stood right after the window was
// counted, zero below. A level 0 value of kNoSignature or more marks "none".
struct TreeSignature
{
    enum
    {
        kLevels = 16
    };
    uint16_t level[kLevels];
};

// One collected scroll-bar control.
struct BarElement
{
    HWND control;
    UINT_PTR kind; // 5 vertical, 6 horizontal
    RECT rect;     // screen coordinates
    TreeSignature signature;
};

// One window that fits a kept control by geometry.
struct ReceiverCandidate
{
    int32_t axis; // 1 vertical, 0 horizontal
    TreeSignature signature;
    HWND window;
};

enum SignatureMode
{
    SIGNATURE_FIRST_STAGE,  // reference is the target, best/candidate are controls
    SIGNATURE_SECOND_STAGE, // reference is a control, best/candidate are windows
};

enum SignatureChoice
{
    CHOICE_NONE, // undecided (winner) or equal (closer)
    CHOICE_CANDIDATE,
    CHOICE_BEST,
};

struct SignatureCompare
{
    const TreeSignature* reference;
    const TreeSignature* best;      // null: none
    const TreeSignature* candidate; // null: none
    SignatureMode mode;
    SignatureChoice winner;
    SignatureChoice closer;
};

// Finds the vertical and horizontal scroll-bar controls that scroll a window
// and checks, by geometry and tree position, that the target is the window
// each control really belongs to.
class CSearchThink : public VoLinkLoop, public VoFindWindow
{
public:
    enum : UINT_PTR
    {
        kKindVertical = 5,
        kKindHorizontal = 6
    };
    enum : uint16_t
    {
        kCounterLimit = 0x7000,
        kNoSignature = 0x7001
    };
    enum : int32_t
    {
        kAxisHorizontal = 0,
        kAxisVertical = 1
    };

    CSearchThink();
    ~CSearchThink();

    // 1 when the bar list holds at least one control together with its
    // receiver; the list then holds only the kept controls.
    int Search(HWND window);

    // The kept controls of the last search, BarElement payloads.
    VoLinkList* GetBarList() { return &m_bars; }

    static int FitsBar(const RECT& window, const RECT& control, int32_t axis);
    static SignatureChoice CompareSignatures(SignatureCompare* compare);
    static bool HasSignature(const TreeSignature& signature)
    {
        return signature.level[0] < kCounterLimit;
    }

private:
    struct SecondStage
    {
        HWND vertical;
        HWND horizontal;
        RECT verticalRect;
        RECT horizontalRect;
        TreeSignature verticalSignature;
        TreeSignature horizontalSignature;
        HWND verticalReceiver;
        HWND horizontalReceiver;
        HWND target;
        HWND frame;
        int32_t candidates;
        uint16_t counters[TreeSignature::kLevels];
    };

    static BOOL CALLBACK TargetPathThunk(HWND window, LPARAM self);
    static BOOL CALLBACK CollectBarsThunk(HWND window, LPARAM self);
    static BOOL CALLBACK CollectReceiversThunk(HWND window, LPARAM self);

    BOOL TargetPathProc(HWND window);
    BOOL CollectBarsProc(HWND window);
    BOOL CollectReceiversProc(HWND window);
    int SelectBars(int pass);
    int FindReceivers();
    int PickReceivers();
    void ComputeTargetSignature();

    VoLinkList m_bars;       // BarElement
    VoLinkList m_candidates; // ReceiverCandidate
    LinkCursor m_cursor;

    // First stage.
    HWND m_target;
    RECT m_targetRect;
    HWND m_frame;
    HWND m_root;
    int32_t m_collected;
    int32_t m_pass; // 1 below the target, 0 below the frame
    uint16_t m_counters[TreeSignature::kLevels];
    TreeSignature m_targetSignature;
    TreeSignature m_bestVertical;
    TreeSignature m_bestHorizontal;

    SecondStage m_second;
};
