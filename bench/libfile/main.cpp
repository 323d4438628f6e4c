// The library file engine against SQLite on the same machine, in the same run, with the same
// keys and bodies: inserts in ascending and in random order, one by one and in batches, and
// random look-ups on an exclusive cached handle and on a shared handle.

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "sectionfile/LibFile.h"

namespace {

using namespace qv::sectionfile;
using Clock = std::chrono::steady_clock;

// Both counts are bounded by the checks in main: entries is 1 to 32767 and finds is positive. The
// same seed and counts give the same data again within one build. An empty dir makes main create a
// temporary folder and delete it at the end.
struct Options {
    int entries = 30000;
    int finds = 200000;
    std::string dir;
    unsigned seed = 1;
    bool profile = false;
};

// One index ties the fields together: bodies[i] belongs to keys[i], and randomOrder and lookups
// hold such indices, not positions of their own. randomOrder has each index once; lookups may
// repeat some and miss others. The SQLite runs bind pointers into these strings, so the strings
// must not change while a statement uses them.
struct Data {
    std::vector<std::string> keys;  // ascending
    std::vector<std::string> bodies;
    std::vector<int> randomOrder;
    std::vector<int> lookups;
};

// Keys, bodies, insert order and look-ups are drawn in turn from one generator, so adding,
// dropping or moving a draw changes everything drawn after it for the same seed.
Data makeData(const Options& o) {
    std::mt19937 rng(o.seed);
    const char charset[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
    std::set<std::string> keys;
    // The set drops a duplicate key, so the loop goes on until there are enough distinct ones. It
    // also sorts them, which gives the ascending order that the ascending inserts rely on.
    while (static_cast<int>(keys.size()) < o.entries) {
        // The remainder is 0 to 36, so a key has 4 to 40 characters.
        std::string k(4 + rng() % 37, ' ');
        for (char& c : k) {
            // sizeof counts the closing NUL too: 39 for the 38 usable characters. Without the
            // subtraction a key could contain a NUL.
            c = charset[rng() % (sizeof charset - 1)];
        }
        keys.insert(k);
    }
    Data d;
    d.keys.assign(keys.begin(), keys.end());
    for (int i = 0; i < o.entries; ++i) {
        // The remainder is 0 to 400, so a body has 200 to 600 bytes.
        std::string body(200 + rng() % 401, '\0');
        for (char& c : body) {
            // Any byte value can occur, zero included, so a body must always be passed with its
            // length and never as a C string.
            c = static_cast<char>(rng());
        }
        d.bodies.push_back(std::move(body));
        d.randomOrder.push_back(i);
    }
    std::shuffle(d.randomOrder.begin(), d.randomOrder.end(), rng);
    for (int i = 0; i < o.finds; ++i) {
        // The remainder needs at least one entry, which the range check on --entries ensures. Each
        // look-up therefore names a key that was inserted, and a miss is an error.
        d.lookups.push_back(static_cast<int>(rng() % o.entries));
    }
    return d;
}

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// std::exit does not return to main, so the clean-up at main's end is skipped and a temporary
// folder stays with its files.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_libfile: %s\n", what.c_str());
    std::exit(1);
}

void check(int rc, const char* what) {
    if (rc != LF_OK) {
        fail(std::string(what) + ": " + LibFileResultName(rc));
    }
}

// --- I/O counting (only with --profile, so timed runs use the plain file) ---

struct IoCounts {
    // The counts are running totals since the last reset in printCounts, not tied to one file or
    // handle.
    long seeks = 0, reads = 0, writes = 0, locks = 0, unlocks = 0;
    long long readBytes = 0, writeBytes = 0;
};
// Global because the opener that main installs creates the counting files, and the bench functions
// never get to see them.
IoCounts gCounts;

// Wraps a real file, which it owns, and passes each call on with its arguments and result
// unchanged. Calls are counted before they are passed on, so failed ones count as well.
class CountingFile final : public EngineFile {
  public:
    explicit CountingFile(std::unique_ptr<EngineFile> f) : f_(std::move(f)) {}
    bool seek(std::int64_t o) override { return ++gCounts.seeks, f_->seek(o); }
    bool seekEnd(std::int64_t& e) override { return ++gCounts.seeks, f_->seekEnd(e); }
    std::int64_t read(void* b, std::int64_t n) override {
        ++gCounts.reads;
        // Adds the bytes asked for, not the bytes delivered, so a read that comes back short still
        // counts in full. Writes are counted the same way.
        gCounts.readBytes += n;
        return f_->read(b, n);
    }
    std::int64_t write(const void* b, std::int64_t n) override {
        ++gCounts.writes;
        gCounts.writeBytes += n;
        return f_->write(b, n);
    }
    qv::platform::LockResult lock(std::int64_t s, std::int64_t n,
                                  const qv::platform::LockWait* w) override {
        return ++gCounts.locks, f_->lock(s, n, w);
    }
    bool unlock(std::int64_t s, std::int64_t n) override {
        return ++gCounts.unlocks, f_->unlock(s, n);
    }
    bool close() override { return f_->close(); }

