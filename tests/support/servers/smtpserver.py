"""Loopback SMTP server for the tests, on a free port.

Every mail accepted is written to the output folder as N.json: sender, recipients, subject,
body and attachments (name, base64 content), before the server answers 250.
Run by serverhost.py: serve() writes "PORT <n>" on its line once listening, and ends when the line
closes, closing every connection it took.
--user/--password require a login; --tls CERTFILE makes a self-signed certificate and offers
STARTTLS (and then requires it); recipients containing "rifiuta" are refused. Every login
attempt is counted in the output folder's logins.txt (one line each, not the password).
--lose-reply takes each mail whole (written as above) and then resets the line before answering:
the client sent the whole mail and never hears that it was accepted.
--refuse-data takes each mail whole and answers it with a permanent refusal ("554 5.6.0 Messaggio
respinto"), writing nothing.
--answer CMD=REPLY (more than once) answers that command (EHLO, MAIL, RCPT, DATA...) with REPLY and does
nothing else; CONNECT stands for the greeting, END for the reply to a whole message (taken, not written);
the reply CUT resets the line instead; a reply 421 closes the line after it. --answers-file FILE holds
such answers, one a line, read at every command, so a test changes them while the server runs.
"""
import argparse
import asyncio
import base64
import email
import email.policy
import functools
import json
import os
import socket
import ssl
import struct

from aiosmtpd.smtp import SMTP, AuthResult

import answers as answers_file


class Answers:
    """The scripted answers: those given at the start, then those of the file, read each time."""

    def __init__(self, given, path):
        self.given = dict(a.split("=", 1) for a in given)
        self.path = path

    def get(self, command):
        found = dict(self.given)
        found.update(answers_file.read(self.path))
        return found.get(command)


def reset(transport):
    # A reset, not a goodbye: the client hears the line die.
    sock = transport.get_extra_info("socket")
    if sock is not None:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    transport.abort()


class ScriptedSMTP(SMTP):
    def __init__(self, answers, lines, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.answers = answers
        self.lines = lines
        self.greeted = False
        for name, method in list(self._smtp_methods.items()):
            self._smtp_methods[name] = self.scripted(name, method)

    # The clients' lines as they came (under TLS, the line below it), closed with the server.
    def connection_made(self, transport):
        if self._original_transport is None:
            self.lines.add(transport)
        super().connection_made(transport)

    def connection_lost(self, error):
        self.lines.discard(self._original_transport or self.transport)
        super().connection_lost(error)

    def scripted(self, name, method):
        @functools.wraps(method)
        async def run(arg):
            reply = self.answers.get(name)
            if reply is None:
                return await method(arg)
            await self.answer(reply)
        return run

    async def answer(self, reply):
        if reply == "CUT":
            reset(self.transport)
            return
        await self.say(reply)

    async def say(self, status):
        await super().push(status)
        if isinstance(status, str) and status.startswith("421"):
            self.transport.close()

    async def push(self, status):
        if not self.greeted:
            self.greeted = True
            reply = self.answers.get("CONNECT")
            if reply is not None:
                await self.answer(reply)
                return
        await self.say(status)


class Handler:
    def __init__(self, outdir, lose_reply=False, refuse_data=False, answers=None):
        self.outdir = outdir
        self.lose_reply = lose_reply
        self.refuse_data = refuse_data
        self.answers = answers
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if "rifiuta" in address:
            return "550 5.1.1 Destinatario rifiutato: %s" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.refuse_data:
            return "554 5.6.0 Messaggio respinto"
        end = self.answers.get("END") if self.answers else None
        if end == "CUT":
            reset(server.transport)
            return "250 Message accepted"
        if end is not None:
            return end
        msg = email.message_from_bytes(envelope.original_content or envelope.content,
                                       policy=email.policy.default)
        body = msg.get_body(preferencelist=("plain",))
        record = {
            "from": envelope.mail_from,
            "to": envelope.rcpt_tos,
            "subject": str(msg["subject"]),
            "headerFrom": str(msg["from"]),
            "body": body.get_content() if body is not None else "",
            "tls": session.ssl is not None,
            "login": session.authenticated,
            "attachments": [
                {"name": part.get_filename(),
                 "data": base64.b64encode(part.get_payload(decode=True)).decode()}
                for part in msg.iter_attachments()
            ],
        }
        self.count += 1
        path = os.path.join(self.outdir, "%d.json" % self.count)
        with open(path + ".tmp", "w") as f:
            json.dump(record, f)
        os.replace(path + ".tmp", path)
        if self.lose_reply:
            # A reset, not a goodbye: the client hears the line die where the reply should be.
            sock = server.transport.get_extra_info("socket")
            if sock is not None:
                sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            server.transport.abort()
        return "250 Message accepted"


def serve(argv, line):
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--user")
    ap.add_argument("--password")
    ap.add_argument("--tls")
    ap.add_argument("--lose-reply", action="store_true")
    ap.add_argument("--refuse-data", action="store_true")
    ap.add_argument("--answer", action="append", default=[])
    ap.add_argument("--answers-file")
    args = ap.parse_args(argv)
    answers = Answers(args.answer, args.answers_file)

    def authenticate(server, session, envelope, mechanism, auth_data):
        with open(os.path.join(args.out, "logins.txt"), "a") as f:
            f.write("AUTH tls=%s\n" % (session.ssl is not None))
        ok = (auth_data.login.decode() == args.user and auth_data.password.decode() == args.password)
        return AuthResult(success=ok, handled=False)

    tls_context = None
    if args.tls:
        import selfsigned
        selfsigned.make(args.tls, args.tls + ".key")
        tls_context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls_context.load_cert_chain(args.tls, args.tls + ".key")

    handler = Handler(args.out, args.lose_reply, args.refuse_data, answers)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    lines = set()

    def factory():
        return ScriptedSMTP(answers,
                    lines,
                    handler,
                    loop=loop,
                    hostname="tarvek-test",
                    tls_context=tls_context,
                    require_starttls=bool(args.tls),
                    authenticator=authenticate if args.user else None,
                    auth_required=bool(args.user),
                    auth_require_tls=bool(args.tls))

    def closed():
        # The client closed the line: the listener and every connection go, as a process ending.
        try:
            if line.recv(4096):
                return
        except OSError:
            pass
        loop.remove_reader(line.fileno())
        server.close()
        for transport in list(lines):
            transport.abort()
        loop.stop()

    try:
        server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", 0))
        loop.add_reader(line.fileno(), closed)
        line.sendall(b"PORT %d\n" % server.sockets[0].getsockname()[1])
        loop.run_forever()
        left = asyncio.all_tasks(loop)
        for task in left:
            task.cancel()
        loop.run_until_complete(asyncio.gather(*left, return_exceptions=True))
    finally:
        loop.close()
