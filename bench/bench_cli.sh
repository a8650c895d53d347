#!/bin/sh
# Batch benchmark: tarnwick-cli over a generated corpus, search-only and
# replacing, one job and all cores, with the floor (re-writing each package
# with only its main part re-deflated) measured in the same run.
#
# usage: bench/bench_cli.sh [BUILD_DIR] [COUNT]     (default build, 300)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:-$HERE/../build}
COUNT=${2:-300}
CLI=$BUILD/tarnwick-cli
FLOOR=$BUILD/bench/bench_floor
[ -x "$CLI" ] || { echo "bench_cli: $CLI not built" >&2; exit 2; }
[ -x "$FLOOR" ] || FLOOR=$BUILD/bench_floor
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
CORES=$(nproc)

echo "generating $COUNT documents ..."
/usr/bin/python3 "$HERE/make_corpus.py" "$WORK/corpus" "$COUNT" --subfolders 5 --pages 1-4
printf 'Find What,Replace With,Search Type,Search Location body,Search Location Header,Search Location footer,Search Location Hyperlink Addresses,Search Location shape\\textboxes,Search Location builtin properties ,Search Location custom properties ,Search Location bookmark name,Search Location dropdown choices ,MatchCase,Find Whole Word Only,Inside Field Codes,Replace First Only\r\n' > "$WORK/list.csv"
# The rows make_corpus.py scatters through its documents.
printf 'Northwind,Northwind Ltd,Normal Search,True,True,True,False,True,False,False,False,False,True,True,False,False\r\n' >> "$WORK/list.csv"
printf 'delivery date,date of delivery,Normal Search,True,True,True,False,True,False,False,False,False,False,True,False,False\r\n' >> "$WORK/list.csv"
printf 'Contoso,Contoso Inc,Normal Search,True,True,True,False,False,False,False,False,False,True,True,False,False\r\n' >> "$WORK/list.csv"

measure() {  # label, then the command
    label=$1
    shift
    rm -rf "$WORK/run"
    cp -r "$WORK/corpus" "$WORK/run"
    /usr/bin/time -f "%e %M" -o "$WORK/time" "$@" > "$WORK/out" 2> "$WORK/err" || true
    set -- $(tail -n 1 "$WORK/time")
    awk -v l="$label" -v n="$COUNT" -v s="$1" -v m="$2" \
        'BEGIN { printf "%-28s %7.2f s  %8.1f documents/s  peak %6.1f MB\n", l, s, n / s, m / 1024 }'
}

echo "corpus: $COUNT documents, $(du -sh "$WORK/corpus" | cut -f1); cores: $CORES"
measure "floor (1 job)" "$FLOOR" "$WORK/run"
for jobs in 1 "$CORES"; do
    measure "search-only, --jobs $jobs" "$CLI" --folder "$WORK/run" --subfolders --list "$WORK/list.csv" \
        --search-only --jobs "$jobs" --json --no-progress
    measure "replace, --jobs $jobs" "$CLI" --folder "$WORK/run" --subfolders --list "$WORK/list.csv" \
        --jobs "$jobs" --json --no-progress
done
