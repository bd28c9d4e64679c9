#!/usr/bin/env python3
"""Writes tests/case-costs.txt from a run's gtest reports (scripts/test-times.sh --write-costs).

usage: scripts/case-costs.py REPORTS_FOLDER COSTS_FILE

Binaries the run did not report keep their lines. A case of a second or more has a line of
its own; a table of more than ten rows one line for its rows; the rest of a suite one line for
them all ("Suite.*"), so the file stays short and says where the time goes.
"""
import glob
import json
import os
import sys

OWN_LINE = 1.0
TABLE_ROWS = 10

HEADER = """\
# What each test case costs, in gtest's seconds, measured by scripts/test-times.sh --write-costs
# (the run's load is in the line below). tests/entries.py packs each binary's cases into ctest
# entries by these costs. One line a case, "binary Suite.Case seconds"; or for many at once:
#   binary Prefix/Suite.Case/* seconds   the rows of a table not named on a line of their own
#   binary Suite.* seconds               the cases of a suite named on no other line
# A case that no line covers counts one second, so a new case needs no change here.
"""


def seconds(text):
    return float(text.rstrip("s") or 0)


def measured(folder):
    """binary -> {case: seconds} from the gtest reports of one run (one per ctest entry)."""
    binaries = {}
    for path in glob.glob(os.path.join(folder, "*.json")):
        binary = os.path.basename(path)[: -len(".json")].split("@")[0]
        try:
            report = json.load(open(path, encoding="utf-8"))
        except ValueError:
            continue
        cases = binaries.setdefault(binary, {})
        for suite in report.get("testsuites", []):
            for test in suite.get("testsuite", []):
                if test.get("status") == "RUN":
                    cases[suite["name"] + "." + test["name"]] = seconds(test.get("time", "0s"))
    return binaries


def lines_of(binary, cases):
    tables, suites = {}, {}
    for case, t in cases.items():
        suite, _, test = case.partition(".")
        if "/" in test:
            tables.setdefault(suite + "." + test.rpartition("/")[0], []).append(case)
        suites.setdefault(suite, []).append(case)
    lines, grouped = [], set()
    for table, rows in sorted(tables.items()):
        if len(rows) > TABLE_ROWS:
            lines.append((table + "/*", sum(cases[c] for c in rows)))
            grouped.update(rows)
    for suite, members in sorted(suites.items()):
        rest, count = 0.0, 0
        for case in members:
            if case in grouped:
                continue
            if cases[case] >= OWN_LINE:
                lines.append((case, cases[case]))
            else:
                rest += cases[case]
                count += 1
        if count:
            lines.append((suite + ".*", rest))
    return [f"{binary} {name} {t:.2f}" for name, t in sorted(lines)]


def main():
    usage = __doc__.split("\n\n")[1]
    args = sys.argv[1:]
    if args in (["-h"], ["--help"]):
        print(usage)
        return
    for a in args:
        if a.startswith("-"):
            print(f"scripts/case-costs.py: unknown option {a}\n{usage}", file=sys.stderr)
            sys.exit(2)
    if len(args) != 2 or not os.path.isdir(args[0]):
        # Nothing is written without a run's reports to write from.
        print(usage, file=sys.stderr)
        sys.exit(2)
    folder, path = args
    binaries = measured(folder)
    kept = []
    if os.path.exists(path):
        kept = [line.rstrip("\n") for line in open(path, encoding="utf-8")
                if not line.startswith("#") and line.split() and line.split()[0] not in binaries]
    load = ""
    if os.path.exists(os.path.join(folder, "..", "load")):
        loads = sorted(float(x) for x in open(os.path.join(folder, "..", "load")).read().split())
        if loads:
            load = f"# Measured at a load of {loads[0]:.1f} to {loads[-1]:.1f}.\n"
    body = kept + [line for b in sorted(binaries) for line in lines_of(b, binaries[b])]
    with open(path, "w", encoding="utf-8") as out:
        out.write(HEADER + load + "\n".join(sorted(body)) + "\n")


if __name__ == "__main__":
    main()