  private:
    std::unique_ptr<EngineFile> f_;
};

// Divides the totals by ops, so whatever calls were counted while opening or closing a file are
// spread over the operations too. ops must not be zero.
void printCounts(const char* phase, long ops) {
    const IoCounts& c = gCounts;
    std::printf(
        "  %-28s per op: %5.1f seeks %5.1f reads (%7.0f B) %5.1f writes (%7.0f B) "
        "%4.1f locks %4.1f unlocks\n",
        phase, double(c.seeks) / ops, double(c.reads) / ops, double(c.readBytes) / ops,
        double(c.writes) / ops, double(c.writeBytes) / ops, double(c.locks) / ops,
        double(c.unlocks) / ops);
    // The next phase starts from zero, so each phase must be printed before the next one runs.
    gCounts = IoCounts{};
}

// --- engine ---

constexpr std::int64_t kProductCache = 102400;  // the largest block the library set gives

// Only the insert loop is timed; creating, opening and closing stay outside. main calls this more
// than once with the same path, so LibFileCreate has to succeed where a file already exists.
double engineInserts(const std::string& path, const Data& d, bool random) {
    check(LibFileCreate(path, 256, 3), "create");
    // The engine gets a bare pointer to this buffer, so it has to live until the handle is closed.
    // It must not be resized meanwhile.
    std::vector<unsigned char> cache(kProductCache);
    int ro = 0, h = -1;
    check(LibFileOpen(path, 0, kProductCache, cache.data(), ro, h), "open");
    auto t0 = Clock::now();
    for (std::size_t n = 0; n < d.keys.size(); ++n) {
        int i = random ? d.randomOrder[n] : static_cast<int>(n);
        LibFileEntry e;
        e.setKey(d.keys[i]);
        // The length goes into the entry before the insert, and the same entry then serves the
        // write and the unlock, so the body written has exactly the announced length.
        e.dataLength = static_cast<std::int32_t>(d.bodies[i].size());
        check(LibFileInsert(h, e), "insert");
        check(LibFileWriteData(h, e, 0, e.dataLength, d.bodies[i].data()), "write");
        check(LibFileUnlockRecord(h, e), "unlock");
    }
    double ms = msSince(t0);
    check(LibFileClose(h), "close");
    return ms;
}

// The same inserts in batches: one batch for all on an exclusive handle; on a shared handle a
// batch each time the header lock has been held for the batch's time.
double engineBatchInserts(const std::string& path, const Data& d, bool random, int shared) {
    check(LibFileCreate(path, 256, 3), "create");
    std::vector<unsigned char> cache(kProductCache);
    int ro = 0, h = -1;
    check(LibFileOpen(path, shared, kProductCache, cache.data(), ro, h), "open");
    auto t0 = Clock::now();
    for (std::size_t n = 0; n < d.keys.size(); ++n) {
        int i = random ? d.randomOrder[n] : static_cast<int>(n);
        LibFileEntry e;
        e.setKey(d.keys[i]);
        e.dataLength = static_cast<std::int32_t>(d.bodies[i].size());
        check(LibFileBatchInsert(h, e), "batch insert");
        check(LibFileWriteData(h, e, 0, e.dataLength, d.bodies[i].data()), "write");
        check(LibFileUnlockRecord(h, e), "unlock");
        // Asked after the body is written and the record unlocked, so a commit never falls between
        // an entry and its data.
        if (LibFileBatchDue(h)) {
            check(LibFileCommitBatch(h), "commit");
        }
    }
    // Takes in the inserts since the last commit in the loop, and comes before the clock is read
    // so that its cost counts. If the loop has just committed, this commit has nothing new and
    // must still return LF_OK.
    check(LibFileCommitBatch(h), "commit");
    double ms = msSince(t0);
    check(LibFileClose(h), "close");
    return ms;
}

// Batches must leave the file that the inserts one by one leave, but for the generation and
// the entries' stamps.
void expectSameFile(const std::string& oneByOne, const std::string& batched) {
    // Reads the whole file and zeroes the bytes that may differ, so that a plain string comparison
    // covers all the others.
    auto masked = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that cannot be opened reads as empty and ends here as well. The 24 bytes are the
        // header, which the fixed offsets below need.
        if (b.size() < 24) {
            fail("short file " + path);
        }
        // Bytes 16 to 19 of the header hold the generation.
        std::fill(b.begin() + 16, b.begin() + 20, '\0');
        std::uint32_t count = 0;
        for (int i = 0; i < 4; ++i) {
            // Builds the entry count from bytes 8 to 11, lowest byte first: 30 75 00 00 in hex
            // gives 0x7530, which is 30000. The cast to unsigned char keeps bytes above 127 from
            // being sign-extended.
            count |= std::uint32_t{static_cast<unsigned char>(b[8 + i])} << (8 * i);
        }
        // Entries are 64 bytes each and start at offset 24, with the stamp in bytes 12 to 15:
        // offsets 36 to 39 for slot 0, 100 to 103 for slot 1. The second condition keeps the fill
        // inside the string if the count is larger than the file has room for.
        for (std::size_t slot = 0; slot < count && 24 + 64 * slot + 16 <= b.size(); ++slot) {
            std::fill(b.begin() + 24 + 64 * slot + 12, b.begin() + 24 + 64 * slot + 16, '\0');
        }
        return b;
    };
    if (masked(oneByOne) != masked(batched)) {
        fail("the batched file differs from the one made one by one: " + batched);
    }
}

