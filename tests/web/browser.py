"""The web page's test harness: a static server of its own on 127.0.0.1, and
Debian's chromium headless, driven over the DevTools protocol with real mouse
and key events. Shared by the page's tests (tests/web) and its benchmark
(bench/web_bench.py). Everything it starts is stopped on exit.
"""

import asyncio
import functools
import http.server
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websockets

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import serve_web  # noqa: E402  (the page's own server: types, brotli and gzip copies)


class Failure(Exception):
    pass


def log(name, message):
    print(f"[{name}] {message}", file=sys.stderr, flush=True)


class _QuietHandler(serve_web.Handler):
    held = {}  # a file name -> threading.Event: its requests wait for the event

    def log_message(self, *args):
        pass

    def send_head(self):
        name = self.path.split("?", 1)[0].rsplit("/", 1)[-1]
        hold = self.held.get(name)
        if hold is not None:
            hold.wait(60)
        return super().send_head()


class StaticServer:
    """Serves `root` on 127.0.0.1 at a free port until stopped, as make
    run-web serves the page. `held` names files (by their name) whose
    requests wait until hold(name) is released."""

    def __init__(self, root, held=()):
        self.held = {name: threading.Event() for name in held}
        handler_class = type("_Handler", (_QuietHandler,), {"held": self.held})
        handler = functools.partial(handler_class, directory=root)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def release(self, name):
        self.held[name].set()

    def stop(self):
        for event in self.held.values():
            event.set()
        if self.httpd:
            self.httpd.shutdown()
            self.httpd.server_close()
            self.httpd = None


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def chromium_path():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    raise Failure("chromium is not installed (make setup installs it)")


