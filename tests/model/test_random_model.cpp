// A long random sequence of operations on a virtual list (and a second, plain list for changes
// of owner), checked after every step against a plain reference model of both lists: counts,
// the loaded window, each loaded entity's index and selection, and the callbacks in order.
#include "ModelTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <random>

using namespace mt;
using Log = std::vector<std::string>;

namespace {

// The reference: the rules of loading, unloading and changing, over a plain vector with one
// slot per list index (an entity id, or -1 while unloaded).
struct TRefList {
    // The tag starts every log entry the model writes for this list, and it is the list name in
    // entries such as Content(A), matching the recorder's Prefix and ListName.
    explicit TRefList(std::string aTag) : tag(std::move(aTag)) {}
    std::string tag;
    std::vector<int> slot;
    std::vector<int> memo; // indexes of selected entities that were unloaded, ascending
    // Indexes from index on move by delta; a remembered one at index leaves with its entity.
    void Shift(int index, int delta) {
        // Worked example: with memo {2,5,9}, Shift(5,-1) drops 5 (its entity is gone) and gives
        // {2,8}, while Shift(5,+1) gives {2,6,10}.
        auto it = std::lower_bound(memo.begin(), memo.end(), index);
        if (delta < 0 && it != memo.end() && *it == index) it = memo.erase(it);
        for (; it != memo.end(); ++it)
            *it += delta;
    }
    void Remember(int index) { memo.insert(std::lower_bound(memo.begin(), memo.end(), index), index); }
    int Count() const { return int(slot.size()); }
    bool IsLoaded(int i) const { return i >= 0 && i < Count() && slot[size_t(i)] >= 0; }
    // The loaded indexes in order, and their entities.
    std::vector<int> Indexes() const {
        std::vector<int> r;
        for (int i = 0; i < Count(); ++i)
            if (slot[size_t(i)] >= 0) r.push_back(i);
        return r;
    }
    std::vector<int> Win() const {
        std::vector<int> r;
        for (int id : slot)
            if (id >= 0) r.push_back(id);
        return r;
    }
    int Loaded() const { return Count() - int(std::count(slot.begin(), slot.end(), -1)); }
    int First() const { // the first loaded index; 0 when none is loaded
        for (int i = 0; i < Count(); ++i)
            if (slot[size_t(i)] >= 0) return i;
        return 0;
    }
    int Last() const { // the last loaded index; -1 when none is loaded
        for (int i = Count() - 1; i >= 0; --i)
            if (slot[size_t(i)] >= 0) return i;
        return -1;
    }
    // The unloaded indexes before the first loaded one number exactly First(); with nothing loaded
    // First() returns 0, so every index then counts as post instead.
    int Pre() const { return First(); }
    // Example: Count 10 with the last loaded index 6 leaves 3 behind it; with nothing loaded all
    // 10 are post, so pre, loaded, gap and post still add up to Count.
    int Post() const { return Loaded() == 0 ? Count() : Count() - 1 - Last(); }
    // Maps a window position to its list index; position must be below Loaded().
    int IndexAt(int position) const { return Indexes()[size_t(position)]; }
    // Where a new entity at a position of the window goes.
    int IndexForPosition(int position) const {
        if (Loaded() == 0) return 0;
        if (position == 0) return First();
        return IndexAt(position - 1) + 1;
    }
};

// None means no handler is set: CanUnload then refuses without logging a question; Agree and
// Refuse answer the same for every entity; Picky answers by id.
enum class THandler { None, Agree, Refuse, Picky };

// Mirrors both lists and writes, in order, the callbacks the real lists are expected to produce,
// so that the test can compare them with the recorders' shared log.
struct TRefModel {
    TRefList a{"A"}, b{"B"};
    std::vector<bool> selected; // by entity id
    int nextId = 0;
    Log log;
    THandler handler = THandler::None;
    // An entity that Purge must stop at; Move sets it while loading the target so the entity being
    // moved cannot be unloaded.
    int pinned = -1;

