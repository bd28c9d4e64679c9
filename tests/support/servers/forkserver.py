"""Starts the loopback servers of one test process as forks of itself, so that the interpreter and
the servers' modules load once per test process instead of once per server.

Takes connections on the listening Unix socket it is handed as file descriptor 3; ends when its
standard input closes, once the servers it started have ended (two seconds at most). A client sends
one line, a JSON list: the script's name ("ftpserver.py", "smtpserver.py"), then its arguments. A fork then runs that
script's main() with the connection as its standard input and output, as if it had been started
alone: it prints "PORT <n>" there and ends when the client closes the connection. A server that
cannot start writes why on the connection and closes it.
"""
import gc
import json
import os
import select
import signal
import socket
import sys
import traceback


def serve(connection, scripts):
    try:
        request = connection.makefile("rb").readline()
        os.dup2(connection.fileno(), 0)
        os.dup2(connection.fileno(), 1)
        connection.close()
        script, *arguments = json.loads(request)
        sys.argv = [script] + arguments
        scripts[script].main()
    except BaseException:
        sys.stdout.write(traceback.format_exc())
        sys.stdout.flush()
        os._exit(1)
    os._exit(0)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, here)
    import logging
    logging.disable(logging.CRITICAL)
    import answers
    import ftpserver
    import smtpserver
    smtpserver.answers_file = answers
    # What the servers import as they start, TLS included.
    import pyftpdlib.authorizers
    import pyftpdlib.handlers
    import pyftpdlib.servers
    import selfsigned
    scripts = {"ftpserver.py": ftpserver, "smtpserver.py": smtpserver}
    # What is loaded stays out of the forks' collections, so their pages stay shared.
    gc.collect()
    gc.freeze()

    listener = socket.socket(fileno=3)

    def reap(*_):
        # Each server is waited for here, so its processor time counts with the test's.
        try:
            while os.waitpid(-1, os.WNOHANG)[0] > 0:
                pass
        except ChildProcessError:
            pass

    signal.signal(signal.SIGCHLD, reap)
    while True:
        ready, _, _ = select.select([listener, 0], [], [])
        if 0 in ready and not os.read(0, 4096):
            break
        if listener not in ready:
            continue
        connection, _ = listener.accept()
        if os.fork() == 0:
            listener.close()
            signal.signal(signal.SIGCHLD, signal.SIG_DFL)
            serve(connection, scripts)
        connection.close()
    listener.close()
    signal.signal(signal.SIGCHLD, signal.SIG_DFL)

    def give_up(*_):
        raise TimeoutError

    # The servers end as their lines close; one its test never closed ends with the test's process,
    # which is not kept waiting for it.
    signal.signal(signal.SIGALRM, give_up)
    signal.alarm(2)
    try:
        while True:
            os.waitpid(-1, 0)
    except (ChildProcessError, TimeoutError):
        pass


if __name__ == "__main__":
    main()
