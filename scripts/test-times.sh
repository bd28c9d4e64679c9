#!/usr/bin/env bash
# Runs the suite of an existing build (build/, or $TARVEK_BUILD_DIR) with gtest's own timings, one
# JSON report per ctest entry, and prints where the time went: the run's wall and processor time
# (user and system, every process it started) with the machine's load while it ran, the longest
# entries, the twenty longest test cases and each binary's total, and a warning naming each binary
# whose cases took more than twice or less than half their costs in tests/case-costs.txt (once
# either figure is an entry's worth, 15 s). The reports stay in
# build/test-times/ for a later look. JOBS (default 3) is ctest's -j; --write-costs writes
# tests/case-costs.txt anew from the run's timings (the costs by which tests/entries.py packs each
# binary's cases into entries: run the whole suite for it, then build again); what follows "--"
# goes to ctest as it is (-L office, -R test_terminals, ...).
set -euo pipefail
usage="usage: scripts/test-times.sh [JOBS] [--write-costs] [-- CTEST_ARGUMENT...]"
jobs=3
write_costs=0
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help) echo "$usage"; exit 0 ;;
    --) shift; break ;;
    --write-costs) write_costs=1; shift ;;
    '' | *[!0-9]*) echo "scripts/test-times.sh: unknown option $1" >&2; echo "$usage" >&2; exit 2 ;;
    *) jobs=$1; shift ;;
  esac
done
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVEK_BUILD_DIR:-$here/build}
[ -f "$build/CTestTestfile.cmake" ] || { echo "scripts/test-times.sh: no build in $build (scripts/build.sh)" >&2; exit 2; }
out=$build/test-times
rm -rf "$out"
mkdir -p "$out/cases"
# The load, every five seconds while the suite runs.
(while :; do cut -d' ' -f1 /proc/loadavg >>"$out/load"; sleep 5; done) &
sampler=$!
trap 'kill "$sampler" 2>/dev/null || true' EXIT
start=$(date +%s.%N)
status=0
(
  cd "$build"
  export QT_QPA_PLATFORM=offscreen TARVEK_TEST_TIMES="$out/cases"
  ran=0
  ctest -j "$jobs" --timeout 300 --output-on-failure --output-junit "$out/entries.xml" "$@" >"$out/ctest.log" 2>&1 || ran=$?
  # Processor time of ctest and every process it waited for, whatever the tests gave.
  times >"$out/cpu"
  exit "$ran"
) || status=$?
end=$(date +%s.%N)
kill "$sampler" 2>/dev/null || true
grep -E "tests passed|tests failed|Total Test time|\*\*\*(Failed|Timeout)" "$out/ctest.log" || true
/usr/bin/python3 - "$out" "$start" "$end" "$jobs" "$(nproc)" "$here" "$build" <<'EOF'
import glob, json, os, statistics, sys, xml.etree.ElementTree as ET
out, start, end, jobs, cores = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4], sys.argv[5]
here, build = sys.argv[6], sys.argv[7]
sys.path.insert(0, here + "/tests")
import entries as packer

def seconds(text):
    return float(text.rstrip("s") or 0)

cpu = 0.0
if os.path.exists(out + "/cpu"):
    # bash's times: the shell's own line, then its children's ("0m1.5s 0m0.3s").
    lines = open(out + "/cpu").read().split("\n")
    for field in lines[1].split():
        minutes, _, rest = field.partition("m")
        cpu += int(minutes) * 60 + seconds(rest)
loads = [float(x) for x in open(out + "/load").read().split()] if os.path.exists(out + "/load") else [0.0]
print(f"\nwhole run: {end - start:,.0f} s, {cpu:,.0f} CPU-seconds (user+sys), ctest -j {jobs} on {cores} cores, "
      f"load {min(loads):.1f} to {max(loads):.1f} (median {statistics.median(loads):.1f})")

entries = []
if os.path.exists(out + "/entries.xml"):
    for case in ET.parse(out + "/entries.xml").getroot().iter("testcase"):
        entries.append((float(case.get("time", 0)), case.get("name"), case.get("status", "")))
entries.sort(reverse=True)
if entries:
    print(f"\nthe ten longest of {len(entries)} ctest entries (wall seconds):")
    for t, name, status in entries[:10]:
        print(f"  {t:8.1f}  {name}{'' if status in ('run', '') else '  (' + status + ')'}")

cases, binaries, ran = [], {}, {}
for path in glob.glob(out + "/cases/*.json"):
    binary = os.path.basename(path)[: -len(".json")].split("@")[0]
    try:
        report = json.load(open(path))
    except ValueError:
        continue
    b = binaries.setdefault(binary, [0.0, 0])
    for suite in report.get("testsuites", []):
        for test in suite.get("testsuite", []):
            t = seconds(test.get("time", "0s"))
            cases.append((t, binary, suite["name"] + "." + test["name"]))
            b[0] += t
            b[1] += 1
            if test.get("status") == "RUN":
                ran.setdefault(binary, set()).add(suite["name"] + "." + test["name"])
cases.sort(reverse=True)
print(f"\nthe twenty longest of {len(cases)} test cases (gtest's seconds):")
for t, binary, name in cases[:20]:
    print(f"  {t:8.1f}  {binary}  {name}")
print("\neach binary's cases (gtest's seconds, summed):")
for binary, (t, n) in sorted(binaries.items(), key=lambda kv: -kv[1][0]):
    print(f"  {t:8.1f}  {binary} ({n} cases)")
print(f"  {sum(b[0] for b in binaries.values()):8.1f}  in all")

# The cases that ran, costed as the packer costs them from tests/case-costs.txt, beside what they
# took: a binary more than DRIFT times off either way packs into entries of other lengths than it
# is given (at a load unlike the file's, every binary drifts alike).
DRIFT, FLOOR = 2.0, 15.0
costs_file = here + "/tests/case-costs.txt"
measured, costed = {}, {}
for binary, names in ran.items():
    exe = os.path.join(build, "tests", binary)
    if not os.path.exists(exe):
        continue
    cost = packer.costs_of(packer.listing(exe), packer.read_costs(costs_file, binary))[0]
    costed[binary] = sum(cost.get(c, packer.DEFAULT) for c in names)
    measured[binary] = sum(t for t, b, c in cases if b == binary and c in names)
drifts = packer.drifted(measured, costed, DRIFT, FLOOR)
if drifts:
    said = [line[2:].strip().rstrip(".") for line in open(costs_file, encoding="utf-8")
            if line.startswith("# Measured at")]
    print(f"\nwarning: binaries whose cases took more than {DRIFT:g} times their costs, or less than their "
          f"costs over {DRIFT:g} (tests/case-costs.txt: {' '.join(said) or 'load not told'}; this run: a "
          f"median load of {statistics.median(loads):.1f}); scripts/test-times.sh --write-costs measures them:")
    for binary, took, cost in drifts:
        print(f"  {took:8.1f}  {binary}, costs {cost:.1f}")
EOF
if [ "$write_costs" = 1 ]; then
  /usr/bin/python3 "$here/scripts/case-costs.py" "$out/cases" "$here/tests/case-costs.txt"
  echo "tests/case-costs.txt written from this run: build again to pack the entries by it"
fi
exit "$status"
