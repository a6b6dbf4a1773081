/*
 * Finds the scroll bars belonging to a target window and checks that the target is the window they
 * scroll. Search first enumerates below the target. If that yields nothing usable, it enumerates
 * the whole frame, collecting scroll-bar controls into m_bars and letting SelectBars keep one per
 * axis by position and tree signature. A window's signature is its running count at each level of
 * its parent chain below the frame, written by CountLevel during enumeration, so signatures
 * compare positions in the tree. FindReceivers then enumerates the frame for windows each kept bar
 * fits along, PickReceivers chooses one per axis, and only the target is kept as a receiver.
 */
#include "scroll/engine/CSearchThink.h"

#include <string.h>

namespace {

// A control lies along a window's edge when the edges are less than this apart.
const int kEdgeSlack = 32;
// How far a control may reach past the window's ends along the edge.
const int kEndSlack = 96;

// Counts the window at its level below the frame and writes its signature.
// False when the window's parent chain never meets the frame, which ends the
// enumeration: the tree changed under us or the window is not below the frame.
bool CountLevel(HWND window, HWND frame, uint16_t* counters, TreeSignature* signature)
{
    // Example: a window whose parent is a direct child of the frame gets depth 1; meeting a null
    // parent before the frame means the chain is broken.
    int depth = 0;
    for (HWND parent = GetParent(window); parent != frame; parent = GetParent(parent)) {
        if (!parent) return false;
        ++depth;
    }
    // Windows nested deeper than the last level are all counted at that last level.
    if (depth >= TreeSignature::kLevels) depth = TreeSignature::kLevels - 1;
    // Counters are never reset when enumeration moves to another branch, so a level's value is the
    // window's running position among all windows seen at that level, not among its siblings.
    // Example: counters {2,2} become {2,3} for this depth-1 window, giving signature {2,3,0,...}.
    if (counters[depth] < CSearchThink::kCounterLimit) ++counters[depth];
    for (int i = 0; i < TreeSignature::kLevels; ++i)
        signature->level[i] = i <= depth ? counters[i] : 0;
    return true;
}

// Resets a best slot; SelectBars and PickReceivers start every axis this way before the first
// candidate is compared.
void MarkEmpty(TreeSignature* signature)
{
    for (uint16_t& value : signature->level)
        value = CSearchThink::kNoSignature;
}

// CountLevel increments a window's own level before writing its signature, so this is the window's
// depth; -1 only for an all-zero signature such as the root reference.
int Depth(const TreeSignature& s)
{
    for (int i = TreeSignature::kLevels - 1; i >= 0; --i)
        if (s.level[i]) return i;
    return -1;
}

// The deepest level down to which s agrees with the reference; -1 when they
// already differ at level 0, and also when they agree everywhere.
int Shared(const TreeSignature& s, const TreeSignature& reference)
{
    // Example: s = {2,3,1} against {2,3,4} differs first at level 2, giving 1.
    for (int i = 0; i < TreeSignature::kLevels; ++i)
        if (s.level[i] != reference.level[i]) return i - 1;
    return -1;
}

int Distance(uint16_t a, uint16_t b)
{
    return a > b ? a - b : b - a;
}

SignatureChoice LevelRule(const TreeSignature& r, const TreeSignature& b, const TreeSignature& n)
{
    // The first level whose distance to the reference differs decides. Example: reference 3, best
    // 1, candidate 4 at level 0 gives db 2 and dn 1, so the candidate wins. Equal distances at
    // every level give CHOICE_NONE.
    for (int i = 0; i < TreeSignature::kLevels; ++i) {
        int db = Distance(r.level[i], b.level[i]);
        int dn = Distance(r.level[i], n.level[i]);
        if (db != dn) return dn < db ? CHOICE_CANDIDATE : CHOICE_BEST;
    }
    return CHOICE_NONE;
}

SignatureChoice OrderRule(const TreeSignature& r, const TreeSignature& b, const TreeSignature& n)
{
    // The first level where the two differ favours the lower count, the window met earlier in
    // enumeration; identical signatures fall through to LevelRule.
    for (int i = 0; i < TreeSignature::kLevels; ++i)
        if (b.level[i] != n.level[i])
            return n.level[i] < b.level[i] ? CHOICE_CANDIDATE : CHOICE_BEST;
    return LevelRule(r, b, n);
}

int Abs(int v)
{
    return v < 0 ? -v : v;
}

bool AlongEdge(LONG edge, LONG controlNear, LONG controlFar)
{
    // inside measures the edge against the control's far side, outside against its near side;
    // either within kEdgeSlack counts. Example: edge 500, control 483..500 gives inside 0.
    LONG inside = edge - controlFar;
    LONG outside = edge - controlNear;
    return (-kEdgeSlack < inside && inside < kEdgeSlack) ||
           (-kEdgeSlack < outside && outside < kEdgeSlack);
}

bool Within(LONG value)
{
    return -kEdgeSlack < value && value < kEdgeSlack;
}

} // namespace