    // Refuses ids that are multiples of 5: e10 no, e11 yes.
    static bool PickyAgrees(int id) { return id % 5 != 0; }
    std::string E(int id) const { return "e" + std::to_string(id); }
    void Put(const TRefList& l, const std::string& s) { log.push_back(l.tag + ":" + s); }
    // Ids are handed out in order from 0, and selected grows so that every id made so far can be
    // looked up.
    int Create(TRefList& l) {
        const int id = nextId++;
        selected.resize(size_t(nextId), false);
        Put(l, "Visible(" + E(id) + ")");
        return id;
    }
    // A change only: selecting an already selected entity logs nothing.
    void SetSelected(TRefList& l, int id, bool v) {
        if (selected[size_t(id)] == v) return;
        selected[size_t(id)] = v;
        Put(l, "Select(" + l.tag + "," + E(id) + ")");
    }
    void Freed(TRefList& l, int id) {
        Put(l, "Delete(" + E(id) + ")");
        Put(l, "Content(" + l.tag + ")");
    }

    // Example with Picky: e15 logs Unload?(e15,no) and is kept; e16 logs Unload?(e16,yes).
    bool CanUnload(TRefList& l, int id) {
        if (handler == THandler::None) return false;
        const bool can = handler == THandler::Agree || (handler == THandler::Picky && PickyAgrees(id));
        Put(l, "Unload?(" + E(id) + (can ? ",yes" : ",no") + ")");
        return can;
    }
    // A selected entity leaves its index in memo, so whatever is loaded there later comes back
    // selected; the slot goes to -1.
    void UnloadAt(TRefList& l, int index) {
        const int id = l.slot[size_t(index)];
        if (selected[size_t(id)]) l.Remember(index);
        l.slot[size_t(index)] = -1;
        Freed(l, id);
    }
    // From the first loaded entity on while the controller agrees, then from the last one.
    void Purge(TRefList& l) {
        // Each pass stops at the first refusal or at the pinned entity. Example with Picky and ids
        // 3,4,5,6 loaded: the front pass unloads 3 and 4 and stops at 5, then the back pass
        // unloads 6 and stops at 5 again, so e5 is asked twice.
        for (int i = 0; i < l.Count(); ++i) {
            const int id = l.slot[size_t(i)];
            if (id < 0) continue;
            if (id == pinned || !CanUnload(l, id)) break;
            UnloadAt(l, i);
        }
        for (int i = l.Count() - 1; i >= 0; --i) {
            const int id = l.slot[size_t(i)];
            if (id < 0) continue;
            if (id == pinned || !CanUnload(l, id)) break;
            UnloadAt(l, i);
        }
    }
    // The selection stays: what is unloaded selected comes back selected.
    void UnloadAll(TRefList& l) { Purge(l); }
    // All n entities are created first, so every Visible comes before any Load. They then fill
    // start..stop, taking back selection from memo without a Select entry. When inFront, Load is
    // logged last to first: start 3, stop 5, ids 10..12 give Load(e12), Load(e11), Load(e10).
    void LoadItems(TRefList& l, int start, int stop, bool inFront) {
        const int n = stop - start + 1;
        std::vector<int> made;
        for (int k = 0; k < n; ++k)
            made.push_back(Create(l));
        for (int k = 0; k < n; ++k) {
            auto it = std::lower_bound(l.memo.begin(), l.memo.end(), start + k);
            if (it != l.memo.end() && *it == start + k) {
                l.memo.erase(it);
                selected[size_t(made[size_t(k)])] = true;
            }
            l.slot[size_t(start + k)] = made[size_t(k)];
        }
        for (int i = 0; i < n; ++i)
            Put(l, "Load(" + E(made[size_t(inFront ? n - 1 - i : i)]) + ")");
    }
    // An inclusive index range to load and whether it grows toward the front, which reverses the
    // Load order.
    struct Run {
        int start, stop;
        bool inFront;
    };
    // In front of the first loaded entity: the gap up to it. Elsewhere from the nearer of the
    // loaded entities before and after the index.
    Run Choose(const TRefList& l, int index) const {
        // Example with indexes 2 and 10 loaded: for index 7 the gap after is 2 and the gap before
        // is 4, so {7,9,true}; for index 5 it is 4 against 2, so {3,5,false}. Ties and a missing
        // loaded entity after go to the before side. The before loop ends because index lies past
        // First().
        if (l.Loaded() == 0) return {index, index, false};
        if (index < l.First()) return {index, l.First() - 1, true};
        int before = index, after = index;
        while (!l.IsLoaded(before))
            --before;
        while (after < l.Count() && !l.IsLoaded(after))
            ++after;
        if (after < l.Count() && (after - 1) - index < index - (before + 1)) return {index, after - 1, true};
        return {before + 1, index, false};
    }
    // Out-of-range and already loaded indexes do nothing. When the run plus what is loaded would
    // pass 500, everything purgeable is unloaded and the run is chosen again; if it is still too
    // big, only the index itself is loaded.
    void Ensure(TRefList& l, int index) {
        if (index < 0 || index >= l.Count() || l.IsLoaded(index)) return;
        Run run = Choose(l, index);
        if (run.stop - run.start + l.Loaded() > 500) {
            UnloadAll(l);
            run = Choose(l, index);
            if (run.stop - run.start + l.Loaded() > 500) run = {index, index, false};
        }
        LoadItems(l, run.start, run.stop, run.inFront);
    }
    void PutAt(TRefList& l, int index, int id) {
        // memo moves before the insert, so remembered indexes from index on go up by one.
        l.Shift(index, +1);
        l.slot.insert(l.slot.begin() + index, id);
    }
    void InsertAt(TRefList& l, int index) {
        const int id = Create(l);
        PutAt(l, index, id);
        Put(l, "Insert(" + E(id) + ")");
        Put(l, "Content(" + l.tag + ")");
    }
    void Insert(TRefList& l, int index) {
        // The index itself is loaded first, or the last one when appending; inserting into an
        // empty list loads nothing.
        if (index < l.Count())
            Ensure(l, index);
        else if (index > 0)
            Ensure(l, index - 1);
        InsertAt(l, index);
    }
    void Delete(TRefList& l, int index) {
        // -1 and Count are drawn in the test, and both must leave the model and the log unchanged.
        if (index < 0 || index >= l.Count()) return;
        l.Shift(index, -1);
        const int id = l.slot[size_t(index)];
        l.slot.erase(l.slot.begin() + index);
        if (id >= 0)
            Freed(l, id);
        else
            Put(l, "Unloaded(" + l.tag + ")"); // the owner hears of it
    }
    // Content and then Unloaded are logged even when n is 0.
    void AddUnloaded(TRefList& l, int n) {
        l.slot.insert(l.slot.end(), size_t(n), -1);
        Put(l, "Content(" + l.tag + ")");
        Put(l, "Unloaded(" + l.tag + ")");
    }
    // position counts within the loaded window; newIndex is where the entity ends up after being
    // taken out of old.
    void Move(TRefList& l, int position, int newIndex) {
        const int old = l.IndexAt(position);
        const int id = l.slot[size_t(old)];
        if (!l.IsLoaded(newIndex)) {
            pinned = id;
            Ensure(l, newIndex);
            pinned = -1;
        }
        l.slot.erase(l.slot.begin() + old);
        l.slot.insert(l.slot.begin() + newIndex, id);
        Put(l, "Move(" + E(id) + "," + std::to_string(old) + "," + std::to_string(newIndex) + ")");
    }
    void ChangeOwner(TRefList& from, int position, TRefList& to, int toPosition) {
        const int index = from.IndexAt(position);
        const int id = from.slot[size_t(index)];
        // Log order: Leave on the source, Enter and Content on the target, then Content on the
        // source; selected[] follows the id, so the selection moves with it.
        Put(from, "Leave(" + E(id) + ")");
        from.Shift(index, -1);
        from.slot.erase(from.slot.begin() + index);
        PutAt(to, to.IndexForPosition(toPosition), id);
        Put(to, "Enter(" + E(id) + ")");
        Put(to, "Content(" + to.tag + ")");
        Put(from, "Content(" + from.tag + ")");
    }
    // Orders ids by their product with a fixed multiplier, wrapping modulo 2^32; the comparer set
    // on A in SetUp uses the same key.
    static unsigned Key(int id) { return unsigned(id) * 2654435761u; }
    // Everything is loaded first: the front in front, each gap between runs whole, then the
    // entities behind one by one.
    void Sort(TRefList& l, bool descending) {
        // Loading happens in three stages: the front gap in one run in front, then each gap
        // between runs whole, then the indexes behind one at a time, or from 0 when nothing is
        // loaded. The j loop ends because Last() is loaded.
        if (l.Loaded() > 0 && l.First() > 0) LoadItems(l, 0, l.First() - 1, true);
        for (int i = 0; l.Loaded() > 0 && i <= l.Last(); ++i) {
            if (l.IsLoaded(i)) continue;
            int j = i;
            while (!l.IsLoaded(j + 1))
                ++j;
            LoadItems(l, i, j, false);
        }
        while (l.Loaded() < l.Count()) {
            const int next = l.Loaded() == 0 ? 0 : l.Last() + 1;
            LoadItems(l, next, next, false);
        }
        // By now every slot is loaded, so the sorted window becomes the whole list; one Content
        // entry follows.
        std::vector<int> win = l.Win();
        std::sort(win.begin(), win.end(), [](int x, int y) { return Key(x) < Key(y); });
        if (descending) std::reverse(win.begin(), win.end());
        l.slot = win;
        Put(l, "Content(" + l.tag + ")");
    }
    void Clear(TRefList& l) {
        // Loaded entities are freed last to first, each with Delete and Content, then memo is
        // dropped and a single Unloaded is logged.
        const std::vector<int> win = l.Win();
        for (auto it = win.rbegin(); it != win.rend(); ++it)
            Freed(l, *it);
        l.slot.clear();
        l.memo.clear();
        Put(l, "Unloaded(" + l.tag + ")");
    }
};

class RandomModel : public ::testing::Test {
protected:
    // Both recorders write here with "A:" and "B:" prefixes, the same form Put builds from a tag.
    Log shared;
    TRecorder ra, rb;
    TRefModel m;
    std::unique_ptr<TOwned<>> a, b;
    int runs = 0; // the most loaded runs seen in a list

