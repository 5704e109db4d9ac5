#!/usr/bin/env bash
# Time from start to the first frame that shows a 10 MB DXF named on the
# command line (the file read, the display list built and drawn), measured
# through the program's test hook under xvfb-run. Usage:
#   bash bench/window_startup.sh [build-dir]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
exe="$build/apps/plinwark/plinwark"
work="$build/window-startup"
rm -rf "$work"
mkdir -p "$work"
# About 10 MB of lines, circles and arcs in an ASCII DXF of release 2000.
python3 - "$work/big.dxf" <<'PY'
import sys
out = ["0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"]
size, i = 0, 0
while size < 10_000_000:
    x, y = i % 1000, i // 1000
    k = i % 3
    if k == 0:
        s = f"0\nLINE\n5\n{i+256:X}\n8\n0\n10\n{x}\n20\n{y}\n30\n0.0\n11\n{x+0.7}\n21\n{y+0.3}\n31\n0.0\n"
    elif k == 1:
        s = f"0\nCIRCLE\n5\n{i+256:X}\n8\n0\n10\n{x}\n20\n{y}\n30\n0.0\n40\n0.4\n"
    else:
        s = f"0\nARC\n5\n{i+256:X}\n8\n0\n10\n{x}\n20\n{y}\n30\n0.0\n40\n0.4\n50\n0.0\n51\n120.0\n"
    out.append(s)
    size += len(s)
    i += 1
out.append("0\nENDSEC\n0\nEOF\n")
open(sys.argv[1], "w").write("".join(out))
print(f"{i} entities, {size / 1e6:.1f} MB", file=sys.stderr)
PY
mkdir -p "$work/hook"
start=$(date +%s.%N)
PLINWARK_TEST_HOOK="$work/hook" PLINWARK_CONFIG_DIR="$work/config" PLINWARK_LOG=warn LIBGL_ALWAYS_SOFTWARE=1 \
  timeout 300 xvfb-run -a -s "-screen 0 1920x1200x24" "$exe" "$work/big.dxf" &
pid=$!
while [ ! -f "$work/hook/state.json" ]; do
  if ! kill -0 "$pid" 2>/dev/null; then echo "the program ended early" >&2; exit 1; fi
  sleep 0.02
done
end=$(date +%s.%N)
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
python3 -c "import json,sys; s=json.load(open('$work/hook/state.json')); d=s['documents'][s['active']]; print(f\"{d['name']}: {d['entities']} entities\")"
echo "start to first frame showing the drawing: $(python3 -c "print(f'{$end - $start:.2f}')") s"
