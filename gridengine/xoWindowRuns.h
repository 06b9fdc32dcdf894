// The index layout of a list that keeps only some of its items loaded: F fixed items (always
// loaded, indexes 0..F-1), then the scrolled items, of which several runs are loaded and the
// rest exist only as counts:
//   fixed | pre unloaded | run 0 | gap | run 1 | gap | ... | run k | post unloaded
// A loaded position counts the loaded items in index order, fixed ones first (0..Loaded-1): the
// loaded items themselves live elsewhere (block storage) at these positions. Several runs let a
// list keep the items someone holds while it loads a far window, without loading what lies
// between. Lookups cost a binary search over the gaps, changes a pass over them (there are as
// many gaps as separately held places, a handful).
#pragma once

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <vector>

namespace xo {

class TWindowRuns {
public:
    // count unloaded items right in front of loaded position at.
    struct TGap {
        int at, count;
    };
    // An unloaded stretch: the indexes first..first+count-1, right in front of loaded position at
    // (Loaded() when nothing loaded follows); gap is its number in Gaps(), -1 for the pre
    // stretch, -2 for the post one.
    struct TStretch {
        int first, count, at, gap;
    };

    int Fixed() const { return fFixed; }
    int Pre() const { return fPre; }
    int Post() const { return fPost; }
    int GapCount() const { return fGapCount; }
    int Loaded() const { return fLoaded; }
    int Count() const { return fPre + fLoaded + fGapCount + fPost; }
    // Scrolled items loaded: at least one run.
    bool HasRuns() const { return fLoaded > fFixed; }
    int RunCount() const { return HasRuns() ? int(fGaps.size()) + 1 : 0; }
    // First and last loaded positions of scrolled run r.
    int RunFirst(int r) const { return r == 0 ? fFixed : fGaps[size_t(r - 1)].at; }
    int RunLast(int r) const { return r < int(fGaps.size()) ? fGaps[size_t(r)].at - 1 : fLoaded - 1; }
    // The run holding scrolled loaded position p (F <= p < Loaded).
    int RunOf(int p) const { return int(GapsAtOrBefore(p)); }
    const std::vector<TGap>& Gaps() const { return fGaps; }

    // Index of loaded position p; for p == Loaded() the index right after the last loaded item.
    int IndexOf(int p) const {
        if (p < fFixed) return p;
        const size_t k = GapsAtOrBefore(p);
        return p + fPre + (k == 0 ? 0 : fCum[k - 1]);
    }
    // Loaded position of index i, or -1 when i is unloaded or out of range.
    int PositionOf(int i) const {
        if (i < 0) return -1;
        if (i < fFixed) return i < fLoaded ? i : -1;
        if (!HasRuns()) return -1;
        const int s = i - fFixed - fPre; // scrolled coordinate: 0 at run 0's first item
        if (s < 0) return -1;
        // The last gap whose run starts at or before i.
        size_t lo = 0, hi = fGaps.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (fGaps[mid].at - fFixed + fCum[mid] <= s)
                lo = mid + 1;
            else
                hi = mid;
        }
        const int p = fFixed + s - (lo == 0 ? 0 : fCum[lo - 1]);
        const int end = lo < fGaps.size() ? fGaps[lo].at : fLoaded;
        return p < end ? p : -1;
    }
    bool IsLoaded(int i) const { return PositionOf(i) >= 0; }
    // The unloaded stretch holding index i (F <= i < Count, i unloaded).
    TStretch StretchOf(int i) const {
        if (!HasRuns()) return {fFixed, fPre + fPost, fLoaded, -1};
        if (i < fFixed + fPre) return {fFixed, fPre, fFixed, -1};
        for (size_t k = 0; k < fGaps.size(); ++k) {
            const int first = IndexOf(fGaps[k].at) - fGaps[k].count;
            if (i < first) break;
            if (i < first + fGaps[k].count) return {first, fGaps[k].count, fGaps[k].at, int(k)};
        }
        return {IndexOf(fLoaded), fPost, fLoaded, -2};
    }

