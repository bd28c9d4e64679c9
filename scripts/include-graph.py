#!/usr/bin/python3
"""Which folder of src/ includes which: the graph of the #include lines between folders.

Prints one line per folder with the folders its sources include. With --check it prints nothing
and fails (exit 1), naming the includes, when two folders include each other or the includes go
round a longer circle, at any depth (src/terminals and src/terminals/engine are two folders), and
when a work area includes one that CMakeLists.txt lists after it (TARVEK_AREAS).
"""

import os
import re
import sys
from collections import defaultdict

USAGE = "usage: scripts/include-graph.py [--check] [--depth N]"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
BASE = ["platform", "database", "core"]


def folder(path, depth):
    parts = path.split("/")[:-1]
    return "/".join(parts[:depth]) if depth else "/".join(parts)


def graph(src, depth):
    """Folder -> folder -> the include lines that join them (source -> header)."""
    edges = defaultdict(lambda: defaultdict(list))
    for here, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(here, name), src)
            with open(os.path.join(here, name), encoding="utf-8", errors="replace") as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if not m or not os.path.exists(os.path.join(src, m.group(1))):
                        continue
                    a, b = folder(path, depth), folder(m.group(1), depth)
                    if a != b:
                        edges[a][b].append(f"{path} -> {m.group(1)}")
    return edges


def circles(edges):
    """The strongly connected components of more than one folder (Tarjan)."""
    index, low, stack, on, out = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in edges.get(v, {}):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while True:
                w = stack.pop()
                on.discard(w)
                part.append(w)
                if w == v:
                    break
            if len(part) > 1:
                out.append(sorted(part))

    for v in sorted(set(edges) | {w for e in edges.values() for w in e}):
        if v not in index:
            visit(v)
    return out


def declared_areas(root):
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        m = re.search(r"set\(TARVEK_AREAS\s+([^)]*)\)", f.read())
    return m.group(1).split() if m else []


def main(argv):
    check, depth = False, 0
    args = iter(argv)
    for a in args:
        if a in ("-h", "--help"):
            print(USAGE)
            return 0
        if a == "--check":
            check = True
        elif a == "--depth":
            value = next(args, "")
            if not value.isdigit():
                print(f"scripts/include-graph.py: --depth takes a number", file=sys.stderr)
                print(USAGE, file=sys.stderr)
                return 2
            depth = int(value)
        else:
            print(f"scripts/include-graph.py: unknown option {a}", file=sys.stderr)
            print(USAGE, file=sys.stderr)
            return 2
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    src = os.path.join(root, "src")
    edges = graph(src, depth)
    if not check:
        for a in sorted(edges):
            print(f"{a} -> {' '.join(sorted(edges[a]))}")
        return 0

    faults = []
    for part in circles(edges):
        faults.append("these folders include each other: " + " ".join(part))
        for a in part:
            for b in part:
                faults.extend("  " + line for line in edges[a].get(b, []))
    order = BASE + declared_areas(root)
    rank = {name: i for i, name in enumerate(order)}
    top = graph(src, 1)
    for a in sorted(top):
        if a not in rank:
            faults.append(f"src/{a} is in no layer: name it in TARVEK_AREAS (CMakeLists.txt)")
            continue
        for b in sorted(top[a]):
            if b in rank and rank[b] > rank[a]:
                faults.append(f"src/{a} includes src/{b}, a layer above it:")
                faults.extend("  " + line for line in top[a][b])
    for line in faults:
        print(line, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
