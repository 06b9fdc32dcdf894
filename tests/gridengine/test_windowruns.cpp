// The index layout of windowed lists against a plain model (one flag per index): random loads,
// inserts, erases, unloaded inserts and removals and fixed-count changes, with the seed printed.
#include "gridengine/xoWindowRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <random>
#include <string>
#include <vector>
#include "tests/common/xoTestSeed.h"

namespace {

struct TModel {
    int fixed = 0;
    std::vector<bool> loaded; // per index
    int Count() const { return int(loaded.size()); }
    int LoadedCount() const {
        int n = 0;
        for (bool b : loaded)
            n += b ? 1 : 0;
        return n;
    }
    int IndexOfPosition(int p) const {
        for (int i = 0; i < Count(); ++i)
            if (loaded[size_t(i)] && p-- == 0) return i;
        return -1;
    }
    bool HasRuns() const {
        for (int i = fixed; i < Count(); ++i)
            if (loaded[size_t(i)]) return true;
        return false;
    }
    int Runs() const {
        int runs = 0;
        for (int i = fixed; i < Count(); ++i)
            if (loaded[size_t(i)] && (i == fixed || !loaded[size_t(i - 1)])) ++runs;
        return runs;
    }
};

void Check(const xo::TWindowRuns& w, const TModel& m, int step) {
    SCOPED_TRACE("step " + std::to_string(step));
    ASSERT_STREQ("", w.Verify());
    ASSERT_EQ(m.Count(), w.Count());
    ASSERT_EQ(m.LoadedCount(), w.Loaded());
    ASSERT_EQ(m.fixed, w.Fixed());
    ASSERT_EQ(m.Runs(), w.RunCount());
    std::vector<int> indexes; // of the loaded positions
    for (int i = 0; i < m.Count(); ++i)
        if (m.loaded[size_t(i)]) indexes.push_back(i);
    for (int p = 0; p < w.Loaded(); ++p)
        ASSERT_EQ(indexes[size_t(p)], w.IndexOf(p)) << p;
    for (int i = -1; i <= m.Count(); ++i) {
        const bool isLoaded = i >= 0 && i < m.Count() && m.loaded[size_t(i)];
        ASSERT_EQ(isLoaded, w.IsLoaded(i)) << i;
        if (isLoaded) {
            ASSERT_EQ(i, w.IndexOf(w.PositionOf(i))) << i;
        }
    }
    for (int r = 0; r < w.RunCount(); ++r) {
        const int a = w.IndexOf(w.RunFirst(r)), b = w.IndexOf(w.RunLast(r));
        ASSERT_TRUE(a == m.fixed || !m.loaded[size_t(a - 1)]) << r;
        ASSERT_TRUE(b + 1 == m.Count() || !m.loaded[size_t(b + 1)]) << r;
        ASSERT_EQ(b - a, w.RunLast(r) - w.RunFirst(r)) << r; // a run has no hole
    }
}

} // namespace

