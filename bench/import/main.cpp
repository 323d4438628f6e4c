// Import benchmark: a generated TROX ASCII file of part types of realistic shape imported into
// a fresh library, against a baseline that only reads the same file and writes as many bytes
// as the library file holds, with plain buffered I/O, in the same run.
//
//   bench/run.sh import [PARTS]     (default 20000)
//
// Prints part types per second, input MB/s, peak memory and the ratio import / baseline.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/MessageCatalogue.h"
#include "libdb/ItemStore.h"
#include "libdb/LibrarySet.h"
#include "libimport/LibraryPartsImport.h"
#include "libimport/LineReader.h"
#include "libimport/PartTypesReader.h"
#include "libtext/ImportLog.h"
#include "libtext/LibraryItem.h"
#include "platform/Profile.h"
#include "shell/AppPaths.h"

namespace fs = std::filesystem;

namespace {

// One part type of the shapes a schematic netlister writes: 1 to 8 gates, at most 64 pins in
// all, a few attributes, some signal pins, and alphanumeric pin names on grid-array parts.
void writePartType(std::ostream& out, int index, std::mt19937& rng) {
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int gates = pick(1, 8);
    const int pinsPerGate = pick(1, 64 / gates);
    const int signalPins = pick(0, 4);
    const bool grid = pick(0, 9) == 0;
    const int alpha = grid ? gates * pinsPerGate : 0;
    const int attributes = pick(1, 5);
    const char* families[] = {"TTL", "CMOS", "LIN", "UND", "ECL"};
    const bool metric = pick(0, 3) == 0;
    out << "PT" << index << "-" << pick(0, 99999) << " DIP" << (2 * pick(2, 20)) << ":SO"
        << (2 * pick(2, 20)) << " " << (metric ? 'M' : 'I') << " " << families[pick(0, 4)] << " "
        << attributes << " " << gates << " " << signalPins << " " << alpha << " 0 0\n";
    out << "\"Description\" Generated part type number " << index << "\n";
    for (int a = 1; a < attributes; ++a) {
        out << "\"Attribute " << a << "\" value " << pick(0, 1000000) << "\n";
    }
    const char types[] = "SBCOTLZPGU";
    int pin = 1;
    const int swap = gates > 1 ? 1 : 0;
    for (int g = 0; g < gates; ++g) {
        out << "G" << swap << " " << pinsPerGate << "\n";
        for (int p = 0; p < pinsPerGate; ++p, ++pin) {
            out << pin << "." << (p % 2) << "." << types[p % 10] << ".P" << pin
                << (p % 8 == 7 || p + 1 == pinsPerGate ? "\n" : " ");
        }
    }
    for (int s = 0; s < signalPins; ++s) {
        // 0.1 to 6 mm, or 5 to 250 mils.
        out << "SIGPIN " << (pin + s) << " "
            << (metric ? std::to_string(pick(1, 60) / 10.0).substr(0, 3)
                       : std::to_string(pick(5, 250)))
            << " SIG" << s << "\n";
    }
    for (int a = 0; a < alpha; ++a) {
        out << char('A' + a / 8) << (a % 8 + 1) << (a % 8 == 7 || a + 1 == alpha ? "\n" : " ");
    }
    out << "\n";
}

std::int64_t peakMemoryKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Processor time of this process so far (user and system), to tell on a busy machine how much
// of a wall time was waiting for a processor.
double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return s(usage.ru_utime) + s(usage.ru_stime);
}

// The reading and checking alone, without the store: each item read into a record cleared
// after the last one, as the import does, nothing written. Separates the reader's share from
// the library file's.
double readOnly(const std::string& input, int& items) {
    auto start = std::chrono::steady_clock::now();
    std::FILE* in = std::fopen(input.c_str(), "r");
    qv::libimport::LineReader lines(in);
    items = 0;
    lines.readLine();  // the header line
    qv::libtext::LibraryItem item;
    while (auto line = lines.readLine()) {
        qv::libimport::ItemProblem problem;
        if (qv::libimport::parsePartType(lines, 3, item.record(), problem) == 0) {
            ++items;
        }
        item.record().clearFilled();
    }
    std::fclose(in);
    return seconds(std::chrono::steady_clock::now() - start);
}

