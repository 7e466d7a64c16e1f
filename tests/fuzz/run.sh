#!/usr/bin/env bash
# Runs fuzz targets for a bounded time each, a few at once, every one on its
# own corpus seeded from the test fixtures, and sums up executions and
# findings per target. Exits 1 when a target found an input that breaks it.
#
# Usage: run.sh BUILD_DIR SECONDS JOBS [TARGET...]   (default: all targets)
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=$2
jobs=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(parse split build merge set_map parse_config model model_binding)

corpus="$build/fuzz-corpus"
logs="$build/fuzz-logs"
findings="$build/fuzz-findings"
mkdir -p "$logs" "$findings"
stamp="$build/fuzz-started"
touch "$stamp"
python3 "$here/seed_corpus.py" "$corpus" "${targets[@]}"

run_one() {
  local name=$1
  local dict=json.dict max_len=16384
  case $name in
    parse|split) dict=x12.dict max_len=8192 ;;
    model|model_binding) max_len=32768 ;;
  esac
  "$build/tests/fuzz/fuzz_$name" "$corpus/$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 \
    -max_len=$max_len -dict="$here/$dict" -print_final_stats=1 -artifact_prefix="$findings/$name-" \
    >"$logs/$name.log" 2>&1 || true
}
export -f run_one
export build here corpus logs findings seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

status=0
for name in "${targets[@]}"; do
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$name.log" | grep -o '[0-9]*$' || echo "?")
  found=$(find "$findings" -name "$name-*" -newer "$stamp" | wc -l)
  printf '%-13s %12s execs  %3s findings  (%s)\n' "$name" "$execs" "$found" "$logs/$name.log"
  [ "$found" -eq 0 ] || status=1
done
exit $status
