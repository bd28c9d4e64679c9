"""Loopback FTP server for the tests: one account on a folder, on a free port.

Prints "PORT <n>" once listening; ends when its standard input closes.
With --tls CERTFILE it makes a self-signed certificate there and requires TLS (FTPS).
With --rate N the data channel moves at most N bytes a second both ways (a slow line).
With --no-rename the account may store files but not rename them.
"""
import argparse
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--user", required=True)
    ap.add_argument("--password", required=True)
    ap.add_argument("--tls")
    ap.add_argument("--rate", type=int, default=0)
    ap.add_argument("--no-rename", action="store_true")
    args = ap.parse_args()

    authorizer = DummyAuthorizer()
    perm = "elradfmwMT".replace("f", "") if args.no_rename else "elradfmwMT"
    authorizer.add_user(args.user, args.password, args.root, perm=perm)
    handler = FTPHandler
    if args.tls:
        from pyftpdlib.handlers import TLS_FTPHandler
        import selfsigned
        selfsigned.make(args.tls, args.tls + ".key")
        handler = TLS_FTPHandler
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
        ThrottledDTPHandler.read_limit = args.rate
        ThrottledDTPHandler.write_limit = args.rate
        handler.dtp_handler = ThrottledDTPHandler
    handler.authorizer = authorizer
    handler.auth_failed_timeout = 0
    handler.banner = "tarvek test server ready"
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.address[1], flush=True)

    def watch_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import logging
    logging.disable(logging.CRITICAL)
    main()