    void SetUp() override {
        for (TRecorder* r : {&ra, &rb}) {
            r->Sink = &shared;
            r->Name = [](TxoDataEntity* e) { return "e" + std::to_string(IdOf(e)); };
        }
        ra.Prefix = "A:";
        rb.Prefix = "B:";
        ra.ListName = [](TxoDataList*) { return std::string("A"); };
        rb.ListName = [](TxoDataList*) { return std::string("B"); };
        // Only A gets a comparer, because only A is ever sorted.
        ra.C.SetOnSortCompare([](TxoDataEntity* x, TxoDataEntity* y) {
            const unsigned kx = TRefModel::Key(IdOf(x)), ky = TRefModel::Key(IdOf(y));
            return kx < ky ? -1 : kx > ky ? 1 : 0;
        });
        // Reset so that ids reported through IdOf start at 0, as m.nextId does.
        TTestEntity::sNextId = 0;
        a = std::make_unique<TOwned<>>(NewList(ra));
        b = std::make_unique<TOwned<>>(NewList(rb));
    }
    void TearDown() override {
        // B is freed before A.
        b.reset();
        a.reset();
    }

    // The model's handler and A's unload handler are always changed together.
    void SetHandler(THandler h) {
        m.handler = h;
        switch (h) {
        case THandler::None:
            ra.SetUnloadHandler(nullptr);
            break;
        case THandler::Agree:
            ra.SetUnloadHandler([](TxoDataEntity*) { return true; });
            break;
        case THandler::Refuse:
            ra.SetUnloadHandler([](TxoDataEntity*) { return false; });
            break;
        case THandler::Picky:
            ra.SetUnloadHandler([](TxoDataEntity* e) { return TRefModel::PickyAgrees(IdOf(e)); });
            break;
        }
    }

