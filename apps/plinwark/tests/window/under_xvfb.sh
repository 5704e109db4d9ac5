#!/usr/bin/env bash
# Runs the window tests on a virtual display. Without xvfb-run they are
# skipped (status 77, which CTest reports as skipped).
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "window tests skipped: xvfb-run is not installed (bash scripts/setup installs it)"
  exit 77
fi
export LIBGL_ALWAYS_SOFTWARE=1
exec xvfb-run -a -s "-screen 0 1920x1200x24" "$@"