    // ---- Changes. Each keeps the invariants stated at the fields. ----

    // A list of n unloaded items after the fixed ones, nothing scrolled loaded.
    void Reset(int theFixed, int theLoaded, int thePre, int thePost) {
        fFixed = theFixed;
        fLoaded = theLoaded;
        fPre = thePre;
        fPost = thePost;
        fGaps.clear();
        fCum.clear();
        fGapCount = 0;
    }
    // n more unloaded items at the end.
    void AddPost(int n) { fPost += n; }
    // The fixed count changes. The items that change sides must be loaded, with no unloaded
    // item in front of them (so that no index changes); a gap right behind the new fixed items
    // becomes the pre stretch. std::logic_error, with nothing changed, otherwise.
    void SetFixed(int theFixed) {
        if (theFixed == fFixed || theFixed < 0) return;
        const int need = std::min(theFixed, Count());
        const bool front = HasRuns() && fPre > 0;
        if (need > fFixed && (fLoaded < need || front || (!fGaps.empty() && fGaps.front().at < need)))
            throw std::logic_error("fixed items not loaded");
        if (need < fFixed && front) throw std::logic_error("fixed items not loaded");
        if (!HasRuns()) {
            fPost += fPre;
            fPre = 0;
        }
        fFixed = theFixed;
        if (!fGaps.empty() && fGaps.front().at == fFixed) {
            fPre += fGaps.front().count;
            fGaps.erase(fGaps.begin());
            Recount(0);
        }
        if (!HasRuns()) Collapse();
    }

    // Unloaded index i is loaded (the count stays); answers its loaded position.
    int Load(int i) {
        const TStretch s = StretchOf(i);
        const int before = i - s.first, after = s.count - before - 1;
        const int p = s.at;
        if (!HasRuns()) {
            // The first run: everything unloaded splits around it.
            fPre = before;
            fPost = after;
            ++fLoaded;
            return p;
        }
        ShiftAts(p, +1, true); // items from p on (and gaps in front of them) move up
        ++fLoaded;
        if (s.gap == -1) {
            fPre = before;
            if (after > 0) AddGap(p + 1, after);
        } else if (s.gap == -2) {
            fPost = after;
            if (before > 0) AddGap(p, before);
        } else {
            // The gap sat at p and moved to p + 1: it keeps what is behind i, a new one at p
            // what is in front.
            const size_t k = size_t(s.gap);
            if (after > 0)
                fGaps[k].count = after;
            else
                fGaps.erase(fGaps.begin() + long(k));
            Recount(k);
            if (before > 0) AddGap(p, before);
        }
        return p;
    }

    // A new loaded item takes index i (the count grows by one): in front of loaded item i, or
    // right behind loaded item i-1 when i is unloaded or the end. Answers its loaded position,
    // -1 (nothing changed) when neither i nor i-1 is loaded and some scrolled item is.
    int Insert(int i) {
        if (i < 0 || i > Count()) return -1;
        if (i < fFixed || !HasRuns()) {
            if (i < fFixed) {
                // Among the fixed items: every item from i on moves up by one index, so the last
                // fixed one becomes the first scrolled item, at index F, in front of what was
                // unloaded there.
                const bool runs = HasRuns();
                ShiftAts(i, +1, false);
                ++fLoaded;
                if (!runs) {
                    fPost += fPre;
                    fPre = 0;
                } else if (fPre > 0) {
                    AddGap(fFixed + 1, fPre);
                    fPre = 0;
                }
                return i;
            }
            if (fLoaded < fFixed) return -1;
            const int unloaded = fPre + fPost;
            fPre = std::min(i - fFixed, unloaded);
            fPost = unloaded - fPre;
            ++fLoaded;
            return fLoaded - 1;
        }
        int p = PositionOf(i);
        bool behind = false;
        if (p < 0) {
            const int q = i > fFixed ? PositionOf(i - 1) : -1;
            if (q < fFixed) return -1;
            p = q + 1;
            behind = true;
        }
        ShiftAts(p, +1, behind);
        ++fLoaded;
        return p;
    }

