#!/bin/sh
# What the run journal costs: a replacing tarnwick-cli run over a generated
# corpus with its journal and the same run with --no-journal, one job and all
# cores, in documents per second. The rounds interleave the two, so that a
# machine whose speed drifts shifts both alike; each figure is the median of
# its rounds, and the ratio is journal / no journal, of wall time and of CPU
# time (which a machine busy with other work disturbs less). The journals go to a
# state folder beside the corpus (on the same file system, as a user's
# home folder usually is).
#
# usage: bench/bench_journal.sh [BUILD_DIR] [COUNT] [ROUNDS]     (default build, 300, 5)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/bench_start.sh"
bench_start bench_journal 300 5 "$@"
export XDG_STATE_HOME="$WORK/state"
bench_corpus
# The first two rows, as the figures in the README were taken.
head -n 3 "$HERE/rows.csv" > "$WORK/list.csv"

# Wall and CPU seconds of a command (its report to report.json).
TIMER='import resource, subprocess, sys, time
start = time.monotonic()
with open(sys.argv[1], "wb") as out:
    subprocess.run(sys.argv[2:], stdout=out, stderr=subprocess.DEVNULL)
wall = time.monotonic() - start
use = resource.getrusage(resource.RUSAGE_CHILDREN)
print(wall, use.ru_utime + use.ru_stime)'

measure() {  # label, jobs, then further options
    label=$1
    jobs=$2
    shift 2
    rm -rf "$WORK/run" "$WORK/state"
    cp -r "$WORK/corpus" "$WORK/run"
    # Otherwise the kernel writes the copy back during the measured run.
    sync
    pin=""
    [ "$jobs" = 1 ] && pin=$PIN
    set -- $(/usr/bin/python3 -c "$TIMER" "$WORK/report.json" $pin "$CLI" --folder "$WORK/run" --subfolders --list "$WORK/list.csv" \
        --jobs "$jobs" --json --no-progress "$@")
    grep -q '"changedFileCount": '"$COUNT" "$WORK/report.json" || { echo "bench_journal: not every document changed" >&2; exit 1; }
    awk -v l="$label" -v n="$COUNT" -v s="$1" -v c="$2" 'BEGIN { printf "%s\t%.1f\t%.1f\n", l, n / s, n / c }' >> "$WORK/figures"
}

echo "corpus: $COUNT documents, $(du -sh "$WORK/corpus" | cut -f1); cores: $CORES; rounds: $ROUNDS; journals in $WORK/state"
: > "$WORK/figures"
round=0
while [ "$round" -lt "$ROUNDS" ]; do
    for jobs in 1 "$CORES"; do
        measure "no journal, --jobs $jobs" "$jobs" --no-journal
        measure "journal, --jobs $jobs" "$jobs"
    done
    round=$((round + 1))
done

awk -F '\t' -v cores="$CORES" '
    { n[$1]++; rate[$1, n[$1]] = $2; cpu[$1, n[$1]] = $3; if (!($1 in seen)) { seen[$1] = 1; order[++labels] = $1 } }
    function median(a, l,    i, j, t, v, count) {
        count = n[l]
        for (i = 1; i <= count; i++) v[i] = a[l, i]
        for (i = 2; i <= count; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return count % 2 ? v[(count + 1) / 2] : (v[count / 2] + v[count / 2 + 1]) / 2
    }
    END {
        for (i = 1; i <= labels; i++) {
            l = order[i]; m[l] = median(rate, l); c[l] = median(cpu, l)
            printf "%-24s %8.1f documents/s  %8.1f per CPU second (median of %d)\n", l, m[l], c[l], n[l]
        }
        printf "\njournal / no journal, --jobs 1   %.2f  (CPU %.2f)\n", m["journal, --jobs 1"] / m["no journal, --jobs 1"], c["journal, --jobs 1"] / c["no journal, --jobs 1"]
        if (cores != 1) printf "journal / no journal, --jobs %s   %.2f  (CPU %.2f)\n", cores, m["journal, --jobs " cores] / m["no journal, --jobs " cores], c["journal, --jobs " cores] / c["no journal, --jobs " cores]
    }' "$WORK/figures"
