"""Drawing recovery of the real program, over its control channel.

A first run draws and is killed with SIGKILL once its autosave has written
the drawing. A second run, started with a 10 MB DXF to open, keeps drawing
frames while that file is read, offers the killed run's drawing in its
recovery window, and opens it with the drawing's entities back.

Usage: python3 recovery_e2e.py PATH_TO_PLINWARK (under xvfb-run)
"""

import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from control_e2e import Control  # noqa: E402


def launch(exe, env, args=()):
    app = subprocess.Popen([exe, "--control", "0", *args], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, text=True)
    deadline = time.time() + 30
    while time.time() < deadline:
        line = app.stderr.readline()
        if not line:
            break
        m = re.search(r"control server listening on 127\.0\.0\.1:(\d+)", line)
        if m:
            # Keep reading the log so that the program never blocks on it.
            subprocess.Popen(["cat"], stdin=app.stderr, stdout=subprocess.DEVNULL)
            return app, Control(int(m.group(1)))
    app.kill()
    raise AssertionError("the log did not name the bound port")


def wait_for(what, test, limit=20.0):
    deadline = time.time() + limit
    while time.time() < deadline:
        value = test()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}")


def big_dxf(path):
    """About 10 MB of LINE entities."""
    with open(path, "w") as f:
        f.write("0\nSECTION\n2\nENTITIES\n")
        size, i = 0, 0
        while size < 10_000_000:
            s = f"0\nLINE\n8\n0\n10\n{i % 1000}.25\n20\n{i // 1000}.5\n11\n{i % 1000 + 0.5}\n21\n{i // 1000}.75\n"
            f.write(s)
            size += len(s)
            i += 1
        f.write("0\nENDSEC\n0\nEOF\n")


def main():
    exe = sys.argv[1]
    work = tempfile.mkdtemp(prefix="plinwark-recovery-")
    config = os.path.join(work, "config")
    env = dict(os.environ, PLINWARK_CONFIG_DIR=config, PLINWARK_VSYNC="off", PLINWARK_EXCLUSIVE_CONTROL_POINTER="1",
               PLINWARK_TEST_AUTOSAVE_EVERY_FRAME="1")
    apps = []
    try:
        app, c = launch(exe, env)
        apps.append(app)
        c.call("cmdline.input", {"line": "line 0,0 100,50 200,0 "})
        c.settle()
        files = wait_for("an autosave", lambda: [p for p in glob.glob(os.path.join(config, "autosave", "*.sv$"))
                                                 if os.path.getsize(p) > 0])
        assert len(files) == 1, files
        time.sleep(0.2)  # the lock is written after the save is collected
        app.send_signal(signal.SIGKILL)
        app.wait(timeout=10)
        c.close()
        # The killed run's lock ages as if the run had died a while ago.
        old = time.time() - 600
        for lock in glob.glob(os.path.join(config, "autosave", "*.lock")):
            os.utime(lock, (old, old))

        big = os.path.join(work, "big.dxf")
        big_dxf(big)
        app, c = launch(exe, env, [big])
        apps.append(app)
        # The frame goes on while the big file is read.
        seen = []
        deadline = time.time() + 60
        while time.time() < deadline:
            inspect = c.call("ui.inspect")
            if not inspect["busy"]["opening"]:
                break
            seen.append(inspect["frame"])
            time.sleep(0.02)
        print("frames seen while opening:", seen)
        assert len(seen) >= 2 and seen[-1] > seen[0], seen
        c.settle()

        elements = c.call("ui.elements", {"contains": "UTC"})["elements"]
        assert len(elements) == 1 and re.fullmatch(r"\d{4}-\d\d-\d\d \d\d:\d\d UTC · \d+ KB", elements[0]["label"]), \
            elements
        assert c.call("ui.elements", {"label": "Drawing1", "role": "text"})["elements"]
        # A window that just appeared is laid out again in its next frame:
        # click once the button stays where it is.
        def button_at():
            return [e["rect"] for e in c.call("ui.elements", {"label": "Open", "role": "button"})["elements"]]
        where = button_at()
        for _ in range(50):
            c.settle()
            now = button_at()
            if now == where:
                break
            where = now
        c.call("ui.click", {"label": "Open", "role": "button"})
        wait_for("the recovery window to close", lambda: not c.call("ui.elements", {"contains": "UTC"})["elements"])
        docs = c.call("ui.inspect")["session"]["documents"]
        # The recovered copy is the active tab: unsaved, without a file name.
        recovered = [d for d in docs if d["active"]]
        assert recovered[0]["title"] == "Drawing1" and recovered[0]["path"] is None, docs
        assert recovered[0]["entities"] == 2 and recovered[0]["dirty"], docs
        assert any(d["title"] == "big.dxf" and d["entities"] > 200000 for d in docs), docs

        assert c.call("app.quit", {"force": True})["quitting"] is True
        assert app.wait(timeout=20) == 0
    finally:
        for a in apps:
            if a.poll() is None:
                a.kill()
                a.wait()
        shutil.rmtree(work, ignore_errors=True)
    print("drawing recovery end to end: passed")


if __name__ == "__main__":
    main()
