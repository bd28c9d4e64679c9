#!/usr/bin/env python3
"""The entry packer (tests/entries.py) run as the build runs it, on a fake binary that prints a
listing as gtest does, with a costs file of the test's own. Every written entry is read back and
its filter matched by gtest's rules (fnmatch: "*" and "?"; "-" leaves out) apart from the packer's
own matcher. Run by test_tools; alone: /usr/bin/python3 tests/tools/entries_test.py."""
import fnmatch
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import entries  # noqa: E402


def listing_of(cases):
    """gtest's --gtest_list_tests for the cases: each suite once, a table's rows with their value."""
    out, suite = [], None
    for case in cases:
        s, _, name = case.partition(".")
        if s != suite:
            out.append(s + ".")
            suite = s
        out.append("  " + name + ("  # GetParam() = 4-byte object <07-00 00-00>" if "/" in name else ""))
    return "\n".join(out) + "\n"


def taken(gtest_filter, case):
    positive, _, negative = gtest_filter.partition("-")
    hit = any(fnmatch.fnmatchcase(case, p) for p in (positive.split(":") if positive else ["*"]))
    return hit and not (negative and any(fnmatch.fnmatchcase(case, p) for p in negative.split(":")))


def rows(table, count):
    return [f"{table}/{n}" for n in range(count)]


