#!/bin/sh
# Batch benchmark: tarnwick-cli over a generated corpus, search-only and
# replacing, one job and all cores, with the floors measured in the same run:
# the floor of a replacing run (each package re-written with only its main
# part re-deflated, at the engine's level 1 and at level 6), the scan floor of
# a search (main part, headers and footers inflated, parsed and their text
# walked), and two of each floor side by side (what a second core can give),
# and two one-job searches of the program itself side by side.
# The rounds interleave every figure, so that a machine whose speed drifts
# shifts them all alike; each figure is the median of its rounds.
#
# usage: bench/bench_cli.sh [BUILD_DIR] [COUNT] [ROUNDS]     (default build, 300, 3)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/bench_start.sh"
bench_start bench_cli 300 3 "$@"
FLOOR=$BUILD/bench/bench_floor
SCAN=$BUILD/bench/bench_scan_floor
for program in "$FLOOR" "$SCAN"; do
    [ -x "$program" ] || { echo "bench_cli: $program not built" >&2; exit 2; }
done
bench_corpus

# Runs a command and prints its wall and CPU seconds to the microsecond (GNU
# time rounds CPU seconds to hundredths); GNU time in between takes the peak
# memory, which a child forked from Python would report as Python's own.
TIMER='import resource, subprocess, sys, time
start = time.monotonic()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
wall = time.monotonic() - start
use = resource.getrusage(resource.RUSAGE_CHILDREN)
print(wall, use.ru_utime + use.ru_stime)'

fresh() {  # a fresh copy of the corpus in each folder named, written out before the timing starts
    for folder in "$@"; do
        rm -rf "$WORK/$folder"
        cp -r "$WORK/corpus" "$WORK/$folder"
    done
    # Otherwise the kernel writes the copies back during the measured run,
    # and a run using every core pays for it more than one using a single core.
    sync
}

record() {  # label, documents, wall seconds, peak KB, CPU seconds
    awk -v l="$1" -v n="$2" -v s="$3" -v m="$4" -v c="$5" \
        'BEGIN { printf "%s\t%.1f\t%.3f\t%.1f\t%.1f\n", l, n / s, s, m / 1024, (c > 0 ? n / c : 0) }' >> "$WORK/figures"
}

measure() {  # label, then the command
    label=$1
    shift
    fresh run
    set -- $(/usr/bin/python3 -c "$TIMER" /usr/bin/time -f %M -o "$WORK/peak" "$@")
    record "$label" "$COUNT" "$1" "$(tail -n 1 "$WORK/peak")" "$2"
}

side_by_side() {  # label, then a command that takes the folder last; two of them, each over its own copy, timed together
    label=$1
    shift
    fresh run run2
    start=$(date +%s.%N)
    "$@" "$WORK/run" > /dev/null &
    first=$!
    "$@" "$WORK/run2" > /dev/null
    wait "$first"
    end=$(date +%s.%N)
    record "$label" $((2 * COUNT)) "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" 0 0
}

echo "corpus: $COUNT documents, $(du -sh "$WORK/corpus" | cut -f1); cores: $CORES; rounds: $ROUNDS; one job on: ${PIN:-any core}"
: > "$WORK/figures"
round=0
while [ "$round" -lt "$ROUNDS" ]; do
    measure "floor (level 1)" $PIN "$FLOOR" "$WORK/run" 1
    measure "floor (level 6)" $PIN "$FLOOR" "$WORK/run" 6
    measure "scan floor" $PIN "$SCAN" "$WORK/run"
    side_by_side "2 floor processes (level 1)" "$FLOOR"
    side_by_side "2 scan floor processes" "$SCAN"
    # The program itself twice, one job each: what a second core gives it
    # when each process pays its own start, set against --jobs 2, which
    # pays one start for both cores.
    side_by_side "2 search-only processes" "$CLI" --subfolders --list "$WORK/list.csv" --search-only --jobs 1 \
        --json --no-progress --folder
    for jobs in 1 "$CORES"; do
        pin=""
        [ "$jobs" = 1 ] && pin=$PIN
        measure "search-only, --jobs $jobs" $pin "$CLI" --folder "$WORK/run" --subfolders --list "$WORK/list.csv" \
            --search-only --jobs "$jobs" --json --no-progress
        measure "replace, --jobs $jobs" $pin "$CLI" --folder "$WORK/run" --subfolders --list "$WORK/list.csv" \
            --jobs "$jobs" --json --no-progress
    done
    round=$((round + 1))
done

# The median of each figure over the rounds, then the ratios between medians.
awk -F '\t' -v cores="$CORES" '
    { n[$1]++; rate[$1, n[$1]] = $2; secs[$1, n[$1]] = $3; peak[$1, n[$1]] = $4; cpu[$1, n[$1]] = $5; if (!($1 in seen)) { seen[$1] = 1; order[++labels] = $1 } }
    function median(a, l, count,    i, j, t, v) {
        for (i = 1; i <= count; i++) v[i] = a[l, i]
        for (i = 2; i <= count; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return count % 2 ? v[(count + 1) / 2] : (v[count / 2] + v[count / 2 + 1]) / 2
    }
    END {
        for (i = 1; i <= labels; i++) {
            l = order[i]; m[l] = median(rate, l, n[l]); c[l] = median(cpu, l, n[l])
            printf "%-30s %8.1f documents/s", l, m[l]
            if (c[l] > 0) printf "  %8.1f per CPU second", c[l]
            printf "  (median of %d; %.3f s", n[l], median(secs, l, n[l])
            if (median(peak, l, n[l]) > 0) printf ", peak %.1f MB", median(peak, l, n[l])
            printf ")\n"
        }
        f1 = m["floor (level 1)"]; f6 = m["floor (level 6)"]; scan = m["scan floor"]
        printf "\nratios (medians of one run; one job also per CPU second, which a busy machine disturbs less)\n"
        printf "replace, --jobs 1 / floor (level 1)        %.2f  (CPU %.2f)\n", m["replace, --jobs 1"] / f1, c["replace, --jobs 1"] / c["floor (level 1)"]
        printf "replace, --jobs 1 / floor (level 6)        %.2f  (CPU %.2f)\n", m["replace, --jobs 1"] / f6, c["replace, --jobs 1"] / c["floor (level 6)"]
        printf "search-only, --jobs 1 / scan floor         %.2f  (CPU %.2f)\n", m["search-only, --jobs 1"] / scan, c["search-only, --jobs 1"] / c["scan floor"]
        pair = m["2 floor processes (level 1)"] / f1; scanPair = m["2 scan floor processes"] / scan
        replaceGain = m["replace, --jobs " cores] / m["replace, --jobs 1"]
        searchGain = m["search-only, --jobs " cores] / m["search-only, --jobs 1"]
        printf "2 floor processes / floor (level 1)        %.2f\n", pair
        printf "2 scan floor processes / scan floor        %.2f\n", scanPair
        printf "replace, --jobs %s / replace, --jobs 1      %.2f  (%.2f× the gain of 2 floor processes)\n", cores, replaceGain, replaceGain / pair
        printf "search-only, --jobs %s / search-only, --jobs 1  %.2f  (%.2f× the gain of 2 scan floor processes)\n", cores, searchGain, searchGain / scanPair
        cliPair = m["2 search-only processes"] / m["search-only, --jobs 1"]
        printf "2 search-only processes / search-only, --jobs 1  %.2f  (--jobs %s gains %.2f× as much)\n", cliPair, cores, searchGain / cliPair
    }' "$WORK/figures"
