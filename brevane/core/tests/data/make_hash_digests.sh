#!/usr/bin/env bash
# Writes each documented byte stream to a file and records its XXH3 64-bit
# digest as computed by `xxhsum -H3` into hash_digests.txt (name, bytes in
# hex, digest). The content hash test reads that table.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
streams=(
  "point_zero 000000000000000000000000000000000000000000000000"
  "point_negative_zero 000000000000008000000000000000000000000000000000"
  "empty_sequence 0000000000000000"
  "absent_optional 00"
  "sequence_of_two_points 0200000000000000000000000000f03f00000000000000400000000000000840000000000000104000000000000014400000000000001840"
)
: > hash_digests.txt
for s in "${streams[@]}"; do
  name=${s%% *}
  hex=${s#* }
  printf '%s' "$hex" | xxd -r -p > "$tmp/$name"
  digest=$(xxhsum -H3 "$tmp/$name" | awk '{print $NF}')
  echo "$name $hex $digest" >> hash_digests.txt
done
