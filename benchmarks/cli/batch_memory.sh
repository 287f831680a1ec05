#!/usr/bin/env bash
# The ormid program at scale, measured as a user runs it:
#   - `ormid batch` peak memory (maximum resident set size) against the
#     number of rows, 10^3 to 10^6: it streams, so the figure stays flat;
#   - `ormid sobol` time to print 10^6 six-dimensional points, and for
#     scale the time of the same run with --count 0 (start-up only).
# usage: benchmarks/cli/batch_memory.sh [path/to/ormid]   (default build/cli/ormid)
# Needs GNU time at /usr/bin/time. Rounds: ROUNDS (default 3), medians shown.
#
# Measured on the development machine (shared, 15 cores), medians of 3:
#   rows        before streaming      streaming
#   10^3          4.0 MB  0.00 s      3.9 MB  0.00 s
#   10^4          6.9 MB  0.02 s      4.6 MB  0.01 s
#   10^5         37.4 MB  0.26 s      5.3 MB  0.14 s
#   10^6        333.7 MB  2.92 s      5.4 MB  1.14 s
#   sobol 10^6 x 6 printed: 4.64 s with three printf/strtod rounds per
#   number, 0.42 s with the shortest-digits formatter (same bytes).
set -euo pipefail
ormid=${1:-build/cli/ormid}
rounds=${ROUNDS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "seconds kilobytes" of one run, output discarded.
measure() {
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null
  cat "$work/time"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "ormid batch -n 2 --corr 0.5 (trivial rows): rows, max RSS (MB), seconds (medians of $rounds)"
for rows in 1000 10000 100000 1000000; do
  awk -v n="$rows" 'BEGIN { for (i = 0; i < n; i++) print "-inf,-inf,0,0" }' > "$work/rows.csv"
  : > "$work/rounds"
  for _ in $(seq "$rounds"); do
    measure "$ormid" batch -n 2 --corr 0.5 "$work/rows.csv" >> "$work/rounds"
  done
  seconds=$(cut -d' ' -f1 "$work/rounds" | median)
  kb=$(cut -d' ' -f2 "$work/rounds" | median)
  awk -v r="$rows" -v k="$kb" -v s="$seconds" 'BEGIN { printf "  %8d  %6.1f MB  %6.2f s\n", r, k / 1024, s }'
done

echo "ormid sobol --dim 6: seconds (medians of $rounds)"
for count in 0 1000000; do
  : > "$work/rounds"
  for _ in $(seq "$rounds"); do measure "$ormid" sobol --dim 6 --count "$count" >> "$work/rounds"; done
  echo "  --count $count: $(cut -d' ' -f1 "$work/rounds" | median) s"
done