CSearchThink::CSearchThink()
    : m_bars(0x1001), m_candidates(0x1002), m_cursor(), m_target(nullptr), m_targetRect(),
      m_frame(nullptr), m_root(nullptr), m_collected(0), m_pass(1), m_counters(),
      m_targetSignature(), m_second()
{
    MarkEmpty(&m_bestVertical);
    MarkEmpty(&m_bestHorizontal);
}

CSearchThink::~CSearchThink() = default;

// w is a candidate window's rectangle and c the bar's. A vertical bar fits when a side lies within
// kEdgeSlack of the window's right edge, it reaches no more than kEndSlack past the window's top
// and bottom, and it is narrower than half the window. Horizontal bars mirror this on the bottom
// edge. Example: window 0..400 wide, bar 383..400 fits, 17 being under 200.
int CSearchThink::FitsBar(const RECT& w, const RECT& c, int32_t axis)
{
    if (axis == kAxisVertical)
        return AlongEdge(w.right, c.left, c.right) && c.top > w.top - kEndSlack &&
               c.bottom < w.bottom + kEndSlack && c.right - c.left < (w.right - w.left) / 2;
    return AlongEdge(w.bottom, c.top, c.bottom) && c.left > w.left - kEndSlack &&
           c.right < w.right + kEndSlack && c.bottom - c.top < (w.bottom - w.top) / 2;
}

SignatureChoice CSearchThink::CompareSignatures(SignatureCompare* compare)
{
    // A missing reference stands for the frame itself: all zero, depth -1.
    static const TreeSignature kRoot = {};
    const TreeSignature& r = compare->reference ? *compare->reference : kRoot;
    const TreeSignature* b =
        compare->best && HasSignature(*compare->best) ? compare->best : nullptr;
    const TreeSignature* n =
        compare->candidate && HasSignature(*compare->candidate) ? compare->candidate : nullptr;

    compare->closer = CHOICE_NONE;
    // When one side lacks a signature the other wins outright and closer stays CHOICE_NONE.
    if (!b || !n) {
        compare->winner = n ? CHOICE_CANDIDATE : b ? CHOICE_BEST : CHOICE_NONE;
        return compare->winner;
    }

    const int dR = Depth(r), dB = Depth(*b), dN = Depth(*n);
    const int sB = Shared(*b, r), sN = Shared(*n, r);

    // closer is reported apart from winner: the side whose depth is nearer the reference's. It
    // stays CHOICE_NONE when both sit at one depth; PickReceivers uses it.
    if (dB != dN) compare->closer = Abs(dR - dN) < Abs(dR - dB) ? CHOICE_CANDIDATE : CHOICE_BEST;

    bool useMatchRule = false;
    SignatureChoice winner = CHOICE_NONE;
    if (compare->mode == SIGNATURE_FIRST_STAGE) {
        // The target's own children are the controls most likely to scroll it.
        bool childB = sB == dR && dB == dR + 1;
        bool childN = sN == dR && dN == dR + 1;
        if (childB != childN)
            winner = childN ? CHOICE_CANDIDATE : CHOICE_BEST;
        else if (childB)
            winner = LevelRule(r, *b, *n);
        else
            useMatchRule = true;
    } else {
        // The control's own parent is the window it most likely scrolls.
        if (sB == dB && dR == dB + 1)
            winner = CHOICE_BEST;
        else if (sN == dN && dR == dN + 1)
            winner = CHOICE_CANDIDATE;
        else
            useMatchRule = true;
    }
    if (useMatchRule) {
        // A side matches when it agrees with the reference through dR at that same depth, or when
        // it sits at level 0 with Shared giving -1. Matching sides are ordered by enumeration
        // position, the rest by per-level distance.
        bool matchB = (sB == dR && dB == dR) || (sB == -1 && dB == 0);
        bool matchN = (sN == dR && dN == dR) || (sN == -1 && dN == 0);
        if (matchN != matchB)
            winner = matchN ? CHOICE_CANDIDATE : CHOICE_BEST;
        else if (matchN)
            winner = OrderRule(r, *b, *n);
        else
            winner = LevelRule(r, *b, *n);
    }
    compare->winner = winner;
    return winner;
}

