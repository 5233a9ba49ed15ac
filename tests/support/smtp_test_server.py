#!/usr/bin/env python3
"""A small SMTP server for the tests of the mail client.

Listens on 127.0.0.1 on a free port, which it prints as the first line of
its output, and serves one connection after another. Every accepted message
is appended to --messages as one JSON line (sender, recipients, whether the
session was encrypted, whether it logged in, the message data in base64).
Every byte the client sent before encryption began is appended to --wire,
so a test can see what travelled in the clear.

  --cert/--key   with --starttls: offer STARTTLS; with --implicit: TLS from
                 the first byte (as on port 465)
  --auth         offer AUTH PLAIN and LOGIN; accept --user/--password only
  --silent       accept connections and never answer
"""
import argparse
import base64
import json
import socket
import ssl
import sys
import threading
import time


class Session:
    def __init__(self, conn, args, context):
        self.conn = conn
        self.args = args
        self.context = context
        self.encrypted = False
        self.logged_in = False
        self.buffer = b""
        self.sender = None
        self.recipients = []

    def record_wire(self, data):
        if not self.encrypted and self.args.wire:
            with open(self.args.wire, "ab") as f:
                f.write(data)

    def reply(self, text):
        self.conn.sendall(text.encode() + b"\r\n")

    def read_line(self):
        while b"\r\n" not in self.buffer:
            data = self.conn.recv(65536)
            if not data:
                return None
            self.record_wire(data)
            self.buffer += data
        line, self.buffer = self.buffer.split(b"\r\n", 1)
        return line

    def read_data(self):
        lines = []
        while True:
            line = self.read_line()
            if line is None:
                return None
            if line == b".":
                return b"\r\n".join(lines) + b"\r\n"
            lines.append(line[1:] if line.startswith(b".") else line)

    def check_login(self, user, password):
        ok = user == self.args.user and password == self.args.password
        if ok:
            self.logged_in = True
            self.reply("235 2.7.0 Authentication successful")
        else:
            self.reply("535 5.7.8 Authentication credentials invalid")

    def auth(self, words):
        mechanism = words[1].upper() if len(words) > 1 else ""
        if mechanism == "PLAIN":
            if len(words) > 2:
                token = words[2]
            else:
                self.reply("334 ")
                token = self.read_line()
            parts = base64.b64decode(token).split(b"\0")
            self.check_login(parts[1].decode(), parts[2].decode())
        elif mechanism == "LOGIN":
            if len(words) > 2:
                user = base64.b64decode(words[2]).decode()
            else:
                self.reply("334 VXNlcm5hbWU6")
                user = base64.b64decode(self.read_line()).decode()
            self.reply("334 UGFzc3dvcmQ6")
            password = base64.b64decode(self.read_line()).decode()
            self.check_login(user, password)
        else:
            self.reply("504 5.5.4 Unrecognized authentication type")

    def ehlo(self):
        lines = ["250-localhost", "250-8BITMIME"]
        if self.args.starttls and not self.encrypted:
            lines.append("250-STARTTLS")
        if self.args.auth:
            lines.append("250-AUTH PLAIN LOGIN")
        lines.append("250 SIZE 10000000")
        self.reply("\r\n".join(lines))

    def starttls(self):
        if not self.args.starttls or self.encrypted:
            self.reply("502 5.5.1 Not offered")
            return
        self.reply("220 2.0.0 Ready to start TLS")
        self.conn = self.context.wrap_socket(self.conn, server_side=True)
        self.encrypted = True
        self.buffer = b""

    def store(self, data):
        record = {"from": self.sender, "to": self.recipients, "encrypted": self.encrypted,
                  "logged_in": self.logged_in, "data": base64.b64encode(data).decode()}
        with open(self.args.messages, "a") as f:
            f.write(json.dumps(record) + "\n")

    def run(self):
        if self.args.implicit:
            self.conn = self.context.wrap_socket(self.conn, server_side=True)
            self.encrypted = True
        self.reply("220 localhost ESMTP test server")
        while True:
            line = self.read_line()
            if line is None:
                return
            words = line.decode(errors="replace").split(" ")
            verb = words[0].upper()
            if verb in ("EHLO", "HELO"):
                self.ehlo()
            elif verb == "STARTTLS":
                self.starttls()
            elif verb == "AUTH":
                self.auth(words)
            elif verb == "MAIL":
                if self.args.auth and not self.logged_in:
                    self.reply("530 5.7.0 Authentication required")
                    continue
                self.sender = line.decode().split(":", 1)[1].split(" ")[0].strip("<>")
                self.recipients = []
                self.reply("250 2.1.0 Ok")
            elif verb == "RCPT":
                self.recipients.append(line.decode().split(":", 1)[1].strip().strip("<>"))
                self.reply("250 2.1.5 Ok")
            elif verb == "DATA":
                self.reply("354 End data with <CR><LF>.<CR><LF>")
                data = self.read_data()
                if data is None:
                    return
                self.store(data)
                self.reply("250 2.0.0 Ok: queued")
            elif verb == "RSET":
                self.reply("250 2.0.0 Ok")
            elif verb == "NOOP":
                self.reply("250 2.0.0 Ok")
            elif verb == "QUIT":
                self.reply("221 2.0.0 Bye")
                return
            else:
                self.reply("502 5.5.2 Command not recognized")


def serve(conn, args, context):
    try:
        if args.silent:
            time.sleep(120)
            return
        Session(conn, args, context).run()
    except (OSError, ssl.SSLError, ValueError, IndexError):
        pass
    finally:
        try:
            conn.close()
        except OSError:
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--messages", required=True)
    parser.add_argument("--wire")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--starttls", action="store_true")
    parser.add_argument("--implicit", action="store_true")
    parser.add_argument("--auth", action="store_true")
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--silent", action="store_true")
    args = parser.parse_args()
    context = None
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn, args, context), daemon=True).start()


if __name__ == "__main__":
    main()
