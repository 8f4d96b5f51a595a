#!/usr/bin/env bash
# One bounded run of a fuzz target:
#   run_fuzz.sh FUZZER SEEDS WORK SECONDS [libFuzzer options...]
# The target starts from a copy of its seeds (SEEDS, kept in the source tree
# with every input that once failed) and of the inputs earlier runs in this
# build folder found failing (WORK/seeds) in WORK/corpus, with a program
# folder and a scratch folder (its temporary copies) of its own, in memory
# where the machine has /dev/shm (else WORK/home, WORK/scratch). The run
# fails on a crash, a hang (one input over its timeout), a sanitizer report,
# running out of memory, or a change to any file outside the scratch folder:
# the seeds and the program folder are compared before and after.
# Each run walks its own way through the inputs: libFuzzer's seed is fresh
# every run and printed; GUJIA_FUZZ_SEED=N in the environment runs with
# seed N again. A failing input is left in WORK/artifacts and kept in
# WORK/seeds, where every later run here tries it first; the run prints the
# command that keeps it in SEEDS as a regression case (to be committed with
# the reader's mend).
# GUJIA_FUZZ_SECONDS in the environment overrides SECONDS; GUJIA_FUZZ_TIMEOUT
# (seconds, 1 unless set) is how long one input may take before it counts as
# a hang.
set -uo pipefail

fuzzer=$1 seeds=$2 work=$3 seconds=${GUJIA_FUZZ_SECONDS:-$4} timeout=${GUJIA_FUZZ_TIMEOUT:-1}
shift 4
name=$(basename "$fuzzer")

# What earlier runs found (WORK/seeds) outlives the run's own folders.
mkdir -p "$work"
find "$work" -mindepth 1 -maxdepth 1 ! -name seeds -exec rm -rf {} +
mkdir -p "$work/corpus" "$work/artifacts" "$work/seeds"
if [ -d "$seeds" ]; then cp -a "$seeds/." "$work/corpus/"; fi
cp -a "$work/seeds/." "$work/corpus/"

# libFuzzer's seed (1 to 2^31-1; 0 would let it take the time): fresh unless
# a run is to be walked again.
if [ -n "${GUJIA_FUZZ_SEED:-}" ]; then
  seed=$GUJIA_FUZZ_SEED
else
  seed=$(( $(od -An -N4 -tu4 /dev/urandom) % 2147483647 + 1 ))
fi
echo "$name: seed $seed (to walk this run again: GUJIA_FUZZ_SEED=$seed)"

# Temporary copies are made and removed for every input, and the program
# folder gets a project's working copy: both in memory where the machine
# has a memory file system, so a busy disk does not set the pace.
scratch="$work/scratch" home="$work/home"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  memory=$(mktemp -d /dev/shm/gujia-fuzz.XXXXXX)
  trap 'rm -rf "$memory"' EXIT
  scratch="$memory/scratch" home="$memory/home"
fi
mkdir -p "$scratch" "$home"

# The files a run may not change (a folder the program makes for itself,
# left empty, changes none): its seeds, and the program folder with
# whatever the target put there before its first input (GUJIA_FUZZ_HOME_FROM
# fills it from a shipped data folder).
if [ -n "${GUJIA_FUZZ_HOME_FROM:-}" ] && [ -d "$GUJIA_FUZZ_HOME_FROM" ]; then
  cp -a "$GUJIA_FUZZ_HOME_FROM/." "$home/"
fi
snapshot() {
  (cd "$1" && find . -type f -print0 | sort -z | xargs -0r sha256sum)
  (cd "$1" && find . ! -type d -print | sort)
}
before_seeds=$(snapshot "$seeds" 2>/dev/null)
before_home=$(snapshot "$home")
home_names=$(cd "$home" && find . ! -type d -print | sort)