BOOL CALLBACK CSearchThink::TargetPathThunk(HWND window, LPARAM self)
{
    return reinterpret_cast<CSearchThink*>(self)->TargetPathProc(window);
}

BOOL CALLBACK CSearchThink::CollectBarsThunk(HWND window, LPARAM self)
{
    return reinterpret_cast<CSearchThink*>(self)->CollectBarsProc(window);
}

BOOL CALLBACK CSearchThink::CollectReceiversThunk(HWND window, LPARAM self)
{
    return reinterpret_cast<CSearchThink*>(self)->CollectReceiversProc(window);
}

// The first pass enumerates only below the target, so the target's own place
// in the frame's tree has to be counted beforehand; it is the reference that
// the first pass compares its controls with.
void CSearchThink::ComputeTargetSignature()
{
    // Both start at zero, so an aborted enumeration leaves the all-zero signature.
    memset(&m_targetSignature, 0, sizeof m_targetSignature);
    memset(m_counters, 0, sizeof m_counters);
    // A target that is its own frame lies above level 0: its children start
    // at level 0 and an all-zero path is its true place.
    if (m_frame == m_target) return;
    EnumChildWindows(m_frame, TargetPathThunk, reinterpret_cast<LPARAM>(this));
}

BOOL CSearchThink::TargetPathProc(HWND window)
{
    // Returning FALSE ends the enumeration when the target is gone, the parent chain breaks, or
    // the target's signature has been captured.
    if (!IsWindow(m_target)) return FALSE;
    TreeSignature signature;
    if (!CountLevel(window, m_frame, m_counters, &signature)) return FALSE;
    if (window != m_target) return TRUE;
    m_targetSignature = signature;
    return FALSE;
}

