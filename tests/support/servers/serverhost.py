"""Serves the loopback servers of one test process, each on a thread of its own in this one process,
so that a server costs a listening socket and a thread: the interpreter and the servers' modules
load once per test process, and no process is made or ended per server.

Takes connections on the listening Unix socket it is handed as file descriptor 3; ends when its
standard input closes, closing whatever servers are left. A client sends one line, a JSON list: the
script's name ("ftpserver.py", "smtpserver.py"), then its arguments. That script's serve() then
runs on a new thread with the connection as its line: it writes "PORT <n>" there, and when the client
closes the line it closes its listener and every connection it took (as a process of its own would
have as it ended), then the line. A server that cannot start writes why on the line and closes it.
Each server keeps what it is told and what it took in objects of its own: nothing one leaves behind
reaches the next.
"""
import json
import os
import select
import socket
import sys
import threading
import traceback


def run(script, arguments, line):
    try:
        script.serve(arguments, line)
    except BaseException:
        try:
            line.sendall(traceback.format_exc().encode())
        except OSError:
            pass
    finally:
        line.close()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, here)
    import logging
    logging.disable(logging.CRITICAL)
    import ftpserver
    import smtpserver
    scripts = {"ftpserver.py": ftpserver, "smtpserver.py": smtpserver}

    listener = socket.socket(fileno=3)
    while True:
        ready, _, _ = select.select([listener, 0], [], [])
        if 0 in ready and not os.read(0, 4096):
            break
        if listener not in ready:
            continue
        line, _ = listener.accept()
        try:
            with line.makefile("rb") as request:
                name, *arguments = json.loads(request.readline())
            script = scripts[name]
        except (ValueError, KeyError, OSError):
            try:
                line.sendall(traceback.format_exc().encode())
            except OSError:
                pass
            line.close()
            continue
        threading.Thread(target=run, args=(script, arguments, line), daemon=True).start()
    # The test process is ending: the servers its tests never closed end with it.
    sys.stdout.flush()
    os._exit(0)


if __name__ == "__main__":
    main()
