// The plan file: schema, generation, reads by prepared statements, writes in transactions.
#include "demo/xoDemoPlanDbStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

namespace xo::plandb {

namespace {

// Tasks form a tree through parent and position; resource alone may be NULL, which Create writes
// for summary rows. The tables carry only their primary keys here; kIndexes adds the rest once the
// rows are in.
constexpr const char* kSchema = R"sql(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE resources(id INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE tasks(
  id INTEGER PRIMARY KEY,
  parent INTEGER NOT NULL,
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  start REAL NOT NULL,
  finish REAL NOT NULL,
  progress REAL NOT NULL DEFAULT 0,
  kind INTEGER NOT NULL,
  resource INTEGER);
CREATE TABLE links(
  id INTEGER PRIMARY KEY,
  source INTEGER NOT NULL,
  target INTEGER NOT NULL);
)sql";

// Made after the rows are in: one sorted build each instead of millions of inserts into trees.
constexpr const char* kIndexes = R"sql(
CREATE INDEX tasks_by_parent ON tasks(parent, position);
CREATE INDEX links_by_source ON links(source);
CREATE INDEX links_by_target ON links(target);
)sql";

// ReadTask reads by column index 0 to 8 in exactly this order, so a change here must be made there
// too.
constexpr const char* kTaskColumns = "id, parent, position, name, start, finish, progress, kind, resource";

} // namespace

