#!/bin/bash
# tarvo_json's parse throughput against simdjson's DOM parser, per
# document, on one pinned core. Not part of the tests.
#
#   formats/json/examples/bench/simdjson/compare.sh [ROUNDS [SECONDS]]
#
# Installs Debian's libsimdjson-dev when its header is missing, builds
# dom_parse.cpp against it and the Rust bench, then runs the two in turn
# ROUNDS times (default 5), SECONDS per step (default 1), on the core in
# $CORE (default: one of 8-14 at random), and prints the medians and the
# ratios tarvo / simdjson for Value and for the derived typed models.
set -euo pipefail

rounds=${1:-5}
seconds=${2:-1}
core=${CORE:-$((8 + RANDOM % 7))}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../../../.." && pwd)
data="$repo/../shared/data/json-bench"
out="$repo/target/simdjson"
mkdir -p "$out"

if [ ! -e /usr/include/simdjson.h ]; then
    echo "installing libsimdjson-dev" >&2
    if [ "$(id -u)" -eq 0 ]; then
        apt-get install -y libsimdjson-dev >&2
    else
        sudo apt-get install -y libsimdjson-dev >&2
    fi
fi
"${CXX:-c++}" -O2 -std=c++17 "$here/dom_parse.cpp" -lsimdjson -o "$out/dom_parse"
(cd "$repo" && cargo build --release --offline -p tarvo_json --example bench >&2)

: > "$out/simdjson.txt"
: > "$out/tarvo.txt"
for _ in $(seq "$rounds"); do
    taskset -c "$core" "$out/dom_parse" "$seconds" "$data" >> "$out/simdjson.txt"
    for doc in canada citm_catalog twitter; do
        taskset -c "$core" "$repo/target/release/examples/bench" "$seconds" "$doc" |
            awk '$2 == "Value" || $2 == "derived" { print $1, $2, $3 }' >> "$out/tarvo.txt"
    done
done

echo "core $core, $rounds rounds of $seconds s per step; medians of MB/s"
awk '
    function median(list,   n, a, i, j, t) {
        n = split(list, a, " ")
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    FNR == NR { simd[$1] = simd[$1] " " $2; next }
    { tarvo[$1 "/" $2] = tarvo[$1 "/" $2] " " $3 }
    END {
        printf "%-13s %10s %10s %10s %12s %12s\n", "document", "simdjson", "Value", "derived", "Value/simd", "derived/simd"
        n = split("canada citm_catalog twitter", docs, " ")
        for (i = 1; i <= n; i++) {
            d = docs[i]; s = median(simd[d]); v = median(tarvo[d "/Value"]); t = median(tarvo[d "/derived"])
            printf "%-13s %10.0f %10.0f %10.0f %12.2f %12.2f\n", d, s, v, t, v / s, t / s
        }
    }
' "$out/simdjson.txt" "$out/tarvo.txt"
