"""Real TCP connections on the IPv6 loopback for the program to watch.

The program watches every established connection to a public address on a port
other than 5000 and 8000; the address rules do not call ::1 private, so both
ends of a connection to a listener of ours on ::1 count, and nothing leaves the
machine.
"""

import random
import socket
import threading


class Loopback:
    """A listener on ::1 (an ephemeral port, never 5000 or 8000) and the
    connections made to it. churn() keeps about `keep` connections open, closing
    the oldest and opening a new one every `every` seconds, until close()."""

    def __init__(self):
        self.listener = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
        self.listener.bind(("::1", 0))
        self.listener.listen(64)
        self.port = self.listener.getsockname()[1]
        assert self.port not in (5000, 8000)
        self.pairs = []
        self.opened = 0
        self._stop = threading.Event()
        self._thread = None

    def open(self, n=1):
        for _ in range(n):
            c = socket.create_connection(("::1", self.port), timeout=5)
            s, _ = self.listener.accept()
            self.pairs.append((c, s))
            self.opened += 1

    def close_oldest(self):
        if self.pairs:
            for s in self.pairs.pop(0):
                s.close()

    def churn(self, keep=3, every=0.2):
        def run():
            while not self._stop.wait(every * random.uniform(0.5, 1.5)):
                self.open()
                while len(self.pairs) > keep:
                    self.close_oldest()
        self.open(keep)
        self._thread = threading.Thread(target=run, daemon=True)
        self._thread.start()
        return self

    def close(self):
        self._stop.set()
        if self._thread:
            self._thread.join()
        while self.pairs:
            self.close_oldest()
        self.listener.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
