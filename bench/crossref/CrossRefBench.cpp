// Loading a board's cross reference file, against a peer that only reads the same file line
// by line, and the look-up rates in both directions.
//
// The board: 20,000 components with 100,000 pins on 4 sheets, 25,000 nets. Components have
// 2 to 8 pins (5 on average); every tenth has a second instance on the next sheet.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "crossprobe/CrossTable.h"

namespace {

using qv::crossprobe::CrossTable;

// The pin count has to lie between 2 and 8 times the component count, here 40,000 to 160,000.
// Outside that range the adjusting loop in board() has no component left to change and runs for
// ever.
constexpr int kComponents = 20000;
constexpr int kPins = 100000;
constexpr int kSheets = 4;
constexpr int kNets = 25000;

// The files this run wrote, removed at the end.
std::vector<std::string>& writtenFiles() {
    // The list grows only when a file is really generated, so main removes just what the
    // benchmarks chosen for this run wrote.
    static std::vector<std::string> files;
    return files;
}

// The names are kept beside the file so that the look-up benchmarks can ask for entries known to
// be in it. The file has 22,000 instances, so schematicNames ends with 147,000 names: 25,000 nets,
// 22,000 instances and 100,000 pins.
struct Board {
    std::string path;
    std::vector<std::string> components;      // layout names
    std::vector<std::string> pins;            // layout pins
    std::vector<std::string> nets;            // layout nets
    std::vector<std::string> schematicNames;  // instances, schematic pins and nets
    size_t bytes = 0;
};

// The board is built once, on the first call, and shared by every later caller. Callers fetch it
// before their timed loop, which keeps the building out of the figures even when the library
// enters a benchmark function several times.
const Board& board() {
    static Board b = [] {
        Board b;
        b.path = (std::filesystem::temp_directory_path() /
                  ("qv-bench-crossref-" + std::to_string(::getpid()) + ".PXR"))
                     .string();
        // A fixed seed gives the same board on each run, so that timings of different runs can be
        // compared.
        std::mt19937 rng(12345);
        std::string text = "Cross reference of the benchmark board\nNet_Cross_Reference\n";
        for (int n = 0; n < kNets; ++n) {
            b.nets.push_back("N" + std::to_string(n));
            text += b.nets.back() + " SN" + std::to_string(n) + "\n";
            b.schematicNames.push_back("SN" + std::to_string(n));
        }
        text += "End_Net_Cross_Reference\nPin_Cross_Reference\n";
        // Pin counts 2..8 per component, adjusted so that they add up to kPins.
        std::vector<int> pinCount(kComponents);
        int total = 0;
        for (int& c : pinCount) {
            // The remainder is 0 to 6, which gives 2 to 8 pins.
            c = 2 + static_cast<int>(rng() % 7);
            total += c;
        }
        // Goes round the components changing one pin at a time, so the correction is spread out
        // instead of falling on a few. With a total of 100,003, the first three components that
        // have more than 2 pins lose one each and the loop ends.
        for (int i = 0; total != kPins; i = (i + 1) % kComponents) {
            if (total > kPins && pinCount[i] > 2) {
                --pinCount[i];
                --total;
            } else if (total < kPins && pinCount[i] < 8) {
                ++pinCount[i];
                ++total;
            }
        }
        for (int c = 0; c < kComponents; ++c) {
            std::string ref = "U" + std::to_string(c);
            b.components.push_back(ref);
            text += "( " + ref + "\n";
            int instances = c % 10 == 0 ? 2 : 1;
            for (int k = 0; k < instances; ++k) {
                // Sheets count from 1. Component 10 gets $3I10 from 10 % 4 + 1 and, as its second
                // instance, $4I10 from 11 % 4 + 1.
                int sheet = (c + k) % kSheets + 1;
                std::string id = "$" + std::to_string(sheet) + "I" + std::to_string(c);
                b.schematicNames.push_back(id);
                text += "  ( INST \"" + id + "\"\n";
                for (int p = 1; p <= pinCount[c]; ++p) {
                    std::string pin = std::to_string(p);
                    // Both instances list the same layout pins, such as U10.1, so the names are
                    // recorded for the first instance alone. That keeps pins free of duplicates
                    // and at exactly kPins entries.
                    if (k == 0) {
                        b.pins.push_back(ref + "." + pin);
                        b.schematicNames.push_back(id + "." + pin);
                    }
                    text += "    ( " + pin + " N" + std::to_string(rng() % kNets) + " )\n";
                }
                text += "  )\n";
            }
            text += ")\n";
        }
        text += "End_Pin_Cross_Reference\n";
        // Binary mode writes the line ends unchanged, so the size of the text is also the size of
        // the file.
        std::ofstream(b.path, std::ios::binary) << text;
        writtenFiles().push_back(b.path);
        b.bytes = text.size();
        return b;
    }();
    return b;
}

// Two files whose lists grow long: one component with 40,000 instances (each with one pin on
// the same net), and one net with pins on 40,000 sheets (one single-pin component per sheet).
constexpr int kLongList = 40000;

struct LongListFile {
    std::string path;
    size_t bytes = 0;
};

// Without manySheets a single U1 encloses all the instances, $1I0 to $1I39999. With it each
// instance has its own component and sheet, from C0 with $1I0 to C39999 with $40000I39999. `name`
// keeps the two files of one process apart.
LongListFile writeLongListFile(const char* name, bool manySheets) {
    LongListFile f;
    f.path = (std::filesystem::temp_directory_path() /
              ("qv-bench-" + std::string(name) + "-" + std::to_string(::getpid()) + ".PXR"))
                 .string();
    std::string text =
        "Net_Cross_Reference\nN1 SN1\nEnd_Net_Cross_Reference\nPin_Cross_Reference\n";
    if (!manySheets) {
        text += "( U1\n";
    }
    for (int k = 0; k < kLongList; ++k) {
        std::string sheet = manySheets ? std::to_string(k + 1) : "1";
        if (manySheets) {
            text += "( C" + std::to_string(k) + "\n";
        }
        text += "  ( INST \"$" + sheet + "I" + std::to_string(k) + "\"\n    ( 1 N1 )\n  )\n";
        if (manySheets) {
            text += ")\n";
        }
    }
    if (!manySheets) {
        text += ")\n";
    }
    text += "End_Pin_Cross_Reference\n";
    std::ofstream(f.path, std::ios::binary) << text;
    writtenFiles().push_back(f.path);
    f.bytes = text.size();
    return f;
}

const LongListFile& manyInstances() {
    static LongListFile f = writeLongListFile("instances", false);
    return f;
}

const LongListFile& manySheets() {
    static LongListFile f = writeLongListFile("sheets", true);
    return f;
}

// The peer: read the file line by line and touch every line, nothing more.
void readLines(benchmark::State& state, const std::string& path, size_t bytes) {
    for (auto _ : state) {
        // Opening the file is part of each iteration, because a load by path is measured from the
        // same starting point.
        std::ifstream in(path, std::ios::binary);
        std::string line;
        size_t lines = 0;
        size_t chars = 0;
        while (std::getline(in, line)) {
            ++lines;
            chars += line.size();
        }
        // Without a use of the counts the compiler could drop the work that produces them.
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(chars);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// One table serves all iterations, so every load after the first starts from a table that was
// loaded before, and dealing with that is part of the time.
void load(benchmark::State& state, const std::string& path, size_t bytes) {
    CrossTable table;
    for (auto _ : state) {
        if (!table.load(path)) {
            state.SkipWithError("load failed");
            // After SkipWithError the loop has to be left by hand.
            break;
        }
        benchmark::DoNotOptimize(table.isLoaded());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_ReadLinesOnly_ManyInstances(benchmark::State& state) {
    // The first call writes the file while the arguments are evaluated, before the timed loop in
    // readLines starts.
    readLines(state, manyInstances().path, manyInstances().bytes);
}
BENCHMARK(BM_ReadLinesOnly_ManyInstances)->Unit(benchmark::kMillisecond);

void BM_Load_ManyInstances(benchmark::State& state) {
    load(state, manyInstances().path, manyInstances().bytes);
}
BENCHMARK(BM_Load_ManyInstances)->Unit(benchmark::kMillisecond);

void BM_ReadLinesOnly_ManySheets(benchmark::State& state) {
    readLines(state, manySheets().path, manySheets().bytes);
}
BENCHMARK(BM_ReadLinesOnly_ManySheets)->Unit(benchmark::kMillisecond);

void BM_Load_ManySheets(benchmark::State& state) {
    load(state, manySheets().path, manySheets().bytes);
}
BENCHMARK(BM_Load_ManySheets)->Unit(benchmark::kMillisecond);

// The peer: read the file line by line and touch every line, nothing more.
void BM_ReadLinesOnly(benchmark::State& state) {
    const Board& b = board();
    for (auto _ : state) {
        std::ifstream in(b.path, std::ios::binary);
        std::string line;
        size_t lines = 0;
        size_t chars = 0;
        while (std::getline(in, line)) {
            ++lines;
            chars += line.size();
        }
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(chars);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.bytes));
}
BENCHMARK(BM_ReadLinesOnly)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
    const Board& b = board();
    CrossTable table;
    for (auto _ : state) {
        if (!table.load(b.path)) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(table.isLoaded());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.bytes));
    state.counters["entries"] = static_cast<double>(table.isLoaded());
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

// Layout to schematic: components, pins and nets in a shuffled mix, plus 10% unknown names.
void BM_Lookup(benchmark::State& state) {
    const Board& b = board();
    CrossTable table;
    table.load(b.path);
    // A layout name is looked up together with the kind of schematic object wanted, so each query
    // carries both.
    struct Query {
        std::string name;
        int32_t type;
    };
    std::vector<Query> queries;
    for (const auto& n : b.components) {
        queries.push_back({n, qv::crossprobe::kSchematicComponent});
    }
    for (const auto& n : b.pins) {
        queries.push_back({n, qv::crossprobe::kSchematicPin});
    }
    for (const auto& n : b.nets) {
        queries.push_back({n, qv::crossprobe::kSchematicNet});
    }
    // The bound is worked out again each round while the list grows. From 145,000 known names the
    // loop stops after 16,111 additions, which makes the unknown names a tenth of the final
    // 161,111.
    for (int i = 0; i < static_cast<int>(queries.size()) / 10; ++i) {
        queries.push_back({"X" + std::to_string(i), qv::crossprobe::kSchematicComponent});
    }
    std::shuffle(queries.begin(), queries.end(), std::mt19937(7));
    size_t i = 0;
    size_t found = 0;
    for (auto _ : state) {
        const Query& q = queries[i];
        found += table.lookup(q.name, q.type) != nullptr;
        // Starts again at the front when the iterations outnumber the queries; a comparison avoids
        // a division inside the timed loop.
        i = i + 1 == queries.size() ? 0 : i + 1;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Lookup);

// Schematic to layout: instances, schematic pins and schematic nets, plus 10% unknown names.
void BM_ReverseLookup(benchmark::State& state) {
    const Board& b = board();
    CrossTable table;
    table.load(b.path);
    // A copy, since the shared board must stay as it is while this list is extended and shuffled.
    std::vector<std::string> queries = b.schematicNames;
    // Here the bound stays fixed, because the list that grows is the copy: 14,700 unknown names
    // join 147,000 known ones, one query in eleven. No sheet 9 exists on the board, so none of
    // them can match by chance.
    for (int i = 0; i < static_cast<int>(b.schematicNames.size()) / 10; ++i) {
        queries.push_back("$9X" + std::to_string(i));
    }
    std::shuffle(queries.begin(), queries.end(), std::mt19937(11));
    size_t i = 0;
    size_t found = 0;
    for (auto _ : state) {
        found += table.reverseLookup(queries[i]).has_value();
        i = i + 1 == queries.size() ? 0 : i + 1;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ReverseLookup);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the options it knows; whatever is left ends the program before any
    // file is written.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& path : writtenFiles()) {
        // Only the presence of the variable counts, so even an empty value keeps the files.
        if (!std::getenv("QV_BENCH_KEEP")) {
            std::filesystem::remove(path);
        } else {
            std::printf("kept %s\n", path.c_str());
        }
    }
    return 0;
}
