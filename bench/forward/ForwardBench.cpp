// Forward annotation benchmark: qvflow's forward annotation (Create PCB with library parts) of a
// generated design, timed as a whole process on a fresh workspace each run, against the floor
// of copying once the three files that pass between the tools (the ASCII design, the part
// types file and the cross reference file), copied by `cp` as a whole process too. Each size
// of design is measured against its own floor, one size after the other in one run.
//
//   bench/run.sh forward [--components N[,N...]] [--part-types N] [--sheets N] [--runs N]
//                        [--in-process] [--keep]
//
// qvflow reaches the simulated tools as programs of their own on the session bus (run.sh
// gives the benchmark a bus of its own where there is none); with --in-process it hosts them
// inside itself. Either way the run's processor time and peak memory include the tools', as
// qvflow waits for the tools it started.
//
// Prints for each size the median and fastest run of each, their ratio (targets: at most 20 at
// 2,000 components, at most 40 at 20,000), the processor time, and the peak memory of the
// largest process of a run (target at 20,000: under 100 MiB).

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "DesignGenerator.h"
#include "ProcessMeasures.h"
#include "designdata/AsciiFile.h"


namespace fs = std::filesystem;

namespace {

using qv::bench::median;
using qv::bench::Timed;
using qv::bench::timedRun;


double fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

int number(int argc, char** argv, int& i) {
    if (i + 1 >= argc) {
        std::cerr << "bench_forward: " << argv[i] << " needs a number\n";
        std::exit(2);
    }
    return std::atoi(argv[++i]);
}

// "2000,20000": the sizes in the order given.
std::vector<int> numbers(int argc, char** argv, int& i) {
    if (i + 1 >= argc) {
        std::cerr << "bench_forward: " << argv[i] << " needs numbers\n";
        std::exit(2);
    }
    std::vector<int> out;
    std::string list = argv[++i];
    for (size_t start = 0; start <= list.size();) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) {
            comma = list.size();
        }
        out.push_back(std::atoi(list.substr(start, comma - start).c_str()));
        start = comma + 1;
    }
    return out;
}

struct Options {
    int partTypes = 200;
    int sheets = 4;
    int runs = 5;
    bool inProcess = false;
    bool keep = false;
};

