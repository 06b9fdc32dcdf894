// The conflict walk of the sub-row layout.
//
// The result is defined by a walk over every ordered pair (i, j), i and j from the last holder
// to the first: at the first j that conflicts with i, i is placed (if still at position 0),
// then every conflicting j that is still at 0, in the walk's order. Placing is first fit over
// the sub-rows in creation order. Walking all pairs costs n * n; this unit gets the same
// positions in about n log n:
//
// 1. Holders of different quantity identifiers never conflict, and a holder of identifier A
//    only ever lands in a sub-row whose A-members it does not conflict with, so each
//    identifier is laid out on its own (its members use sub-rows 1..m of the shared lists).
// 2. The walk's order: for i from last to first, "i if unplaced and it conflicts with
//    anything", then i's still unplaced partners by descending index. An interval index over
//    the unplaced holders reports (and removes) those partners in time proportional to
//    their number; whether i conflicts with anything at all comes from prefix maxima, for
//    every holder in one linear pass after sorting.
// 3. First fit: each sub-row keeps its members sorted, so "does h fit here" is a logarithmic
//    look-up; a tree over the sub-rows skips, in one test, any run of sub-rows that all hold
//    a span overlapping h (one representative span per sub-row, intersected up the tree), so
//    spans that all overlap each other are placed in logarithmic time, not linear. The skip is
//    a shortcut, not a bound: where rows cannot be skipped (say, two far-apart busy periods
//    whose spans arrive alternately) a placement looks at each row in turn, n * rows at worst.
//
// Conflict of spans a and b in general (also for empty, inverted or NaN spans): with
// I(x) = [x.start, x.stop) and O(x) = (x.start, x.stop), they conflict when
// a.start in I(b), a.stop in O(b), b.start in I(a) or b.stop in O(a). For two spans of
// positive length that is plain half-open overlap; a span that is not positive only conflicts
// with positive spans that contain its ends in that way.
#include "gantt/xoTimeDistinctGeneric.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();

bool Positive(double s, double e) { return s < e; } // false for NaN

int CeilPow2(int n) {
    int c = 1;
    while (c < n) c *= 2;
    return c;
}
} // namespace

// ---- TTimeDistinctGeneric: the Part's direct operations -------------------------------------------
TTimeDistinctGeneric::TTimeDistinctGeneric(TDistinctTimeHolderList* theDistinctTimeHolderList, TThread* theCallerThread)
    : fDistinctTimeHolderList(theDistinctTimeHolderList), fCallerThread(theCallerThread) {}

TTimeDistinctGeneric::~TTimeDistinctGeneric() = default;

const TDistinctTimeHolderList* TTimeDistinctGeneric::ListOfLists(int index) const {
    if (index < 0 || index >= ListOfListsCount()) return nullptr;
    return fListOfLists[size_t(index)].get();
}

bool TTimeDistinctGeneric::InConflict(const TDistinctTimeHolder* a, const TDistinctTimeHolder* b) {
    if (!a || !b || a == b || a->fQuantityID != b->fQuantityID) return false;
    return (a->fStart >= b->fStart && b->fStop > a->fStart) || (b->fStart < a->fStop && b->fStop > a->fStop) ||
           (a->fStart <= b->fStart && a->fStop > b->fStart) || (a->fStart < b->fStop && a->fStop > b->fStop);
}

void TTimeDistinctGeneric::AppendToSubRow(TDistinctTimeHolder* h, int position) {
    while (ListOfListsCount() < position) fListOfLists.push_back(std::make_unique<TDistinctTimeHolderList>());
    fListOfLists[size_t(position - 1)]->AppendNotOwned(h);
    h->fDistinctPosition = position;
}

void TTimeDistinctGeneric::MoveToConflictFreePosition(TDistinctTimeHolder* h) {
    if (!h) return;
    for (int i = 0; i < ListOfListsCount(); ++i) {
        const TDistinctTimeHolderList& row = *fListOfLists[size_t(i)];
        bool free = true;
        for (int k = 0; k < row.Count() && free; ++k) free = !InConflict(h, row.Get(k));
        if (free) {
            AppendToSubRow(h, i + 1);
            return;
        }
    }
    AppendToSubRow(h, ListOfListsCount() + 1);
}

