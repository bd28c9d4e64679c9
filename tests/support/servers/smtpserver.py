"""Loopback SMTP server for the tests, on a free port.

Every mail accepted is written to the output folder as N.json: sender, recipients, subject,
body and attachments (name, base64 content), before the server answers 250.
Prints "PORT <n>" once listening; ends when its standard input closes.
--user/--password require a login; --tls CERTFILE makes a self-signed certificate and offers
STARTTLS (and then requires it); recipients containing "rifiuta" are refused. Every login
attempt is counted in the output folder's logins.txt (one line each, not the password).
--lose-reply takes each mail whole (written as above) and then resets the line before answering:
the client sent the whole mail and never hears that it was accepted.
--refuse-data takes each mail whole and answers it with a permanent refusal ("554 5.6.0 Messaggio
respinto"), writing nothing.
"""
import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import socket
import ssl
import struct
import sys
import threading

from aiosmtpd.smtp import SMTP, AuthResult


class Handler:
    def __init__(self, outdir, lose_reply=False, refuse_data=False):
        self.outdir = outdir
        self.lose_reply = lose_reply
        self.refuse_data = refuse_data
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if "rifiuta" in address:
            return "550 5.1.1 Destinatario rifiutato: %s" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.refuse_data:
            return "554 5.6.0 Messaggio respinto"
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--user")
    ap.add_argument("--password")
    ap.add_argument("--tls")
    ap.add_argument("--lose-reply", action="store_true")
    ap.add_argument("--refuse-data", action="store_true")
    args = ap.parse_args()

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

    handler = Handler(args.out, args.lose_reply, args.refuse_data)
    loop = asyncio.new_event_loop()

    def factory():
        return SMTP(handler,
                    hostname="tarvek-test",
                    tls_context=tls_context,
                    require_starttls=bool(args.tls),
                    authenticator=authenticate if args.user else None,
                    auth_required=bool(args.user),
                    auth_require_tls=bool(args.tls))

    server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", 0))
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)

    def watch_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    loop.run_forever()


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    main()