    // Compares counts, the loaded window in order, selection by id and the remembered selections.
    // allIndexes also reads every loaded ListIndex and samples 100 random IsLoaded answers, since
    // lists can reach thousands of indexes.
    void Check(TxoDataList* l, const TRefList& ref, bool allIndexes, std::mt19937& rng, int step) {
        const std::vector<int> win = ref.Win(), indexes = ref.Indexes();
        ASSERT_EQ(l->Count(), ref.Count()) << ref.tag << " step " << step;
        ASSERT_EQ(l->LoadedCount(), int(win.size())) << ref.tag << " step " << step;
        ASSERT_EQ(l->UnloadedPreCount(), ref.Pre()) << ref.tag << " step " << step;
        ASSERT_EQ(l->UnloadedPostCount(), ref.Post()) << ref.tag << " step " << step;
        // The four counts must add up to Count.
        ASSERT_EQ(l->Count(), l->UnloadedPreCount() + l->LoadedCount() + l->UnloadedGapCount() +
                                  l->UnloadedPostCount())
            << ref.tag << " step " << step;
        runs = std::max(runs, l->LoadedRunCount());
        int selected = 0;
        for (int p = 0; p < l->LoadedCount(); ++p) {
            TxoDataEntity* e = l->GetLoaded(p);
            ASSERT_EQ(IdOf(e), win[size_t(p)]) << ref.tag << " step " << step << " position " << p;
            ASSERT_EQ(e->Selected(), bool(m.selected[size_t(IdOf(e))])) << ref.tag << " step " << step;
            selected += e->Selected();
        }
        ASSERT_EQ(l->SelectedCount(), selected) << ref.tag << " step " << step;
        ASSERT_EQ(l->UnloadedSelectedCount(), int(ref.memo.size())) << ref.tag << " step " << step;
        // Reading every index forces renumbering; most steps read one, so stale indexes pile up.
        if (allIndexes) {
            for (int p = 0; p < l->LoadedCount(); ++p)
                ASSERT_EQ(l->GetLoaded(p)->ListIndex(), indexes[size_t(p)]) << ref.tag << " step " << step;
            for (int k = 0; k < 100 && l->Count() > 0; ++k) {
                const int i = int(rng() % unsigned(l->Count()));
                ASSERT_EQ(l->IsLoaded(i), ref.IsLoaded(i)) << ref.tag << " step " << step << " index " << i;
            }
        } else if (l->LoadedCount() > 0) {
            const int p = int(rng() % unsigned(l->LoadedCount()));
            ASSERT_EQ(l->GetLoaded(p)->ListIndex(), indexes[size_t(p)]) << ref.tag << " step " << step;
        }
    }
};

} // namespace

