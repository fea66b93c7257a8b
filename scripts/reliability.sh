#!/usr/bin/env bash
# The reliability harnesses, bounded for CI (scripts/soak.sh runs them long):
#   1. the monkey under the sanitizer build (build-asan), at least 50,000 touches over every screen;
#   2. each harness against its planted fault (the monkey must find a crash, the kill-point test a
#      torn write, a fuzzer a parser crash), so a harness that stopped looking cannot pass;
#   3. the kill-point test: the settings writer killed at 200 random moments;
#   4. ThreadSanitizer on the host entry points, called from six threads while the game starts and
#      stops (build-tsan);
#   5. a libFuzzer run of about a minute per parser (build-fuzz; skipped with a message when clang
#      is not installed), starting from the corpora kept in tests/reliability/corpus/. The soak
#      runs each parser 20 minutes and merges what it found back into those corpora, minimised
#      (libFuzzer's -merge: only inputs that reach code the others do not), so each soak starts
#      where the last one stopped; commit the grown corpora.
# The monkey plays up to five fingers at once besides the mouse (tests/reliability/monkey.cpp).
# Expects build/ (Release) and build-asan/ (sanitizers) from scripts/test.sh. Everything it writes
# goes under build-reliability/; a failing monkey's replay is kept there.
#
#   scripts/reliability.sh [ci|soak] [STAGE...]    stages: monkey planted kill tsan fuzz (default all)
#   LUMI_FUZZ_SECONDS=N overrides the time per fuzz target; LUMI_JOBS the number of jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-ci}
[ $# -gt 0 ] && shift
stages=${*:-monkey planted kill tsan fuzz}
jobs=${LUMI_JOBS:-$(nproc 2>/dev/null || echo 2)}
case "$mode" in
    ci) touches=50000 monkeys=2 fuzz_seconds=60 kill_points=200 tsan_rounds=4 keep_corpus=0 ;;
    soak) touches=1000000 monkeys=$jobs fuzz_seconds=1200 kill_points=2000 tsan_rounds=40 keep_corpus=1 ;;
    *) echo "usage: scripts/reliability.sh [ci|soak] [monkey|planted|kill|tsan|fuzz ...]" >&2; exit 2 ;;
esac
fuzz_seconds=${LUMI_FUZZ_SECONDS:-$fuzz_seconds}
for stage in $stages; do
    case "$stage" in
        monkey|planted|kill|tsan|fuzz) ;;
        *) echo "unknown stage '$stage' (monkey, planted, kill, tsan or fuzz)" >&2; exit 2 ;;
    esac
done
wants() { [[ " $stages " == *" $1 "* ]]; }
out=build-reliability
rm -rf "$out"
mkdir -p "$out/replays" "$out/logs" "$out/fuzz"
export SDL_VIDEODRIVER=offscreen
export SDL_AUDIODRIVER=dummy
# intercept_tls_get_addr=0 as in scripts/test.sh: the leak checker's record of dynamic TLS goes
# stale with Debian 12's glibc and its exit-time thread walk would crash by itself.
export ASAN_OPTIONS="abort_on_error=1:halt_on_error=1:detect_leaks=1:strict_string_checks=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$(pwd)/tests/sanitizer/lsan.supp:print_suppressions=0"
# A new stretch of random play on every run; the seeds are printed, so any failure can be replayed.
seed_base=${LUMI_SEED:-$(( $(date +%s) % 100000 ))}
failed=0
summary=()

if wants monkey; then
echo "== Reliability ($mode): monkey"
cmake --build build-asan -j "$jobs" --target monkey kill_points settings_writer >/dev/null
per_monkey=$(( (touches + monkeys - 1) / monkeys ))
pids=()
for i in $(seq 1 "$monkeys"); do
    seed=$((seed_base + i))
    build-asan/reliability/monkey --seed "$seed" --touches "$per_monkey" --replay-dir "$out/replays" \
        >"$out/logs/monkey-$seed.out" 2>"$out/logs/monkey-$seed.err" &
    pids+=("$!:$seed")
