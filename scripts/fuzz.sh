#!/usr/bin/env bash
# Builds the libFuzzer targets (the `fuzz` preset, clang) and runs each one
# for a bounded time on a corpus seeded from the test fixtures and samples.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# SECONDS defaults to 60; with no TARGET every target but omx_reader_fuzzer
# runs (see below). The targets run
# side by side, as many at once as there are cores. The corpora are kept in
# build/fuzz/corpus/, and a failing input is written to build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  targets=(split_fields_fuzzer line_reader_fuzzer cell_number_fuzzer od_reader_fuzzer group_reader_fuzzer long_table_fuzzer report_fuzzer)
  all=1
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
# The OMX target is built where HDF5 is, and runs only when named: HDF5
# 1.10.8 itself overruns its buffers on some damaged files (under
# H5Aexists and H5Gget_info), which a run of a minute can meet, and the
# bounded runs of the tests are for this program's own faults.

bin=build/fuzz/fuzz
corpus=build/fuzz/corpus
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
marker=$'\xff\xfe\xfd'

# Seeds: whole files for the readers, single lines for the splitter, cell
# texts for the numbers, and OD file + group file + ticks for the reports.
seed() {
  local target="$1" dir="$corpus/$1"
  mkdir -p "$dir"
  case "$target" in
    split_fields_fuzzer)
      local n=0
      for f in tests/data/*.csv samples/*.csv; do
        while IFS= read -r line || [ -n "$line" ]; do
          n=$((n + 1))
          printf '%s' "${line%$'\r'}" >"$dir/seed-line-$n"
        done <"$f"
      done ;;
    cell_number_fuzzer)
      local n=0
      for text in 12 '1 2' 2.5 -2.5 1e3 1d3 12abc .6 '- 7' 2147483647.5 -2147483648 1e999 0e99999 '&H10'; do
        n=$((n + 1))
        printf '%s' "$text" >"$dir/seed-cell-$n"
      done ;;
    report_fuzzer)
      local n=0
      for od in tests/data/od_*.csv tests/data/report_*.csv tests/data/window_od*.csv samples/od_sample.csv; do
        for groups in tests/data/groups_*.csv tests/data/window_groups.csv samples/groups_sample.csv; do
          n=$((n + 1))
          { cat "$od"; printf '%s' "$marker"; cat "$groups"; printf '%s\x0f\x1f\xff\x55\xaa' "$marker"; } >"$dir/seed-pair-$n"
        done
      done ;;
    od_reader_fuzzer)
      for f in tests/data/*.csv samples/*.csv; do cp "$f" "$dir/seed-$(basename "$f")"; done
      # A file that changes while it is read: what the later reads see follows the marker.
      { cat samples/od_sample.csv; printf '%s' "$marker"; cat tests/data/od_misaligned.csv; } >"$dir/seed-changing-1"
      { printf '\x03'; cat tests/data/od_utf8_lf.csv; printf '%s' "$marker"; head -c 40 samples/od_sample.csv; } >"$dir/seed-changing-2"
      # Cells within range whose sizes add up past what sums in millionths
      # keep exact (the first byte, Y, asks for five decimals).
      {
        printf 'Y'
        for c in $(seq 0 33); do printf ',z%d' "$c"; done
        printf '\r\n'
        for r in $(seq 0 33); do
          printf 'z%d' "$r"
          for c in $(seq 0 33); do if [ "$r" = "$c" ]; then printf ',0'; else printf ',-2147483647'; fi; done
          printf '\r\n'
        done
      } >"$dir/seed-large-sums" ;;
    omx_reader_fuzzer)
      /usr/bin/python3 fuzz/omx_seeds.py "$dir" ;;
    long_table_fuzzer)
      for f in tests/data/*.csv samples/*.csv; do cp "$f" "$dir/seed-$(basename "$f")"; done
      # Both layouts, TAB and comma, repeated and own-zone pairs, quotes, CP932 names.
      printf 'origin,destination,am,pm\r\n01,01,5,0\r\n01,02,0,2\r\n02,01,3,1.5\r\n01,02,4,x\r\n' >"$dir/seed-long-columns"
      printf 'dataset\torigin\tdestination\tvalue\nam\t01\t01\t5\npm\t02\t01\t3\nam\t01\t01\t2147483647\n' >"$dir/seed-long-stacked"
      printf '\x83\x66\x81\x5b\x83\x5e\x83\x5a\x83\x62\x83\x67,\x94\xad,\x92\x85,v\r\nA,"\x93\x8c,\x8b\x9e",\x96\x6b,1e999\r\n\r\nB,\x96\x6b,\x96\x6b,\r\n' >"$dir/seed-long-cp932" ;;
    *)
      for f in tests/data/*.csv samples/*.csv; do cp "$f" "$dir/seed-$(basename "$f")"; done ;;
  esac
}

run() {
  local target="$1" dict=()
  case "$target" in
    cell_number_fuzzer | omx_reader_fuzzer) ;;
    *) dict=(-dict=fuzz/csv.dict) ;;
  esac
  seed "$target"
  local lsan="" asan="${ASAN_OPTIONS:-}"
  if [ "$target" = omx_reader_fuzzer ]; then
    # HDF5 trusts the sizes a damaged file gives its metadata cache and
    # asks malloc for terabytes; outside the sanitizer malloc says no and
    # HDF5 gives up on the file, which is what the target is to see.
    lsan="suppressions=$PWD/fuzz/hdf5_leaks.supp"
    asan="allocator_may_return_null=1${asan:+:$asan}"
  fi
  # A single input that takes seconds is a hang in the making: -timeout
  # turns it into a finding. Leaks are findings too.
  LSAN_OPTIONS="$lsan" ASAN_OPTIONS="$asan" "$bin/$target" "$corpus/$target" "${dict[@]}" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
    >"build/fuzz/$target.log" 2>&1
}

status=0
failed=0
pids=()
names=()
slots="$(nproc)"
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do sleep 1; done
  run "$target" &
  pids+=("$!")
  names+=("$target")
done
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "${names[$i]}: $(grep -E '^stat::number_of_executed_units' "build/fuzz/${names[$i]}.log" | awk '{print $2}') runs, $(grep -oE 'cov: [0-9]+' "build/fuzz/${names[$i]}.log" | tail -1)"
  else
    status=1
    failed=$((failed + 1))
    echo "${names[$i]}: FAILED, see build/fuzz/${names[$i]}.log"
    tail -n 40 "build/fuzz/${names[$i]}.log"
  fi
done
echo "fuzz: $((${#names[@]} - failed)) passed, $failed failed"
exit "$status"
