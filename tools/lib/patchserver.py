#!/usr/bin/env python3
"""tools/play --launcher's patch service on 127.0.0.1: the files of a folder, one pack of them
sent slowly and held twice, so the launcher's window can be pictured with its bars part-way and
at the end of the download.

    patchserver.py PORT FOLDER HELD SIGNS

HELD is the pack's path below FOLDER. Before its middle third and before its last chunk the
server writes SIGNS/held-1 and SIGNS/held-2 and waits (bounded) for SIGNS/go-1 and SIGNS/go-2;
SIGNS/ready says it listens."""

import http.server
import os
import socketserver
import sys
import time

CHUNK = 4096
CHUNK_PAUSE = 0.02
# A hold ends by itself, so a failed picture never stalls the patch for good.
HOLD_LIMIT = 60.0


def sign(signs, name):
    with open(os.path.join(signs, name), "w") as out:
        out.write("%f\n" % time.time())


def hold(signs, number):
    sign(signs, "held-%d" % number)
    deadline = time.time() + HOLD_LIMIT
    while not os.path.exists(os.path.join(signs, "go-%d" % number)) and time.time() < deadline:
        time.sleep(0.05)


def handler(folder, held, signs):
    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *arguments, **named):
            super().__init__(*arguments, directory=folder, **named)

        def do_GET(self):
            if self.path.split("?")[0].lstrip("/") != held:
                return super().do_GET()
            with open(os.path.join(folder, held), "rb") as source:
                body = source.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/zip")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            stops = {len(body) // 3: 1, max(0, len(body) - CHUNK): 2}
            sent = 0
            while sent < len(body):
                if sent in stops:
                    self.wfile.flush()
                    hold(signs, stops.pop(sent))
                end = min(len(body), sent + CHUNK)
                for stop in stops:
                    if sent < stop < end:
                        end = stop
                self.wfile.write(body[sent:end])
                sent = end
                time.sleep(CHUNK_PAUSE)

        def log_message(self, form, *arguments):
            sys.stderr.write("patchserver: " + form % arguments + "\n")

    return Handler


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    port, folder, held, signs = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    socketserver.ThreadingTCPServer.allow_reuse_address = True
    with socketserver.ThreadingTCPServer(("127.0.0.1", port), handler(folder, held, signs)) as server:
        server.daemon_threads = True
        sign(signs, "ready")
        server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
