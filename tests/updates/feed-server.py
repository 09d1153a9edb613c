#!/usr/bin/python3
"""An HTTPS server on 127.0.0.1 for the update client's tests.

    feed-server.py ROOT CERT KEY LOG

Prints its port on the first line, then serves ROOT. The first path segment picks the
behaviour: "redirect-http" redirects to the same file of "good" over plain http, "stall" sends
headers and then nothing, "oversize" sends an endless body; every other path is a file below
ROOT. Each request's method, path and headers are appended to LOG as one JSON line. The server
stops by itself after five minutes.
"""

import http.server
import json
import pathlib
import ssl
import sys
import threading
import time

root, cert, key, log_path = sys.argv[1:5]
root = pathlib.Path(root).resolve()
log_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        with log_lock, open(log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps({"path": self.path, "headers": dict(self.headers.items())}) + "\n")
        scenario, _, rest = self.path.lstrip("/").partition("/")
        if scenario == "redirect-http":
            self.send_response(302)
            self.send_header("Location", f"http://127.0.0.1:{self.server.server_port}/good/{rest}")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if scenario == "stall":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.flush()
            time.sleep(20)
            return
        if scenario == "oversize":
            self.send_response(200)
            self.end_headers()
            chunk = b"<" * 65536
            try:
                for _ in range(256):
                    self.wfile.write(chunk)
            except OSError:
                pass
            return
        path = (root / self.path.lstrip("/")).resolve()
        if root not in path.parents or not path.is_file():
            self.send_error(404)
            return
        data = path.read_bytes()
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_port, flush=True)
threading.Timer(300, server.shutdown).start()
server.serve_forever()
