#!/usr/bin/env python3
"""Writes the ctest entries of one test binary (run after each build of it).

The cases whose name says "LibreOffice" run each in an entry of their own, with the label
"office". Every other case goes into entries of about TARGET seconds by its measured cost
(tests/case-costs.txt, written by scripts/test-times.sh --write-costs): longest first, each into
the entry with the least so far, so that no entry waits on two slow neighbours. A case the costs
do not know counts DEFAULT seconds, so a new case needs no hand step. Each entry names its cases
with --gtest_filter: a whole suite as "Suite.*", a whole table as "Prefix/Suite.Case/*", a table
too long for one entry in parts by the last digits of its rows ("Prefix/Suite.Case/*3"), so the
command line stays short whatever a table's rows. Before it writes, it checks that the entries'
filters take every case of the binary exactly once, by gtest's own rules of a filter.
"""
import argparse
import math
import os
import re
import subprocess
import sys

DEFAULT = 1.0


def listing(exe):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    out = subprocess.run([exe, "--gtest_list_tests"], env=env, check=True, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True).stdout
    cases, suite = [], None
    for line in out.split("\n"):
        line = re.sub(r" *#.*$", "", line)
        if re.match(r"^[^ ].*\.$", line):
            suite = line[:-1]
        elif line.startswith("  ") and line.strip() and suite is not None:
            cases.append(suite + "." + line.strip())
    return cases


def read_costs(path, binary):
    """name -> seconds for the binary (tests/case-costs.txt tells the forms of a name)."""
    costs = {}
    if not os.path.exists(path):
        return costs
    for line in open(path, encoding="utf-8"):
        fields = line.split()
        if len(fields) == 3 and not line.startswith("#") and fields[0] == binary:
            costs[fields[1]] = float(fields[2])
    return costs


def table_of(case):
    """"P/S.C/7" -> ("P/S.C", "7") for a row of a parameterised table, else None."""
    suite, _, test = case.partition(".")
    if "/" in test:
        name, _, row = test.rpartition("/")
        return suite + "." + name, row
    return None


def costs_of(cases, known):
    """Each case's seconds: its own line; else its share of its table's line ("P/S.C/*", the rows
    not named on their own), else of its suite's ("S.*", the cases named nowhere else); else the
    default."""
    tables, suites = {}, {}
    for case in cases:
        table = table_of(case)
        if table:
            tables.setdefault(table[0], []).append(case)
        suites.setdefault(case.partition(".")[0], []).append(case)
    share = {}
    for case in cases:
        table = table_of(case)
        if case in known:
            continue
        group = table[0] + "/*" if table and table[0] + "/*" in known else case.partition(".")[0] + ".*"
        share.setdefault(group, []).append(case)
    cost = {}
    for case in cases:
        cost[case] = known.get(case, DEFAULT)
    for group, members in share.items():
        for case in members:
            cost[case] = known[group] / len(members) if group in known else DEFAULT
    for case in cases:
        if "DISABLED_" in case:
            cost[case] = 0.0  # run only as another case's child
    return cost, tables, suites


def residue_patterns(table, digits, residue):
    """The filter patterns that take exactly the rows of a table whose number ends in the residue
    (mod 10**digits): "T/*07" takes 107, 207, ...; row 7 itself needs "T/7"."""
    text = str(residue).zfill(digits)
    patterns = [f"{table}/*{text}"]
    if len(text) > 1 and text.startswith("0"):
        patterns.append(f"{table}/{residue}")
    return patterns


def items_of(cases, cost, tables, target):
    """What is packed: (seconds, [cases], [patterns]). A table that costs more than an entry and
    whose rows are numbered 0..n-1 goes in parts by its rows' last digits; any other case alone."""
    items, parted = [], set()
    for table, rows in tables.items():
        total = sum(cost[c] for c in rows)
        numbers = sorted(int(table_of(c)[1]) for c in rows if table_of(c)[1].isdigit())
        if total <= target or numbers != list(range(len(rows))):
            continue
        digits = 1 if total / 10 <= target or len(rows) <= 10 else 2
        by_residue = {}
        for c in rows:
            by_residue.setdefault(int(table_of(c)[1]) % 10**digits, []).append(c)
        for residue, members in by_residue.items():
            items.append((sum(cost[c] for c in members), members,
                          residue_patterns(table, digits, residue)))
        parted.add(table)
    for case in cases:
        table = table_of(case)
        if not (table and table[0] in parted):
            items.append((cost[case], [case], [case]))
    return items


def pack(items, target):
    total = sum(item[0] for item in items)
    count = max(1, math.ceil(total / target))
    entries = [[0.0, [], []] for _ in range(count)]
    for seconds, members, patterns in sorted(items, key=lambda i: (-i[0], i[1][0])):
        entry = min(entries, key=lambda e: e[0])
        entry[0] += seconds
        entry[1].extend(members)
        entry[2].extend(patterns)
    return [e for e in entries if e[1]]