// ---- The fast walk ------------------------------------------------------------------------------
namespace xo {

class TDistinctLayoutEngine {
public:
    explicit TDistinctLayoutEngine(TTimeDistinctGeneric& aLayout) : L(aLayout) {}

    // Answers false when stopped; otherwise (without resolve) whether anything conflicts.
    bool Run(bool resolve);

private:
    // One sub-row's members of one quantity identifier. Members of positive length never
    // overlap each other, so they sort by start and by stop alike.
    struct SubRow {
        std::map<double, double> spans;    // start -> stop, positive length
        std::multiset<double> pointStarts; // starts of the other members (NaN left out)
        std::multiset<double> pointStops;  // stops of the other members
    };

    // The holders of one quantity identifier and their indexes.
    struct Group {
        std::vector<int> members; // global indexes, ascending
        // Start order: members with a start that is not NaN, sorted by start.
        std::vector<double> sKeys;
        std::vector<int> sMember; // position -> local index
        // Stop order: members with a stop that is not NaN.
        std::vector<double> eKeys;
        std::vector<int> eMember;
        std::vector<int> posS, posE; // local index -> position, -1 when left out
        std::vector<char> partner; // local index -> conflicts with any other member
        // Index of the unplaced members: over start order, the largest stop and the count;
        // over stop order, the count.
        int sCap = 1, eCap = 1;
        std::vector<double> aliveMaxE;
        std::vector<int> aliveCntS, aliveCntE;
        std::vector<char> alive; // local index -> still at position 0
        // First fit.
        std::vector<SubRow> rows;
        int rowCap = 0;
        std::vector<double> repS, repE; // per tree node: a span that overlaps every row below
    };

    bool Tick() {
        if (++fTicks % 256 == 0 && L.Stopped()) fStopped = true;
        return fStopped;
    }

    void BuildGroups();
    void BuildIndex(Group& g);
    void Kill(Group& g, int local);
    void CollectAliveByStop(Group& g, int node, int nl, int nr, int lo, int hi, double thr, std::vector<int>& out);
    void CollectAliveCount(Group& g, bool stopOrder, int node, int nl, int nr, int lo, int hi, std::vector<int>& out);
    void TakePartners(Group& g, int local, std::vector<int>& out);

    void AddToRow(Group& g, int row, const TDistinctTimeHolder* h);
    void SetRowRep(Group& g, int row, double s, double e);
    bool Fits(const SubRow& r, double hs, double he) const;
    bool Covers(const Group& g, int node, double hs, double he) const;
    int FindRow(Group& g, int node, int nl, int nr, double hs, double he);
    void Place(Group& g, TDistinctTimeHolder* h);