TEST_F(RandomModel, MatchesTheReferenceAfterEveryStep) {
    const unsigned seed = 20240611;
    std::cout << "[ RandomModel ] seed " << seed << std::endl;
    RecordProperty("seed", int(seed));
    std::mt19937 rng(seed);
    // Gives 0 for n <= 0, so draws over an empty list stay valid.
    auto pick = [&](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
    TxoDataList* la = a->get();
    TxoDataList* lb = b->get();
    std::vector<std::string> trail; // the last operations, for the failure message

    for (int step = 0; step < 5000; ++step) {
        std::string op;
        const int roll = pick(100);
        if (roll < 8) {
            op = "Add";
            la->Add();
            m.Insert(m.a, m.a.Count());
        } else if (roll < 16) {
            const int i = pick(m.a.Count() + 1);
            op = "Insert " + std::to_string(i);
            la->Insert(i);
            m.Insert(m.a, i);
        } else if (roll < 26) {
            // Ranges from -1 to Count, so out-of-range deletes are drawn too.
            const int i = pick(m.a.Count() + 2) - 1;
            op = "Delete " + std::to_string(i);
            la->Delete(i);
            m.Delete(m.a, i);
        } else if (roll < 30) {
            // Growth stops past 4000 indexes; n may be 0.
            const int n = m.a.Count() > 4000 ? 0 : pick(1200);
            op = "AddUnloaded " + std::to_string(n);
            la->AddUnloaded(n);
            m.AddUnloaded(m.a, n);
        } else if (roll < 44) {
            const int i = pick(m.a.Count() + 2) - 1;
            op = "GetItems far " + std::to_string(i);
            TxoDataEntity* e = la->GetItems(i);
            m.Ensure(m.a, i);
            if (i >= 0 && i < m.a.Count())
                ASSERT_EQ(IdOf(e), m.a.slot[size_t(i)]) << op;
            else
                ASSERT_EQ(e, nullptr) << op;
        } else if (roll < 56) {
            // Near the window: a few entities in front of it or behind it.
            // Or next to any loaded entity, so that runs grow toward each other.
            const int end = m.a.Last() + 1;
            const int loaded = m.a.Loaded();
            // One time in three, within 8 of a random loaded index; otherwise up to 8 before the
            // window or up to 7 past its end. The result may be out of range, and Ensure then does
            // nothing.
            const int i = pick(3) == 0 && loaded > 0 ? m.a.IndexAt(pick(loaded)) + pick(17) - 8
                          : pick(2)                ? m.a.Pre() - 1 - pick(8)
                                                   : end + pick(8);
            op = "GetItems near " + std::to_string(i);
            la->GetItems(i);
            m.Ensure(m.a, i);
        } else if (roll < 62) {
            // continue skips this step's log comparison and checks, and adds nothing to the trail.
            if (m.a.Loaded() == 0 || m.a.Count() == 0) continue;
            const int p = pick(m.a.Loaded());
            // Mostly within reach of the window, sometimes anywhere.
            const int target =
                pick(4) ? std::clamp(m.a.IndexAt(p) + pick(40) - 20, 0, m.a.Count() - 1) : pick(m.a.Count());
            op = "Move " + std::to_string(p) + " to " + std::to_string(target);
            la->GetLoaded(p)->Move(target);
            m.Move(m.a, p, target);
        } else if (roll < 66) {
            if (m.a.Loaded() == 0) continue;
            const int p = pick(m.a.Loaded());
            // q can equal B's loaded count, placing the entity after B's window.
            const int q = pick(m.b.Loaded() + 1);
            op = "ChangeOwner A" + std::to_string(p) + " to B" + std::to_string(q);
            la->GetLoaded(p)->ChangeOwner(lb, q);
            m.ChangeOwner(m.a, p, m.b, q);
        } else if (roll < 69) {
            if (m.b.Loaded() == 0) continue;
            const int p = pick(m.b.Loaded());
            const int q = pick(m.a.Loaded() + 1);
            op = "ChangeOwner B" + std::to_string(p) + " to A" + std::to_string(q);
            lb->GetLoaded(p)->ChangeOwner(la, q);
            m.ChangeOwner(m.b, p, m.a, q);
        } else if (roll < 70) {
            // Skipped on long lists because sorting loads every entity.
            if (m.a.Count() > 2500) continue; // sorting loads everything
            const bool desc = pick(2);
            op = std::string("Sort ") + (desc ? "descending" : "ascending");
            la->Sort(desc);
            m.Sort(m.a, desc);
        } else if (roll < 84) {
            if (m.a.Loaded() == 0) continue;
            const int p = pick(m.a.Loaded());
            const bool v = pick(3) != 0;
            op = "Select " + std::to_string(p) + (v ? " on" : " off");
            la->GetLoaded(p)->SetSelected(v);
            m.SetSelected(m.a, m.a.Win()[size_t(p)], v);
        } else if (roll < 86) {
            op = "ClearSelections";
            la->ClearSelections();
            // Each change is logged as Select; unloaded selections are forgotten by clearing memo.
            for (int id : m.a.Win())
                m.SetSelected(m.a, id, false);
            m.a.memo.clear();
        } else if (roll < 88) {
            op = "Purge";
            la->Purge();
            m.Purge(m.a);
        } else if (roll < 89) {
            // Clear runs only one time in four of its share of rolls.
            if (pick(4)) continue;
            op = "Clear";
            la->Clear();
            m.Clear(m.a);
        } else if (roll < 94) {
            // pick(4) reaches all four handler values.
            const THandler h = THandler(pick(4));
            op = "Handler " + std::to_string(int(h));
            SetHandler(h);
        } else if (roll < 97) {
            const int i = pick(m.b.Count() + 1);
            op = "Insert into B " + std::to_string(i);
            lb->Insert(i);
            m.Insert(m.b, i);
        } else if (roll < 99) {
            if (m.b.Loaded() == 0) continue;
            const int p = pick(m.b.Loaded());
            op = "Select in B " + std::to_string(p);
            lb->GetLoaded(p)->SetSelected(true);
            m.SetSelected(m.b, m.b.Win()[size_t(p)], true);
        } else {
            op = "ClearSelections of B";
            lb->ClearSelections();
            for (int id : m.b.Win())
                m.SetSelected(m.b, id, false);
            m.b.memo.clear();
        }
        trail.push_back(op);
        if (trail.size() > 12) trail.erase(trail.begin());
        std::string recent;
        for (const std::string& t : trail)
            recent += "\n  " + t;

        // The logs are compared, then cleared so that each step is judged on its own callbacks.
        ASSERT_EQ(shared, m.log) << "callbacks differ at step " << step << " (seed " << seed << ")" << recent;
        shared.clear();
        m.log.clear();
        // One step in four reads every index; the others read one, so stale indexes pile up.
        const bool all = pick(4) == 0;
        Check(la, m.a, all, rng, step);
        Check(lb, m.b, all, rng, step);
        // A failed ASSERT in Check returns only from Check, so the test stops here and reports the
        // seed and the trail.
        if (HasFatalFailure()) {
            ADD_FAILURE() << "seed " << seed << ", last operations:" << recent;
            return;
        }
    }
    // Refusing handlers leave entities loaded: far reads then made runs of their own.
    EXPECT_GT(runs, 1);
    std::cout << "[ RandomModel ] most loaded runs " << runs << std::endl;
}