// Generates a design of `components`, times forward annotation of it and the floor, and
// prints the figures. Nonzero when a step failed.
int measure(const std::string& qvflow, int components, const Options& options) {
    qv::bench::DesignShape shape;
    shape.components = components;
    shape.partTypes = options.partTypes;
    shape.sheets = options.sheets;
    const int runs = options.runs;
    const bool keep = options.keep;
    if (shape.components < shape.partTypes || shape.partTypes < 10 || shape.sheets < 1) {
        std::cerr << "bench_forward: at least 10 part types, each used, on at least one sheet\n";
        return 2;
    }

    std::string pattern = (fs::temp_directory_path() / "qvbench-forward-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::cerr << "bench_forward: cannot make a scratch folder\n";
        return 2;
    }
    const std::string dir = pattern;
    const std::string design = "bench";
    const std::string project = dir + "/project";
    const std::string log = dir + "/qvflow.log";
    qv::bench::GeneratedDesign made;
    if (!qv::bench::writeProject(project, design, shape, made)) {
        std::cerr << "bench_forward: cannot write the project in " << project << "\n";
        return 2;
    }

    // Each run on a workspace of its own, made by init (not timed), so that every run creates
    // the board and fills an empty library.
    std::vector<double> walls, cpus;
    long peak = 0;
    std::string lastWorkspace;
    for (int r = 0; r < runs + 1; ++r) {
        const std::string workspace = dir + "/ws" + std::to_string(r);
        Timed init = timedRun({qvflow, "--workspace", workspace, "init", "--project", project}, log);
        if (init.exitCode != 0) {
            std::cerr << "bench_forward: qvflow init failed; see " << log << "\n";
            return 1;
        }
        std::vector<std::string> forward = {qvflow, "--workspace", workspace};
        if (options.inProcess) {
            forward.push_back("--in-process");
        }
        forward.insert(forward.end(), {"forward", "--create", "--library-parts"});
        Timed t = timedRun(forward, log);
        if (t.exitCode != 0) {
            std::cerr << "bench_forward: qvflow forward failed (exit " << t.exitCode << "); see "
                      << log << "\n";
            return 1;
        }
        // The first run warms the caches and is not counted.
        if (r > 0) {
            walls.push_back(t.wall);
            cpus.push_back(t.cpu);
            peak = std::max(peak, t.peakKiB);
        }
        lastWorkspace = workspace;
    }

    auto board = qv::designdata::readAsciiDesign(lastWorkspace + "/boards/" + design + ".pcb",
                                                 qv::designdata::kBoardFirstLine);
    if (!board || static_cast<int>(board.value().components.size()) != shape.components) {
        std::cerr << "bench_forward: the board does not hold the design's " << shape.components
                  << " components\n";
        return 1;
    }

    // The floor: the three files the tools pass on, copied once by one command.
    const std::string from = lastWorkspace + "/project/" + design;
    const std::vector<std::string> files = {from + ".asc", from + ".p", from + ".PXR"};
    const std::string floorDir = dir + "/floor";
    fs::create_directories(floorDir);
    std::vector<double> floorWalls, floorCpus;
    std::uintmax_t bytes = 0;
    for (const std::string& f : files) {
        bytes += fs::file_size(f);
    }
    for (int r = 0; r < runs + 1; ++r) {
        for (const std::string& f : files) {
            fs::remove(floorDir + "/" + fs::path(f).filename().string());
        }
        std::vector<std::string> cp = {"cp"};
        cp.insert(cp.end(), files.begin(), files.end());
        cp.push_back(floorDir);
        Timed t = timedRun(cp, log);
        if (t.exitCode != 0) {
            std::cerr << "bench_forward: cp failed\n";
            return 1;
        }
        if (r > 0) {
            floorWalls.push_back(t.wall);
            floorCpus.push_back(t.cpu);
        }
    }

    std::printf(
        "\ndesign            %d components (%d instances) on %d sheets, %d part types, "
        "%d pins on %d net blocks\n",
        shape.components, made.instances, shape.sheets, shape.partTypes, made.pins, made.nets);
    std::printf("files passed on   %s.asc %.0f KiB, %s.p %.0f KiB, %s.PXR %.0f KiB\n",
                design.c_str(), fs::file_size(files[0]) / 1024.0, design.c_str(),
                fs::file_size(files[1]) / 1024.0, design.c_str(), fs::file_size(files[2]) / 1024.0);
    std::printf("qvflow forward    median %.3f s, fastest %.3f s, processor %.3f s (%d runs)\n",
                median(walls), fastest(walls), median(cpus), runs);
    std::printf("floor (cp once)   median %.4f s, fastest %.4f s, processor %.4f s (%.0f KiB)\n",
                median(floorWalls), fastest(floorWalls), median(floorCpus), bytes / 1024.0);
    std::printf(
        "ratio             %.1f (medians; fastest %.1f; processor times %.1f; target: at "
        "most %d)\n",
        median(walls) / median(floorWalls), fastest(walls) / fastest(floorWalls),
        median(cpus) / median(floorCpus), shape.components > 2000 ? 40 : 20);
    std::printf("peak memory       %.1f MiB (the largest process of a run)\n", peak / 1024.0);
    if (keep) {
        std::printf("kept              %s\n", dir.c_str());
    } else {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes = {2000, 20000};
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--components") {
            sizes = numbers(argc, argv, i);
        } else if (a == "--part-types") {
            options.partTypes = number(argc, argv, i);
        } else if (a == "--sheets") {
            options.sheets = number(argc, argv, i);
        } else if (a == "--runs") {
            options.runs = std::max(1, number(argc, argv, i));
        } else if (a == "--in-process") {
            options.inProcess = true;
        } else if (a == "--keep") {
            options.keep = true;
        } else {
            std::cerr << "usage: bench_forward [--components N[,N...]] [--part-types N] "
                         "[--sheets N] [--runs N] [--in-process] [--keep]\n";
            return 2;
        }
    }
    const std::string qvflow =
        (fs::read_symlink("/proc/self/exe").parent_path() / "qvflow").string();
    for (int components : sizes) {
        if (int rc = measure(qvflow, components, options); rc != 0) {
            return rc;
        }
    }
    return 0;
}
