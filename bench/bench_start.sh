# The start the corpus benchmarks share, sourced by them:
#   bench_start NAME DEFAULT_COUNT DEFAULT_ROUNDS [BUILD_DIR] [COUNT] [ROUNDS]
# sets BUILD, COUNT, ROUNDS, CLI (checked), CORES, PIN (the command that keeps
# a one-job figure on one core, the same in every round: where a machine's
# cores differ in speed, as a shared virtual machine's often do, a figure
# would otherwise depend on the core the scheduler happened to pick; BENCH_CPU
# picks the core) and WORK (a folder removed when the script ends);
# bench_corpus generates COUNT documents in $WORK/corpus with the rows
# make_corpus.py scatters through them in $WORK/list.csv.
bench_start() {
    name=$1
    BUILD=${4:-$HERE/../build}
    COUNT=${5:-$2}
    ROUNDS=${6:-$3}
    CLI=$BUILD/tarnwick-cli
    [ -x "$CLI" ] || { echo "$name: $CLI not built" >&2; exit 2; }
    CORES=$(nproc)
    PIN=""
    if command -v taskset > /dev/null; then PIN="taskset -c ${BENCH_CPU:-0}"; fi
    WORK=$(mktemp -d)
    trap 'rm -rf "$WORK"' EXIT
}

bench_corpus() {
    echo "generating $COUNT documents ..."
    /usr/bin/python3 "$HERE/make_corpus.py" "$WORK/corpus" "$COUNT" --subfolders 5 --pages 1-4
    cp "$HERE/rows.csv" "$WORK/list.csv"
}
