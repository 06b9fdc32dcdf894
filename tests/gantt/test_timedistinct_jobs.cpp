// Layout jobs on worker threads, driven by a small owner written here the way a Gantt row (or
// a schedule column) drives them: results come back through Synchronize, a change or the
// owner's end releases the running job, and owners pause when 50 jobs are alive.
#include "foundation/xoDoLater.h"
#include "gantt/xoTimeDistinctGeneric.h"
#include "platform/plDateUtils.h"
#include "platform/plMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include "tests/common/xoTestSeed.h"

namespace {
const double kHour = 1.0 / 24;
const double kDay0 = 46461; // 2027-03-15

struct Item : TObject {
    double start = 0, stop = 0;
    int layer = 0;
    bool visible = true;
    int subCol = 0;
};

class Owners;

// An owner of items, laid out like a row: a deferred request, a job, the result applied on
// the main thread, the job released on every change and at the end.
class Owner : public TObject {
public:
    explicit Owner(Owners* theOwners);
    ~Owner() override;

    std::vector<std::unique_ptr<Item>> items;
    bool betweenLayers = false;
    bool paused = false;
    int numOfSubCols = 0;
    int applied = 0; // results applied
    std::function<void(Item*, int&)> onCollisionDetected;
    TTimeDistinctGenericThread* job = nullptr;

    Item* Add(double startHour, double stopHour, int layer = 0) {
        auto it = std::make_unique<Item>();
        it->start = kDay0 + startHour * kHour;
        it->stop = kDay0 + stopHour * kHour;
        it->layer = layer;
        items.push_back(std::move(it));
        return items.back().get();
    }
    void UpdateSubColumns() { TDoLater::DoLater(MakeMethod(this, &Owner::UpdateSubColumnsAsync), this); }
    void UpdateSubColumnsAsync(TObject*);
    void TimeDistinctThreadDone(TObject* Sender);
    void CleanUpThread();

private:
    Owners* fOwners;
};

// The component side: the owners in order, the paused mark and the resumption.
class Owners : public TObject {
public:
    Owners() {
        TTimeDistinctGenericThread::AddThreadsAvailableListener(this, [this](TObject*) {
            if (pausedRows) UnPause();
        });
    }
    ~Owners() override {
        TTimeDistinctGenericThread::RemoveThreadsAvailableListener(this);
        list.clear();
    }
    void UnPause() {
        pausedRows = false;
        for (auto& o : list)
            if (o->paused) {
                o->paused = false;
                o->UpdateSubColumns();
            }
    }
    Owner* Make() {
        list.push_back(std::make_unique<Owner>(this));
        return list.back().get();
    }
    std::vector<std::unique_ptr<Owner>> list;
    bool pausedRows = false;
};

Owner::Owner(Owners* theOwners) : fOwners(theOwners) {}

Owner::~Owner() {
    TDoLater::NeverMind(MakeMethod(this, &Owner::UpdateSubColumnsAsync));
    TTimeDistinctGenericThread::FreeAndCleanUp(job);
}

void Owner::UpdateSubColumnsAsync(TObject*) {
    try {
        CleanUpThread();
        if (TTimeDistinctGenericThread::ThreadCount() < TTimeDistinctGenericThread::MaxThreads()) {
            job = new TTimeDistinctGenericThread;
            job->SetOnDone([this](TObject* s) { TimeDistinctThreadDone(s); });
            for (auto& it : items)
                if (it->visible)
                    job->DistinctTimeHolderList()->Add(xo::RoundToWholeSeconds(it->start),
                                                       xo::RoundToWholeSeconds(it->stop),
                                                       betweenLayers ? String() : std::to_string(it->layer), it.get());
            job->Start();
        } else {
            paused = true;
            fOwners->pausedRows = true;
        }
    } catch (const Exception& e) {
        ShowMessage("UpdateSubColumns exception:" + e.Message());
    }
}

void Owner::TimeDistinctThreadDone(TObject* Sender) {
    try {
        auto* t = static_cast<TTimeDistinctGenericThread*>(Sender);
        EXPECT_TRUE(IsMainThread());
        numOfSubCols = 0;
        int max = 0;
        for (auto& it : items) {
            if (TDistinctTimeHolder* h = t->DistinctTimeHolderList()->FindFromReference(it.get())) {
                int p = h->DistinctPosition();
                if (p != it->subCol && onCollisionDetected) {
                    it->subCol = -1;
                    onCollisionDetected(it.get(), p);
                    if (it->subCol != -1) p = it->subCol;
                }
                it->subCol = p;
                max = std::max(max, p);
            }
        }
        numOfSubCols = max;
        ++applied;
    } catch (const Exception& e) {
        ShowMessage("TimeDistinctThreadDone:" + e.Message());
    }
    CleanUpThread();
}

void Owner::CleanUpThread() {
    if (job) TTimeDistinctGenericThread::FreeAndCleanUp(job);
    if (fOwners->pausedRows && TTimeDistinctGenericThread::ThreadCount() < TTimeDistinctGenericThread::ResumeBelow())
        fOwners->UnPause();
}

template <typename F>
bool PumpUntil(F cond, int rounds = 2000) {
    for (int i = 0; i < rounds && !cond(); ++i) {
        Application()->ProcessMessages();
        if (!cond()) Sleep(2);
    }
    return cond();
}

bool AllSettled(const Owners& o) {
    if (TTimeDistinctGenericThread::ThreadCount() != 0 || TDoLater::PendingCount() != 0) return false;
    for (auto& w : o.list)
        if (w->job || w->paused) return false;
    return true;
}

// What the items' sub-rows must be: the direct pair walk on the same snapshot.
std::vector<int> Expected(const Owner& o) {
    std::vector<int> result;
    TDistinctTimeHolderList list;
    for (auto& it : o.items)
        if (it->visible)
            list.Add(xo::RoundToWholeSeconds(it->start), xo::RoundToWholeSeconds(it->stop),
                     o.betweenLayers ? String() : std::to_string(it->layer), it.get());
    const int n = list.Count();
    std::vector<std::vector<int>> rows;
    std::vector<int> pos(size_t(n), 0);
    auto place = [&](int h) {
        for (size_t r = 0; r < rows.size(); ++r) {
            bool ok = true;
            for (int m : rows[r]) ok = ok && !TTimeDistinctGeneric::InConflict(list.Get(h), list.Get(m));
            if (ok) {
                rows[r].push_back(h);
                pos[size_t(h)] = int(r) + 1;
                return;
            }
        }
        rows.push_back({h});
        pos[size_t(h)] = int(rows.size());
    };
    for (int i = n - 1; i >= 0; --i)
        for (int j = n - 1; j >= 0; --j)
            if (i != j && TTimeDistinctGeneric::InConflict(list.Get(i), list.Get(j))) {
                if (!pos[size_t(i)]) place(i);
                if (!pos[size_t(j)]) place(j);
            }
    int k = 0;
    for (auto& it : o.items) result.push_back(it->visible ? pos[size_t(k++)] : it->subCol);
    return result;
}

std::vector<int> SubCols(const Owner& o) {
    std::vector<int> r;
    for (auto& it : o.items) r.push_back(it->subCol);
    return r;
}

// A row of n spans that all overlap: enough work to keep a job busy for a moment.
void FillBusy(Owner& o, int n) {
    for (int i = 0; i < n; ++i) o.Add(i * 0.001, 1000 - i * 0.001);
}
} // namespace

