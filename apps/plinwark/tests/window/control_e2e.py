"""The real program driven over its control channel on a virtual display.

Started with `--control 0`, it names the port it bound in its log; a client
using only the standard library then types, draws, injects keys and clicks,
renders and takes a screenshot, checks the HTTP guard with curl and the
reply format with jq, fills all 16 connection slots, and quits.

Usage: python3 control_e2e.py PATH_TO_PLINWARK (under xvfb-run)
"""

import base64
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import zlib


def png_pixels(data):
    """Width, height and rows of RGBA tuples of an 8-bit RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 6), (depth, colour)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        prev = line
    return width, height, rows


class Control:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=20)
        self.io = self.sock.makefile("rwb")
        self.next_id = 0

    def raw(self, line):
        self.io.write(line.encode() + b"\n")
        self.io.flush()
        return self.io.readline().decode().rstrip("\n")

    def call(self, method, params=None, ok=True):
        self.next_id += 1
        req = {"id": self.next_id, "method": method}
        if params is not None:
            req["params"] = params
        reply = json.loads(self.raw(json.dumps(req)))
        assert reply["id"] == self.next_id, reply
        if ok and not reply["ok"]:
            raise AssertionError(f"{method}: {reply['error']}")
        return reply["result"] if reply["ok"] else reply["error"]

    def settle(self, frames=3, limit=10.0):
        start = self.call("ping")["frame"]
        deadline = time.time() + limit
        while time.time() < deadline:
            p = self.call("ping")
            if p["queuedInput"] == 0 and p["frame"] >= start + frames:
                return
            time.sleep(0.02)
        raise AssertionError("the program did not settle")

    def close(self):
        self.io.close()  # the socket stays open while its file object does
        self.sock.close()


def main():
    exe = sys.argv[1]
    work = tempfile.mkdtemp(prefix="plinwark-control-")
    env = dict(os.environ, PLINWARK_CONFIG_DIR=os.path.join(work, "config"), PLINWARK_VSYNC="off",
               PLINWARK_EXCLUSIVE_CONTROL_POINTER="1")
    app = subprocess.Popen([exe, "--control", "0"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           text=True)
    try:
        port = None
        deadline = time.time() + 30
        while port is None and time.time() < deadline:
            line = app.stderr.readline()
            if not line:
                break
            m = re.search(r"control server listening on 127\.0\.0\.1:(\d+)", line)
            if m:
                port = int(m.group(1))
        assert port and port != 0, "the log did not name the bound port"

        c = Control(port)
        # Compact replies with sorted keys, byte for byte as jq writes them.
        line = c.raw('{"id":1,"method":"ping"}')
        assert line.startswith('{"id":1,"ok":true,"result":{"frame":'), line
        if shutil.which("jq"):
            jq = subprocess.run(["jq", "-c", "--sort-keys", "."], input=line, capture_output=True, text=True)
            assert jq.stdout.rstrip("\n") == line, (jq.stdout, line)
        assert len(c.call("control.methods")["methods"]) == 28

        # Typed and JSON drawing.
        typed = c.call("cmdline.input", {"line": "line 0,0 100,50 "})
        assert typed["echo"][0] == "Command: LINE", typed
        assert c.call("engine.execute", {"command": "line",
                                         "params": {"points": [[0, 50], [100, 0]]}})["handles"]

        # Injected text and keys reach the command line through the frame.
        c.call("ui.text", {"text": "line"})
        c.call("ui.key", {"key": "Enter"})
        c.settle()
        state = c.call("cmdline.state")
        assert state["running"] == "line" and state["accepts"]["point"], state
        c.call("ui.key", {"key": "Escape"})
        c.settle()
        assert c.call("cmdline.state")["running"] is None

        # Headless render of the extents: the dark background in the corner,
        # ink where the two lines cross.
        r = c.call("ui.render", {"extents": True, "width": 200, "height": 100})
        w, h, rows = png_pixels(base64.b64decode(r["png"]))
        assert (w, h) == (200, 100) and r["truncated"] is False
        assert rows[0][0] == (33, 40, 48, 255), rows[0][0]
        assert any(rows[y][x][:3] != (33, 40, 48) for x in range(97, 104) for y in range(47, 54))

        # Saving writes DXF and binds the drawing to the file.
        dxf = os.path.join(work, "plan.dxf")
        saved = c.call("app.save", {"path": dxf, "version": 2013})
        assert saved["version"] == "2013" and os.path.getsize(dxf) == saved["bytes"], saved
        with open(dxf, "rb") as f:
            assert f.read(14) == b"  0\r\nSECTION\r\n"
        info = c.call("drawing.inspect", {"entities": False})
        assert info["dirty"] is False and info["path"] == dxf and info["counts"]["Line"] >= 2, info

        # A screenshot of the presented window.
        shot = os.path.join(work, "window.png")
        s = c.call("ui.screenshot", {"path": shot})
        assert (s["width"], s["height"]) == (1600, 1000) and os.path.getsize(shot) == s["bytes"], s

        # A click on the canvas while a line command runs gives its first point.
        c.call("cmdline.input", {"line": "line"})
        c.call("ui.click", {"x": 800, "y": 500})
        c.settle()
        state = c.call("cmdline.state", {"history": 3})
        assert state["running"] == "line" and "first point" not in state["prompt"], state
        c.call("cmdline.key", {"key": "Escape"})

        # Clicks by label through the menu bar of the last drawn frame.
        c.settle()
        els = c.call("ui.elements", {"role": "canvas"})["elements"]
        assert len(els) == 1 and els[0]["label"] == "Drawing canvas", els
        c.call("ui.click", {"label": "View", "role": "menu"})
        c.settle()
        c.call("ui.click", {"label": "Command History"})
        c.settle()
        view = c.call("ui.menu.list")["menus"][1]["children"]
        assert view[1]["checked"] is True, view
        win = c.call("ui.inspect")["window"]
        assert (win["width"], win["height"]) == (1600, 1000), win

        # The HTTP guard: a browser-style POST gets no reply and runs nothing.
        if shutil.which("curl"):
            body = json.dumps({"id": 1, "method": "app.quit", "params": {"force": True}})
            rc = subprocess.run(["curl", "-s", "--max-time", "5", "--data-binary", body,
                                 f"http://127.0.0.1:{port}/"], capture_output=True).returncode
            assert rc == 52, rc  # empty reply from server
        again = Control(port)
        assert again.call("ping")["pong"] is True
        assert app.poll() is None
        again.close()
        time.sleep(0.3)  # the server frees a slot once it sees the close

        # Sixteen connections are served; the seventeenth is refused.
        others = [Control(port) for _ in range(15)]
        for o in others:
            assert o.call("ping")["pong"] is True
        extra = socket.create_connection(("127.0.0.1", port), timeout=10)
        assert extra.makefile("rb").readline() == b'{"error":"too many control connections","ok":false}\n'
        extra.close()
        for o in others:
            o.close()

        assert c.call("app.quit", {"force": True})["quitting"] is True
        assert app.wait(timeout=20) == 0
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()
        shutil.rmtree(work, ignore_errors=True)
    print("control channel end to end: passed")


if __name__ == "__main__":
    main()