class Page:
    """One page of a headless chromium, over its DevTools websocket."""

    def __init__(self, name, width=390, height=844, scale=1, profile=None):
        """With `profile`, the browser keeps its data in that folder, which
        outlives the page: a later page started on it finds what this one stored."""
        self.name = name
        self.width, self.height, self.scale = width, height, scale
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="tuvo-web-")
        self.process = None
        self.socket = None
        self.next_id = 0
        self.pending = {}
        self.console = []      # (monotonic time, text) of every console message
        self.requests = []     # every URL the page asked for
        self.exceptions = []
        self.listeners = []
        self.reader = None

    async def start(self):
        port = _free_port()
        self.process = subprocess.Popen(
            [chromium_path(), "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--no-default-browser-check", "--disable-extensions", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--metrics-recording-only",
             "--disable-features=Translate,MediaRouter,OptimizationHints",
             f"--remote-debugging-port={port}", f"--user-data-dir={self.profile}",
             f"--window-size={self.width},{self.height}", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        deadline = time.monotonic() + 30
        targets = None
        while time.monotonic() < deadline:
            try:
                with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=2) as r:
                    targets = [t for t in json.load(r) if t.get("type") == "page"]
                if targets:
                    break
            except OSError:
                pass
            if self.process.poll() is not None:
                raise Failure("chromium ended at once")
            await asyncio.sleep(0.1)
        if not targets:
            raise Failure("chromium's DevTools did not answer within 30 s")
        self.socket = await websockets.connect(targets[0]["webSocketDebuggerUrl"], max_size=None)
        self.reader = asyncio.create_task(self._read())
        await self.send("Runtime.enable")
        await self.send("Page.enable")
        await self.send("Network.enable")
        await self.send("Emulation.setDeviceMetricsOverride", width=self.width, height=self.height,
                        deviceScaleFactor=self.scale, mobile=False)

    async def stop(self):
        if self.reader:
            self.reader.cancel()
        if self.socket:
            await self.socket.close()
        if self.process and self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    async def kill(self):
        """Ends the browser at once, every process of it, as a crash or a
        power cut would: nothing is flushed or closed."""
        if self.process and self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        if self.reader:
            self.reader.cancel()
        self.socket = None
        self.reader = None

    async def _read(self):
        async for message in self.socket:
            data = json.loads(message)
            if "id" in data:
                future = self.pending.pop(data["id"], None)
                if future and not future.done():
                    future.set_result(data)
                continue
            method, params = data.get("method"), data.get("params", {})
            if method == "Runtime.consoleAPICalled":
                text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
                self.console.append((time.monotonic(), text))
            elif method == "Runtime.exceptionThrown":
                self.exceptions.append(params["exceptionDetails"].get("exception", {}).get("description", "?"))
            elif method == "Network.requestWillBeSent":
                self.requests.append(params["request"]["url"])
            for listener in list(self.listeners):
                listener(method, params)

    async def send(self, method, **params):
        self.next_id += 1
        future = asyncio.get_running_loop().create_future()
        self.pending[self.next_id] = future
        await self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        reply = await asyncio.wait_for(future, 30)
        if "error" in reply:
            raise Failure(f"{method}: {reply['error'].get('message')}")
        return reply.get("result", {})

    async def evaluate(self, expression, await_promise=False):
        result = await self.send("Runtime.evaluate", expression=expression, returnByValue=True,
                                 awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise Failure(f"{expression}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    async def _until_loaded(self, method, **params):
        loaded = asyncio.get_running_loop().create_future()

        def on_event(event, _):
            if event == "Page.loadEventFired" and not loaded.done():
                loaded.set_result(True)
        self.listeners.append(on_event)
        try:
            await self.send(method, **params)
            await asyncio.wait_for(loaded, 30)
        finally:
            self.listeners.remove(on_event)

    async def goto(self, url):
        await self._until_loaded("Page.navigate", url=url)

    async def reload(self):
        await self._until_loaded("Page.reload", ignoreCache=False)

    # ---- input -----------------------------------------------------------
    async def centre(self, selector):
        """The centre of what `selector` names, scrolled into view first, as a user would."""
        box = await self.evaluate(
            f"(() => {{ const e = document.querySelector({json.dumps(selector)});"
            f" if (!e || e.offsetParent === null) return null;"
            f" e.scrollIntoView({{ block: 'nearest', inline: 'nearest' }});"
            f" const r = e.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; }})()")
        if not box:
            raise Failure(f"nothing visible matches {selector}")
        return box

    async def click(self, selector):
        x, y = await self.centre(selector)
        await self.send("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        await self.send("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", clickCount=1)
        await self.send("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left", clickCount=1)

    async def double_click(self, selector):
        """Two clicks as one double click: the second press carries clickCount 2."""
        x, y = await self.centre(selector)
        await self.send("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        for count in (1, 2):
            await self.send("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", clickCount=count)
            await self.send("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left", clickCount=count)

    async def zone(self, name):
        await self.click(f'#toy button[data-zone="{name}"]')

    async def tap_at(self, x, y):
        """A finger's tap at (x, y): touch start and end (touch emulation on)."""
        await self.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        await self.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    async def tap(self, selector):
        x, y = await self.centre(selector)
        await self.tap_at(x, y)

    async def viewport(self, width, height, touch=False):
        """The window's size in CSS pixels; with `touch`, a phone's or a
        tablet's touch screen (its pointer is coarse)."""
        self.width, self.height = width, height
        await self.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                        deviceScaleFactor=self.scale, mobile=touch)
        if touch:
            await self.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
        else:
            await self.send("Emulation.setTouchEmulationEnabled", enabled=False)

    _KEYS = {
        "Backspace": ("Backspace", 8, ""), "Return": ("Enter", 13, "\r"), "Escape": ("Escape", 27, ""),
        "Tab": ("Tab", 9, ""), " ": ("Space", 32, " "),
    }

    async def key(self, name, modifiers=0, repeat=False):
        """Presses and lets go of one key: a character, F1..F12, or a name of _KEYS."""
        if name in self._KEYS:
            code, vk, text = self._KEYS[name]
            key = "Enter" if name == "Return" else name
        elif name.startswith("F") and name[1:].isdigit():
            code, vk, text, key = name, 111 + int(name[1:]), "", name
        elif len(name) == 1:
            key, text = name, name
            if name.isalpha():
                code, vk = f"Key{name.upper()}", ord(name.upper())
            elif name.isdigit():
                code, vk = f"Digit{name}", ord(name)
            elif name == "'":
                code, vk = "Quote", 222
            else:
                raise Failure(f"no key for {name!r}")
        else:
            raise Failure(f"no key for {name!r}")
        if modifiers:
            text = ""
        down = dict(type="keyDown" if text else "rawKeyDown", key=key, code=code, windowsVirtualKeyCode=vk,
                    nativeVirtualKeyCode=vk, modifiers=modifiers, text=text, unmodifiedText=text,
                    autoRepeat=False)
        await self.send("Input.dispatchKeyEvent", **down)
        if repeat:
            for _ in range(3):
                await self.send("Input.dispatchKeyEvent", **{**down, "autoRepeat": True})
        await self.send("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, windowsVirtualKeyCode=vk,
                        nativeVirtualKeyCode=vk, modifiers=modifiers)

    async def type(self, text):
        for c in text:
            await self.key(c)

    # ---- the trace -------------------------------------------------------
    def mark(self):
        return len(self.console)

    def lines(self, mark=0):
        return [text for _, text in self.console[mark:]]

    def toy_lines(self, mark=0):
        return [line for line in self.lines(mark) if line.startswith("tuvo.")]

    async def wait_line(self, mark, predicate, timeout=30, what=None):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for line in self.lines(mark):
                if predicate(line):
                    return line
            await asyncio.sleep(0.05)
        raise Failure(f"no trace line {what or ''} within {timeout} s; last lines:\n    " +
                      "\n    ".join(self.lines(mark)[-25:]))

    async def wait_trace(self, mark, text, timeout=30):
        return await self.wait_line(mark, lambda line: text in line, timeout, repr(text))

    async def stored(self, store, query):
        """What the page keeps in its IndexedDB database "tuvo", read as the
        page stores it: `query` (JavaScript) is called with the object store
        named `store` and gives a request; its result, or None where the
        page has no database yet."""
        return await self.evaluate(f"""new Promise((done, fail) => {{
  const open = indexedDB.open('tuvo');
  open.onupgradeneeded = () => open.transaction.abort();
  open.onerror = () => done(null);
  open.onsuccess = () => {{
    const db = open.result;
    const request = ({query})(db.transaction({json.dumps(store)}).objectStore({json.dumps(store)}));
    request.onsuccess = () => {{ db.close(); done(request.result); }};
    request.onerror = () => {{ db.close(); fail(request.error); }};
  }};
}})""", await_promise=True)

    async def stored_rows(self, player):
        """The record lines the page keeps for `player`, in order, each as
        {"line": ..., "opened": True where it was taken from a record file}."""
        rows = await self.stored("lines", f"(s) => s.index('player').getAll(IDBKeyRange.only({json.dumps(player)}))")
        return [{"line": row["line"], "opened": row.get("opened") is True} for row in rows or []]

    async def store_lines(self, player, lines):
        """Appends `lines` to the record the page keeps for `player`, as the
        page keeps a judged word's line (one transaction, all or none)."""
        await self.evaluate(f"""new Promise((done, fail) => {{
  const open = indexedDB.open('tuvo');
  open.onerror = () => fail(open.error);
  open.onsuccess = () => {{
    const db = open.result;
    const tx = db.transaction('lines', 'readwrite', {{ durability: 'strict' }});
    for (const line of {json.dumps(lines)}) tx.objectStore('lines').add({{ player: {json.dumps(player)}, line }});
    tx.oncomplete = () => {{ db.close(); done(true); }};
    tx.onabort = tx.onerror = () => {{ db.close(); fail(tx.error); }};
  }};
}})""", await_promise=True)

    async def stored_setting(self, name):
        """The value of the page's setting `name` (a class session, say), or None."""
        found = await self.stored("settings", f"(s) => s.get({json.dumps(name)})")
        return found["value"] if found else None

    async def wait_for(self, expression, timeout=30, what=None):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if await self.evaluate(expression, await_promise=True):
                return
            await asyncio.sleep(0.05)
        raise Failure(f"{what or expression} did not come true within {timeout} s")


# The page never uses the browser's speech (a family's words are said by the
# toy's own voice, its speech module): it is taken away, so that any use of it
# throws and fails the test.
NO_SPEECH = r"""
(() => {
  for (const name of ['speechSynthesis', 'SpeechSynthesisUtterance']) {
    Object.defineProperty(window, name, { get() { throw new Error(name + ' used'); }, configurable: true });
  }
})();
"""


def page_root(argv):
    """The folder built by make web, from the command line."""
    if len(argv) < 2 or not os.path.isfile(os.path.join(argv[1], "index.html")):
        raise Failure("usage: ... BUILD/web [scenario] (the folder make web builds)")
    return os.path.abspath(argv[1])
