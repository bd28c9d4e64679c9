"""Loopback FTP server for the tests: one account on a folder, on a free port.

Run by serverhost.py: serve() writes "PORT <n>" on its line once listening, and ends when the line
closes, closing every connection it took.
With --tls CERTFILE it makes a self-signed certificate there and requires TLS (FTPS).
With --rate N the data channel moves at most N bytes a second both ways (a slow line).
With --logins FILE every password received is counted there (one line each, not the password).
With --no-rename the account may store files but not rename them.
With --drop-after N the first upload cuts the line (both channels reset) once N bytes arrived.
With --no-read the account may store files but not read them back (RETR refused).
With --no-delete the account may not delete files (DELE refused).
With --size-off N the answer to SIZE is the file's size plus N.
With --cut-read N the first download cuts the line (both channels reset) once N bytes went.
With --lose-rename-reply a rename is done and the line reset before its reply.
With --retr-reply REPLY every download (RETR) and size question (SIZE) is answered with that reply
(a "450 File busy." only for a name that holds a file).
With --empty-listing every listing (NLST, LIST) is empty, whatever the folder holds.
With --refuse CMD (STOR, RNTO or LIST; more than once) the server answers that command "550 Permission
denied." and does nothing: STOR before any byte moves, RNTO after RNFR was taken, LIST for every listing
(NLST, LIST, MLSD), while the folder is still entered (CWD) and its files read by name.
With --answer CMD=REPLY (more than once) the server answers that command with REPLY and does nothing;
LIST stands for every listing (NLST, LIST, MLSD); the reply CUT resets the line instead; a reply 421
closes the line after it; CONNECT stands for the greeting.
With --answers-file FILE the answers ("CMD=REPLY", one a line) are read from FILE at every command, so
a test changes them while the server runs; there the reply EMPTY to LIST is a listing of no names (226),
and "CMD>EARLIER=REPLY" answers CMD so once the server took EARLIER (on any line, since the answers
last changed): "MDTM>RNTO=..." answers MDTM one way before a rename and another after it.
There too "CMD:missing=REPLY" and "CMD:there=REPLY" answer CMD (SIZE, MDTM, RETR, DELE) so for a
name that holds no file, or one that does, and only so ("{path}" in REPLY stands for the name's path
from the top, as servers echo it, "{folder}" for its folder's); the reply MOVED to RNTO renames the file and moves it away at once
into the folder "preso" beside the answers file, out of the account's reach, as a distributor's
pickup takes each file as it gets its name,
and MOVED-AFTER renames it, answers "250 Rename successful." and moves it away before the next command;
MOVED-INTO:SUB renames it and moves it at once into the sub-folder SUB of its folder (made if missing),
as a pickup that files what it took into "elaborati".
There too the answers to SIZE, MDTM and RETR go by the name's form, as some servers answer: "EXT=.TXT .PART"
answers "550 Access is denied." to a name of any other extension, "MAXNAME=32" answers "553 File name too
long." to a longer name; and a name that holds no file is answered "550 File not found (request N)."
with "MISSING=counter" (N counting the questions), "550 STEM: not found" with "MISSING=stem" (the name
without its extension), "550 File not found (ticket WORD)." with "MISSING=ticket" (WORD random letters). A reply "DATA-RESET REPLY" is given, then the data line is reset before its TLS
handshake is done, as proftpd with mod_tls refuses a RETR.
With --abort-upload N the first upload is taken whole, then cut to N bytes (-1: kept whole) and answered
"426 Failure reading network stream.", as a server that lost the end of the data connection.
"""
import argparse
import os

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.ioloop import IOLoop
from pyftpdlib.servers import FTPServer

import answers as answers_file


class Line:
    """The server's line in its loop: when the client closes it, the loop closes everything it holds
    and ends."""

    def __init__(self, line, ioloop):
        self.line = line
        self.ioloop = ioloop
        self._fileno = line.fileno()
        ioloop.register(self._fileno, self, ioloop.READ)

    def readable(self):
        return True

    def writable(self):
        return False

    def handle_read_event(self):
        if not self.line.recv(4096):
            self.ioloop.close()

    def handle_close(self):
        self.ioloop.close()

    handle_error = handle_close

    def close(self):
        pass


