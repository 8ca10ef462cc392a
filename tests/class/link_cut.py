"""A TCP forwarder between a program under test and the class's stand-in
server, that a test can cut and restore: the network going away and coming
back, without stopping the stand-in (which keeps its data in memory only).

    link = LinkCut(standin.port).start()
    link.url                  # http://127.0.0.1:PORT, give this to the program
    link.cut()                # new connections refused, open ones dropped
    link.restore()            # connections pass again
    link.hang()               # connections accepted but never answered
    link.drop_answers(b"_bulk_docs", 1)
                              # the next request holding these bytes reaches
                              # the server, but its answer is dropped and the
                              # connection closed: the server was "killed"
                              # after it kept the push, before it said so
    link.refuse_requests(b"PUT /_users/", 9)
                              # the next 9 requests holding these bytes never
                              # reach the server: their connection is closed
                              # (the network went away just before them)
    link.clear_rules()        # no more dropped answers or refused requests
    link.requests(b"_bulk_docs")   # how many such requests came through
    link.stop()
"""

import socket
import threading


class LinkCut:
    def __init__(self, target_port, target_host="127.0.0.1"):
        self.target = (target_host, target_port)
        self.port = None
        self.url = None
        self._lock = threading.Lock()
        self._mode = "open"  # open | cut | hang
        self._drop = []  # [pattern, count]
        self._refuse = []  # [pattern, count]
        self._seen = []  # the first bytes of each chunk sent to the server
        self._open = set()
        self._listener = None
        self._stopping = False

    # --- control ---------------------------------------------------------

    def start(self):
        self._listen(0)
        self.url = f"http://127.0.0.1:{self.port}"
        return self

    def cut(self):
        with self._lock:
            self._mode = "cut"
            listener, self._listener = self._listener, None
        if listener:
            listener.close()
        self._close_all()

    def restore(self):
        with self._lock:
            self._mode = "open"
            need = self._listener is None
        if need:
            self._listen(self.port)

    def hang(self):
        with self._lock:
            self._mode = "hang"
        self._close_all()

    def drop_answers(self, pattern, count=1):
        with self._lock:
            self._drop.append([pattern, count])

    def refuse_requests(self, pattern, count=1):
        with self._lock:
            self._refuse.append([pattern, count])

    def clear_rules(self):
        with self._lock:
            self._drop.clear()
            self._refuse.clear()

    def requests(self, pattern):
        with self._lock:
            return sum(1 for chunk in self._seen if pattern in chunk)

    def stop(self):
        self._stopping = True
        self.cut()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    # --- inside ----------------------------------------------------------

    def _listen(self, port):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", port))
        listener.listen(64)
        self.port = listener.getsockname()[1]
        with self._lock:
            self._listener = listener
        threading.Thread(target=self._accept, args=(listener,), daemon=True).start()

    def _accept(self, listener):
        while True:
            try:
                client, _ = listener.accept()
            except OSError:
                return
            with self._lock:
                mode = self._mode
                self._open.add(client)
            if mode == "hang":
                continue  # held open, never read or answered
            if mode == "cut":
                self._close(client)
                continue
            threading.Thread(target=self._serve, args=(client,), daemon=True).start()

    def _serve(self, client):
        try:
            server = socket.create_connection(self.target, timeout=10)
        except OSError:
            self._close(client)
            return
        server.settimeout(None)
        with self._lock:
            self._open.add(server)
        state = {"drop": False}
        threading.Thread(target=self._pump_up, args=(client, server, state), daemon=True).start()
        self._pump_down(server, client, state)

    def _pump_up(self, client, server, state):
        """Program to server."""
        try:
            while True:
                chunk = client.recv(65536)
                if not chunk:
                    break
                with self._lock:
                    refused = False
                    for rule in self._refuse:
                        if rule[1] > 0 and rule[0] in chunk:
                            rule[1] -= 1
                            refused = True
                            break
                    if refused:
                        break
                    self._seen.append(chunk[:4096])
                    for rule in self._drop:
                        if rule[1] > 0 and rule[0] in chunk:
                            rule[1] -= 1
                            state["drop"] = True
                            break
                server.sendall(chunk)
        except OSError:
            pass
        self._close(server)

    def _pump_down(self, server, client, state):
        """Server to program; an answer to a dropped request closes both."""
        try:
            while True:
                chunk = server.recv(65536)
                if not chunk:
                    break
                if state["drop"]:
                    break
                client.sendall(chunk)
        except OSError:
            pass
        self._close(client)
        self._close(server)

    def _close(self, sock):
        with self._lock:
            self._open.discard(sock)
        try:
            sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        sock.close()

    def _close_all(self):
        with self._lock:
            socks = list(self._open)
        for sock in socks:
            self._close(sock)