// With a cacheSize of 0 the vector is empty and the engine gets a length of 0. The file must
// already hold the entries of d.
double engineFinds(const std::string& path, const Data& d, int shared, std::int64_t cacheSize) {
    std::vector<unsigned char> cache(static_cast<std::size_t>(cacheSize));
    int ro = 0, h = -1;
    check(LibFileOpen(path, shared, cacheSize, cache.data(), ro, h), "open");
    auto t0 = Clock::now();
    for (int i : d.lookups) {
        LibFileEntry e;
        e.setKey(d.keys[i]);
        check(LibFileFind(h, e), "find");
        // Compares the length only, as the SQLite look-ups do, so neither side reads the body
        // itself.
        if (e.dataLength != static_cast<std::int32_t>(d.bodies[i].size())) {
            fail("find returned the wrong entry");
        }
    }
    double ms = msSince(t0);
    check(LibFileClose(h), "close");
    return ms;
}

// --- SQLite ---

void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        fail(std::string("sqlite: ") + sql + ": " + (err ? err : "?"));
    }
}

sqlite3* openDb(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        fail("sqlite open " + path);
    }
    // SQLite then does not wait for data to reach the disk. The setting belongs to the connection,
    // so it is made at each open.
    exec(db, "PRAGMA synchronous=OFF");
    return db;
}

// Without oneTransaction no BEGIN is sent, so SQLite commits each insert as a transaction of its
// own.
double sqliteInserts(const std::string& path, const Data& d, bool random, bool oneTransaction) {
    // An existing table would make CREATE TABLE fail. Removing a file that is not there is no
    // error.
    std::filesystem::remove(path);
    sqlite3* db = openDb(path);
    exec(db, "CREATE TABLE t(key TEXT PRIMARY KEY, body BLOB)");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t(key, body) VALUES(?, ?)", -1, &ins, nullptr);
    auto t0 = Clock::now();
    if (oneTransaction) {
        exec(db, "BEGIN");
    }
    for (std::size_t n = 0; n < d.keys.size(); ++n) {
        int i = random ? d.randomOrder[n] : static_cast<int>(n);
        // SQLITE_STATIC makes SQLite use the string in place instead of copying it, which holds
        // because d outlives the statement.
        sqlite3_bind_text(ins, 1, d.keys[i].data(), static_cast<int>(d.keys[i].size()),
                          SQLITE_STATIC);
        sqlite3_bind_blob(ins, 2, d.bodies[i].data(), static_cast<int>(d.bodies[i].size()),
                          SQLITE_STATIC);
        if (sqlite3_step(ins) != SQLITE_DONE) {
            fail("sqlite insert");
        }
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(ins);
    }
    if (oneTransaction) {
        // Inside the timed part, since the commit is where the transaction's remaining writes
        // happen.
        exec(db, "COMMIT");
    }
    double ms = msSince(t0);
    sqlite3_finalize(ins);
    sqlite3_close(db);
    return ms;
}

// Also printed in the report, so the query shown is the one that ran.
const char* kSqliteFind = "SELECT length(body) FROM t WHERE key = ?";