    TTimeDistinctGeneric& L;
    std::vector<TDistinctTimeHolder*> H;
    std::vector<int> groupOf, localOf;
    std::vector<Group> groups;
    std::unordered_map<std::string, int> groupIds;
    uint64_t fTicks = 0;
    bool fStopped = false;
};

void TDistinctLayoutEngine::BuildGroups() {
    const TDistinctTimeHolderList& list = *L.fDistinctTimeHolderList;
    H.resize(size_t(list.Count()));
    for (int i = 0; i < list.Count(); ++i) H[size_t(i)] = list.Get(i);
    groupOf.assign(H.size(), -1);
    localOf.assign(H.size(), -1);
    int lastGroup = -1;
    for (size_t i = 0; i < H.size(); ++i) {
        // Holders of one identifier usually come together: look the text up only on a change.
        int gid = lastGroup;
        if (gid < 0 || H[i]->QuantityID() != H[size_t(groups[size_t(gid)].members.back())]->QuantityID()) {
            auto it = groupIds.find(H[i]->QuantityID());
            if (it == groupIds.end()) {
                it = groupIds.emplace(H[i]->QuantityID(), int(groups.size())).first;
                groups.emplace_back();
            }
            gid = it->second;
        }
        lastGroup = gid;
        Group& g = groups[size_t(gid)];
        groupOf[i] = gid;
        localOf[i] = int(g.members.size());
        g.members.push_back(int(i));
    }
}

// Sorts (key, member) pairs by key, skipping the sort when they already are (a row's items
// usually come in time order).
static void SortByKey(std::vector<std::pair<double, int>>& v) {
    auto less = [](const std::pair<double, int>& a, const std::pair<double, int>& b) { return a.first < b.first; };
    if (!std::is_sorted(v.begin(), v.end(), less)) std::sort(v.begin(), v.end(), less);
}

void TDistinctLayoutEngine::BuildIndex(Group& g) {
    const int m = int(g.members.size());
    std::vector<double> S(static_cast<size_t>(m)), E(static_cast<size_t>(m));
    for (int k = 0; k < m; ++k) {
        const TDistinctTimeHolder* h = H[size_t(g.members[size_t(k)])];
        S[size_t(k)] = h->Start();
        E[size_t(k)] = h->Stop();
    }
    g.posS.assign(size_t(m), -1);
    g.posE.assign(size_t(m), -1);
    std::vector<std::pair<double, int>> order;
    order.reserve(size_t(m));
    for (int k = 0; k < m; ++k)
        if (!std::isnan(S[size_t(k)])) order.emplace_back(S[size_t(k)], k);
    SortByKey(order);
    const int ns = int(order.size());
    g.sKeys.resize(size_t(ns));
    g.sMember.resize(size_t(ns));
    for (int p = 0; p < ns; ++p) {
        g.sKeys[size_t(p)] = order[size_t(p)].first;
        g.sMember[size_t(p)] = order[size_t(p)].second;
        g.posS[size_t(order[size_t(p)].second)] = p;
    }
    order.clear();
    for (int k = 0; k < m; ++k)
        if (!std::isnan(E[size_t(k)])) order.emplace_back(E[size_t(k)], k);
    SortByKey(order);
    const int ne = int(order.size());
    g.eKeys.resize(size_t(ne));
    g.eMember.resize(size_t(ne));
    for (int p = 0; p < ne; ++p) {
        g.eKeys[size_t(p)] = order[size_t(p)].first;
        g.eMember[size_t(p)] = order[size_t(p)].second;
        g.posE[size_t(order[size_t(p)].second)] = p;
    }

    // Whether each member conflicts with any other, in linear time: every bound below is
    // either the edge of a run of equal keys or found by walking two sorted orders together.
    // Prefix maxima of the stops in start order, best two by position ("does anyone but me
    // start at or before p and stop after it").
    std::vector<double> max1(static_cast<size_t>(ns)), max2(static_cast<size_t>(ns));
    std::vector<int> max1At(static_cast<size_t>(ns));
    {
        double best = -kInf, second = -kInf;
        int bestAt = -1;
        for (int p = 0; p < ns; ++p) {
            double e = E[size_t(g.sMember[size_t(p)])];
            if (std::isnan(e)) e = -kInf;
            if (bestAt < 0 || e > best) {
                second = best;
                best = e;
                bestAt = p;
            } else if (e > second) {
                second = e;
            }
            max1[size_t(p)] = best;
            max2[size_t(p)] = second;
            max1At[size_t(p)] = bestAt;
        }
    }
    auto reachesPast = [&](int prefixEnd, int self, double x) {
        if (prefixEnd <= 0) return false;
        const size_t last = size_t(prefixEnd - 1);
        return (max1At[last] == self ? max2[last] : max1[last]) > x;
    };
    // Ends of the runs of equal starts: upper_bound(start) of a member is its run's end,
    // lower_bound its run's start; the same for stops.
    std::vector<int> sRunLo(static_cast<size_t>(ns)), sRunHi(static_cast<size_t>(ns)), eRunLo(static_cast<size_t>(ne));
    for (int p = 0; p < ns; ++p)
        sRunLo[size_t(p)] = p > 0 && !(g.sKeys[size_t(p - 1)] < g.sKeys[size_t(p)]) ? sRunLo[size_t(p - 1)] : p;
    for (int p = ns - 1; p >= 0; --p)
        sRunHi[size_t(p)] = p + 1 < ns && !(g.sKeys[size_t(p)] < g.sKeys[size_t(p + 1)]) ? sRunHi[size_t(p + 1)] : p + 1;
    for (int p = 0; p < ne; ++p)
        eRunLo[size_t(p)] = p > 0 && !(g.eKeys[size_t(p - 1)] < g.eKeys[size_t(p)]) ? eRunLo[size_t(p - 1)] : p;
    // lower_bound of each stop among the starts (stops visited in ascending order).
    std::vector<int> startsBeforeStop(size_t(m), 0);
    for (int p = 0, q = 0; p < ne; ++p) {
        while (q < ns && g.sKeys[size_t(q)] < g.eKeys[size_t(p)]) ++q;
        startsBeforeStop[size_t(g.eMember[size_t(p)])] = q;
    }
    // upper_bound of each start among the stops (starts visited in ascending order).
    std::vector<int> stopsUpToStart(size_t(m), 0);
    for (int p = 0, q = 0; p < ns; ++p) {
        while (q < ne && !(g.sKeys[size_t(p)] < g.eKeys[size_t(q)])) ++q;
        stopsUpToStart[size_t(g.sMember[size_t(p)])] = q;
    }
    g.partner.assign(size_t(m), 0);
    for (int k = 0; k < m; ++k) {
        const double x = S[size_t(k)], y = E[size_t(k)];
        const int self = g.posS[size_t(k)], selfE = g.posE[size_t(k)];
        bool found = false;
        if (self >= 0) found = reachesPast(sRunHi[size_t(self)], self, x);                  // x in I(b)
        if (!found && selfE >= 0) found = reachesPast(startsBeforeStop[size_t(k)], self, y); // y in O(b)
        if (!found && Positive(x, y)) {
            // b.start in I(h): starts in [x, y), this member's own among them
            int lo = sRunLo[size_t(self)], hi = startsBeforeStop[size_t(k)];
            found = hi - lo - 1 > 0;
            // b.stop in O(h): stops in (x, y); this member's own stop is y, not among them
            if (!found) found = eRunLo[size_t(selfE)] - stopsUpToStart[size_t(k)] > 0;
        }
        g.partner[size_t(k)] = found ? 1 : 0;
    }

    // The index of unplaced members.
    g.alive.assign(size_t(m), 0);
    g.sCap = CeilPow2(std::max(1, ns));
    g.eCap = CeilPow2(std::max(1, ne));
    g.aliveMaxE.assign(size_t(2 * g.sCap), -kInf);
    g.aliveCntS.assign(size_t(2 * g.sCap), 0);
    g.aliveCntE.assign(size_t(2 * g.eCap), 0);
    for (int k = 0; k < m; ++k) {
        if (H[size_t(g.members[size_t(k)])]->DistinctPosition() != 0) continue; // placed before: never again
        g.alive[size_t(k)] = 1;
        if (int p = g.posS[size_t(k)]; p >= 0) {
            const double e = E[size_t(k)];
            g.aliveMaxE[size_t(g.sCap + p)] = std::isnan(e) ? -kInf : e;
            g.aliveCntS[size_t(g.sCap + p)] = 1;
        }
        if (int p = g.posE[size_t(k)]; p >= 0) g.aliveCntE[size_t(g.eCap + p)] = 1;
    }
    for (int v = g.sCap - 1; v >= 1; --v) {
        g.aliveMaxE[size_t(v)] = std::max(g.aliveMaxE[size_t(2 * v)], g.aliveMaxE[size_t(2 * v + 1)]);
        g.aliveCntS[size_t(v)] = g.aliveCntS[size_t(2 * v)] + g.aliveCntS[size_t(2 * v + 1)];
    }
    for (int v = g.eCap - 1; v >= 1; --v) g.aliveCntE[size_t(v)] = g.aliveCntE[size_t(2 * v)] + g.aliveCntE[size_t(2 * v + 1)];
}

void TDistinctLayoutEngine::Kill(Group& g, int local) {
    if (!g.alive[size_t(local)]) return;
    g.alive[size_t(local)] = 0;
    if (int p = g.posS[size_t(local)]; p >= 0) {
        int v = g.sCap + p;
        g.aliveMaxE[size_t(v)] = -kInf;
        g.aliveCntS[size_t(v)] = 0;
        for (v /= 2; v >= 1; v /= 2) {
            g.aliveMaxE[size_t(v)] = std::max(g.aliveMaxE[size_t(2 * v)], g.aliveMaxE[size_t(2 * v + 1)]);
            g.aliveCntS[size_t(v)] = g.aliveCntS[size_t(2 * v)] + g.aliveCntS[size_t(2 * v + 1)];
        }
    }
    if (int p = g.posE[size_t(local)]; p >= 0) {
        int v = g.eCap + p;
        g.aliveCntE[size_t(v)] = 0;
        for (v /= 2; v >= 1; v /= 2) g.aliveCntE[size_t(v)] = g.aliveCntE[size_t(2 * v)] + g.aliveCntE[size_t(2 * v + 1)];
    }
}

// Unplaced members at start positions [lo, hi) whose stop is past thr.
void TDistinctLayoutEngine::CollectAliveByStop(Group& g, int node, int nl, int nr, int lo, int hi, double thr,
                                               std::vector<int>& out) {
    if (nr <= lo || nl >= hi || !(g.aliveMaxE[size_t(node)] > thr) || g.aliveCntS[size_t(node)] == 0) return;
    if (Tick()) return;
    if (nr - nl == 1) {
        out.push_back(g.sMember[size_t(nl)]);
        return;
    }
    const int mid = (nl + nr) / 2;
    CollectAliveByStop(g, 2 * node, nl, mid, lo, hi, thr, out);
    CollectAliveByStop(g, 2 * node + 1, mid, nr, lo, hi, thr, out);
}

// Every unplaced member at positions [lo, hi) of the start order (or of the stop order).
void TDistinctLayoutEngine::CollectAliveCount(Group& g, bool stopOrder, int node, int nl, int nr, int lo, int hi,
                                              std::vector<int>& out) {
    const std::vector<int>& cnt = stopOrder ? g.aliveCntE : g.aliveCntS;
    if (nr <= lo || nl >= hi || cnt[size_t(node)] == 0) return;
    if (Tick()) return;
    if (nr - nl == 1) {
        out.push_back(stopOrder ? g.eMember[size_t(nl)] : g.sMember[size_t(nl)]);
        return;
    }
    const int mid = (nl + nr) / 2;
    CollectAliveCount(g, stopOrder, 2 * node, nl, mid, lo, hi, out);
    CollectAliveCount(g, stopOrder, 2 * node + 1, mid, nr, lo, hi, out);
}

// Removes every unplaced partner of the member from the index and appends their local
// indexes to out (any order).
void TDistinctLayoutEngine::TakePartners(Group& g, int local, std::vector<int>& out) {
    const TDistinctTimeHolder* h = H[size_t(g.members[size_t(local)])];
    const double x = h->Start(), y = h->Stop();
    auto killNew = [&](size_t from) {
        for (size_t k = from; k < out.size(); ++k) Kill(g, out[k]);
    };
    const int ns = int(g.sKeys.size());
    if (!std::isnan(x)) { // x in I(b)
        int hi = int(std::upper_bound(g.sKeys.begin(), g.sKeys.end(), x) - g.sKeys.begin());
        size_t from = out.size();
        CollectAliveByStop(g, 1, 0, g.sCap, 0, std::min(hi, ns), x, out);
        killNew(from);
    }
    if (!std::isnan(y)) { // y in O(b)
        int hi = int(std::lower_bound(g.sKeys.begin(), g.sKeys.end(), y) - g.sKeys.begin());
        size_t from = out.size();
        CollectAliveByStop(g, 1, 0, g.sCap, 0, std::min(hi, ns), y, out);
        killNew(from);
    }
    if (Positive(x, y)) {
        int lo = int(std::lower_bound(g.sKeys.begin(), g.sKeys.end(), x) - g.sKeys.begin());
        int hi = int(std::lower_bound(g.sKeys.begin(), g.sKeys.end(), y) - g.sKeys.begin());
        size_t from = out.size();
        CollectAliveCount(g, false, 1, 0, g.sCap, lo, hi, out); // b.start in I(h)
        killNew(from);
        lo = int(std::upper_bound(g.eKeys.begin(), g.eKeys.end(), x) - g.eKeys.begin());
        hi = int(std::lower_bound(g.eKeys.begin(), g.eKeys.end(), y) - g.eKeys.begin());
        from = out.size();
        CollectAliveCount(g, true, 1, 0, g.eCap, lo, hi, out); // b.stop in O(h)
        killNew(from);
    }
}

// ---- First fit ----------------------------------------------------------------------------------
bool TDistinctLayoutEngine::Fits(const SubRow& r, double hs, double he) const {
    if (Positive(hs, he)) {
        auto it = r.spans.lower_bound(he); // the last span starting before he ends latest
        if (it != r.spans.begin() && std::prev(it)->second > hs) return false;
        auto p = r.pointStarts.lower_bound(hs);
        if (p != r.pointStarts.end() && *p < he) return false;
        p = r.pointStops.upper_bound(hs);
        if (p != r.pointStops.end() && *p < he) return false;
        return true;
    }
    if (!std::isnan(hs)) { // hs in I(b)
        auto it = r.spans.upper_bound(hs);
        if (it != r.spans.begin() && hs < std::prev(it)->second) return false;
    }
    if (!std::isnan(he)) { // he in O(b)
        auto it = r.spans.lower_bound(he);
        if (it != r.spans.begin() && he < std::prev(it)->second) return false;
    }
    return true;
}

// Whether every row below the node surely conflicts with h: h meets the span that lies
// inside one member of each of them.
bool TDistinctLayoutEngine::Covers(const Group& g, int node, double hs, double he) const {
    const double cs = g.repS[size_t(node)], ce = g.repE[size_t(node)];
    if (!(cs < ce)) return false;
    if (Positive(hs, he)) return hs < ce && cs < he;
    return (hs >= cs && hs < ce) || (he > cs && he < ce);
}

void TDistinctLayoutEngine::SetRowRep(Group& g, int row, double s, double e) {
    int v = g.rowCap + row;
    g.repS[size_t(v)] = s;
    g.repE[size_t(v)] = e;
    for (v /= 2; v >= 1; v /= 2) {
        g.repS[size_t(v)] = std::max(g.repS[size_t(2 * v)], g.repS[size_t(2 * v + 1)]);
        g.repE[size_t(v)] = std::min(g.repE[size_t(2 * v)], g.repE[size_t(2 * v + 1)]);
    }
}

void TDistinctLayoutEngine::AddToRow(Group& g, int row, const TDistinctTimeHolder* h) {
    if (row >= int(g.rows.size())) {
        const int oldRows = int(g.rows.size());
        g.rows.resize(size_t(row) + 1);
        if (row >= g.rowCap) {
            // Grow the tree. Rows not in use yet are neutral (the whole line): the search
            // never enters them, and they must not narrow what their neighbours cover.
            const int cap = CeilPow2(std::max(row + 1, 2 * g.rowCap));
            std::vector<double> s(size_t(2 * cap), -kInf), e(size_t(2 * cap), kInf);
            for (int k = 0; k < g.rowCap; ++k) {
                s[size_t(cap + k)] = g.repS[size_t(g.rowCap + k)];
                e[size_t(cap + k)] = g.repE[size_t(g.rowCap + k)];
            }
            for (int v = cap - 1; v >= 1; --v) {
                s[size_t(v)] = std::max(s[size_t(2 * v)], s[size_t(2 * v + 1)]);
                e[size_t(v)] = std::min(e[size_t(2 * v)], e[size_t(2 * v + 1)]);
            }
            g.repS.swap(s);
            g.repE.swap(e);
            g.rowCap = cap;
        }
        // A row in use covers nothing until it holds a span of positive length.
        for (int k = oldRows; k <= row; ++k) SetRowRep(g, k, kInf, -kInf);
    }
    // The row's latest span represents it.
    SubRow& r = g.rows[size_t(row)];
    const double hs = h->Start(), he = h->Stop();
    if (Positive(hs, he)) {
        r.spans.emplace(hs, he);
        SetRowRep(g, row, hs, he);
    } else {
        if (!std::isnan(hs)) r.pointStarts.insert(hs);
        if (!std::isnan(he)) r.pointStops.insert(he);
    }
}

int TDistinctLayoutEngine::FindRow(Group& g, int node, int nl, int nr, double hs, double he) {
    const int used = int(g.rows.size());
    if (nl >= used || fStopped) return -1;
    if (Covers(g, node, hs, he)) return -1;
    if (Tick()) return -1;
    if (nr - nl == 1) return Fits(g.rows[size_t(nl)], hs, he) ? nl : -1;
    const int mid = (nl + nr) / 2;
    int r = FindRow(g, 2 * node, nl, mid, hs, he);
    if (r >= 0) return r;
    return FindRow(g, 2 * node + 1, mid, nr, hs, he);
}

void TDistinctLayoutEngine::Place(Group& g, TDistinctTimeHolder* h) {
    int row = g.rows.empty() ? -1 : FindRow(g, 1, 0, g.rowCap, h->Start(), h->Stop());
    if (fStopped) return;
    if (row < 0) row = int(g.rows.size()); // the first row this identifier does not use yet
    AddToRow(g, row, h);
    L.AppendToSubRow(h, row + 1);
}

bool TDistinctLayoutEngine::Run(bool resolve) {
    if (L.Stopped() || !L.fDistinctTimeHolderList) return false;
    BuildGroups();
    for (Group& g : groups) {
        if (g.members.size() < 2) continue;
        BuildIndex(g);
        if (Tick()) return false;
    }
    if (!resolve) {
        for (const Group& g : groups) {
            if (g.members.size() < 2) continue;
            for (int k = 0; k < int(g.members.size()); ++k) {
                if (g.partner[size_t(k)]) return !L.Stopped();
                if (Tick()) return false;
            }
        }
        return false;
    }
    // Sub-rows laid out earlier (by this object) stay as they are.
    for (int row = 0; row < L.ListOfListsCount(); ++row) {
        const TDistinctTimeHolderList& list = *L.fListOfLists[size_t(row)];
        for (int k = 0; k < list.Count(); ++k) {
            auto it = groupIds.find(list.Get(k)->QuantityID());
            if (it == groupIds.end()) continue;
            Group& g = groups[size_t(it->second)];
            if (g.members.size() >= 2) AddToRow(g, row, list.Get(k));
        }
    }
    std::vector<int> partners;
    for (int i = int(H.size()) - 1; i >= 0; --i) {
        Group& g = groups[size_t(groupOf[size_t(i)])];
        if (g.members.size() < 2) continue;
        if (Tick()) return false;
        const int local = localOf[size_t(i)];
        if (g.alive[size_t(local)]) {
            if (!g.partner[size_t(local)]) continue;
            Kill(g, local);
            Place(g, H[size_t(i)]);
        }
        partners.clear();
        TakePartners(g, local, partners);
        if (fStopped) return false;
        std::sort(partners.begin(), partners.end(), std::greater<int>()); // local order is global order
        for (int p : partners) {
            Place(g, H[size_t(g.members[size_t(p)])]);
            if (fStopped) return false;
        }
    }
    return false;
}

} // namespace xo

bool TTimeDistinctGeneric::ConflictLoop(bool resolve) {
    xo::TDistinctLayoutEngine engine(*this);
    return engine.Run(resolve);
}