def run_packer(cases, costs, target):
    """The entries written for a binary of these cases: [(name, filter, labels)]."""
    with tempfile.TemporaryDirectory() as folder:
        exe = os.path.join(folder, "test_fake")
        with open(exe, "w") as f:
            f.write("#!/bin/sh\ncat <<'END'\n" + listing_of(cases) + "END\n")
        os.chmod(exe, 0o755)
        costs_file = os.path.join(folder, "costs.txt")
        with open(costs_file, "w") as f:
            f.write("# measured at a load of 1\n" + "".join(f"{line}\n" for line in costs))
        out = os.path.join(folder, "entries.cmake")
        done = subprocess.run([sys.executable, os.path.join(os.path.dirname(HERE), "entries.py"), "--exe", exe,
                               "--name", "test_fake", "--out", out, "--environment=A=1|B=2",
                               "--keyring", "/k", "--costs", costs_file, "--target", str(target)],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if done.returncode != 0:
            raise AssertionError("entries.py failed: " + done.stdout)
        with open(out, encoding="utf-8") as f:
            text = f.read()
    written = []
    for name, gtest_filter in re.findall(r"add_test\(\[=\[(.*?)\]=\] .*?\[=\[--gtest_filter=(.*?)\]=\]\)", text):
        props = re.search(r"set_tests_properties\(\[=\[" + re.escape(name) + r"\]=\] PROPERTIES (.*)", text)
        written.append((name, gtest_filter, "LABELS office" in props.group(1)))
    return written


# name: (cases, cost lines, target seconds, entries expected, the cases of each entry expected
# (sorted; None: not told), patterns the filters must hold)
TABLE = {
    "a small binary is one entry, the LibreOffice case one of its own": (
        ["Apri.Uno", "Apri.Due", "Apri.ConLibreOffice", "Chiudi.Tre"],
        [], 15, ["test_fake", "test_fake/Apri.ConLibreOffice"],
        [["Apri.Due", "Apri.Uno", "Chiudi.Tre"], ["Apri.ConLibreOffice"]], []),
    "longest first, each into the entry with the least so far; a whole suite by its wildcard": (
        ["Lenti.A", "Lenti.B", "Lenti.C", "Medi.D", "Medi.E", "Medi.F"],
        ["test_fake Lenti.A 10", "test_fake Medi.D 6", "test_fake Medi.E 5", "test_fake Lenti.B 4",
         "test_fake Medi.F 3", "test_fake Lenti.C 2"],
        15, ["test_fake/1of2", "test_fake/2of2"],
        [["Lenti.A", "Lenti.B", "Lenti.C"], ["Medi.D", "Medi.E", "Medi.F"]], ["Lenti.*", "Medi.*"]),
    "a suite's line shared by its cases not named; a case named alone; a disabled one costs nothing": (
        ["S.Lento", "S.a", "S.b", "S.c", "S.DISABLED_Figlio"],
        ["test_fake S.Lento 12", "test_fake S.* 3"], 10, ["test_fake/1of2", "test_fake/2of2"],
        [["S.Lento"], ["S.DISABLED_Figlio", "S.a", "S.b", "S.c"]], []),
    "a table too long for an entry in parts by the last digit of its rows": (
        rows("Righe/Porta.Legge", 25) + ["Altro.Caso"],
        ["test_fake Righe/Porta.Legge/* 50", "test_fake Altro.Caso 0.5"], 15, None, None,
        ["Righe/Porta.Legge/*3", "Righe/Porta.Legge/*0"]),
    "a table of ten entries and more in parts by its last two digits, row 7 by its own name": (
        rows("Tab.Caso", 120), ["test_fake Tab.Caso/* 240"], 15, None, None,
        ["Tab.Caso/*07", "Tab.Caso/7", "Tab.Caso/*19"]),
    "a table's rows named on lines of their own beside its line": (
        rows("Tab.Caso", 12) + ["Altro.Caso"],
        ["test_fake Tab.Caso/3 14", "test_fake Tab.Caso/* 11", "test_fake Altro.Caso 1"], 15,
        ["test_fake/1of2", "test_fake/2of2"], [["Tab.Caso/3"], None], []),
}


class Packer(unittest.TestCase):
    def test_every_case_in_exactly_one_entry_as_the_table_says(self):
        for what, (cases, costs, target, names, members, patterns) in TABLE.items():
            with self.subTest(what):
                written = run_packer(cases, costs, target)
                for case in cases:
                    by = [name for name, f, _ in written if taken(f, case)]
                    self.assertEqual(len(by), 1, f"{case} taken by {by}")
                if names is not None:
                    self.assertEqual([name for name, _, _ in written], names)
                if members is not None:
                    for (name, f, _), expected in zip(written, members):
                        if expected is not None:
                            self.assertEqual(sorted(c for c in cases if taken(f, c)), expected, name)
                held = [p for _, f, _ in written for p in f.lstrip("-").split(":")]
                for p in patterns:
                    self.assertIn(p, held)
                for name, _, office in written:
                    self.assertEqual(office, "LibreOffice" in name, name)

    def test_the_costs_of_a_table_split_by_its_rows_last_digits(self):
        cases = rows("Tab.Caso", 25)
        cost, tables, suites = entries.costs_of(cases, {"Tab.Caso/*": 50.0})
        self.assertEqual(set(cost.values()), {2.0})
        # A disabled case runs only as another case's child, in that case's time.
        self.assertEqual(entries.costs_of(["S.a", "S.DISABLED_b", "S.c"], {"S.*": 3.0, "S.c": 4.0})[0],
                         {"S.a": 1.5, "S.DISABLED_b": 0.0, "S.c": 4.0})
        items = entries.items_of(cases, cost, tables, 15)
        self.assertEqual(sorted(i[0] for i in items), [4.0] * 5 + [6.0] * 5)
        self.assertEqual(sorted(p for i in items for p in i[2]), sorted(f"Tab.Caso/*{d}" for d in range(10)))
        entries_ = entries.pack(items, 15)
        self.assertEqual(sorted(e[0] for e in entries_), [10.0, 12.0, 14.0, 14.0])
        self.assertEqual(entries.shortened(entries_[0][1], entries_[0][2], tables, suites), entries_[0][2])
        whole = entries.shortened(cases, [p for i in items for p in i[2]], tables, suites)
        self.assertEqual(whole, ["Tab.*"])

    def test_check_names_a_case_taken_twice_or_by_none(self):
        cases = ["A.x", "A.y", "T.c/1", "T.c/11"]
        for filters, wrong in [
            (["A.*", "T.c/*1"], []),
            (["A.*:T.c/1", "T.c/*1"], ["T.c/1 (2 entries)"]),
            (["A.x", "T.c/1?"], ["A.y (0 entries)", "T.c/1 (0 entries)"]),
            (["-A.y", "A.y"], []),
            (["*-A.*", "A.*"], []),
        ]:
            with self.subTest(filters):
                self.assertEqual(entries.check(cases, filters), wrong)

    def test_a_binary_drifted_from_its_costs_by_more_than_the_factor(self):
        measured = {"lento": 40.0, "uguale": 30.0, "veloce": 5.0, "piccolo": 4.0, "nuovo": 12.0}
        costs = {"lento": 15.0, "uguale": 20.0, "veloce": 16.0, "piccolo": 0.5}
        self.assertEqual(entries.drifted(measured, costs, 2, 10),
                         [("lento", 40.0, 15.0), ("veloce", 5.0, 16.0), ("nuovo", 12.0, 0.0)])


if __name__ == "__main__":
    unittest.main()