export GUJIA_HOME="$home" HOME="$home" TMPDIR="$scratch" GUJIA_FUZZ_SCRATCH="$scratch"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_may_return_null=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(dirname "$0")/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# The run's own bound: libFuzzer stops after SECONDS; starting and the seeds
# get a margin, then the run is ended as hung.
fuzz() {
  timeout --kill-after=10 $(($1 * 2 + 300)) \
    "$fuzzer" -seed="$2" -max_total_time="$1" -timeout="$timeout" -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" "${options[@]}" "$work/corpus" \
    >>"$work/log.txt" 2>&1
}
# libFuzzer's timeout is wall-clock time: on a busy machine an input can
# overrun it without being slow. A timeout counts when the input overruns
# it again alone, in each of three tries (a hang does every time); one that
# finishes in time once is put aside (WORK/busy) and the run goes on for
# the time left.
reproduced() {
  for _ in 1 2 3; do
    "$fuzzer" -timeout="$timeout" -runs=1 "$1" >>"$work/log.txt" 2>&1 && return 1
    tidyhome
  done
  return 0
}
# An input stopped in the middle (a timeout ends the process) leaves what
# the program leaves when it is killed: a project's working copy and its
# lock in the program folder. They are removed, and named in the log,
# before anything runs again; files the folder held before are left for
# the comparison at the end.
tidyhome() {
  local left
  left=$(comm -13 <(echo "$home_names") <(cd "$home" && find . ! -type d -print | sort))
  [ -n "$left" ] || return 0
  echo "removed from the program folder after an interrupted input:" >>"$work/log.txt"
  echo "$left" >>"$work/log.txt"
  (cd "$home" && echo "$left" | tr '\n' '\0' | xargs -0r rm -f)
}
options=("$@")
started=$SECONDS
status=0
for attempt in $(seq 1 100); do
  left=$((seconds - (SECONDS - started)))
  # A run started again after a busy machine's timeout goes on with the
  # next seed, not over the same way.
  runseed=$(( (seed + attempt - 2) % 2147483647 + 1 ))
  if [ "$attempt" -gt 1 ]; then echo "$name: started again with seed $runseed"; fi
  fuzz "$(( left < 1 ? 1 : left ))" "$runseed"
  status=$?
  [ "$status" -eq 0 ] && break
  tidyhome
  spurious=1
  for a in "$work"/artifacts/*; do
    case "$(basename "$a")" in
      timeout-*) if reproduced "$a"; then spurious=0; fi ;;
      *) spurious=0 ;;
    esac
  done
  [ "$spurious" -eq 1 ] || break
  mkdir -p "$work/busy"
  mv "$work"/artifacts/* "$work/busy/"
  echo "$name: a timeout that did not come again alone (the machine was busy); inputs in $work/busy"
  status=0
  [ $((seconds - (SECONDS - started))) -ge 1 ] || break
done

failed=0
if [ "$status" -ne 0 ]; then
  echo "$name: the fuzzer stopped with status $status"
  failed=1
fi
if [ -n "$(ls -A "$work/artifacts")" ]; then
  echo "$name: failing inputs left in $work/artifacts:"
  ls -l "$work/artifacts"
  # Kept here for every later run; in the source tree once mended.
  cp -a "$work/artifacts/." "$work/seeds/"
  echo "$name: they are kept in $work/seeds, which every later run here tries first."
  echo "$name: once the reader is mended, keep them as regression cases with its mend:"
  if [ ! -d "$seeds" ]; then echo "  mkdir -p '$seeds'"; fi
  for a in "$work"/artifacts/*; do
    echo "  cp '$work/seeds/$(basename "$a")' '$seeds/'"
  done
  failed=1
fi
if [ "$before_seeds" != "$(snapshot "$seeds" 2>/dev/null)" ]; then
  echo "$name: the run changed its seeds in $seeds"
  failed=1
fi
if [ "$before_home" != "$(snapshot "$home")" ]; then
  echo "$name: the run changed files in its program folder:"
  diff <(echo "$before_home") <(snapshot "$home") | head -40
  failed=1
fi

# What the run reached: executions, coverage, new inputs.
grep -E '^(stat::|Done |#[0-9]+ *DONE)' "$work/log.txt" | tail -8
if [ "$failed" -ne 0 ]; then
  echo "---- last lines of $work/log.txt"
  tail -80 "$work/log.txt"
  exit 1
fi
echo "$name: passed"
