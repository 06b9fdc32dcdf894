// The layout job thread, its live count and the snapshot's rounding.
#include "gantt/xoTimeDistinctGeneric.h"

#include "foundation/xoDoLater.h"
#include "platform/plDateUtils.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace {
// Owners waiting for threads, by owner. Main thread only; the worker side only queues a call.
std::vector<std::pair<TObject*, TNotifyEvent>>& Listeners() {
    static auto* listeners = new std::vector<std::pair<TObject*, TNotifyEvent>>; // outlives detached workers
    return *listeners;
}

// One announcement at a time is enough: it reads the count when it runs.
std::atomic<bool> gAnnouncePending{false};

void AnnounceThreadsAvailable() {
    gAnnouncePending.store(false);
    if (TTimeDistinctGenericThread::ThreadCount() >= TTimeDistinctGenericThread::ResumeBelow()) return;
    // A handler may add or remove listeners (or free its owner): call from a copy, and only
    // owners still registered when their turn comes.
    auto copy = Listeners();
    for (auto& [owner, handler] : copy) {
        auto& now = Listeners();
        auto it = std::find_if(now.begin(), now.end(), [o = owner](const auto& l) { return l.first == o; });
        if (it == now.end()) continue;
        TNotifyEvent h = it->second;
        if (h) h(owner);
    }
}
} // namespace

TTimeDistinctGenericThread::TLiveCount::TLiveCount() { fThreadCount.fetch_add(1); }

TTimeDistinctGenericThread::TLiveCount::~TLiveCount() {
    const int left = fThreadCount.fetch_sub(1) - 1;
    if (left < ResumeBelow() && !gAnnouncePending.exchange(true)) TThread::Queue(nullptr, AnnounceThreadsAvailable);
}

TTimeDistinctGenericThread::TTimeDistinctGenericThread()
    : fDistinctTimeHolderList(std::make_unique<TDistinctTimeHolderList>()),
      fThreadSyncInfo(std::make_unique<TThreadSyncInfo>()) {}

TTimeDistinctGenericThread::~TTimeDistinctGenericThread() {
    // Execute reads this object's members: a running job freed by its owner (not through
    // FreeAndCleanUp) is stopped and waited for before they go.
    if (Started() && ThreadID() != std::this_thread::get_id() && !FreeOnTerminate()) {
        Terminate();
        WaitFor();
    }
}

void TTimeDistinctGenericThread::Execute() {
    TTimeDistinctGeneric layout(fDistinctTimeHolderList.get(), this);
    layout.ResolveConflicts();
    if (!Terminated()) Synchronize([this] { DoOnDone(); });
}

void TTimeDistinctGenericThread::DoOnDone() {
    if (fOnDone) {
        TNotifyEvent done = fOnDone; // the callback may release this job (and clear fOnDone)
        done(this);
    }
}

void TTimeDistinctGenericThread::DoTerminate() {
    TThread::DoTerminate();
    fFinished.store(true);
}

void TTimeDistinctGenericThread::FreeAndCleanUp(TTimeDistinctGenericThread*& thread) {
    TTimeDistinctGenericThread* t = std::exchange(thread, nullptr);
    if (!t) return;
    t->Terminate();
    t->fOnDone = nullptr;
    t->Detach();
}

void TTimeDistinctGenericThread::AddThreadsAvailableListener(TObject* theOwner, TNotifyEvent theHandler) {
    auto& l = Listeners();
    for (auto& entry : l)
        if (entry.first == theOwner) {
            entry.second = std::move(theHandler);
            return;
        }
    l.emplace_back(theOwner, std::move(theHandler));
}

void TTimeDistinctGenericThread::RemoveThreadsAvailableListener(TObject* theOwner) {
    auto& l = Listeners();
    l.erase(std::remove_if(l.begin(), l.end(), [&](const auto& e) { return e.first == theOwner; }), l.end());
}

TDateTime xo::RoundToWholeSeconds(TDateTime t) {
    static const TDateTime kOneSecond = EncodeTime(0, 0, 1, 0);
    uint16_t y = 0, m = 0, d = 0;
    DecodeDate(t, y, m, d);
    const TDateTime day = EncodeDate(y, m, d);
    return day + double(Round((t - day) / kOneSecond)) * kOneSecond;
}
