#!/usr/bin/env bash
# fuzz.sh SECONDS [TARGET...]: installs what is missing, builds the fuzz
# targets with clang and runs each (all of them by default) for SECONDS
# seconds on a scratch copy of its seed corpus. Inputs that fail are kept in
# build/fuzz/findings/TARGET/. Exits non-zero when any target found something.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ALL_TARGETS=(fuzz_conversions fuzz_store_readers fuzz_holdings catalogue_fuzz trip_terms_fuzz)

if [[ $# -lt 1 || ! "$1" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 SECONDS [TARGET...]   (targets: ${ALL_TARGETS[*]})" >&2
    exit 2
fi
SECONDS_PER_TARGET="$1"
shift
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then TARGETS=("${ALL_TARGETS[@]}"); fi

ensure_packages cmake ninja-build libgtest-dev clang libclang-rt-14-dev libyaz-dev libminizip-dev libfreexl-dev

BUILD="$ROOT/build/fuzz"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DSHELVO_FUZZ=ON -DSHELVO_GUI=OFF -DSHELVO_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target "${TARGETS[@]}"

SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT

failed=()
for target in "${TARGETS[@]}"; do
    corpus="$SCRATCH/corpus/$target"
    findings="$BUILD/findings/$target"
    mkdir -p "$corpus" "$findings" "$SCRATCH/tmp"
    cp "$ROOT/fuzz/corpus/$target/"* "$corpus/"
    options=(-max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
             -artifact_prefix="$findings/")
    if [ -f "$ROOT/fuzz/dict/$target.dict" ]; then options+=(-dict="$ROOT/fuzz/dict/$target.dict"); fi

    echo "== $target for $SECONDS_PER_TARGET s"
    if TMPDIR="$SCRATCH/tmp" "$BUILD/fuzz/$target" "${options[@]}" "$corpus"; then
        echo "== $target: nothing found"
    else
        echo "== $target: FOUND a failing input, kept in $findings/" >&2
        failed+=("$target")
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "Findings in: ${failed[*]}" >&2
    exit 1
fi
