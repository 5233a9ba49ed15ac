#!/usr/bin/env python3
"""A small web server for the tests of the HTTP client.

Serves the files of --dir on 127.0.0.1 (HTTPS when --cert and --key are
given) on a free port, which it prints as the first line of its output.
A few paths behave badly on purpose:
  /status500/...  answers 500 with a short page
  /silent/...     accepts the request and never answers
  /huge/...       sends an endless reply
  /redirect/N/... redirects N times more, then serves the rest of the path
"""
import argparse
import http.server
import os
import ssl
import sys
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path.startswith("/status500/"):
            body = b"<html><body>Internal error</body></html>"
            self.send_response(500)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        if self.path.startswith("/silent/"):
            time.sleep(60)
            return
        if self.path.startswith("/huge/"):
            self.send_response(200)
            self.end_headers()
            chunk = b"BIVANE Direct,1.05,x,y,z\n" * 4096
            try:
                for _ in range(100000):
                    self.wfile.write(chunk)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                pass
            return
        if self.path.startswith("/redirect/"):
            parts = self.path.split("/", 3)
            left = int(parts[2])
            rest = parts[3]
            target = f"/redirect/{left - 1}/{rest}" if left > 1 else "/" + rest
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        super().do_GET()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    os.chdir(args.dir)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