done
monkey_touches=0
for entry in "${pids[@]}"; do
    pid=${entry%%:*} seed=${entry##*:}
    if wait "$pid"; then
        cat "$out/logs/monkey-$seed.out"
        monkey_touches=$((monkey_touches + $(sed -n 's/.*: \([0-9]*\) touches.*/\1/p' "$out/logs/monkey-$seed.out")))
    else
        echo "monkey FAILED (seed $seed); replay: build-asan/reliability/monkey --replay $out/replays/monkey-$seed.txt"
        tail -40 "$out/logs/monkey-$seed.err"
        failed=1
    fi
done
summary+=("monkey: $monkey_touches touches, up to six fingers at once (sanitizer build, seeds $((seed_base + 1))..$((seed_base + monkeys)))")
fi

if wants planted; then
echo "== Reliability: planted faults must be found"
cmake --build build-asan -j "$jobs" --target monkey >/dev/null
if build-asan/reliability/monkey --seed 1 --touches 50000 --plant-crash --replay-dir "$out/replays" \
    >/dev/null 2>"$out/logs/planted-monkey.err"; then
    echo "the monkey did not find the planted crash"; failed=1
elif ! grep -q "FAILED with seed 1" "$out/logs/planted-monkey.err" || [ ! -s "$out/replays/monkey-1.txt" ]; then
    echo "the monkey found the planted crash but kept no seed or replay"; failed=1
elif build-asan/reliability/monkey --replay "$out/replays/monkey-1.txt" >/dev/null 2>&1; then
    echo "the replay of the planted crash did not crash"; failed=1
else
    echo "monkey: planted crash found after $(grep -vc '^#' "$out/replays/monkey-1.txt") commands; its replay crashes again"
fi
if build/reliability/kill_points build/reliability/settings_writer --points 50 --torn >"$out/logs/planted-kill.out" 2>&1; then
    echo "the kill-point test did not catch the planted torn write"; failed=1
else
    echo "kill points: $(tail -1 "$out/logs/planted-kill.out")"
fi
fi

if wants kill; then
echo "== Reliability: kill points"
if build/reliability/kill_points build/reliability/settings_writer --points "$kill_points" --seed "$seed_base"; then
    summary+=("kill points: $kill_points")
else
    failed=1
fi
fi

if wants tsan; then
echo "== Reliability: ThreadSanitizer on the host entry points"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMI_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan -j "$jobs" --target host_threads >/dev/null
if TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$(pwd)/tests/sanitizer/tsan.supp" \
    build-tsan/reliability/host_threads --threads 6 --rounds "$tsan_rounds" --frames 240; then
    summary+=("threads: 6 host threads over $tsan_rounds start-stop rounds under ThreadSanitizer")
else
    failed=1
fi
fi

if wants fuzz; then
echo "== Reliability: fuzzing"
if ! command -v clang++ >/dev/null 2>&1; then
    echo "clang is not installed: the fuzz targets are skipped (apt-get install clang)"
    summary+=("fuzz: skipped, no clang")
else
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMI_FUZZ=ON \
        -DLUMI_SANITIZE=ON -DLUMI_BUILD_BENCH=OFF -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link \
        -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
    targets=(plist script settings skeleton atlas particles shapes)
    cmake --build build-fuzz -j "$jobs" --target $(printf 'fuzz_%s ' "${targets[@]}" planted) >/dev/null
    # Seed corpora: the pack's files and the test fixtures of each kind, and every kept regression input.
    seeds() {
        case "$1" in
            plist|particles|shapes) ls build/assets/*.plist tests/fixtures/engine/*.plist tests/fixtures/particles/*.plist \
                                       tests/fixtures/physics/*.plist ;;
            script) ls tests/fixtures/scripts/*.txt ;;
            settings) ls tests/fixtures/engine/*.json ;;
            skeleton) ls build/assets/*.json tests/fixtures/skeleton/*.json | grep -v asset-pack ;;
            atlas) ls build/assets/*.atlas tests/fixtures/skeleton/*.atlas ;;
        esac
        ls -d tests/fixtures/fuzz/"$1"/* 2>/dev/null || true
    }
    # The soak's finds go back into the tree's corpus, minimised: libFuzzer merges into an empty
    # folder the seeds first (the pack's files and fixtures, read afresh by every run), then the
    # kept corpus and this run's finds, taking only inputs that reach code the ones before did
    # not; what the seeds brought is left out, and the rest replaces the kept corpus.
    keep_corpus() {
        local t=$1 kept=tests/reliability/corpus/$1 merged=$out/fuzz/$1/merged
        local flags=(-merge=1 -timeout=20 -rss_limit_mb=2048 -max_len=65536)
        mkdir -p "$kept" "$merged"
        if build-fuzz/fuzz/fuzz_$t "${flags[@]}" "$merged" "$out/fuzz/$t/seeds" >"$out/logs/merge-$t.log" 2>&1 &&
            ls "$merged" >"$out/fuzz/$t/from-seeds.txt" &&
            build-fuzz/fuzz/fuzz_$t "${flags[@]}" "$merged" "$kept" "$out/fuzz/$t/corpus" \
                >>"$out/logs/merge-$t.log" 2>&1; then
            local before after
            before=$(find "$kept" -type f | wc -l)
            find "$kept" -type f -delete
            for f in "$merged"/*; do
                [ -e "$f" ] || continue
                grep -qxF "$(basename "$f")" "$out/fuzz/$t/from-seeds.txt" || cp "$f" "$kept"/
            done
            after=$(find "$kept" -type f | wc -l)
            echo "corpus $t: $before -> $after inputs kept in $kept (beyond what the seeds reach)"
        else
            echo "corpus $t: the merge failed (see $out/logs/merge-$t.log); the kept corpus is unchanged"
            failed=1
        fi
    }
    run_fuzzer() {
        local t=$1 seconds=$2
        mkdir -p "$out/fuzz/$t/corpus" "$out/fuzz/$t/seeds" "tests/reliability/corpus/$t"
        seeds "$t" | while read -r f; do cp "$f" "$out/fuzz/$t/seeds/"; done
        # New inputs go to the first folder; the seeds and the kept corpus are only read.
        build-fuzz/fuzz/fuzz_$t "$out/fuzz/$t/corpus" "$out/fuzz/$t/seeds" "tests/reliability/corpus/$t" \
            -max_total_time="$seconds" -timeout=20 \
            -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$out/fuzz/$t/crash-" \
            >"$out/logs/fuzz-$t.log" 2>&1
    }
    pids=()
    for t in "${targets[@]}"; do
        run_fuzzer "$t" "$fuzz_seconds" &
        pids+=("$!:$t")
        # No more fuzzers at once than cores.
        while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
    done
    for entry in "${pids[@]}"; do
        pid=${entry%%:*} t=${entry##*:}
        status=0
        wait "$pid" || status=$?
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/logs/fuzz-$t.log" 2>/dev/null | tail -1)
        if [ "$status" -eq 0 ]; then
            summary+=("fuzz $t: ${runs:-?} runs in ${fuzz_seconds}s")
            if [ "$keep_corpus" = 1 ]; then keep_corpus "$t"; fi
        else
            echo "fuzz $t FAILED: a crashing input is kept as $(ls "$out/fuzz/$t"/crash-* 2>/dev/null | head -1)"
            echo "  copy it into tests/fixtures/fuzz/$t/ as a regression case once it is fixed"
            grep -A25 -m1 "ERROR\|runtime error\|Assertion" "$out/logs/fuzz-$t.log" || tail -30 "$out/logs/fuzz-$t.log"
            failed=1
        fi
    done
    # The planted target crashes on one four-letter word: a working fuzzer finds it.
    mkdir -p "$out/fuzz/planted"
    if build-fuzz/fuzz/fuzz_planted "$out/fuzz/planted" -max_total_time=120 -artifact_prefix="$out/fuzz/planted-" \
        >"$out/logs/fuzz-planted.log" 2>&1; then
        echo "the fuzzer did not find the planted parser crash"; failed=1
    else
        echo "fuzz: planted parser crash found after $(sed -n 's/^#\([0-9]*\).*/\1/p' "$out/logs/fuzz-planted.log" | tail -1 || true) runs"
    fi
fi
fi

echo "== Reliability figures"
printf '  %s\n' "${summary[@]}"
exit "$failed"
