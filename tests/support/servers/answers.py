"""The scripted answers of a test server read from its answers file: "CMD=REPLY", one a line."""


def read(path):
    found = {}
    if not path:
        return found
    try:
        with open(path) as f:
            for line in f:
                if "=" in line:
                    name, reply = line.rstrip("\r\n").split("=", 1)
                    found[name] = reply
    except OSError:
        pass
    return found
