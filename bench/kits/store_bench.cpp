// The cost of one store write (each is its own commit) and of a read, on a temp SQLite file.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "kits/sqlite_store.h"
#include "platform/store.h"
#include "tests/support/temp_dir.h"

namespace tb {
namespace {

// Which store a benchmark runs on: 0 memory, 1 SQLite (synced at checkpoints), 2 SQLite (synced
// each write).
struct Bench {
    // Kind 0 stays in memory and leaves the temp folder unused; any other value opens a SQLite
    // store there, and only 2 turns on a sync for each write.
    explicit Bench(int kind) {
        if (kind == 0) {
            store = std::make_unique<MemoryStore>();
        } else {
            SqliteStore::Options o;
            o.syncEachWrite = kind == 2;
            store = std::make_unique<SqliteStore>(dir.path(), &log, o);
        }
    }
    // Members are destroyed in reverse order, so the store goes first, while the folder it was
    // opened on and the log it was given a pointer to still exist.
    TempDir dir{"tipbox-bench"};
    Log log;
    std::unique_ptr<Store> store;
};

const char* kindName(int kind) {
    return kind == 0 ? "memory" : kind == 1 ? "sqlite" : "sqlite_sync_each";
}

// The value grows by one per iteration, so a write does not repeat the number stored before it.
// The items count makes the report show writes per second.
void BM_SetIntSameKey(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    state.SetLabel(kindName(static_cast<int>(state.range(0))));
    int v = 0;
    for (auto _ : state) b.store->setInt("task2CompleteStepCount", ++v);
    state.SetItemsProcessed(state.iterations());
}
// The function runs once per argument, which arrives as state.range(0) and picks the store kind.
BENCHMARK(BM_SetIntSameKey)->Arg(0)->Arg(1)->Arg(2);

void BM_SetIntManyKeys(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    state.SetLabel(kindName(static_cast<int>(state.range(0))));
    std::string keys[64];
    // The names are built before the timed loop, so string building is not counted as write cost.
    for (int i = 0; i < 64; ++i) keys[i] = "key" + std::to_string(i);
    int v = 0;
    for (auto _ : state) {
        // The mask wraps the index because 64 is a power of two: v = 63 picks the last key, v = 64
        // picks keys[0] again.
        b.store->setInt(keys[v & 63], v);
        ++v;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetIntManyKeys)->Arg(0)->Arg(1);

void BM_SetStringStamp(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    state.SetLabel(kindName(static_cast<int>(state.range(0))));
    const std::string stamp = "2026-12-18T08:49:00.0000000+08:00";
    for (auto _ : state) b.store->setString("LastLoginTime", stamp);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetStringStamp)->Arg(0)->Arg(1);

void BM_GetInt(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    state.SetLabel(kindName(static_cast<int>(state.range(0))));
    b.store->setInt("UIShowLevelCount", 12);
    for (auto _ : state) benchmark::DoNotOptimize(b.store->getInt("UIShowLevelCount", 1));
}
BENCHMARK(BM_GetInt)->Arg(0)->Arg(1);

// Opening the store as at start-up, with a few hundred keys in it.
void BM_OpenWithKeys(benchmark::State& state) {
    TempDir dir{"tipbox-bench"};
    Log log;
    {
        // The inner block closes this store before timing starts, so the loop reopens a folder
        // that no other store object is holding.
        SqliteStore store(dir.path(), &log);
        for (int i = 0; i < 300; ++i) store.setInt("key" + std::to_string(i), i);
    }
    for (auto _ : state) {
        // One iteration covers the opening, a single read and the closing, since the store is
        // destroyed at the end of the loop body.
        SqliteStore store(dir.path(), &log);
        benchmark::DoNotOptimize(store.getInt("key7"));
    }
}
BENCHMARK(BM_OpenWithKeys);

}  // namespace
}  // namespace tb
