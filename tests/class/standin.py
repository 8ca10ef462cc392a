"""The class tests' stand-in for a CouchDB 3 server: pouchdb-server from
tests/class/npm, in memory, on 127.0.0.1 at a free port, in a folder of its
own (it writes its config.json and log.txt into the folder it runs in).

It starts in "admin party" mode, where every request is a server admin's;
start() ends that at once by making one admin (PUT /_config/admins/NAME), as
a CouchDB 3 is installed with its admin set.

    with StandIn(npm_dir) as server:
        server.url, server.admin, server.password
"""

import json
import os
import secrets
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class StandIn:
    def __init__(self, npm_dir, admin="teacher"):
        self.program = os.path.join(os.path.abspath(npm_dir), "node_modules", ".bin", "pouchdb-server")
        if not os.access(self.program, os.X_OK):
            raise RuntimeError(f"no {self.program}: run make setup (scripts/setup.sh installs it)")
        self.admin = admin
        self.password = secrets.token_hex(12)
        self.process = None
        self.folder = None

    def start(self):
        self.folder = tempfile.mkdtemp(prefix="tuvo-standin-")
        for attempt in range(5):
            self.port = free_port()
            self.url = f"http://127.0.0.1:{self.port}"
            self.log = open(os.path.join(self.folder, "server.log"), "wb")
            self.process = subprocess.Popen(
                [self.program, "--in-memory", "--host", "127.0.0.1", "--port", str(self.port)],
                cwd=self.folder, stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
            if self._wait_up():
                break
            self.stop_process()
        else:
            raise RuntimeError("the stand-in server did not start; see " + self.folder)
        status, _ = self.request("PUT", f"/_config/admins/{self.admin}", json.dumps(self.password).encode(), auth=False)
        if status != 200:
            raise RuntimeError(f"could not make the stand-in's admin: HTTP {status}")
        return self

    def _wait_up(self):
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                return False
            try:
                with urllib.request.urlopen(self.url + "/", timeout=2) as reply:
                    if reply.status == 200:
                        return True
            except (OSError, urllib.error.URLError):
                pass
            time.sleep(0.2)
        return False

    def request(self, method, path, body=None, auth=True, cookie=None, headers=None):
        """(status, parsed JSON or None) of one request, as the admin when auth."""
        request = urllib.request.Request(self.url + path, data=body, method=method)
        if body is not None:
            request.add_header("Content-Type", "application/json")
        if auth:
            import base64
            token = base64.b64encode(f"{self.admin}:{self.password}".encode()).decode()
            request.add_header("Authorization", "Basic " + token)
        if cookie:
            request.add_header("Cookie", cookie)
        for name, value in (headers or {}).items():
            request.add_header(name, value)
        try:
            with urllib.request.urlopen(request, timeout=30) as reply:
                status, data, got = reply.status, reply.read(), reply.headers
        except urllib.error.HTTPError as error:
            status, data, got = error.code, error.read(), error.headers
        self.last_headers = got
        try:
            return status, json.loads(data)
        except ValueError:
            return status, None

    def stop_process(self):
        if self.process and self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        self.process = None
        if getattr(self, "log", None):
            self.log.close()

    def stop(self):
        self.stop_process()
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
