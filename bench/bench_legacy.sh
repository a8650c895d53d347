#!/bin/sh
# Legacy-format benchmark: tarnwick-cli replacing in small Word 97 (.doc)
# documents, with one job and with two. Each job converts through its own
# LibreOffice, so two jobs should convert about twice as many documents a
# second as one on a machine with two free cores; the start of each office is
# paid once per run and included in the figures.
# Each figure is the median of its rounds; the rounds interleave the two.
#
# usage: bench/bench_legacy.sh [BUILD_DIR] [COUNT] [ROUNDS]     (default build, 100, 3)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:-$HERE/../build}
COUNT=${2:-100}
ROUNDS=${3:-3}
CLI=$BUILD/tarnwick-cli
[ -x "$CLI" ] || { echo "bench_legacy: $CLI not built" >&2; exit 2; }
command -v soffice > /dev/null || { echo "bench_legacy: LibreOffice (soffice) is not installed" >&2; exit 2; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

echo "generating $COUNT documents ..."
/usr/bin/python3 "$HERE/make_corpus.py" "$WORK/docx" "$COUNT" --pages 1-1 > /dev/null
mkdir -p "$WORK/doc"
soffice -env:UserInstallation="file://$WORK/profile" --headless --convert-to doc --outdir "$WORK/doc" \
    "$WORK"/docx/*.docx > /dev/null 2>&1
made=$(ls "$WORK/doc" | wc -l)
[ "$made" -eq "$COUNT" ] || { echo "bench_legacy: LibreOffice made $made of $COUNT documents" >&2; exit 2; }
printf 'Find What,Replace With,Search Type,Search Location body,Search Location Header,Search Location footer,Search Location Hyperlink Addresses,Search Location shape\\textboxes,Search Location builtin properties ,Search Location custom properties ,Search Location bookmark name,Search Location dropdown choices ,MatchCase,Find Whole Word Only,Inside Field Codes,Replace First Only\r\n' > "$WORK/list.csv"
# A row make_corpus.py scatters through its documents.
printf 'Northwind,Northwind Ltd,Normal Search,True,True,True,False,True,False,False,False,False,True,True,False,False\r\n' >> "$WORK/list.csv"

# Seconds of one replacing run over a fresh copy of the documents.
timed() {
    rm -rf "$WORK/run" && cp -r "$WORK/doc" "$WORK/run"
    start=$(date +%s.%N)
    "$CLI" --list "$WORK/list.csv" --folder "$WORK/run" --pattern '*.doc' --jobs "$1" --no-progress --json \
        > "$WORK/report.json" 2> /dev/null || true
    end=$(date +%s.%N)
    failed=$(grep -o '"status": *"failed"' "$WORK/report.json" | wc -l)
    [ "$failed" -eq 0 ] || echo "  ($failed documents failed with --jobs $1)" >&2
    echo "$end - $start" | bc
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: > "$WORK/one"
: > "$WORK/two"
round=1
while [ "$round" -le "$ROUNDS" ]; do
    timed 1 >> "$WORK/one"
    timed 2 >> "$WORK/two"
    round=$((round + 1))
done
one=$(median < "$WORK/one")
two=$(median < "$WORK/two")
printf 'replacing, %d .doc documents (%d rounds, median)\n' "$COUNT" "$ROUNDS"
printf '  --jobs 1: %6.1f s  %6.2f documents/s\n' "$one" "$(echo "$COUNT / $one" | bc -l)"
printf '  --jobs 2: %6.1f s  %6.2f documents/s\n' "$two" "$(echo "$COUNT / $two" | bc -l)"
printf '  two jobs / one job: %.2f\n' "$(echo "$one / $two" | bc -l)"
