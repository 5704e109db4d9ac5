#!/usr/bin/python3
"""Checks the spline edits against scipy's B-spline evaluation.

Usage: check_nurbs.py PATH_TO_nurbs_oracle_dump

Runs the dump program, which writes random splines, the results of knot
insertion, splitting, clamping, degree elevation, cutting and reversing, and
points evaluated on them. For every case this script evaluates the original
spline with scipy.interpolate.BSpline (rational ones through their
homogeneous form) and checks, to 1e-9 relative to the size of the curve:

- the program's own evaluation and first derivative of the original;
- the program's evaluation of every result at the matching parameters;
- scipy's evaluation of every result's control points and knots, so that the
  edits are checked independently of the program's evaluator.

Exits non-zero, with a message, on any mismatch, and when scipy is missing:
a missing oracle must never pass as a success.
"""

import json
import subprocess
import sys

REL_TOL = 1e-9


def fail(msg):
    print(f"FAILED: {msg}", file=sys.stderr)
    sys.exit(1)


try:
    import numpy as np
    from scipy.interpolate import BSpline
except ImportError as err:  # pragma: no cover - environment problem
    fail(f"scipy is not available to {sys.executable} ({err}); "
         "install python3-scipy (scripts/setup does)")


def curve(spline):
    """Evaluator and derivative of a (possibly rational) spline, by scipy."""
    k = spline["degree"]
    t = np.array(spline["knots"], dtype=float)
    c = np.array(spline["control"], dtype=float).reshape(-1, 2)
    n = len(c)
    if len(t) != n + k + 1:
        fail(f"knot count {len(t)} does not fit {n} control points of degree {k}")
    if np.any(np.diff(t) < 0):
        fail("knots decrease")
    w = np.ones(n)
    given = spline["weights"]
    w[: len(given)] = given[:n]
    num = BSpline(t, c * w[:, None], k)
    den = BSpline(t, w, k)

    def value(x):
        x = np.asarray(x, dtype=float)
        return num(x) / den(x)[:, None]

    def derivative(x):
        x = np.asarray(x, dtype=float)
        a, wa = num(x), den(x)[:, None]
        da, dw = num.derivative()(x), den.derivative()(x)[:, None]
        return (da * wa - a * dw) / (wa * wa)

    return value, derivative


def compare(what, got, want):
    got = np.asarray(got, dtype=float).reshape(-1, 2)
    want = np.asarray(want, dtype=float).reshape(-1, 2)
    if got.shape != want.shape:
        fail(f"{what}: {got.shape[0]} points, expected {want.shape[0]}")
    if not np.all(np.isfinite(got)):
        fail(f"{what}: non-finite point")
    scale = max(1.0, float(np.max(np.abs(want))) if want.size else 1.0)
    err = float(np.max(np.abs(got - want))) if got.size else 0.0
    if err > REL_TOL * scale:
        i = int(np.argmax(np.max(np.abs(got - want), axis=1)))
        fail(f"{what}: off by {err:.3e} (scale {scale:.3e}) at point {i}: "
             f"{got[i].tolist()} vs {want[i].tolist()}")


def main():
    if len(sys.argv) != 2:
        fail("usage: check_nurbs.py PATH_TO_nurbs_oracle_dump")
    run = subprocess.run([sys.argv[1]], capture_output=True, text=True, check=False)
    if run.returncode != 0:
        fail(f"dump program exited with {run.returncode}: {run.stderr.strip()}")
    doc = json.loads(run.stdout)
    cases = doc["cases"]
    if not cases:
        fail("the dump holds no cases")

    checks = 0
    for ci, case in enumerate(cases):
        value, derivative = curve(case["spline"])
        params = case["params"]
        compare(f"case {ci} eval", case["eval"], value(params))
        deriv_want = derivative(params)
        compare(f"case {ci} derivative", case["derivative"], deriv_want)
        checks += 2
        for res in case["results"]:
            what = f"case {ci} {res['op']}"
            if not res["params"]:
                fail(f"{what}: no parameter falls in the result's domain")
            want = value(res["orig_params"])
            compare(f"{what} (program's evaluation)", res["eval"], want)
            own, _ = curve(res["spline"])
            compare(f"{what} (scipy on the result)", own(res["params"]), want)
            checks += 2

    print(f"{checks} passed, 0 failed")


if __name__ == "__main__":
    main()