// A prepared statement, reset after every use.
class TPlanDb::TStmt {
public:
    // The persistent flag suits statements kept and reused for the connection's life, as the reads
    // are; a failed prepare raises EPlanDbError with the SQL text through the owner's Fail.
    TStmt(TPlanDb& aDb, const char* aSql) : fOwner(aDb) {
        if (sqlite3_prepare_v3(aDb.fDb, aSql, -1, SQLITE_PREPARE_PERSISTENT, &fStmt, nullptr) != SQLITE_OK)
            aDb.Fail(String("cannot prepare a query: ") + aSql);
    }
    ~TStmt() { sqlite3_finalize(fStmt); }
    TStmt& Bind(int i, int64_t v) {
        sqlite3_bind_int64(fStmt, i, v);
        return *this;
    }
    TStmt& Bind(int i, double v) {
        sqlite3_bind_double(fStmt, i, v);
        return *this;
    }
    TStmt& Bind(int i, const String& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the String may go away before
        // Step; the explicit length keeps embedded zero bytes.
        sqlite3_bind_text(fStmt, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // true: a row is there; false: done. An error raises.
    bool Step() {
        const int rc = sqlite3_step(fStmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // The message is taken before the reset touches the statement; Fail never returns, so Step
        // ends in a value or an exception.
        const String msg = sqlite3_errmsg(fOwner.fDb);
        sqlite3_reset(fStmt);
        fOwner.Fail(msg);
    }
    // Reset alone keeps the old bindings; clearing them sets every parameter back to NULL, so a
    // value left from the last call never reaches the next.
    void Reset() {
        sqlite3_reset(fStmt);
        sqlite3_clear_bindings(fStmt);
    }
    int64_t Int(int c) const { return sqlite3_column_int64(fStmt, c); }
    double Real(int c) const { return sqlite3_column_double(fStmt, c); }
    String Text(int c) const {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(fStmt, c));
        // A NULL column gives a null pointer and becomes an empty String; otherwise the byte
        // count, read after the text, keeps embedded zero bytes.
        return t ? String(t, size_t(sqlite3_column_bytes(fStmt, c))) : String();
    }
    void ReadTask(TTaskRec& t) const {
        t.Id = int(Int(0));
        t.Parent = int(Int(1));
        t.Position = int(Int(2));
        t.Name = Text(3);
        t.Start = Real(4);
        t.Finish = Real(5);
        t.Progress = Real(6);
        const int64_t k = Int(7);
        // Any stored kind other than summary or milestone reads as a plain task, so a bad number
        // never yields a value outside TPlanKind.
        t.Kind = k == pkSummary ? pkSummary : k == pkMilestone ? pkMilestone : pkTask;
        // A NULL resource, as on summary rows, reads as 0 through sqlite3_column_int64, which
        // TTaskRec takes as none.
        t.Resource = int(Int(8));
    }

private:
    // Used for the connection handle and for Fail, so a statement must not outlive its TPlanDb.
    TPlanDb& fOwner;
    sqlite3_stmt* fStmt = nullptr;
};

// ---- opening --------------------------------------------------------------------------------------
TPlanDb::TPlanDb(const String& aPath, bool aReadOnly) : fPath(aPath) {
    const int flags = aReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    // NOMUTEX drops SQLite's per-connection locking, so the connection must be used by one thread
    // at a time. Without SQLITE_OPEN_CREATE a missing file fails here instead of being made empty.
    if (sqlite3_open_v2(aPath.c_str(), &fDb, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // A failed open can still hand back a handle that holds the message and must be closed; a
        // null handle means none could be allocated.
        const String msg = fDb ? sqlite3_errmsg(fDb) : "out of memory";
        sqlite3_close(fDb);
        fDb = nullptr;
        throw EPlanDbError("Cannot open the plan " + aPath + ": " + msg);
    }
    try {
        // A plan file has its meta table with our format; anything else is not a plan.
        TStmt check(*this, "SELECT value FROM meta WHERE key = 'format'");
        if (!check.Step() || check.Text(0) != "xoStint plan 1") Fail("not a plan file");
        // Waits up to two seconds for another connection's lock before a statement reports the
        // file busy.
        sqlite3_busy_timeout(fDb, 2000);
        // MAX(position) + 1 rather than COUNT(*): the two agree while positions have no gaps, and
        // COALESCE turns the NULL of a parent without children into 0; positions 0, 1, 2 give 3.
        fChildCount = std::make_unique<TStmt>(*this, "SELECT COALESCE(MAX(position) + 1, 0) FROM tasks WHERE parent = ?");
        fChildAt = std::make_unique<TStmt>(
            *this, (String("SELECT ") + kTaskColumns + " FROM tasks WHERE parent = ? AND position = ?").c_str());
        fChildren = std::make_unique<TStmt>(
            *this, (String("SELECT ") + kTaskColumns + " FROM tasks WHERE parent = ? ORDER BY position").c_str());
        fTask = std::make_unique<TStmt>(*this, (String("SELECT ") + kTaskColumns + " FROM tasks WHERE id = ?").c_str());
        fLinksFrom = std::make_unique<TStmt>(*this, "SELECT id, source, target FROM links WHERE source = ?");
        fLinksTo = std::make_unique<TStmt>(*this, "SELECT id, source, target FROM links WHERE target = ?");
        fLinkExists = std::make_unique<TStmt>(*this, "SELECT 1 FROM links WHERE source = ? AND target = ?");
        fTaskCount = std::make_unique<TStmt>(*this, "SELECT COUNT(*) FROM tasks");
        fResource = std::make_unique<TStmt>(*this, "SELECT name FROM resources WHERE id = ?");
    } catch (...) {
        Close();
        throw;
    }
}

TPlanDb::~TPlanDb() {
    // A transaction still open, as BeginReads leaves one until its EndReads, is ended by COMMIT
    // before the statements and connection go.
    if (fDb && !sqlite3_get_autocommit(fDb)) sqlite3_exec(fDb, "COMMIT", nullptr, nullptr, nullptr);
    Close();
}

// The prepared statements go first: a connection with statements left open does not close.
void TPlanDb::Close() {
    fChildCount.reset();
    fChildAt.reset();
    fChildren.reset();
    fTask.reset();
    fLinksFrom.reset();
    fLinksTo.reset();
    fLinkExists.reset();
    fTaskCount.reset();
    fResource.reset();
    sqlite3_close(fDb);
    fDb = nullptr;
}

// Every error of an open plan leaves through here with the file's path in front, as in "Plan a.db:
// not a plan file".
void TPlanDb::Fail(const String& aWhat) { throw EPlanDbError("Plan " + fPath + ": " + aWhat); }

void TPlanDb::Exec(const char* aSql) {
    char* err = nullptr;
    if (sqlite3_exec(fDb, aSql, nullptr, nullptr, &err) != SQLITE_OK) {
        // The message sqlite3_exec allocated is preferred, and freed before Fail throws, as
        // nothing would free it afterwards.
        const String msg = err ? err : sqlite3_errmsg(fDb);
        sqlite3_free(err);
        Fail(msg);
    }
}

void TPlanDb::BeginReads() {
    // Only the outermost call begins, and only when no transaction is open yet: Begin, Begin, End,
    // End sends one BEGIN at the first call and one COMMIT at the last.
    if (fReads++ == 0 && sqlite3_get_autocommit(fDb)) Exec("BEGIN");
}

void TPlanDb::EndReads() {
    // An EndReads without a matching BeginReads does nothing, so the count never drops below zero.
    if (fReads == 0) return;
    if (--fReads == 0 && !sqlite3_get_autocommit(fDb)) sqlite3_exec(fDb, "COMMIT", nullptr, nullptr, nullptr);
}

// Runs aBody inside one write transaction; anything aBody raises, a Fail included, rolls
// everything back and goes on to the caller.
template <typename F> void TPlanDb::Transaction(F&& aBody) {
    // A write takes the file for itself: the shared reads end first and start again after it.
    if (fReads > 0 && !sqlite3_get_autocommit(fDb)) sqlite3_exec(fDb, "COMMIT", nullptr, nullptr, nullptr);
    // Its destructor runs on every way out, commit or exception, and starts the shared read
    // transaction again while reads are still counted.
    struct TAgain {
        TPlanDb& db;
        ~TAgain() {
            if (db.fReads > 0 && sqlite3_get_autocommit(db.fDb)) sqlite3_exec(db.fDb, "BEGIN", nullptr, nullptr, nullptr);
        }
    } again{*this};
    // IMMEDIATE takes the write lock at once, so a busy file fails here, after the busy timeout,
    // before any change is made; even then TAgain restores the reads.
    Exec("BEGIN IMMEDIATE");
    try {
        aBody();
        // A failing COMMIT raises too and ends in the rollback below.
        Exec("COMMIT");
    } catch (...) {
        // Whatever the body wrote goes; the file is as before the transaction.
        sqlite3_exec(fDb, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Holds for this connection only; a write tried while it is on fails in SQLite and comes back from
// Step as EPlanDbError.
void TPlanDb::SetQueryOnly(bool aValue) { Exec(aValue ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0"); }

// ---- making a plan file -----------------------------------------------------------------------------
void TPlanDb::Create(const String& aPath, int aRows, const TPlanDbProgress& aProgress) {
    // Fewer than one row is refused before any file is touched.
    if (aRows < 1) throw EPlanDbError("A plan needs at least one task");
    // An empty aProgress is allowed; the stages then go unreported.
    auto report = [&](const char* stage, double done) {
        if (aProgress) aProgress(stage, done);
    };
    report("Generating", 0);
    const TPlanGenerator gen(aRows);
    report("Writing tasks", 0.1);

    const String part = aPath + ".part";
    std::error_code ec;
    // A leftover .part from an interrupted run is removed first, since CREATE TABLE on it would
    // fail; ec absorbs the error when there is no such file.
    std::filesystem::remove(part, ec);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(part.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        const String msg = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw EPlanDbError("Cannot create " + part + ": " + msg);
    }
    sqlite3_stmt* stmt = nullptr;
    // Takes the message before closing, finalizes the open statement if any, deletes the half-made
    // .part and raises, so no failure leaves the handle open or the file behind.
    auto fail = [&](const String& what) {
        const String msg = what + ": " + sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        std::filesystem::remove(part, ec);
        throw EPlanDbError("Cannot make the plan " + aPath + ": " + msg);
    };
    auto exec = [&](const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
    };
    // Nothing to protect while the file is made: it is renamed into place only when complete.
    exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -65536;");
    exec(kSchema);
    exec("BEGIN");

    // One resource per 200 rows, at least one: 1000 rows give 5, 150 rows give 1.
    const int resources = std::max(1, aRows / 200);
    if (sqlite3_prepare_v2(db, "INSERT INTO resources(id, name) VALUES(?, ?)", -1, &stmt, nullptr) != SQLITE_OK)
        fail("resources");
    for (int r = 1; r <= resources; ++r) {
        const String name = "Resource " + std::to_string(r);
        sqlite3_bind_int(stmt, 1, r);
        // SQLITE_STATIC is enough because name lives through the step and reset of the same turn.
        sqlite3_bind_text(stmt, 2, name.data(), int(name.size()), SQLITE_STATIC);
        if (sqlite3_step(stmt) != SQLITE_DONE) fail("resources");
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    stmt = nullptr;

    // The status date of the progress figures: six weeks into the project, as in the demo.
    const TDateTime status = TPlanGenerator::DefaultStart() + 41;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO tasks(id, parent, position, name, start, finish, progress, kind, resource) "
                           "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &stmt, nullptr) != SQLITE_OK)
        fail("tasks");
    const int n = gen.RowCount();
    for (int i = 0; i < n; ++i) {
        const TPlanRow r = gen.Row(i);
        // A task's bar ends where its last working day ends; a milestone is a moment.
        const TDateTime finish = r.Kind == pkMilestone ? r.Start : r.End;
        double progress = 0;
        // A milestone is done or not at the status date; a task's share is the elapsed part of its
        // span, clamped to 0..1, so start 5 days before status and finish 5 after give 0.5. A task
        // whose finish is not after its start keeps 0.
        if (r.Kind == pkMilestone) progress = r.Start <= status ? 1 : 0;
        else if (finish > r.Start) progress = std::clamp((status - r.Start) / (finish - r.Start), 0.0, 1.0);
        sqlite3_bind_int(stmt, 1, r.Id);
        sqlite3_bind_int(stmt, 2, r.Parent);
        sqlite3_bind_int(stmt, 3, r.Position);
        sqlite3_bind_text(stmt, 4, r.Text.data(), int(r.Text.size()), SQLITE_STATIC);
        sqlite3_bind_double(stmt, 5, r.Start);
        sqlite3_bind_double(stmt, 6, finish);
        // Rounded to the nearest 0.05: 0.37 gives 7.4 + 0.5 = 7.9, truncated to 7, stored as 0.35.
        sqlite3_bind_double(stmt, 7, double(int(progress * 20 + 0.5)) / 20);
        sqlite3_bind_int(stmt, 8, int(r.Kind));
        if (r.Kind == pkSummary) sqlite3_bind_null(stmt, 9);
        else sqlite3_bind_int(stmt, 9, 1 + int((int64_t(r.Id) * 7919) % resources));
        if (sqlite3_step(stmt) != SQLITE_DONE) fail("tasks");
        sqlite3_reset(stmt);
        // Reports at row 0 and every 65536 rows after, spreading this stage over 0.1 to 0.6.
        if ((i & 0xFFFF) == 0) report("Writing tasks", 0.1 + 0.5 * double(i) / n);
    }
    sqlite3_finalize(stmt);
    stmt = nullptr;

    report("Writing links", 0.6);
    if (sqlite3_prepare_v2(db, "INSERT INTO links(id, source, target) VALUES(?, ?, ?)", -1, &stmt, nullptr) != SQLITE_OK)
        fail("links");
    // Link ids run 1, 2, 3 in the generator's order.
    int id = 0;
    for (const auto& [s, t] : gen.Links()) {
        sqlite3_bind_int(stmt, 1, ++id);
        sqlite3_bind_int(stmt, 2, s);
        sqlite3_bind_int(stmt, 3, t);
        if (sqlite3_step(stmt) != SQLITE_DONE) fail("links");
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    stmt = nullptr;

    report("Indexing", 0.7);
    exec(kIndexes);
    // The format value is the one the constructor checks; a file without it is refused as not a
    // plan.
    const String meta = "INSERT INTO meta(key, value) VALUES('format', 'xoStint plan 1'), ('rows', '" +
                        std::to_string(aRows) + "'), ('generator', 'seed 42, start 2020-01-06')";
    exec(meta.c_str());
    exec("COMMIT");
    // Journaling goes back from OFF to DELETE once the bulk write is committed, before the file is
    // closed.
    exec("PRAGMA journal_mode = DELETE");
    if (sqlite3_close(db) != SQLITE_OK) fail("close");
    // The rename happens only after a clean close, so aPath never holds a half-written plan; a
    // failed rename deletes the .part and reports the system's message.
    std::filesystem::rename(part, aPath, ec);
    if (ec) {
        std::filesystem::remove(part, ec);
        throw EPlanDbError("Cannot make the plan " + aPath + ": " + ec.message());
    }
    report("Done", 1);
}

// ---- reads ----------------------------------------------------------------------------------------
int TPlanDb::TaskCount() {
    // Reset before and after each use: before, so a statement left midway restarts; after, so it
    // keeps no read of the file between calls outside BeginReads.
    fTaskCount->Reset();
    const int n = fTaskCount->Step() ? int(fTaskCount->Int(0)) : 0;
    fTaskCount->Reset();
    return n;
}

int TPlanDb::ChildCount(int aParent) {
    TStmt& q = *fChildCount;
    q.Reset();
    q.Bind(1, int64_t(aParent));
    const int n = q.Step() ? int(q.Int(0)) : 0;
    q.Reset();
    return n;
}

bool TPlanDb::ChildAt(int aParent, int aPosition, TTaskRec& aTask) {
    TStmt& q = *fChildAt;
    q.Reset();
    // Found through the tasks_by_parent index on (parent, position), so one lookup serves a
    // scrolled row without reading its siblings.
    q.Bind(1, int64_t(aParent)).Bind(2, int64_t(aPosition));
    const bool found = q.Step();
    if (found) q.ReadTask(aTask);
    q.Reset();
    return found;
}

void TPlanDb::Children(int aParent, std::vector<TTaskRec>& aTasks) {
    // The vector is cleared first and then gets one record per child in position order; a parent
    // without children leaves it empty.
    aTasks.clear();
    TStmt& q = *fChildren;
    q.Reset();
    q.Bind(1, int64_t(aParent));
    while (q.Step()) q.ReadTask(aTasks.emplace_back());
    q.Reset();
}

bool TPlanDb::Task(int aId, TTaskRec& aTask) {
    TStmt& q = *fTask;
    q.Reset();
    q.Bind(1, int64_t(aId));
    const bool found = q.Step();
    if (found) q.ReadTask(aTask);
    q.Reset();
    return found;
}

void TPlanDb::LinksOf(int aTask, std::vector<TLinkRec>& aLinks) {
    aLinks.clear();
    // Outgoing links come first, then incoming, each through its own index; a link whose source
    // equals its target would be listed twice.
    for (TStmt* q : {fLinksFrom.get(), fLinksTo.get()}) {
        q->Reset();
        q->Bind(1, int64_t(aTask));
        while (q->Step()) aLinks.push_back(TLinkRec{int(q->Int(0)), int(q->Int(1)), int(q->Int(2))});
        q->Reset();
    }
}

bool TPlanDb::LinkExists(int aSource, int aTarget) {
    TStmt& q = *fLinkExists;
    q.Reset();
    // Direction counts: a link from 3 to 7 does not make LinkExists(7, 3) true.
    q.Bind(1, int64_t(aSource)).Bind(2, int64_t(aTarget));
    const bool found = q.Step();
    q.Reset();
    return found;
}

String TPlanDb::ResourceName(int aId) {
    TStmt& q = *fResource;
    q.Reset();
    q.Bind(1, int64_t(aId));
    // An unknown id, 0 included, gives an empty name.
    String name = q.Step() ? q.Text(0) : String();
    q.Reset();
    return name;
}

// ---- writes ---------------------------------------------------------------------------------------
void TPlanDb::SetDates(int aTask, TDateTime aStart, TDateTime aFinish) {
    // x == x is false only for NaN, so this refuses NaN dates as well as a finish before the
    // start; equal dates pass, as a milestone needs.
    if (!(aStart == aStart) || !(aFinish == aFinish) || aFinish < aStart) Fail("a task cannot end before it starts");
    Transaction([&] {
        TStmt q(*this, "UPDATE tasks SET start = ?, finish = ? WHERE id = ?");
        q.Bind(1, aStart).Bind(2, aFinish).Bind(3, int64_t(aTask));
        q.Step();
        // An id matching no row changes nothing; Fail inside the body rolls the transaction back
        // and raises.
        if (sqlite3_changes(fDb) != 1) Fail("no task " + std::to_string(aTask));
    });
}

void TPlanDb::MoveTask(int aTask, int aNewParent, int aPosition, TDateTime aStart, TDateTime aFinish) {
    if (!(aStart == aStart) || !(aFinish == aFinish) || aFinish < aStart) Fail("a task cannot end before it starts");
    TTaskRec t;
    // All checks run before the transaction, so a refused move writes nothing.
    if (!Task(aTask, t)) Fail("no task " + std::to_string(aTask));
    // The new parent must exist and must not lie below the task itself.
    for (int up = aNewParent; up != 0;) {
        if (up == aTask) Fail("a task cannot go below itself");
        TTaskRec p;
        if (!Task(up, p)) Fail("no task " + std::to_string(up));
        up = p.Parent;
    }
    // The new parent's children without the task: where it may go.
    const int count = ChildCount(aNewParent) - (aNewParent == t.Parent ? 1 : 0);
    // Out-of-range positions are clamped: with 4 children under the same parent, the task among
    // them, count is 3, so aPosition 10 puts it last at 3 and -2 puts it first.
    const int at = std::clamp(aPosition, 0, std::max(count, 0));
    Transaction([&] {
        // Three steps keep positions gapless: close the hole at the old place, open one at the new
        // place skipping the task, then set the task. Same parent, task at 1 of 0..3 moved to 2:
        // the close turns 2, 3 into 1, 2, the open turns that 2 into 3, and the task takes 2,
        // giving 0, 1, 2, 3 again.
        TStmt close(*this, "UPDATE tasks SET position = position - 1 WHERE parent = ? AND position > ?");
        close.Bind(1, int64_t(t.Parent)).Bind(2, int64_t(t.Position));
        close.Step();
        TStmt open(*this, "UPDATE tasks SET position = position + 1 WHERE parent = ? AND position >= ? AND id <> ?");
        open.Bind(1, int64_t(aNewParent)).Bind(2, int64_t(at)).Bind(3, int64_t(aTask));
        open.Step();
        TStmt move(*this, "UPDATE tasks SET parent = ?, position = ?, start = ?, finish = ? WHERE id = ?");
        move.Bind(1, int64_t(aNewParent)).Bind(2, int64_t(at)).Bind(3, aStart).Bind(4, aFinish).Bind(5, int64_t(aTask));
        move.Step();
    });
}

int TPlanDb::AddLink(int aSource, int aTarget) {
    // Only self links and missing tasks are refused here; the same pair can be linked more than
    // once, and LinkExists answers that beforehand.
    if (aSource == aTarget) Fail("a task cannot follow itself");
    TTaskRec s, t;
    if (!Task(aSource, s) || !Task(aTarget, t)) Fail("a link needs two tasks");
    int id = 0;
    Transaction([&] {
        TStmt q(*this, "INSERT INTO links(source, target) VALUES(?, ?)");
        q.Bind(1, int64_t(aSource)).Bind(2, int64_t(aTarget));
        q.Step();
        // links.id is an INTEGER PRIMARY KEY, so this insert's row id is the new link's id, read
        // inside the transaction.
        id = int(sqlite3_last_insert_rowid(fDb));
    });
    return id;
}

} // namespace xo::plandb
