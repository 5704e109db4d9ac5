#!/usr/bin/env bash
# Regenerates the reference PNGs of the raster tests: the tests write their
# display content as SVG, and rsvg-convert draws it at the same size.
# Usage: crates/render/tests/data/make_references.sh <build folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-build}" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
(cd "$here/.." && PLINWARK_WRITE_SVG="$tmp" "$build/crates/render/plinwark_render_tests" \
    --gtest_filter='Raster.MatchesTheSvgReference:Raster.LayoutMatchesTheSvgReference:Corpus.*' > /dev/null || true)
for svg in "$tmp"/*.svg; do
    name="$(basename "$svg" .svg)"
    rsvg-convert -b none -o "$here/$name.png" "$svg"
    echo "wrote $here/$name.png"
done
