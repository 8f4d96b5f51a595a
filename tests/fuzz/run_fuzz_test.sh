#!/usr/bin/env bash
# run_fuzz.sh against a stand-in fuzzer that records what it is given:
# each run takes a fresh seed and prints it, GUJIA_FUZZ_SEED=N walks with
# seed N again, and an input a run finds failing is kept in the work
# folder's seeds, tried first by the next run, with the command that keeps
# it among the target's seeds printed.
set -uo pipefail
runner="$(dirname "$0")/run_fuzz.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fuzzer="$scratch/fuzz_standin"
cat >"$fuzzer" <<'EOF'
#!/usr/bin/env bash
# Records its seed and the inputs of its corpus; with STANDIN_FAIL set it
# leaves a failing input, as libFuzzer does on a crash.
prefix= corpus=
for a in "$@"; do
  case $a in
    -seed=*) echo "given seed ${a#-seed=}" >>"$STANDIN_LOG" ;;
    -artifact_prefix=*) prefix=${a#-artifact_prefix=} ;;
    -runs=*) exit 0 ;;
    -*) ;;
    *) corpus=$a ;;
  esac
done
for f in "$corpus"/*; do echo "input $(basename "$f")" >>"$STANDIN_LOG"; done
if [ -n "${STANDIN_FAIL:-}" ]; then
  printf 'bad' >"${prefix}crash-0123abcd"
  exit 1
fi
exit 0
EOF
chmod +x "$fuzzer"
seeds="$scratch/corpus/standin" work="$scratch/work/standin"
mkdir -p "$seeds"
printf 'seed' >"$seeds/first"

failures=0
check() {  # check WHAT CONDITION...
  local what=$1
  shift
  if ! "$@"; then
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}

# One run: its output in $out, its status in $status, what the stand-in was
# given in $given.
run() {
  : >"$scratch/given"
  out=$(STANDIN_LOG="$scratch/given" GUJIA_FUZZ_SECONDS=1 bash "$runner" "$fuzzer" "$seeds" "$work" 1 2>&1)
  status=$?
  given=$(cat "$scratch/given")
}
printed() { sed -n 's/^fuzz_standin: seed \([0-9][0-9]*\) (to walk this run again: GUJIA_FUZZ_SEED=\1)$/\1/p' <<<"$out"; }
contains() { grep -qxF -- "$2" <<<"$1"; }

# Fresh seeds, each printed with the way to walk it again, each the one
# given to the fuzzer.
unset GUJIA_FUZZ_SEED
run
first=$(printed)
check "a run passes" test "$status" -eq 0
check "a run prints its seed: $out" test -n "$first"
check "the printed seed is the one used: $given" contains "$given" "given seed $first"
run
second=$(printed)
check "the next run prints its seed" test -n "$second"
check "the next run takes another seed ($first, $second)" test "$first" != "$second"
check "the next run uses its printed seed" contains "$given" "given seed $second"

# The environment walks a printed seed again.
GUJIA_FUZZ_SEED=$first run
check "GUJIA_FUZZ_SEED is printed: $out" test "$(printed)" = "$first"
check "GUJIA_FUZZ_SEED is the seed used: $given" contains "$given" "given seed $first"
unset GUJIA_FUZZ_SEED

# A failing input: the run fails, keeps it in the work folder's seeds and
# prints the command that keeps it among the target's seeds.
STANDIN_FAIL=1 run
check "a failing input fails the run" test "$status" -ne 0
check "the failing input is kept in the work folder's seeds" test -f "$work/seeds/crash-0123abcd"
keep="  cp '$work/seeds/crash-0123abcd' '$seeds/'"
check "the command that keeps it is printed: $out" contains "$out" "$keep"
check "the target's own seeds are left for the developer" test ! -e "$seeds/crash-0123abcd"

# The next run here tries it among its inputs, besides the target's seeds.
run
check "the next run passes" test "$status" -eq 0
check "the next run is given the kept input: $given" contains "$given" "input crash-0123abcd"
check "the next run is given the target's seeds" contains "$given" "input first"
check "the kept input outlives the next run" test -f "$work/seeds/crash-0123abcd"

# The printed command does what it says.
eval "${keep# }"
check "the printed command keeps the input among the target's seeds" cmp -s "$seeds/crash-0123abcd" <(printf 'bad')

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "run_fuzz.sh: every check passed"
