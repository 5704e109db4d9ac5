"""Round trip of the control channel's ping against the real program.

Starts the program under the caller's display (run it under xvfb-run) with
`--control 0`, then times 10,000 pings on one connection and 16 connections
pinging in parallel (2,000 each), and prints the median and the 99th
percentile in milliseconds. Target: the reply within one frame of the
request, under 20 ms at the 99th percentile when idle.

Usage: xvfb-run -a -s "-screen 0 1920x1200x24" /usr/bin/python3 bench/control_ping.py build/apps/plinwark/plinwark
"""

import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time


def pings(port, count, out):
    sock = socket.create_connection(("127.0.0.1", port), timeout=70)
    io = sock.makefile("rwb")
    line = b'{"id":1,"method":"ping"}\n'
    for _ in range(count):
        t0 = time.perf_counter()
        io.write(line)
        io.flush()
        io.readline()
        out.append((time.perf_counter() - t0) * 1000)
    io.close()
    sock.close()


def report(name, times):
    times = sorted(times)
    p99 = times[min(len(times) - 1, int(len(times) * 0.99))]
    print(f"{name}: {len(times)} pings, median {statistics.median(times):.3f} ms, p99 {p99:.3f} ms, "
          f"max {times[-1]:.3f} ms")


def main():
    exe = sys.argv[1]
    work = tempfile.mkdtemp(prefix="plinwark-ping-")
    env = dict(os.environ, PLINWARK_CONFIG_DIR=os.path.join(work, "config"), PLINWARK_VSYNC="off")
    app = subprocess.Popen([exe, "--control", "0"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           text=True)
    try:
        port = None
        while port is None:
            line = app.stderr.readline()
            if not line:
                raise SystemExit("the program ended before it listened")
            m = re.search(r"control server listening on 127\.0\.0\.1:(\d+)", line)
            port = int(m.group(1)) if m else None
        threading.Thread(target=lambda: [None for _ in app.stderr], daemon=True).start()
        time.sleep(1.0)  # let the first frames pass
        one = []
        pings(port, 10_000, one)
        report("one connection", one)
        many = [[] for _ in range(16)]
        threads = [threading.Thread(target=pings, args=(port, 2_000, t)) for t in many]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        report("16 connections", [x for t in many for x in t])
        s = socket.create_connection(("127.0.0.1", port))
        s.sendall(b'{"method":"app.quit","params":{"force":true}}\n')
        s.recv(4096)
        s.close()
        app.wait(timeout=20)
    finally:
        if app.poll() is None:
            app.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