int CSearchThink::Search(HWND window)
{
    // Bars of an earlier search are dropped first, so an invalid window leaves the list empty.
    m_bars.RemoveAll();
    if (!IsWindow(window)) return 0;

    m_target = window;
    // An unreadable rectangle becomes empty, and the position tests then compare against zeros.
    if (!GetWindowRect(window, &m_targetRect)) SetRectEmpty(&m_targetRect);
    m_collected = 0;
    m_pass = 1;
    m_frame = GetFrameWindow(window);
    m_root = window;
    ComputeTargetSignature();
    // Below the target the upper levels never change, so the counters start
    // from the target's own path: its descendants then carry that path as
    // their prefix, exactly as they would in an enumeration of the frame.
    memcpy(m_counters, m_targetSignature.level, sizeof m_counters);
    EnumChildWindows(m_root, CollectBarsThunk, reinterpret_cast<LPARAM>(this));

    // Pass 0 runs when pass 1 found no bar or none lay along the target's edges. The whole frame
    // is enumerated from zeroed counters, and CollectBarsProc recounts the target's signature when
    // it meets the target.
    if (!m_collected || !SelectBars(1)) {
        m_collected = 0;
        m_pass = 0;
        m_frame = m_root = GetFrameWindow(window);
        memset(m_counters, 0, sizeof m_counters);
        EnumChildWindows(m_root, CollectBarsThunk, reinterpret_cast<LPARAM>(this));
        if (!m_collected || !SelectBars(0)) return 0;
    }

    // The bar list is walked in order; for each kind the last element seen sets that axis of the
    // second stage.
    memset(&m_second, 0, sizeof m_second);
    m_second.target = window;
    for (LinkNode* node = m_bars.GetFirst(); node; node = m_bars.GetNext(node)) {
        const BarElement* e = static_cast<const BarElement*>(m_bars.GetData(node));
        if ((e->kind & kKindVertical) == kKindVertical) {
            m_second.vertical = e->control;
            if (!GetWindowRect(e->control, &m_second.verticalRect))
                SetRectEmpty(&m_second.verticalRect);
        }
        if ((e->kind & kKindHorizontal) == kKindHorizontal) {
            m_second.horizontal = e->control;
            if (!GetWindowRect(e->control, &m_second.horizontalRect))
                SetRectEmpty(&m_second.horizontalRect);
        }
    }

    // FindReceivers fails unless the target receives at least one axis.
    if (!FindReceivers()) return 0;

    HWND orphanVertical =
        m_second.vertical && !m_second.verticalReceiver ? m_second.vertical : nullptr;
    HWND orphanHorizontal =
        m_second.horizontal && !m_second.horizontalReceiver ? m_second.horizontal : nullptr;
    if (!orphanVertical && !orphanHorizontal) return 1;

    // A final walk flags the orphan bars to Next and no others. The search still succeeds because
    // FindReceivers guaranteed the other axis has the target.
    if (Begin(&m_cursor, &m_bars)) {
        while (m_cursor.current) {
            const BarElement* e = static_cast<const BarElement*>(m_bars.GetData(m_cursor.current));
            bool orphan = e->control == orphanVertical || e->control == orphanHorizontal;
            Next(&m_cursor, orphan);
        }
    }
    return 1;
}

