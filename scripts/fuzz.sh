#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz") and runs each in turn for the same time.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# SECONDS per target (default 60). TARGETs among: import crosstable catalogue profile registry
# sectionfile sheet parttypes board ascii eco deltanet (default: all, one after the other). Each run starts from the seeds in
# tests/data/fuzz/<target>/, which stay as they are, and from what earlier runs kept in
# build/fuzz/corpus/<target>/, where new inputs go. An input that finds a fault is written to
# build/fuzz/findings/<target>/; each run's output is in build/fuzz/logs/<target>.log. At the
# end one line per target gives executions, speed, coverage and corpus. Exit status 1 when any
# target found a fault.
set -euo pipefail
cd "$(dirname "$0")/.."

all=(import crosstable catalogue profile registry sectionfile sheet parttypes board ascii eco deltanet)
seconds="${1:-60}"
if [[ $# -gt 0 ]]; then shift; fi
targets=("$@")
if ((${#targets[@]} == 0)); then targets=("${all[@]}"); fi
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || ((seconds == 0)); then
    echo "fuzz: SECONDS must be a positive whole number, not \"$seconds\"" >&2
    exit 2
fi
for t in "${targets[@]}"; do
    if [[ ! " ${all[*]} " == *" $t "* ]]; then
        echo "fuzz: no target \"$t\" (targets: ${all[*]})" >&2
        exit 2
    fi
done

scripts/setup.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]/%/_fuzzer}"

# Limits per target. Section files need room for an index of a few hundred entries. The text
# files' seeds are short: their targets try inputs up to the limit from the start rather than
# growing towards it, and every read of an initialization file goes through it all again.
options() {
    case "$1" in
        crosstable) echo "-max_len=4096 -len_control=0 -timeout=10" ;;
        profile | registry) echo "-max_len=4096 -len_control=0 -timeout=10" ;;
        sectionfile) echo "-max_len=16384 -timeout=10" ;;
        # The design files' seeds are whole files; deltanet's input is two of them.
        sheet | parttypes | board | ascii | eco) echo "-max_len=8192 -timeout=10" ;;
        deltanet) echo "-max_len=16384 -timeout=10" ;;
        *) echo "-timeout=10" ;;
    esac
}

# The targets hand each input to its reader as a file in the temporary folder, and several
# replace a file by renaming over it, which on a disk file system waits for the new file's data
# to be written out. A folder in memory (/dev/shm) takes that wait away; $TMPDIR as set is
# kept when there is none.
scratch=""
if [[ -d /dev/shm && -w /dev/shm ]] && scratch=$(mktemp -d /dev/shm/qv-fuzz.XXXXXX); then
    export TMPDIR="$scratch"
    trap 'rm -rf "$scratch"' EXIT
fi

# AddressSanitizer's options per target. The initialization file and cross reference targets
# read their file dozens of times an input: with the default quarantine (256 MB of freed
# memory kept from reuse) every read takes fresh pages, and page faults were half their time.
# 16 MB still keeps the memory an input frees from reuse within that input.
asan_options() {
    case "$1" in
        crosstable | profile | registry) echo "quarantine_size_mb=16" ;;
        *) echo "" ;;
    esac
}

out=build/fuzz
mkdir -p "$out/logs"
summary=()
failed=0
for t in "${targets[@]}"; do
    mkdir -p "$out/corpus/$t" "$out/findings/$t"
    log="$out/logs/$t.log"
    echo "fuzz: $t for ${seconds}s (log: $log)"
    status=0
    started=$SECONDS
    # shellcheck disable=SC2046  # the options are separate words
    ASAN_OPTIONS="${ASAN_OPTIONS:-$(asan_options "$t")}" \
        "$out/bin/${t}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 $(options "$t") \
        -artifact_prefix="$out/findings/$t/" "$out/corpus/$t" "tests/data/fuzz/$t" \
        >"$log" 2>&1 || status=$?
    took=$((SECONDS - started))
    last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
    field() { sed -nE "s/.*[[:space:]]$1: ([0-9]+).*/\1/p" <<<"$last"; }
    execs=$(sed -nE 's/^stat::number_of_executed_units: ([0-9]+)/\1/p' "$log")
    speed=$(sed -nE 's/^stat::average_exec_per_sec: +([0-9]+)/\1/p' "$log")
    corpus=$(sed -nE 's/.* corp: ([0-9]+\/[0-9]+[a-zA-Z]*).*/\1/p' <<<"$last")
    if ((status != 0)); then
        result="FAULT (see $log)"
        failed=1
    else
        result="no finding"
    fi
    summary+=("$(printf '%-12s %6ss %12s %8s %6s %7s %12s  %s' "$t" "$took" "${execs:-?}" \
        "${speed:-?}" "$(field cov)" "$(field ft)" "${corpus:-?}" "$result")")
done

printf '\n%-12s %7s %12s %8s %6s %7s %12s  %s\n' target time executions exec/s cov ft corpus \
    result
printf '%s\n' "${summary[@]}"
exit "$failed"