TEST(TimeDistinctJobs, AResultComesBackOnTheMainThreadAndIsApplied) {
    Owners owners;
    Owner& row = *owners.Make();
    row.Add(8, 10);
    row.Add(9, 11);
    row.Add(12, 13);
    row.UpdateSubColumns();
    row.UpdateSubColumns(); // coalesced: one job
    ASSERT_TRUE(PumpUntil([&] { return row.applied > 0 && AllSettled(owners); }));
    EXPECT_EQ(row.applied, 1);
    EXPECT_EQ(SubCols(row), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(row.numOfSubCols, 2);
}

TEST(TimeDistinctJobs, CollisionHandlerOverridesAPosition) {
    Owners owners;
    Owner& row = *owners.Make();
    Item* a = row.Add(8, 10);
    Item* b = row.Add(9, 11);
    std::vector<std::pair<Item*, int>> reported;
    row.onCollisionDetected = [&](Item* it, int& p) {
        reported.push_back({it, p});
        if (p == 1) it->subCol = 3;
    };
    row.UpdateSubColumns();
    ASSERT_TRUE(PumpUntil([&] { return row.applied > 0 && AllSettled(owners); }));
    EXPECT_EQ(reported, (std::vector<std::pair<Item*, int>>{{a, 2}, {b, 1}}));
    EXPECT_EQ(b->subCol, 3);
    EXPECT_EQ(a->subCol, 2);
    EXPECT_EQ(row.numOfSubCols, 3);
}

TEST(TimeDistinctJobs, AChangeWhileAJobRunsNeverAppliesTheOldResult) {
    // Released at different moments: before it computes, while it computes, while its result
    // waits for the main thread. Only the last job's result may ever be applied.
    for (int delay : {0, 1, 5, 20}) {
        SCOPED_TRACE("delay " + std::to_string(delay));
        Owners owners;
        Owner& row = *owners.Make();
        FillBusy(row, 400);
        row.UpdateSubColumnsAsync(nullptr); // the job starts now
        Sleep(unsigned(delay));             // no pumping: a finished job waits in Synchronize
        row.items.clear();
        row.Add(8, 10);
        row.Add(9, 11);
        row.UpdateSubColumnsAsync(nullptr); // releases the first job, starts another
        ASSERT_TRUE(PumpUntil([&] { return row.applied > 0 && AllSettled(owners); }));
        EXPECT_EQ(row.applied, 1);
        EXPECT_EQ(SubCols(row), (std::vector<int>{2, 1}));
        Application()->ProcessMessages();
        EXPECT_EQ(row.applied, 1);
    }
}

TEST(TimeDistinctJobs, AnOwnerDestroyedWhileItsJobRunsFreesNothingTwice) {
    for (int delay : {0, 1, 5, 20}) {
        SCOPED_TRACE("delay " + std::to_string(delay));
        const int before = TTimeDistinctGenericThread::ThreadCount();
        {
            Owners owners;
            for (int k = 0; k < 4; ++k) {
                Owner& row = *owners.Make();
                FillBusy(row, 200);
                row.UpdateSubColumnsAsync(nullptr);
            }
            owners.Make()->UpdateSubColumns(); // a pending request, withdrawn
            Sleep(unsigned(delay));
        } // every owner and the component go while their jobs run or wait
        ASSERT_TRUE(PumpUntil([&] { return TTimeDistinctGenericThread::ThreadCount() == before; }));
        Application()->ProcessMessages();
        EXPECT_EQ(TDoLater::PendingCount(), 0);
    }
}

TEST(TimeDistinctJobs, FiftyJobsPauseTheNextOwnerUntilThreadsAreFree) {
    ASSERT_TRUE(PumpUntil([] { return TTimeDistinctGenericThread::ThreadCount() == 0; }));
    Owners owners;
    for (int k = 0; k < TTimeDistinctGenericThread::MaxThreads(); ++k) {
        Owner& row = *owners.Make();
        row.Add(8, 10);
        row.Add(9, 11);
        row.UpdateSubColumnsAsync(nullptr); // no pumping: every job waits to deliver
    }
    EXPECT_EQ(TTimeDistinctGenericThread::ThreadCount(), 50);
    Owner& late = *owners.Make();
    late.Add(1, 5);
    late.Add(2, 3);
    late.Add(4, 6);
    late.UpdateSubColumnsAsync(nullptr);
    EXPECT_TRUE(late.paused);
    EXPECT_TRUE(owners.pausedRows);
    EXPECT_EQ(late.job, nullptr);
    EXPECT_EQ(TTimeDistinctGenericThread::ThreadCount(), 50);
    // Serving the results frees the threads; the paused owner resumes and is laid out.
    ASSERT_TRUE(PumpUntil([&] { return late.applied > 0 && AllSettled(owners); }));
    EXPECT_FALSE(late.paused);
    EXPECT_FALSE(owners.pausedRows);
    EXPECT_EQ(SubCols(late), Expected(late));
    for (auto& o : owners.list) EXPECT_EQ(o->applied, 1);
}

TEST(TimeDistinctJobs, PausedOwnersResumeWhenReleasedThreadsEndLater) {
    // Every job is released while all 50 are still alive (their results wait for the main
    // thread), so no release sees fewer than 5 alive. The threads end afterwards, on their
    // own: only then may the paused owner resume, and it must.
    ASSERT_TRUE(PumpUntil([] { return TTimeDistinctGenericThread::ThreadCount() == 0; }));
    Owners owners;
    for (int k = 0; k < TTimeDistinctGenericThread::MaxThreads(); ++k) {
        Owner& row = *owners.Make();
        row.Add(8, 10);
        row.Add(9, 11);
        row.UpdateSubColumnsAsync(nullptr);
    }
    Owner& late = *owners.Make();
    late.Add(1, 5);
    late.Add(2, 3);
    late.UpdateSubColumnsAsync(nullptr);
    ASSERT_TRUE(late.paused);
    for (auto& o : owners.list) o->CleanUpThread();
    EXPECT_TRUE(late.paused); // 50 still alive: nothing to resume yet
    ASSERT_TRUE(PumpUntil([&] { return late.applied > 0 && AllSettled(owners); }));
    EXPECT_EQ(SubCols(late), Expected(late));
    for (auto& o : owners.list)
        if (o.get() != &late) { // released: never applied
            EXPECT_EQ(o->applied, 0);
        }
}

TEST(TimeDistinctJobs, FailuresWhileStartingOrApplyingAreShownAndTheOwnerStaysUsable) {
    std::vector<String> shown;
    TShowMessageHandler previous = SetShowMessageHandler([&](const String& t) { shown.push_back(t); });
    Owners owners;
    Owner& row = *owners.Make();
    row.Add(8, 10);
    Item* bad = row.Add(9, 11);
    bad->start = std::numeric_limits<double>::quiet_NaN(); // not a date: the snapshot fails
    row.UpdateSubColumns();
    ASSERT_TRUE(PumpUntil([&] { return !shown.empty(); }));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("UpdateSubColumns exception:", 0), 0u) << shown[0];
    bad->start = kDay0 + 9 * kHour;
    row.onCollisionDetected = [](Item*, int&) { throw Exception("handler failed"); };
    row.UpdateSubColumns();
    ASSERT_TRUE(PumpUntil([&] { return shown.size() == 2 && AllSettled(owners); }));
    EXPECT_EQ(shown[1], "TimeDistinctThreadDone:handler failed");
    row.onCollisionDetected = nullptr;
    row.UpdateSubColumns();
    ASSERT_TRUE(PumpUntil([&] { return row.applied == 1 && AllSettled(owners); }));
    EXPECT_EQ(SubCols(row), Expected(row));
    SetShowMessageHandler(previous);
}