    // Whether the last index is loaded (or the list is empty).
    bool LastLoaded() const { return HasRuns() ? fPost == 0 : fPre + fPost == 0; }
    // A new loaded item at the end (as Insert(Count())): with the last item loaded in a run it
    // only lengthens that run.
    int Append() {
        if (HasRuns() && fPost == 0) {
            ++fLoaded;
            return fLoaded - 1;
        }
        return Insert(Count());
    }

    // Loaded position p goes: unloaded in its place (keep), or out of the list. A fixed item
    // cannot be unloaded, and leaves only when the item at index F is loaded to take its place
    // (or there is none): std::logic_error, with nothing changed, otherwise.
    void Erase(int p, bool keep) {
        if (p < fFixed) {
            if (keep || (HasRuns() ? fPre > 0 : fPre + fPost > 0))
                throw std::logic_error("a fixed item cannot go");
            ShiftAts(p, -1, false);
            --fLoaded;
            // The first scrolled item is fixed now: a gap behind it becomes the pre stretch.
            if (!fGaps.empty() && fGaps.front().at == fFixed) {
                fPre += fGaps.front().count;
                fGaps.erase(fGaps.begin());
                Recount(0);
            }
            if (!HasRuns()) Collapse();
            return;
        }
        EraseSpan(p, 1, keep);
    }

    // The loaded positions p..p+n-1, scrolled ones of one run, are unloaded in their places (as
    // Erase(.., true) from the back, in one step). std::logic_error, with nothing changed, when
    // they are not.
    void UnloadSpan(int p, int n) {
        if (n <= 0) return;
        if (p < fFixed || p + n > fLoaded || RunLast(RunOf(p)) < p + n - 1)
            throw std::logic_error("not a span of one run");
        EraseSpan(p, n, true);
    }

    // n unloaded items take indexes i..i+n-1, in the unloaded stretch that holds i, or the one in
    // front of or behind the run that i starts or follows. False (nothing changed) when i lies
    // inside a run or among the fixed items.
    bool InsertUnloaded(int i, int n) {
        if (n <= 0) return true;
        if (i < fFixed || i > Count()) return false;
        if (!HasRuns()) {
            fPost += n;
            return true;
        }
        if (!IsLoaded(i)) {
            if (i == Count()) {
                fPost += n;
                return true;
            }
            const TStretch s = StretchOf(i);
            Grow(s, n);
            return true;
        }
        const int p = PositionOf(i);
        const int r = RunOf(p);
        if (RunFirst(r) != p) return false;
        if (r == 0)
            fPre += n;
        else
            fGaps[size_t(r - 1)].count += n;
        Recount(0);
        return true;
    }
    // Unloaded index i leaves the list.
    void EraseUnloaded(int i) {
        const TStretch s = StretchOf(i);
        if (s.gap == -1 && HasRuns()) {
            --fPre;
        } else if (s.gap == -2 || !HasRuns()) {
            if (!HasRuns() && i < fFixed + fPre)
                --fPre;
            else
                --fPost;
        } else {
            const size_t k = size_t(s.gap);
            if (--fGaps[k].count == 0) fGaps.erase(fGaps.begin() + long(k));
            Recount(k);
        }
    }