def shortened(members, patterns, tables, suites):
    """An entry's patterns with each whole table and whole suite it holds named by a wildcard."""
    held = set(members)
    whole_suites = {s for s, cs in suites.items() if held.issuperset(cs)}
    whole_tables = {t for t, cs in tables.items() if held.issuperset(cs)}
    out = [s + ".*" for s in sorted(whole_suites)]
    for t in sorted(whole_tables):
        if t.partition(".")[0] not in whole_suites:
            out.append(t + "/*")
    for p in patterns:
        suite = p.partition(".")[0]
        table = table_of(p) if "*" not in p else (p.rpartition("/")[0], None)
        if suite in whole_suites or (table and table[0] in whole_tables):
            continue
        out.append(p)
    return out


def gtest_regex(patterns):
    # gtest's filter: "*" any text, "?" any one character, everything else itself.
    return re.compile("(?:" + "|".join("".join(".*" if ch == "*" else "." if ch == "?" else re.escape(ch)
                                               for ch in p) for p in patterns) + r")\Z")


def gtest_matcher(text):
    """A --gtest_filter's value as gtest reads it: patterns, then "-" and the ones left out."""
    positive, _, negative = text.partition("-")
    take = gtest_regex(positive.split(":") if positive else ["*"])
    leave = gtest_regex(negative.split(":")) if negative else None
    return lambda case: bool(take.match(case)) and not (leave and leave.match(case))


def check(cases, filters):
    """Every case taken by exactly one entry."""
    matchers = [gtest_matcher(f) for f in filters]
    wrong = []
    for case in cases:
        taken = sum(1 for m in matchers if m(case))
        if taken != 1:
            wrong.append(f"{case} ({taken} entries)")
    return wrong


def drifted(measured, costs, factor, floor):
    """The binaries whose measured seconds are more than FACTOR times their costs, or less than their
    costs over FACTOR, where the larger of the two is FLOOR seconds or more (below it a binary fits
    one entry either way): [(binary, measured, costs)], longest first."""
    out = []
    for binary, seconds in measured.items():
        cost = costs.get(binary, 0.0)
        if max(seconds, cost) >= floor and (seconds > cost * factor or cost > seconds * factor):
            out.append((binary, seconds, cost))
    return sorted(out, key=lambda d: -max(d[1], d[2]))


def main():
    parser = argparse.ArgumentParser()
    for option in ("exe", "name", "out", "environment", "keyring", "costs"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--target", type=float, default=20.0)
    args = parser.parse_args()

    cases = listing(args.exe)
    office = [c for c in cases if "LibreOffice" in c]
    rest = [c for c in cases if "LibreOffice" not in c]
    cost, tables, suites = costs_of(rest, read_costs(args.costs, args.name))
    for c in office:
        suites.setdefault(c.partition(".")[0], []).append(c)
    entries = pack(items_of(rest, cost, tables, args.target), args.target) if rest else []
    if len(entries) == 1:
        # One entry: the binary's every case but the office ones.
        named = [(args.name, "-" + ":".join(office) if office else "*")]
    else:
        named = [(f"{args.name}/{n}of{len(entries)}", ":".join(shortened(members, patterns, tables, suites)))
                 for n, (_, members, patterns) in enumerate(entries, 1)]
    wrong = check(cases, [f for _, f in named] + office)
    if wrong:
        sys.exit(f"{args.name}: the entries do not take every case once: " + ", ".join(wrong[:20]))

    environment = ";".join(args.environment.split("|"))
    # A new D-Bus session and keyring, also when ctest itself runs inside one.
    run = f"/usr/bin/env -u TARVEK_KEYRING_SESSION [=[{args.keyring}]=] -- [=[{args.exe}]=]"
    content = []

    def add(entry, gtest_filter, extra):
        content.append(f"add_test([=[{entry}]=] {run} [=[--gtest_filter={gtest_filter}]=])\n"
                       f"set_tests_properties([=[{entry}]=] PROPERTIES ENVIRONMENT "
                       f"\"{environment};TARVEK_TEST_ENTRY={entry}\" {extra})\n")

    for entry, gtest_filter in named:
        add(entry, gtest_filter, "TIMEOUT 300")
    for c in office:
        # A LibreOffice start takes seconds, longer on a loaded machine; one stuck start fails alone.
        add(f"{args.name}/{c}", c, "LABELS office TIMEOUT 180")
    with open(args.out, "w", encoding="utf-8") as out:
        out.write("".join(content))


if __name__ == "__main__":
    main()