def serve(argv, line):
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--user", required=True)
    ap.add_argument("--password", required=True)
    ap.add_argument("--tls")
    ap.add_argument("--rate", type=int, default=0)
    ap.add_argument("--logins")
    ap.add_argument("--no-rename", action="store_true")
    ap.add_argument("--drop-after", type=int, default=0)
    ap.add_argument("--no-read", action="store_true")
    ap.add_argument("--no-delete", action="store_true")
    ap.add_argument("--size-off", type=int, default=0)
    ap.add_argument("--cut-read", type=int, default=0)
    ap.add_argument("--lose-rename-reply", action="store_true")
    ap.add_argument("--retr-reply")
    ap.add_argument("--empty-listing", action="store_true")
    ap.add_argument("--refuse", action="append", default=[], choices=["STOR", "RNTO", "LIST"])
    ap.add_argument("--answer", action="append", default=[])
    ap.add_argument("--abort-upload", type=int)
    ap.add_argument("--answers-file")
    args = ap.parse_args(argv)

    class CountingAuthorizer(DummyAuthorizer):
        def validate_authentication(self, username, password, handler):
            if args.logins:
                with open(args.logins, "a") as f:
                    f.write("PASS tls=%s\n" % bool(getattr(handler, "_ssl_established", False)))
            return super().validate_authentication(username, password, handler)

    authorizer = CountingAuthorizer()
    perm = "elradfmwMT"
    for flag, right in ((args.no_rename, "f"), (args.no_read, "r"), (args.no_delete, "d")):
        if flag:
            perm = perm.replace(right, "")
    authorizer.add_user(args.user, args.password, args.root, perm=perm)
    # Classes of this server's own: what is set on them reaches no other server of the process.
    handler = type("AccountHandler", (FTPHandler,), {})
    if args.tls:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
        import selfsigned
        selfsigned.make(args.tls, args.tls + ".key")

        class HandshakingDTPHandler(TLS_DTPHandler):
            # A client (libcurl) starts the data channel's handshake before RETR or STOR; the
            # plain handler closes a data channel that is read before its transfer began.
            def readable(self):
                return self._ssl_accepting or super().readable()

        class HandshakingFTPHandler(TLS_FTPHandler):
            dtp_handler = HandshakingDTPHandler

        handler = HandshakingFTPHandler
        handler.certfile = args.tls
        handler.keyfile = args.tls + ".key"
        # pyftpdlib's data channel breaks under TLS 1.3 session tickets; 1.2 is what FTPS servers
        # commonly speak.
        from OpenSSL import SSL
        context = SSL.Context(SSL.TLS_METHOD)
        context.set_options(SSL.OP_NO_TLSv1_3)
        context.set_session_id(b"tarvek")
        context.use_certificate_chain_file(args.tls)
        context.use_privatekey_file(args.tls + ".key")
        handler.ssl_context = context
        handler.tls_control_required = True
        handler.tls_data_required = True
    if args.rate:
        from pyftpdlib.handlers import ThrottledDTPHandler

        class SlowDTPHandler(ThrottledDTPHandler):
            read_limit = args.rate
            write_limit = args.rate

        handler.dtp_handler = SlowDTPHandler
    if args.drop_after:
        import socket
        import struct

        dropped = []

        class DroppingDTPHandler(handler.dtp_handler):
            def handle_read(self):
                if self.receive and not dropped and self.tot_bytes_received >= args.drop_after:
                    dropped.append(True)
                    # A reset, not a goodbye: the client hears the line die mid-transfer.
                    for channel in (self, self.cmd_channel):
                        channel.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                                  struct.pack("ii", 1, 0))
                    self.cmd_channel.close()
                    return
                super().handle_read()

            handle_read_event = handle_read

        handler.dtp_handler = DroppingDTPHandler
    if args.cut_read:
        import socket
        import struct

        cut = []

        class CuttingDTPHandler(handler.dtp_handler):
            def send(self, data):
                if not self.receive and not cut:
                    room = args.cut_read - self.tot_bytes_sent
                    if room <= 0:
                        cut.append(True)
                        # A reset, not a goodbye: the client hears the line die mid-transfer.
                        for channel in (self, self.cmd_channel):
                            channel.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                                      struct.pack("ii", 1, 0))
                        self.cmd_channel.close()
                        return 0
                    data = data[:room]
                return super().send(data)

        handler.dtp_handler = CuttingDTPHandler
        # The file goes through send(), where it is cut, not through sendfile().
        handler.use_sendfile = False
    if args.size_off:
        class WrongSizeHandler(handler):
            def ftp_SIZE(self, path):
                try:
                    size = self.run_as_current_user(self.fs.getsize, path)
                except OSError as err:
                    self.respond("550 %s." % err.strerror)
                    return
                self.respond("213 %d" % (size + args.size_off))

        handler = WrongSizeHandler
    if args.lose_rename_reply:
        import socket
        import struct

        class LosingRenameHandler(handler):
            def ftp_RNTO(self, path):
                src = self._rnfr
                self._rnfr = None
                self.run_as_current_user(self.fs.rename, src, path)
                # Done, and the reply lost with the line.
                self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                self.close()

        handler = LosingRenameHandler
    if args.retr_reply:
        # A busy file is one that is there: a name that holds none is answered as the server does.
        busy = args.retr_reply.startswith("450")

        class RefusingHandler(handler):
            def ftp_RETR(self, file):
                if busy and not os.path.isfile(file):
                    return super().ftp_RETR(file)
                self.respond(args.retr_reply)

            def ftp_SIZE(self, path):
                if busy and not os.path.isfile(path):
                    return super().ftp_SIZE(path)
                self.respond(args.retr_reply)

        handler = RefusingHandler
    if args.empty_listing:
        class HidingHandler(handler):
            def ftp_NLST(self, path):
                self.push_dtp_data(b"", cmd="NLST")

            def ftp_LIST(self, path):
                self.push_dtp_data(b"", cmd="LIST")

        handler = HidingHandler
    if args.abort_upload is not None:
        aborted = []

        class AbortingDTPHandler(handler.dtp_handler):
            def handle_close(self):
                if not self.receive or aborted or self._closed:
                    return super().handle_close()
                aborted.append(True)
                name = self.file_obj.name
                self._resp = ("426 Failure reading network stream.", lambda *a, **k: None)
                self.close()
                if args.abort_upload >= 0:
                    os.truncate(name, min(args.abort_upload, os.path.getsize(name)))

        handler.dtp_handler = AbortingDTPHandler
    answers = [("LIST", "550 Permission denied.") for _ in args.refuse if _ == "LIST"]
    answers += [(name, "550 Permission denied.") for name in args.refuse if name != "LIST"]
    answers += [tuple(a.split("=", 1)) for a in args.answer]
    listings = ["LIST", "NLST", "MLSD"]

    def give(self, command, reply):
        import socket
        import struct

        if command == "RNTO":
            self._rnfr = None
        if reply == "CUT":
            # A reset, not a goodbye: the client hears the line die.
            self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.close()
            return
        if reply == "EMPTY" and command in listings:
            self.push_dtp_data(b"", cmd=command)
            return
        if reply.startswith("DATA-RESET "):
            # The refusal, then the data line reset before its TLS handshake is done (proftpd with
            # mod_tls refusing a RETR).
            self.respond(reply[len("DATA-RESET "):])
            for channel in (self.data_channel, self._dtp_acceptor):
                if channel is not None and channel.socket is not None:
                    channel.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                    channel.close()
            return
        self.respond(reply)
        if reply.startswith("421"):
            self.close_when_done()

    greeting = dict(answers).get("CONNECT")
    if answers:
        methods = {}
        for name, reply in answers:
            for command in (listings if name == "LIST" else [name]):
                def answer(self, *_, command=command, reply=reply):
                    give(self, command, reply)
                methods["ftp_" + command] = answer
        handler = type("AnsweringHandler", (handler,), methods)
    if args.answers_file or greeting:
        # The commands taken since the answers last changed, on every line.
        taken = set()
        last = [None]
        # Files renamed whose pickup comes before the next command.
        picked = []
        # The questions a server that counts them has answered.
        counted = [0]

        def by_form(now, cmd, path, held):
            name = os.path.basename(path)
            if "EXT" in now and os.path.splitext(name)[1].upper() not in now["EXT"].upper().split():
                return "550 Access is denied."
            if "MAXNAME" in now and len(name) > int(now["MAXNAME"]):
                return "553 File name too long."
            if held or cmd not in ("SIZE", "MDTM", "RETR"):
                return None
            if now.get("MISSING") == "counter":
                counted[0] += 1
                return "550 File not found (request %d)." % counted[0]
            if now.get("MISSING") == "stem":
                return "550 %s: not found" % os.path.splitext(name)[0]
            if now.get("MISSING") == "ticket":
                import random
                import string
                ticket = "".join(random.choice(string.ascii_lowercase) for _ in range(8))
                return "550 File not found (ticket %s)." % ticket
            return None

        def pick(path):
            away = os.path.join(os.path.dirname(os.path.abspath(args.answers_file)), "preso")
            os.makedirs(away, exist_ok=True)
            target = os.path.join(away, os.path.basename(path))
            n = 0
            while os.path.exists(target):
                n += 1
                target = os.path.join(away, "%s.%d" % (os.path.basename(path), n))
            os.rename(path, target)

        def scripted():
            now = answers_file.read(args.answers_file)
            if now != last[0]:
                taken.clear()
                last[0] = now
            return now

        class ScriptedHandler(handler):
            def handle(self):
                reply = scripted().get("CONNECT", greeting)
                if reply is None:
                    return super().handle()
                self.on_connect()
                give(self, "CONNECT", reply)

            def process_command(self, cmd, *a, **k):
                while picked:
                    pick(picked.pop())
                now = scripted()
                key = "LIST" if cmd in listings else cmd
                after = [now[key + ">" + done] for done in sorted(taken) if key + ">" + done in now]
                reply = after[0] if after else now.get(key, now.get(cmd))
                if cmd in ("SIZE", "MDTM", "RETR", "DELE") and a:
                    held = os.path.isfile(a[0])
                    named = now.get(cmd + (":there" if held else ":missing"))
                    if named is not None:
                        reply = named.replace("{path}", self.fs.fs2ftp(a[0])).replace(
                            "{folder}", self.fs.fs2ftp(os.path.dirname(a[0])))
                    if cmd != "DELE":
                        reply = by_form(now, cmd, a[0], held) or reply
                taken.add(cmd)
                into = reply.startswith("MOVED-INTO:") if reply else False
                if cmd == "RNTO" and (reply in ("MOVED", "MOVED-AFTER") or into) and self._rnfr:
                    source, self._rnfr = self._rnfr, None
                    os.rename(source, a[0])
                    if into:
                        sub = os.path.join(os.path.dirname(a[0]), reply.split(":", 1)[1])
                        os.makedirs(sub, exist_ok=True)
                        os.rename(a[0], os.path.join(sub, os.path.basename(a[0])))
                    elif reply == "MOVED":
                        pick(a[0])
                    else:
                        picked.append(a[0])
                    self._last_response = ""
                    self.respond("250 Rename successful.")
                    return
                if reply is None:
                    return super().process_command(cmd, *a, **k)
                self._last_response = ""
                give(self, cmd, reply)

        handler = ScriptedHandler
    handler.authorizer = authorizer
    handler.auth_failed_timeout = 0
    handler.banner = "tarvek test server ready"
    ioloop = IOLoop()
    try:
        server = FTPServer(("127.0.0.1", 0), handler, ioloop=ioloop)
        Line(line, ioloop)
        line.sendall(b"PORT %d\n" % server.address[1])
        ioloop.loop()
    finally:
        ioloop.close()