BOOL CSearchThink::CollectBarsProc(HWND window)
{
    if (!IsWindow(m_target) || !IsWindow(m_root)) return FALSE;

    TreeSignature signature;
    // Every window is counted before any filter, so signatures stay positional even for skipped
    // windows.
    if (!CountLevel(window, m_frame, m_counters, &signature)) return FALSE;
    // In pass 0 the frame's enumeration reaches the target itself, refreshing its signature from
    // these counters; in pass 1 the target is the root and is never enumerated.
    if (window == m_target) {
        m_targetSignature = signature;
        return TRUE;
    }
    if (!IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;

    char name[260];
    GetUpperClassName(window, name, sizeof name);
    if (strcmp(name, "SCROLLBAR") != 0 && strcmp(name, "NUISCROLLBAR") != 0) return TRUE;
    // Size boxes and grips are scroll-bar windows that scroll nothing.
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    if (style & (SBS_SIZEBOX | SBS_SIZEGRIP)) return TRUE;

    RECT c;
    if (!GetWindowRect(window, &c)) return TRUE;
    const RECT& t = m_targetRect;
    const bool vertical = (style & SBS_VERT) != 0;
    bool collect;
    // Pass 1 keeps vertical bars whose left side does not pass the target's right edge, and
    // horizontal ones that start no lower than its bottom. Pass 0, over the whole frame, keeps
    // bars reaching at least the target's right or bottom edge.
    if (m_pass)
        collect = vertical ? !(c.left > t.right) : !(c.top > t.bottom);
    else
        collect = vertical ? c.right >= t.right : c.bottom >= t.bottom;
    if (!collect) return TRUE;

    LinkNode* node = m_bars.Add(sizeof(BarElement));
    // A failed allocation ends the enumeration; bars collected so far stay.
    if (!node) return FALSE;
    BarElement* e = static_cast<BarElement*>(m_bars.GetData(node));
    e->control = window;
    e->kind = vertical ? kKindVertical : kKindHorizontal;
    e->rect = c;
    e->signature = signature;
    ++m_collected;
    return TRUE;
}

int CSearchThink::SelectBars(int pass)
{
    MarkEmpty(&m_bestVertical);
    MarkEmpty(&m_bestHorizontal);
    HWND chosenVertical = nullptr;
    HWND chosenHorizontal = nullptr;
    const RECT& t = m_targetRect;

    for (LinkNode* node = m_bars.GetFirst(); node; node = m_bars.GetNext(node)) {
        BarElement* e = static_cast<BarElement*>(m_bars.GetData(node));
        const RECT& c = e->rect;
        TreeSignature* best = nullptr;
        HWND* chosen = nullptr;
        if ((e->kind & kKindVertical) == kKindVertical) {
            // Pass 1 wants the bar's far side near the target's right edge (a bar inside the
            // target), pass 0 its near side (a bar just outside). Both must stay within kEndSlack
            // of the target's ends. Example: target right 500, pass-0 bar left 495 gives 5, within
            // slack.
            if (Within(pass ? t.right - c.right : t.right - c.left) && c.top > t.top - kEndSlack &&
                c.bottom < t.bottom + kEndSlack) {
                best = &m_bestVertical;
                chosen = &chosenVertical;
            }
        } else if ((e->kind & kKindHorizontal) == kKindHorizontal) {
            if (Within(pass ? t.bottom - c.bottom : t.bottom - c.top) &&
                c.left > t.left - kEndSlack && c.right < t.right + kEndSlack) {
                best = &m_bestHorizontal;
                chosen = &chosenHorizontal;
            }
        }
        if (!best) continue;
        SignatureCompare compare = {&m_targetSignature,    best,        &e->signature,
                                    SIGNATURE_FIRST_STAGE, CHOICE_NONE, CHOICE_NONE};
        // Only an outright candidate win replaces the best; a CHOICE_NONE tie keeps the bar seen
        // first.
        if (CompareSignatures(&compare) == CHOICE_CANDIDATE) {
            *best = e->signature;
            *chosen = e->control;
        }
    }
    if (!chosenVertical && !chosenHorizontal) return 0;

    // Without a cursor the list stays as collected and the choice still counts as found.
    if (!Begin(&m_cursor, &m_bars)) return 1;
    while (m_cursor.current) {
        // An element too small to be a BarElement ends the walk through End and fails the pass.
        if (m_bars.GetDataSize(m_cursor.current) < sizeof(BarElement)) {
            End();
            return 0;
        }
        const BarElement* e = static_cast<const BarElement*>(m_bars.GetData(m_cursor.current));
        bool drop;
        // Each bar is flagged to Next unless it is its axis's chosen bar; a bar of neither kind is
        // always flagged.
        if ((e->kind & kKindVertical) == kKindVertical)
            drop = e->control != chosenVertical;
        else if ((e->kind & kKindHorizontal) == kKindHorizontal)
            drop = e->control != chosenHorizontal;
        else
            drop = true;
        Next(&m_cursor, drop);
    }
    return 1;
}

int CSearchThink::FindReceivers()
{
    if (!IsWindow(m_second.target)) return 0;

    m_candidates.RemoveAll();
    m_second.candidates = 0;
    memset(m_second.counters, 0, sizeof m_second.counters);
    m_second.frame = GetFrameWindow(m_second.target);
    // Fresh counters over the target's frame give candidates and bars one shared numbering.
    EnumChildWindows(m_second.frame, CollectReceiversThunk, reinterpret_cast<LPARAM>(this));

    // The candidate list is emptied whether or not a pick was made; only the chosen windows
    // survive, in m_second.
    int found = m_second.candidates && PickReceivers();
    m_candidates.RemoveAll();
    if (!found) return 0;

    // A control that fits another window better belongs to that window.
    if (m_second.verticalReceiver != m_second.target) m_second.verticalReceiver = nullptr;
    if (m_second.horizontalReceiver != m_second.target) m_second.horizontalReceiver = nullptr;
    // Success needs at least one axis received by the target itself.
    return m_second.verticalReceiver || m_second.horizontalReceiver;
}

BOOL CSearchThink::CollectReceiversProc(HWND window)
{
    // A bar that has vanished ends the enumeration.
    if (m_second.vertical && !IsWindow(m_second.vertical)) return FALSE;
    if (m_second.horizontal && !IsWindow(m_second.horizontal)) return FALSE;

    TreeSignature signature;
    if (!CountLevel(window, m_second.frame, m_second.counters, &signature)) return FALSE;
    // The bars are counted but never become candidates; their signatures are the references
    // PickReceivers compares against.
    if (window == m_second.vertical) {
        m_second.verticalSignature = signature;
        return TRUE;
    }
    if (window == m_second.horizontal) {
        m_second.horizontalSignature = signature;
        return TRUE;
    }
    if (!IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;

    RECT w;
    if (!GetWindowRect(window, &w)) return TRUE;
    const struct
    {
        HWND control;
        const RECT* rect;
        int32_t axis;
    } axes[] = {{m_second.vertical, &m_second.verticalRect, kAxisVertical},
                {m_second.horizontal, &m_second.horizontalRect, kAxisHorizontal}};
    for (const auto& a : axes) {
        // One window may become a candidate for both axes, as one node per axis.
        if (!a.control || !FitsBar(w, *a.rect, a.axis)) continue;
        LinkNode* node = m_candidates.Add(sizeof(ReceiverCandidate));
        if (!node) return FALSE;
        ReceiverCandidate* candidate = static_cast<ReceiverCandidate*>(m_candidates.GetData(node));
        candidate->axis = a.axis;
        candidate->signature = signature;
        candidate->window = window;
        ++m_second.candidates;
    }
    return TRUE;
}

int CSearchThink::PickReceivers()
{
    // Each axis keeps its own best, starting empty, so the first candidate of an axis takes it.
    TreeSignature bestVertical, bestHorizontal;
    MarkEmpty(&bestVertical);
    MarkEmpty(&bestHorizontal);
    HWND receiverVertical = nullptr;
    HWND receiverHorizontal = nullptr;

    for (LinkNode* node = m_candidates.GetFirst(); node; node = m_candidates.GetNext(node)) {
        const ReceiverCandidate* c =
            static_cast<const ReceiverCandidate*>(m_candidates.GetData(node));
        const bool vertical = c->axis == kAxisVertical;
        TreeSignature& best = vertical ? bestVertical : bestHorizontal;
        HWND& receiver = vertical ? receiverVertical : receiverHorizontal;
        SignatureCompare compare = {vertical ? &m_second.verticalSignature
                                             : &m_second.horizontalSignature,
                                    &best,
                                    &c->signature,
                                    SIGNATURE_SECOND_STAGE,
                                    CHOICE_NONE,
                                    CHOICE_NONE};
        CompareSignatures(&compare);
        // Once the target holds an axis, a window that is merely nearer in
        // depth does not take it away; only an outright winner does.
        if (compare.winner == CHOICE_CANDIDATE ||
            (compare.closer == CHOICE_CANDIDATE && receiver != m_second.target)) {
            receiver = c->window;
            best = c->signature;
        }
    }
    m_second.verticalReceiver = receiverVertical;
    m_second.horizontalReceiver = receiverHorizontal;

    // The walk flags every candidate that is not its axis's receiver.
    if (!Begin(&m_cursor, &m_candidates)) return 1;
    while (m_cursor.current) {
        if (m_candidates.GetDataSize(m_cursor.current) < sizeof(ReceiverCandidate)) {
            End();
            return 0;
        }
        const ReceiverCandidate* c =
            static_cast<const ReceiverCandidate*>(m_candidates.GetData(m_cursor.current));
        HWND chosen = c->axis == kAxisVertical ? receiverVertical : receiverHorizontal;
        Next(&m_cursor, c->window != chosen);
    }
    return 1;
}
