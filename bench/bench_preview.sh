#!/bin/sh
# Preview benchmark: what listing every replacement with its context costs.
# Times a --preview run against a search-only run of the same list over a
# generated corpus (one job, pinned), and checks on the way what a preview
# promises: every document byte-identical with its times after it, and a run
# that approves all of the preview writes the bytes a plain replacing run
# writes. Peak memory of the preview over the corpus and over four copies of
# it shows whether memory grows with the number of documents.
#
# usage: bench/bench_preview.sh [BUILD_DIR] [COUNT] [ROUNDS]     (default build, 300, 3)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/bench_start.sh"
bench_start bench_preview 300 3 "$@"
bench_corpus

TIMER='import resource, subprocess, sys, time
start = time.monotonic()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
wall = time.monotonic() - start
use = resource.getrusage(resource.RUSAGE_CHILDREN)
print(wall, use.ru_utime + use.ru_stime, use.ru_maxrss)'

run() {  # folder, then options; prints wall, CPU seconds and peak KB
    folder=$1
    shift
    /usr/bin/python3 -c "$TIMER" $PIN "$CLI" --folder "$folder" --subfolders --list "$WORK/list.csv" --jobs 1 \
        --json --no-progress "$@"
}

# Bytes and times (to the nanosecond, change time included) of every file.
state() { find "$1" -type f -printf '%P %s %T@ %C@\n' | sort; find "$1" -type f -print0 | sort -z | xargs -0 cat | sha256sum; }

echo "checking ..."
cp -r "$WORK/corpus" "$WORK/check"
state "$WORK/check" > "$WORK/before"
"$CLI" --folder "$WORK/check" --subfolders --list "$WORK/list.csv" --preview --json --no-progress > "$WORK/preview.json"
state "$WORK/check" > "$WORK/after"
if cmp -s "$WORK/before" "$WORK/after"; then
    echo "preview: every document byte-identical, times unchanged"
else
    echo "preview: DOCUMENTS OR TIMES CHANGED" >&2
    exit 1
fi
cp -r "$WORK/corpus" "$WORK/plain"
"$CLI" --folder "$WORK/check" --subfolders --list "$WORK/list.csv" --approve "$WORK/preview.json" --no-progress \
    > /dev/null
"$CLI" --folder "$WORK/plain" --subfolders --list "$WORK/list.csv" --no-progress > /dev/null
if diff -r -q "$WORK/check" "$WORK/plain" > /dev/null; then
    echo "approve all: every document byte-identical to a plain replacing run"
else
    echo "approve all: DOCUMENTS DIFFER FROM A PLAIN REPLACING RUN" >&2
    diff -r -q "$WORK/check" "$WORK/plain" | head >&2
    exit 1
fi
mkdir "$WORK/four"
for k in 1 2 3 4; do cp -r "$WORK/corpus" "$WORK/four/$k"; done

: > "$WORK/figures"
round=0
while [ "$round" -lt "$ROUNDS" ]; do
    echo "search $(run "$WORK/corpus" --search-only)" >> "$WORK/figures"
    echo "preview $(run "$WORK/corpus" --preview)" >> "$WORK/figures"
    echo "listing-search $(run "$WORK/corpus" --search-only --preview)" >> "$WORK/figures"
    round=$((round + 1))
done
echo "four-previews $(run "$WORK/four" --preview)" >> "$WORK/figures"

awk -v count="$COUNT" '
    { n[$1]++; wall[$1, n[$1]] = $2; cpu[$1, n[$1]] = $3; peak[$1] = $4 > peak[$1] ? $4 : peak[$1] }
    function median(a, l,    i, j, t, v, c) {
        c = n[l]
        for (i = 1; i <= c; i++) v[i] = a[l, i]
        for (i = 2; i <= c; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return c % 2 ? v[(c + 1) / 2] : (v[c / 2] + v[c / 2 + 1]) / 2
    }
    END {
        split("search preview listing-search", labels, " ")
        for (i = 1; i <= 3; i++) {
            l = labels[i]
            printf "%-15s %7.3f s  CPU %7.3f s  peak %6.1f MB  (median of %d, %d documents, one job)\n", l, median(wall, l), median(cpu, l), peak[l] / 1024, n[l], count
        }
        printf "preview / search-only          %.2f  (CPU %.2f; target at most 1.30)\n", median(wall, "preview") / median(wall, "search"), median(cpu, "preview") / median(cpu, "search")
        printf "listing search / search-only   %.2f\n", median(wall, "listing-search") / median(wall, "search")
        printf "peak of a preview over %d documents: %.1f MB; over %d: %.1f MB\n", count, peak["preview"] / 1024, 4 * count, peak["four-previews"] / 1024
    }' "$WORK/figures"