// The peer: read the file and write `bytes` bytes, both through buffered streams.
double baseline(const std::string& input, const std::string& output, std::uintmax_t bytes) {
    auto start = std::chrono::steady_clock::now();
    std::FILE* in = std::fopen(input.c_str(), "r");
    std::FILE* out = std::fopen(output.c_str(), "wb");
    if (in == nullptr || out == nullptr) {
        std::cerr << "bench_import: cannot open the baseline's files\n";
        std::exit(2);
    }
    std::vector<char> buffer(8192);
    std::uintmax_t read = 0;
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
        read += n;
    }
    std::fill(buffer.begin(), buffer.end(), static_cast<char>(read & 0x7f));
    for (std::uintmax_t left = bytes; left > 0;) {
        std::size_t chunk = static_cast<std::size_t>(std::min<std::uintmax_t>(left, buffer.size()));
        std::fwrite(buffer.data(), 1, chunk, out);
        left -= chunk;
    }
    std::fclose(in);
    std::fclose(out);
    return seconds(std::chrono::steady_clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
    int parts = 20000;
    if (argc > 1) {
        char* end = nullptr;
        long n = std::strtol(argv[1], &end, 10);
        if (argc > 2 || *end != '\0' || n < 1 || n > 1000000) {
            std::cerr << "usage: bench_import [PARTS]   (1 to 1000000 part types, default 20000)\n";
            return 2;
        }
        parts = static_cast<int>(n);
    }
    fs::path dir = fs::temp_directory_path() / ("qv-import-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir / "lib");

    // The layout configuration: the simulated catalogue's folder and four empty libraries, three
    // opened exclusively (as a new library is; one for each run of the import) and one opened
    // shared.
    std::string config = (dir / "boardwright.ini").string();
    qv::platform::Profile(config).write("directories", "SystemDir",
                                        fs::path(QV_BOARDWRIGHT_MDB).parent_path().string());
    qv::shell::setLayoutConfigurationPath(config);
    if (qv::catalogue::LoadMessageCatalogueFrom(QV_BOARDWRIGHT_MDB) != 0) {
        std::cerr << "bench_import: no message catalogue at " << QV_BOARDWRIGHT_MDB << "\n";
        return 2;
    }
    const std::string folder = (dir / "lib").string() + "/";
    {
        qv::libdb::LibrarySet set;
        set.LoadLibraryList();
        for (const char* name : {"bench0", "bench1", "bench2", "shared"}) {
            if (set.CreateLibrary(name, folder) != 0) {
                std::cerr << "bench_import: cannot create the libraries\n";
                return 2;
            }
        }
        set.SetLibraryFlags(set.FindLibrary("shared"), 1, 1);
        set.WriteLibraryList();
    }

    std::string input = (dir / "parts.txt").string();
    {
        std::ofstream out(input);
        out << "*TROX-LIBRARY-PART-TYPES-V3\n\n";
        std::mt19937 rng(20261216);
        for (int i = 0; i < parts; ++i) {
            writePartType(out, i, rng);
        }
    }
    const std::uintmax_t inputBytes = fs::file_size(input);

    std::ostringstream log;
    qv::libtext::PrintLogHost host((dir / "").string(), log);
    qv::libtext::setImportLogHost(&host);

    // The best of three imports, each into an empty library, as the peer gets the best of its
    // three runs: on a machine shared with other work a single run measures that work too.
    double importTime = 1e9, importCpu = 1e9, firstImport = 0;
    bool allStored = true;
    qv::libimport::LibraryPartsOutcome outcome;
    for (int i = 0; i < 3; ++i) {
        const double cpuBefore = cpuSeconds();
        auto start = std::chrono::steady_clock::now();
        outcome = qv::libimport::LoadLibraryParts(input, folder + "bench" + std::to_string(i),
                                                  qv::libdb::STORE_OVERWRITE);
        const double t = seconds(std::chrono::steady_clock::now() - start);
        allStored = allStored && outcome.stored == parts;
        importTime = std::min(importTime, t);
        importCpu = std::min(importCpu, cpuSeconds() - cpuBefore);
        if (i == 0) {
            firstImport = t;
        }
    }

    // The same into the library opened shared: batches that hold the header lock 100 ms each.
    const double sharedCpuBefore = cpuSeconds();
    auto start = std::chrono::steady_clock::now();
    qv::libimport::LibraryPartsOutcome sharedOutcome =
        qv::libimport::LoadLibraryParts(input, folder + "shared", qv::libdb::STORE_OVERWRITE);
    const double sharedTime = seconds(std::chrono::steady_clock::now() - start);
    const double sharedCpu = cpuSeconds() - sharedCpuBefore;
    const std::int64_t peak = peakMemoryKiB();
    qv::libtext::setImportLogHost(nullptr);

    const std::uintmax_t libraryBytes = fs::file_size(dir / "lib" / "bench0.pt3");
    // The best of three runs of the peer, so that a cold cache does not flatter the import.
    double baseTime = 1e9, baseCpu = 1e9;
    for (int i = 0; i < 3; ++i) {
        const double before = cpuSeconds();
        baseTime = std::min(baseTime, baseline(input, (dir / "peer.bin").string(), libraryBytes));
        baseCpu = std::min(baseCpu, cpuSeconds() - before);
    }

    int readItems = 0;
    const double readBefore = cpuSeconds();
    const double readTime = readOnly(input, readItems);
    const double readCpu = cpuSeconds() - readBefore;

    const double mb = static_cast<double>(inputBytes) / 1e6;
    std::printf("part types           %d generated, %d stored%s\n", parts, outcome.stored,
                log.str().empty() ? "" : " (the log holds problems)");
    std::printf("input                %.2f MB, library file %.2f MB\n", mb,
                static_cast<double>(libraryBytes) / 1e6);
    std::printf("import (best of 3)    %.3f s  %.0f part types/s  %.1f MB/s  (processor %.3f s)\n",
                importTime, parts / importTime, mb / importTime, importCpu);
    std::printf("baseline (read+write) %.3f s  %.1f MB/s  (processor %.3f s)\n", baseTime,
                mb / baseTime, baseCpu);
    std::printf(
        "reading and checking  %.3f s  %.0f part types/s (%d items, no store; %.2f x "
        "baseline)  (processor %.3f s)\n",
        readTime, readItems / readTime, readItems, readTime / baseTime, readCpu);
    std::printf("ratio import/baseline %.2f (target: at most 10; first import alone %.2f; "
                "processor times %.2f)\n",
                importTime / baseTime, firstImport / baseTime, importCpu / baseCpu);
    std::printf(
        "import, shared       %.3f s  %.0f part types/s  (processor %.3f s; %.2f x baseline)\n",
        sharedTime, parts / sharedTime, sharedCpu, sharedTime / baseTime);
    std::printf("peak memory          %.1f MiB (target: under 64)\n", peak / 1024.0);

    if (!log.str().empty()) {
        std::string text = log.str();
        std::fprintf(stderr, "first problems of the log:\n%s\n", text.substr(0, 600).c_str());
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return allStored && sharedOutcome.stored == parts ? 0 : 1;
}