double sqliteFinds(const std::string& path, const Data& d, bool exclusive = false) {
    sqlite3* db = openDb(path);
    if (exclusive) {
        exec(db, "PRAGMA locking_mode=EXCLUSIVE");  // no file locking per statement
    }
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, kSqliteFind, -1, &q, nullptr);
    auto t0 = Clock::now();
    for (int i : d.lookups) {
        sqlite3_bind_text(q, 1, d.keys[i].data(), static_cast<int>(d.keys[i].size()),
                          SQLITE_STATIC);
        // The column is read only if the step gave a row; a missing key or a wrong length ends the
        // run.
        if (sqlite3_step(q) != SQLITE_ROW ||
            sqlite3_column_int(q, 0) != static_cast<int>(d.bodies[i].size())) {
            fail("sqlite find");
        }
        sqlite3_reset(q);
    }
    double ms = msSince(t0);
    sqlite3_finalize(q);
    sqlite3_close(db);
    return ms;
}

// Prints the time per operation and the ratios to the two SQLite times. For example, 300 ms for
// 30000 operations is 10.00 us/op, and against a oneTxn of 150 ms the first ratio is x2.00.
void row(const char* name, double ms, long ops, double oneTxn, double perInsert) {
    std::printf("%-40s %10.1f ms %8.2f us/op   x%-6.2f x%-6.2f\n", name, ms, 1000.0 * ms / ops,
                ms / oneTxn, ms / perInsert);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App app{"bench_libfile: the library file engine against SQLite"};
    app.add_option("--entries", o.entries, "entries to insert")->check(CLI::Range(1, 32767));
    app.add_option("--finds", o.finds, "random look-ups")->check(CLI::PositiveNumber);
    app.add_option("--dir", o.dir, "folder for the files (a new temporary folder by default)");
    app.add_option("--seed", o.seed, "seed of the keys, bodies and orders");
    app.add_flag("--profile", o.profile, "afterwards, count the engine's file calls per phase");
    // Returns from main for --help or a bad option, before any folder or file is made.
    CLI11_PARSE(app, argc, argv);

    std::string dir = o.dir;
    bool ownDir = dir.empty();
    if (ownDir) {
        // mkdtemp replaces the six X in place, so it needs a writable string, which afterwards
        // holds the folder's real name.
        std::string pattern = (std::filesystem::temp_directory_path() / "qvbench-XXXXXX");
        if (!::mkdtemp(pattern.data())) {
            fail("cannot make a temporary folder");
        }
        dir = pattern;
    }
    // The ascending file has a path of its own because the random inserts overwrite bench.pt3, and
    // both are needed later for the comparison with the batched files.
    const std::string lib = dir + "/bench.pt3", ascLib = dir + "/asc.pt3";
    const std::string db1 = dir + "/one.db", dbN = dir + "/each.db";
    LibFileInit();
    Data d = makeData(o);

    // SQLite first, both modes, both orders.
    double sqAsc1 = sqliteInserts(db1, d, false, true);
    double sqAscN = sqliteInserts(dbN, d, false, false);
    // Rebuilds both databases in random order, so the look-ups below search those and not the
    // ascending ones.
    double sqRnd1 = sqliteInserts(db1, d, true, true);
    double sqRndN = sqliteInserts(dbN, d, true, false);
    double sqFind1 = sqliteFinds(db1, d);
    double sqFindN = sqliteFinds(dbN, d);
    double sqFindEx = sqliteFinds(db1, d, true);

    double asc = engineInserts(ascLib, d, false);
    // Switched on for this one run only; it must be off again before the other engine runs are
    // timed.
    LibFileSetReopenAfterExtend(true);
    double ascReopen = engineInserts(lib, d, false);
    LibFileSetReopenAfterExtend(false);
    // The last timed run to write this file: the comparisons and the engine look-ups below need it
    // in random insert order.
    double rnd = engineInserts(lib, d, true);
    const std::string batchAsc = dir + "/batch-asc.pt3", batchRnd = dir + "/batch-rnd.pt3";
    const std::string batchShared = dir + "/batch-shared.pt3";
    double batchA = engineBatchInserts(batchAsc, d, false, 0);
    double batchR = engineBatchInserts(batchRnd, d, true, 0);
    double batchS = engineBatchInserts(batchShared, d, true, 1);
    // Each batched file is compared with the one built in the same insert order. A difference ends
    // the program before any timing is printed.
    expectSameFile(ascLib, batchAsc);
    expectSameFile(lib, batchRnd);
    expectSameFile(lib, batchShared);
    double findEx = engineFinds(lib, d, 0, kProductCache);
    double findEx2M = engineFinds(lib, d, 0, 2 << 20);
    double findSh = engineFinds(lib, d, 1, kProductCache);
    double findShNoCache = engineFinds(lib, d, 1, 0);

    std::printf(
        "libfile benchmark: %d entries (keys 4..40 bytes, bodies 200..600 bytes), %d "
        "random finds\n",
        o.entries, o.finds);
    std::printf(
        "engine: exclusive handle, 100 KiB cache unless said; SQLite: synchronous=OFF, "
        "prepared statements, find = %s\n\n",
        kSqliteFind);
    std::printf("%-40s %13s %14s   %-7s %-7s\n", "", "time", "", "/SQLite", "/SQLite");
    std::printf("%-40s %13s %14s   %-7s %-7s\n", "", "", "", "1 txn", "txn/ins");
    // The last two arguments are the SQLite times for the same insert order, so ascending rows and
    // random rows have different baselines.
    row("SQLite inserts ascending", sqAsc1, o.entries, sqAsc1, sqAscN);
    row("SQLite inserts ascending, txn/insert", sqAscN, o.entries, sqAsc1, sqAscN);
    row("(a) engine inserts ascending", asc, o.entries, sqAsc1, sqAscN);
    row("(a) same, reopening after each extend", ascReopen, o.entries, sqAsc1, sqAscN);
    std::printf("\n");
    row("SQLite inserts random", sqRnd1, o.entries, sqRnd1, sqRndN);
    row("SQLite inserts random, txn/insert", sqRndN, o.entries, sqRnd1, sqRndN);
    row("(b) engine inserts random", rnd, o.entries, sqRnd1, sqRndN);
    std::printf("\n");
    row("(e) engine batch inserts ascending", batchA, o.entries, sqAsc1, sqAscN);
    row("(e) engine batch inserts random", batchR, o.entries, sqRnd1, sqRndN);
    row("(e) same, shared, 100 ms batches", batchS, o.entries, sqRnd1, sqRndN);
    std::printf(
        "    (the batched files are checked equal to (a) and (b) but for generation and stamps)\n");
    std::printf("\n");
    row("SQLite finds (db of one txn)", sqFind1, o.finds, sqFind1, sqFindN);
    row("SQLite finds (db of txn/insert)", sqFindN, o.finds, sqFind1, sqFindN);
    row("SQLite finds, locking_mode=EXCLUSIVE", sqFindEx, o.finds, sqFind1, sqFindN);
    row("(c) engine finds, exclusive cached", findEx, o.finds, sqFind1, sqFindN);
    row("(c) same with a 2 MiB cache", findEx2M, o.finds, sqFind1, sqFindN);
    row("(d) engine finds, shared cached", findSh, o.finds, sqFind1, sqFindN);
    row("(d) same without cache", findShNoCache, o.finds, sqFind1, sqFindN);
    std::printf("\nratios are engine time / SQLite time: below 1 the engine is faster\n");

    // Runs after all the timings are taken and printed, so the counting cannot affect them. The
    // times these calls return are ignored.
    if (o.profile) {
        std::printf("\nfile calls of the engine:\n");
        LibFileSetOpener([](const std::string& p, FileAccess a,
                            qv::platform::ShareMode m) -> std::unique_ptr<EngineFile> {
            auto f = openPosixEngineFile(p, a, m);
            // A failed open is passed on as null instead of being wrapped, so the engine sees the
            // failure.
            return f ? std::make_unique<CountingFile>(std::move(f)) : nullptr;
        });
        gCounts = IoCounts{};
        engineInserts(ascLib, d, false);
        printCounts("(a) inserts ascending", o.entries);
        engineInserts(lib, d, true);
        printCounts("(b) inserts random", o.entries);
        engineBatchInserts(batchAsc, d, false, 0);
        printCounts("(e) batch inserts ascending", o.entries);
        engineBatchInserts(batchRnd, d, true, 0);
        printCounts("(e) batch inserts random", o.entries);
        engineBatchInserts(batchShared, d, true, 1);
        printCounts("(e) batch, shared", o.entries);
        // Searches the file as the counted random inserts above have just rebuilt it.
        engineFinds(lib, d, 0, kProductCache);
        printCounts("(c) finds exclusive cached", o.finds);
        engineFinds(lib, d, 0, 2 << 20);
        printCounts("(c) finds, 2 MiB cache", o.finds);
        engineFinds(lib, d, 1, kProductCache);
        printCounts("(d) finds shared cached", o.finds);
        LibFileSetOpener(nullptr);
    }

    // A folder given with --dir is left alone, with the benchmark's files in it.
    if (ownDir) {
        std::filesystem::remove_all(dir);
    }
    return 0;
}