TEST(TimeDistinctJobs, RandomOperationsAlwaysSettleOnTheLoopsLayout) {
    const unsigned seed = xo::test::TestSeed();
    std::cout << "TimeDistinctJobs seed " << seed << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto owners = std::make_unique<Owners>();
    for (int k = 0; k < 6; ++k) owners->Make();
    for (int step = 0; step < 1500; ++step) {
        if (owners->list.empty()) owners->Make();
        Owner& o = *owners->list[rng() % owners->list.size()];
        switch (rng() % 12) {
        case 0:
        case 1:
        case 2: { // add an item
            const double s = double(rng() % 48);
            o.Add(s, s + double(rng() % 8), int(rng() % 3));
            o.UpdateSubColumns();
            break;
        }
        case 3: // change an item
            if (!o.items.empty()) {
                Item& it = *o.items[rng() % o.items.size()];
                it.start = kDay0 + double(rng() % 48) * kHour;
                it.stop = it.start + double(rng() % 8) * kHour;
                it.visible = rng() % 5 != 0;
                o.UpdateSubColumns();
            }
            break;
        case 4: // remove an item
            if (!o.items.empty()) {
                o.items.erase(o.items.begin() + long(rng() % o.items.size()));
                o.UpdateSubColumns();
            }
            break;
        case 5: // start at once, releasing whatever runs
            o.UpdateSubColumnsAsync(nullptr);
            break;
        case 6: // the owner goes
            owners->list.erase(owners->list.begin() + long(rng() % owners->list.size()));
            break;
        case 7:
            owners->Make();
            break;
        case 8:
            o.betweenLayers = !o.betweenLayers;
            o.UpdateSubColumns();
            break;
        case 9: // the whole component goes, jobs and all
            if (rng() % 8 == 0) {
                owners = std::make_unique<Owners>();
                owners->Make();
            }
            break;
        default:
            Application()->ProcessMessages();
            break;
        }
    }
    // Quiet now: everything requested has been laid out exactly like the loop.
    for (auto& o : owners->list) o->UpdateSubColumns();
    ASSERT_TRUE(PumpUntil([&] { return AllSettled(*owners); }, 5000));
    for (auto& o : owners->list) EXPECT_EQ(SubCols(*o), Expected(*o));
    owners.reset();
    ASSERT_TRUE(PumpUntil([&] { return TTimeDistinctGenericThread::ThreadCount() == 0; }));
}