TEST(WindowRuns, RandomChangesMatchAPlainModel) {
    const unsigned seed = xo::test::TestSeed();
    std::cout << "[   seed   ] " << seed << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
    xo::TWindowRuns w;
    TModel m;
    w.Reset(0, 0, 0, 60);
    m.loaded.assign(60, false);
    int mostRuns = 0;
    for (int step = 0; step < 8000; ++step) {
        const int op = pick(9);
        const int n = m.Count();
        if (op == 0 && n > m.fixed) { // load an unloaded index
            const int i = m.fixed + pick(n - m.fixed);
            if (m.loaded[size_t(i)]) continue;
            const int p = w.Load(i);
            m.loaded[size_t(i)] = true;
            ASSERT_EQ(i, m.IndexOfPosition(p));
        } else if (op == 1 && n < 150) { // a new loaded item
            const int i = pick(n + 1);
            ASSERT_EQ(w.LastLoaded(), n == 0 || m.loaded.back());
            // At the end, every other time through Append (which must do what Insert does).
            const int p = i == n && pick(2) == 0 ? w.Append() : w.Insert(i);
            const bool ok = i < m.fixed || !m.HasRuns() || (i < n && m.loaded[size_t(i)]) ||
                            (i > m.fixed && m.loaded[size_t(i - 1)]);
            ASSERT_EQ(ok, p >= 0) << i;
            if (!ok) continue;
            m.loaded.insert(m.loaded.begin() + i, true);
            ASSERT_EQ(i, m.IndexOfPosition(p));
        } else if (op == 2 && m.LoadedCount() > m.fixed && pick(3) == 0) {
            // A span of loaded items unloaded in one step; refused unless it is scrolled items of
            // one run.
            const int p = pick(m.LoadedCount()), k = 1 + pick(4);
            const int first = m.IndexOfPosition(p), last = m.IndexOfPosition(p + k - 1);
            const bool ok = first >= m.fixed && last >= 0 && last - first == k - 1;
            if (!ok) {
                EXPECT_THROW(w.UnloadSpan(p, k), std::logic_error);
                continue;
            }
            w.UnloadSpan(p, k);
            for (int i = first; i <= last; ++i)
                m.loaded[size_t(i)] = false;
        } else if ((op == 2 || op == 3) && m.LoadedCount() > 0) { // a loaded item goes
            const int p = pick(m.LoadedCount());
            const int i = m.IndexOfPosition(p);
            const bool keep = op == 2;
            if (i < m.fixed) {
                const bool loadedAtF = m.fixed >= n || m.loaded[size_t(m.fixed)];
                if (keep || !loadedAtF) {
                    EXPECT_THROW(w.Erase(p, keep), std::logic_error);
                    continue;
                }
            }
            w.Erase(p, keep);
            if (keep)
                m.loaded[size_t(i)] = false;
            else
                m.loaded.erase(m.loaded.begin() + i);
        } else if ((op == 4 || op == 5) && n < 150) { // unloaded items come
            const int i = pick(n + 1), k = 1 + pick(3);
            bool ok = i >= m.fixed;
            if (ok && i < n && m.loaded[size_t(i)] && i > m.fixed && m.loaded[size_t(i - 1)]) ok = false;
            if (ok && i < n && m.loaded[size_t(i)] && i == m.fixed) ok = true;
            ASSERT_EQ(ok, w.InsertUnloaded(i, k)) << i;
            if (ok) m.loaded.insert(m.loaded.begin() + i, size_t(k), false);
        } else if (op == 6 && n > m.LoadedCount()) { // an unloaded item goes
            int i = m.fixed + pick(n - m.fixed);
            while (m.loaded[size_t(i)])
                i = m.fixed + pick(n - m.fixed);
            w.EraseUnloaded(i);
            m.loaded.erase(m.loaded.begin() + i);
        } else if (op == 7) { // the fixed count changes where the items allow it
            const int f = pick(6);
            const int need = std::min(f, n);
            bool ok = true;
            for (int k = 0; k < need; ++k)
                ok = ok && m.loaded[size_t(k)];
            // Fewer fixed items: the ones that change sides keep their indexes only when nothing
            // unloaded lies in front of the scrolled runs.
            if (f < m.fixed && m.HasRuns())
                for (int k = m.fixed; k < n && !m.loaded[size_t(k)]; ++k)
                    ok = false;
            if (f > m.fixed && m.HasRuns())
                for (int k = m.fixed; k < need; ++k)
                    ok = ok && m.loaded[size_t(k)];
            if (f == m.fixed) continue;
            if (!ok) {
                EXPECT_THROW(w.SetFixed(f), std::logic_error);
                continue;
            }
            w.SetFixed(f);
            m.fixed = f;
        } else if (op == 8 && pick(50) == 0) { // everything unloaded again
            const int loadedFixed = std::min(m.fixed, n);
            w.Reset(m.fixed, loadedFixed, 0, n - loadedFixed);
            for (int k = loadedFixed; k < n; ++k)
                m.loaded[size_t(k)] = false;
        } else {
            continue;
        }
        Check(w, m, step);
        if (HasFatalFailure()) return;
        mostRuns = std::max(mostRuns, w.RunCount());
    }
    // The walk reached layouts of several runs.
    EXPECT_GE(mostRuns, 5);
}