    // Checks the invariants; answers what is wrong, or an empty text.
    const char* Verify() const {
        if (fPre < 0 || fPost < 0 || fLoaded < 0 || fFixed < 0) return "negative count";
        if (fLoaded < fFixed && (fPre || fPost || !fGaps.empty())) return "unloaded items before the fixed ones";
        int sum = 0, prev = fFixed;
        for (size_t k = 0; k < fGaps.size(); ++k) {
            if (fGaps[k].at <= prev || fGaps[k].at >= fLoaded) return "gap out of place";
            if (fGaps[k].count <= 0) return "empty gap";
            sum += fGaps[k].count;
            if (fCum[k] != sum) return "gap sums";
            prev = fGaps[k].at;
        }
        if (sum != fGapCount || fCum.size() != fGaps.size()) return "gap count";
        return "";
    }

private:
    // The scrolled loaded positions p..p+n-1 of one run go: unloaded in their places (keep), or
    // out of the list.
    void EraseSpan(int p, int n, bool keep) {
        const int r = RunOf(p);
        const int end = p + n - 1;
        const bool first = RunFirst(r) == p, last = RunLast(r) == end;
        const bool lastRun = r == int(fGaps.size());
        const int add = keep ? n : 0;
        if (first && last) {
            // The run goes: the stretches on both sides join.
            if (r == 0 && fGaps.empty()) {
                fLoaded -= n;
                fPost += fPre + add;
                fPre = 0;
                return;
            }
            if (r == 0) {
                fPre += add + fGaps.front().count;
                fGaps.erase(fGaps.begin());
            } else if (lastRun) {
                fPost += add + fGaps.back().count;
                fGaps.pop_back();
            } else {
                fGaps[size_t(r - 1)].count += add + fGaps[size_t(r)].count;
                fGaps.erase(fGaps.begin() + long(r));
            }
        } else if (keep && first) {
            // The run now starts at p again: the gap in front of it keeps at p.
            if (r == 0)
                fPre += n;
            else
                fGaps[size_t(r - 1)].count += n;
        } else if (keep && last) {
            if (lastRun)
                fPost += n;
            else
                fGaps[size_t(r)].count += n; // the gap behind it, which moves down to p
        } else {
            ShiftAts(end + 1, -n, true);
            fLoaded -= n;
            if (keep) AddGap(p, n); // the run splits around the unloaded items
            return;
        }
        ShiftAts(end + 1, -n, true);
        fLoaded -= n;
        Recount(0);
    }
    // Number of gaps at or before position p.
    size_t GapsAtOrBefore(int p) const {
        return size_t(std::upper_bound(fGaps.begin(), fGaps.end(), p,
                                       [](int v, const TGap& g) { return v < g.at; }) -
                      fGaps.begin());
    }
    // Gaps after position p (and, withAt, one exactly at p) move by delta.
    void ShiftAts(int p, int delta, bool withAt) {
        for (TGap& g : fGaps)
            if (g.at > p || (withAt && g.at == p)) g.at += delta;
    }
    void AddGap(int at, int count) {
        const auto it = std::lower_bound(fGaps.begin(), fGaps.end(), at,
                                         [](const TGap& g, int v) { return g.at < v; });
        const size_t k = size_t(it - fGaps.begin());
        fGaps.insert(it, TGap{at, count});
        Recount(k);
    }
    void Grow(const TStretch& s, int n) {
        if (s.gap == -1)
            fPre += n;
        else if (s.gap == -2)
            fPost += n;
        else {
            fGaps[size_t(s.gap)].count += n;
            Recount(size_t(s.gap));
        }
    }
    void Collapse() {
        fPost += fPre + fGapCount;
        fPre = 0;
        fGaps.clear();
        Recount(0);
    }
    // Running sums from gap k on.
    void Recount(size_t k) {
        fCum.resize(fGaps.size());
        int sum = k == 0 ? 0 : fCum[k - 1];
        for (size_t m = k; m < fGaps.size(); ++m)
            fCum[m] = sum += fGaps[m].count;
        fGapCount = fGaps.empty() ? 0 : fCum.back();
    }

    // Invariants: fGaps is sorted by at, every at lies in F+1..Loaded-1 (two runs never touch and
    // every gap has loaded items on both sides) and every count is positive; fCum[k] is the sum
    // of the counts of gaps 0..k and fGapCount their total. With no scrolled item loaded there
    // are no gaps and fPre + fPost are the unloaded items (their split carries no meaning); with
    // fewer items than fixed ones all of them are loaded.
    int fFixed = 0;
    int fLoaded = 0;
    int fPre = 0;
    int fPost = 0;
    int fGapCount = 0;
    std::vector<TGap> fGaps;
    std::vector<int> fCum;
};

} // namespace xo
