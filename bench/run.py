#!/usr/bin/env python3
"""Times whole-program runs of pivotcat and paircat against baselines, side by side.

Builds the "bench" preset, writes its inputs (fixed seeds) to build/bench/inputs/, checks that
every program that arranges a list writes the same bytes as the others, then runs the programs
that a list is compared on interleaved (A B C A B C ...) on the same input, reporting medians,
ratios, targets and peak memory. The tables go to build/bench/results.md.

    bench/run.py                    # every row: about six minutes, more on first use (inputs)
    bench/run.py --quick            # small inputs, three runs: a smoke test (seconds)
    bench/run.py --only pivotcat-plain,wide-plain     # some row groups only (see --help)
    bench/run.py --n 1e6            # only the rows and checks at 10^6
    bench/run.py --extra pivotcat-plain=--newline     # extra arguments for one group's program
    bench/run.py --plot             # also time against n and draw doc/scaling.svg (gnuplot)
    bench/run.py --plot --write-doc # the whole run, its tables written into doc/benchmarks.md

A row whose program rejects its arguments (as programs without --wide do) is shown as skipped;
a run past --timeout, or one that fails, is shown with the reason. None is left out silently.
The exit status is 1 when a program failed or two programs wrote different bytes.
"""

import argparse
import hashlib
import os
import platform
import random
import re
import shlex
import statistics
import subprocess
import sys
import time
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BUILD = ROOT / "build" / "bench"
INPUTS = BUILD / "inputs"
DOC = ROOT / "doc" / "benchmarks.md"

PROGRAMS = {
    "pivotcat": BUILD / "pivotcat" / "pivotcat",
    "paircat": BUILD / "paircat" / "paircat",
    "plain": BUILD / "bench" / "bench_plain_sort",
    "floor": BUILD / "bench" / "bench_floor_sort",
    "strings": BUILD / "bench" / "bench_strings_sort",
    "text-pivotcat": BUILD / "bench" / "bench_text_pivotcat",
    "text-paircat": BUILD / "bench" / "bench_text_paircat",
    "strings-any": BUILD / "bench" / "bench_strings_any_length",
}

# Baselines tens of times slower than the programs: at most this many runs of each, and their
# ratios read as "how many times faster the program is".
SLOW = {"strings", "text-pivotcat", "text-paircat", "strings-any"}
SLOW_RUNS = 3
# Runs of the other programs on lists of at most SHORT_N values, which take tens of milliseconds:
# this many times as many, so that a process start that the machine delays moves the median less.
SHORT_N = 10**6
SHORT_RUNS_FACTOR = 3


# ----------------------------------------------------------------------------------------------
# Inputs


def uniform_nine_digits(rng, n):
    return [rng.randrange(100_000_000, 1_000_000_000) for _ in range(n)]


def up_to_nine_digits(rng, n):
    return [rng.randrange(0, 1_000_000_000) for _ in range(n)]


def below_ten_thousand(rng, n):
    return [rng.randrange(0, 10_000) for _ in range(n)]


def many_equal_keys(rng, n):
    return [rng.randrange(0, 100) for _ in range(n)]


def mixed_signs(rng, n):
    return [rng.randrange(-999_999_999, 1_000_000_000) for _ in range(n)]


def already_sorted(rng, n):
    # Nine-digit values in the order they are written: largest first.
    return sorted(uniform_nine_digits(rng, n), reverse=True)


def uniform_32_bits(rng, n):
    return [rng.randrange(-2**31, 2**31) for _ in range(n)]


def up_to_forty_digits(rng, n):
    """Non-negative values of 1 to 40 digits, each length equally likely: what --any-length
    takes and the 32-bit mode does not."""
    values = []
    for _ in range(n):
        digits = rng.randrange(1, 41)
        values.append(rng.randrange(10**(digits - 1) if digits > 1 else 0, 10**digits))
    return values


def every_middle_first(best_first):
    """The values placed so that every range's middle value is the one that belongs first: each
    partition of pivotcat's sort (middle pivot, scans from both ends) then splits off a single
    value. best_first lists the values in their written order."""
    n = len(best_first)
    slot_at = list(range(n))
    values = [0] * n
    for k in range(n):
        middle = k + (n - 1 - k) // 2
        values[slot_at[middle]] = best_first[k]
        slot_at[k], slot_at[middle] = slot_at[middle], slot_at[k]
    return values


def crafted(rng, n):
    return every_middle_first(sorted(set(uniform_nine_digits(rng, n + n // 8)), reverse=True)[:n])


# Written after every nine-digit value from 10^8 up (their text followed by 1 beats its "10"),
# and its key with itself is outside 64 bits: with it in the list the default mode may not skip
# a comparison that the partitions make. It stays in the last slot, so it is never a pivot, and
# the other values stay below 9 * 10^8, so that its keys with each of them fit 64 bits.
LAST_TEN_DIGITS = 1_000_000_000


def crafted_ten_digits(rng, n):
    draws = [rng.randrange(100_000_000, 900_000_000) for _ in range(n + n // 8)]
    best_first = sorted(set(draws), reverse=True)[:n - 1]
    return every_middle_first(best_first + [LAST_TEN_DIGITS])


KINDS = {
    "uniform9": uniform_nine_digits,
    "upto9": up_to_nine_digits,
    "below1e4": below_ten_thousand,
    "equal-keys": many_equal_keys,
    "mixed-signs": mixed_signs,
    "sorted": already_sorted,
    "crafted": crafted,
    "uniform32": uniform_32_bits,
    "crafted-ten": crafted_ten_digits,
    "long40": up_to_forty_digits,
}

# The lists that pivotcat's default mode is timed on against both baselines.
DEFAULT_LISTS = ["uniform9", "upto9", "below1e4", "equal-keys", "mixed-signs", "sorted", "crafted"]


def input_file(kind, n):
    path = INPUTS / f"{kind}-{n}.txt"
    if not path.exists():
        INPUTS.mkdir(parents=True, exist_ok=True)
        print(f"writing {path.name}", flush=True)
        rng = random.Random(f"{kind}-{n}")
        values = KINDS[kind](rng, n)
        tmp = path.with_suffix(".tmp")
        with open(tmp, "w") as out:
            out.write(f"{n}\n")
            for start in range(0, n, 10):
                out.write(" ".join(map(str, values[start:start + 10])))
                out.write("\n")
        tmp.rename(path)
    return path


# ----------------------------------------------------------------------------------------------
# Running


@dataclass(frozen=True)
class Invocation:
    """A program and the arguments it runs with."""
    program: str
    args: tuple = ()

    def __str__(self):
        return " ".join((self.program,) + self.args)

    def command(self):
        return [str(PROGRAMS[self.program]), *self.args]


@dataclass(frozen=True)
class Unit:
    """One program run on one input."""
    invocation: Invocation
    kind: str
    n: int

    def path(self):
        return input_file(self.kind, self.n)

    def __str__(self):
        return f"{self.invocation} on {self.kind}-{self.n}"


class Broken(Exception):
    """A run that gave no figure: skipped, timed out or failed. The text says which."""


class Runner:
    """Runs units and remembers what each gave: a unit that timed out or failed once, or a
    program that rejects its arguments, is never run again, and its reason stands in for its
    figures wherever they would be shown."""

    def __init__(self, timeout):
        self.timeout = timeout
        self.broken = {}  # Unit or Invocation -> why it gives no figure; never run again
        self.peaks = {}  # Unit -> peak resident KiB
        self.digests = {}  # Unit -> sha256 of its output
        self.rounds = {}  # Unit -> its seconds in each round of interleaved(), None where it gave none

    def accepts(self, invocation):
        """Whether the program takes its arguments: a tiny list must give exit status 0."""
        if invocation not in self.broken and invocation.args:
            try:
                result = subprocess.run(invocation.command(), input=b"2 1 2", capture_output=True,
                                        timeout=self.timeout)
            except subprocess.TimeoutExpired:
                result = subprocess.CompletedProcess(invocation.command(), returncode=-1)
            if result.returncode != 0:
                self.broken[invocation] = f"skipped: {invocation.program} rejects {' '.join(invocation.args)}"
        return invocation not in self.broken

    def why_not(self, unit):
        if not self.accepts(unit.invocation):
            return self.broken[unit.invocation]
        return self.broken.get(unit)

    def run(self, unit, output=os.devnull):
        """Wall time in seconds of one run; Broken if it times out or fails."""
        return self._run(unit, output)[0]

    def peak(self, unit):
        """Peak resident memory in KiB, from /usr/bin/time: a child forked by this script would
        count the script's own pages as its peak."""
        if unit not in self.peaks:
            _, stderr = self._run(unit, os.devnull, ("/usr/bin/time", "-f", "%M"))
            self.peaks[unit] = int(stderr.split()[-1])
        return self.peaks[unit]

    def _run(self, unit, output, wrapper=()):
        """(wall seconds, standard error) of one run."""
        if self.why_not(unit):
            raise Broken(self.why_not(unit))
        with open(unit.path(), "rb") as stdin, open(output, "wb") as stdout:
            start = time.perf_counter()
            try:
                result = subprocess.run([*wrapper, *unit.invocation.command()], stdin=stdin,
                                        stdout=stdout, stderr=subprocess.PIPE,
                                        timeout=self.timeout)
            except subprocess.TimeoutExpired:
                self.broken[unit] = f"timed out after {self.timeout:g} s"
                raise Broken(self.broken[unit]) from None
            elapsed = time.perf_counter() - start
        stderr = result.stderr.decode(errors="replace")
        if result.returncode != 0:
            first = stderr.strip().splitlines()[:1]
            self.broken[unit] = f"failed with status {result.returncode}" + "".join(
                f": {line}" for line in first)
            raise Broken(self.broken[unit])
        return elapsed, stderr

    def digest(self, unit):
        if unit not in self.digests:
            out = BUILD / "out.tmp"
            try:
                self.run(unit, out)
                with open(out, "rb") as text:
                    self.digests[unit] = hashlib.file_digest(text, "sha256").hexdigest()
            finally:
                out.unlink(missing_ok=True)
        return self.digests[unit]

    def interleaved(self, units, runs):
        """Median seconds of each unit's runs, taken in turn: A B C A B C ... A unit that breaks
        drops out; the others go on."""
        rounds = {unit: [] for unit in units}
        for round_ in range(max(runs(unit) for unit in units)):
            for unit in units:
                seconds = None
                if round_ < runs(unit) and not self.why_not(unit):
                    try:
                        seconds = self.run(unit)
                    except Broken:
                        pass
                rounds[unit].append(seconds)
        self.rounds.update(rounds)
        medians = {}
        for unit, seconds in rounds.items():
            taken = [s for s in seconds if s is not None]
            if taken and not self.why_not(unit):
                medians[unit] = statistics.median(taken)
        return medians

    def ratio(self, program, baseline):
        """program / baseline as the median of the rounds' own ratios: a drift of the machine's
        speed over the rounds moves both runs of a round alike, and so cancels."""
        pairs = [a / b for a, b in zip(self.rounds.get(program, []), self.rounds.get(baseline, []))
                 if a is not None and b is not None]
        return statistics.median(pairs) if pairs else None


def build():
    subprocess.run(["cmake", "--preset", "bench"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "bench"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)


def machine():
    model = platform.processor() or platform.machine()
    try:
        with open("/proc/cpuinfo") as info:
            for line in info:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return (f"{model}, {os.cpu_count()} cores, {platform.system()} {platform.release()}, "
            f"load average {os.getloadavg()[1]:.1f} over the last five minutes")


def commit():
    def git(*args):
        return subprocess.run(["git", *args], cwd=ROOT, capture_output=True, text=True).stdout
    head = git("rev-parse", "--short", "HEAD").strip() or "unknown"
    return head + (" with local changes" if git("status", "--porcelain", "--untracked-files=no")
                   else "")


# ----------------------------------------------------------------------------------------------
# What is compared


@dataclass(frozen=True)
class Target:
    """ratio <= limit (program / baseline), or speed-up >= limit (baseline / program)."""
    limit: float
    faster: bool = False

    def __str__(self):
        return f">= {self.limit:g} x faster" if self.faster else f"<= {self.limit:g}"

    def met(self, ratio):
        """ratio: program / baseline."""
        if self.faster:
            return 1 / ratio >= self.limit
        return ratio <= self.limit


@dataclass
class Row:
    group: str
    program: Unit
    baseline: Unit
    target: Target = None

    def faster(self):
        return self.baseline.invocation.program in SLOW


@dataclass
class Check:
    """Programs that arrange one list and must write the same bytes."""
    kind: str
    n: int
    invocations: list = field(default_factory=list)


# The one-thread figures: every row but the threads group's runs pivotcat on one thread.
PIVOTCAT = Invocation("pivotcat", ("--threads=1",))
WIDE = Invocation("pivotcat", ("--wide", "--threads=1"))
THREADS = [Invocation("pivotcat", (f"--threads={t}",)) for t in (2, 4, 8)] + [Invocation("pivotcat")]
ANY_LENGTH = Invocation("pivotcat", ("--any-length",))
PLAIN, FLOOR, STRINGS = Invocation("plain"), Invocation("floor"), Invocation("strings")

GROUPS = {
    "pivotcat-plain": "pivotcat against the plain baseline, every default-mode list",
    "pivotcat-floor": "pivotcat against floor, every default-mode list",
    "wide-plain": "pivotcat --wide on uniform 32-bit values against plain",
    "wide-floor": "pivotcat --wide on uniform 32-bit values against floor",
    "crafted-ten": "pivotcat on the crafted list with a ten-digit value, against uniform9",
    "pivotcat-strings": "pivotcat against the strings baseline",
    "pivotcat-text": "pivotcat against its sort comparing through text",
    "paircat-text": "paircat against its sort comparing through text",
    "any-length": "pivotcat --any-length on values of 1 to 40 digits against strings-any",
    "threads": "pivotcat on 1, 2, 4, 8 and the default threads against plain at the largest size, "
               "and the default against one thread at the middle size",
    "bytes": "the same-bytes checks (run before the timings)",
}


def sizes(quick):
    """(the two large sizes, the middle size, paircat's size)."""
    return ([10**5], 10**4, 2000) if quick else ([10**6, 10**7], 10**6, 10**4)


def comparisons(quick):
    big, mid, pair_n = sizes(quick)
    rows = []
    for baseline in (PLAIN, FLOOR):
        for kind in DEFAULT_LISTS:
            for n in big:
                target = Target(1.0 if kind == "sorted" else 0.6) if baseline == PLAIN else None
                rows.append(Row(f"pivotcat-{baseline.program}", Unit(PIVOTCAT, kind, n),
                                Unit(baseline, kind, n), target))
    for baseline in (PLAIN, FLOOR):
        for n in big:
            target = Target(0.8) if baseline == PLAIN and n == big[0] else None
            rows.append(Row(f"wide-{baseline.program}", Unit(WIDE, "uniform32", n),
                            Unit(baseline, "uniform32", n), target))
    rows.append(Row("crafted-ten", Unit(PIVOTCAT, "crafted-ten", mid),
                    Unit(PIVOTCAT, "uniform9", mid)))
    for n in big:
        rows.append(Row("pivotcat-strings", Unit(PIVOTCAT, "uniform9", n),
                        Unit(STRINGS, "uniform9", n)))
    rows.append(Row("pivotcat-text", Unit(PIVOTCAT, "uniform9", mid),
                    Unit(Invocation("text-pivotcat"), "uniform9", mid), Target(30, faster=True)))
    rows.append(Row("paircat-text", Unit(Invocation("paircat"), "below1e4", pair_n),
                    Unit(Invocation("text-paircat"), "below1e4", pair_n), Target(150, faster=True)))
    for kind in DEFAULT_LISTS:
        for invocation in [PIVOTCAT] + THREADS:
            target = None
            if invocation == THREADS[-1] and len(big) > 1:
                target = Target(0.5 if kind == "sorted" else 0.25)
            rows.append(Row("threads", Unit(invocation, kind, big[-1]), Unit(PLAIN, kind, big[-1]),
                            target))
        rows.append(Row("threads", Unit(THREADS[-1], kind, mid), Unit(PIVOTCAT, kind, mid),
                        Target(1.0)))
    rows.append(Row("any-length", Unit(ANY_LENGTH, "long40", mid),
                    Unit(Invocation("strings-any"), "long40", mid), Target(10, faster=True)))
    return rows


def checks(quick):
    big, mid, pair_n = sizes(quick)
    found = [Check(kind, mid, [PIVOTCAT, WIDE, STRINGS]) for kind in DEFAULT_LISTS]
    found.append(Check("crafted-ten", mid, [PIVOTCAT, WIDE, STRINGS]))
    found.append(Check("uniform32", mid, [WIDE, STRINGS]))
    found.append(Check("uniform9", mid, [PIVOTCAT, Invocation("text-pivotcat")]))
    found.append(Check("below1e4", pair_n, [PIVOTCAT, Invocation("paircat"), Invocation("text-paircat"),
                                            Invocation("paircat", ("--wide",)), STRINGS]))
    found.append(Check("uniform32", pair_n, [WIDE, Invocation("paircat", ("--wide",)), STRINGS]))
    found.append(Check("long40", mid, [ANY_LENGTH, Invocation("strings-any")]))
    found.append(Check("long40", pair_n, [ANY_LENGTH, Invocation("paircat", ("--any-length",)),
                                          Invocation("strings-any")]))
    for n in big[1:]:
        found.append(Check("uniform9", n, [PIVOTCAT, STRINGS]))
        found.extend(Check(kind, n, [PIVOTCAT, WIDE, THREADS[-1]]) for kind in DEFAULT_LISTS)
    return found


def with_extra(rows, extra):
    """Adds each group's extra arguments to its program (never to its baseline)."""
    for row in rows:
        args = extra.get(row.group)
        if args:
            invocation = row.program.invocation
            row.program = Unit(Invocation(invocation.program, invocation.args + tuple(args)), row.program.kind,
                               row.program.n)
    return rows


# ----------------------------------------------------------------------------------------------
# Tables


def run_checks(runner, found):
    """Lines saying, for each check, whether the programs wrote the same bytes, and a tally of
    the checks: the same bytes, different bytes, and a program left out. A program that is skipped or breaks is named with the reason; a check left with
    fewer than two programs compares nothing (and runs none, when that is known beforehand)."""
    lines, tally = [], {"same": 0, "different": 0, "incomplete": 0}
    for check in found:
        units = [Unit(invocation, check.kind, check.n) for invocation in check.invocations]
        runnable = [unit for unit in units if runner.accepts(unit.invocation)]
        digests, missing = {}, []
        for unit in units:
            try:
                if len(runnable) < 2:
                    raise Broken(runner.why_not(unit) or "not run, nothing to compare it with")
                digests[unit] = runner.digest(unit)
            except Broken as why:
                missing.append(f"{unit.invocation}: {why}")
        if len(set(digests.values())) > 1:
            tally["different"] += 1
            groups = {}
            for unit, value in digests.items():
                groups.setdefault(value, []).append(str(unit.invocation))
            verdict = "DIFFERENT BYTES: " + " | ".join(", ".join(g) for g in groups.values())
        elif len(digests) > 1:
            tally["same"] += 1
            verdict = "same bytes: " + ", ".join(str(unit.invocation) for unit in digests)
        else:
            verdict = "fewer than two programs ran, nothing compared"
        if missing:
            tally["incomplete"] += 1
            verdict += "; not checked: " + "; ".join(missing)
        lines.append(f"- {check.kind} n={check.n}: {verdict}")
        print(lines[-1], flush=True)
    return lines, tally


def timing_set(row):
    """Rows with the same key are timed together: one input, or one pair of inputs."""
    return row.program.n, tuple(sorted({row.program.kind, row.baseline.kind}))


def measure(runner, rows, runs):
    """Median seconds of each unit, by timing set; every program that a set's rows name runs
    interleaved with the others."""
    sets = {}
    for row in rows:
        units = sets.setdefault(timing_set(row), [])
        for unit in (row.program, row.baseline):
            if unit not in units:
                units.append(unit)
    def runs_of(unit):
        if unit.invocation.program in SLOW:
            return min(runs, SLOW_RUNS)
        return runs * SHORT_RUNS_FACTOR if unit.n <= SHORT_N else runs

    medians = {}
    for key, units in sets.items():
        medians[key] = runner.interleaved(units, runs_of)
        for unit in units:
            shown = medians[key].get(unit)
            print(f"  {unit}: " + (f"{shown:.4f} s" if shown else runner.why_not(unit)),
                  flush=True)
    return medians


def mib(kib):
    return f"{kib / 1024:.1f}"


def ratio_table(runner, rows, medians):
    lines = [
        "| row | program | baseline | list | n | program s | baseline s | ratio | target | met "
        "| program peak MiB |",
        "| --- | --- | --- | --- | ---: | ---: | ---: | ---: | --- | --- | ---: |",
    ]
    tally = {"met": 0, "missed": 0, "not measured": 0}
    for row in rows:
        times = medians[timing_set(row)]
        baseline = str(row.baseline.invocation)
        if row.baseline.kind != row.program.kind:
            baseline += f" on {row.baseline.kind}"
        cells = [row.group, str(row.program.invocation), baseline, row.program.kind, str(row.program.n)]
        missing = [runner.why_not(u) or "no figure" for u in (row.program, row.baseline)
                   if u not in times]
        if missing:
            cells += ["; ".join(dict.fromkeys(missing)), "", "", str(row.target or ""), "", ""]
            if row.target:
                tally["not measured"] += 1
        else:
            t_a, t_b = times[row.program], times[row.baseline]
            paired = runner.ratio(row.program, row.baseline) or t_a / t_b
            ratio = f"{1 / paired:.1f} x faster" if row.faster() else f"{paired:.2f}"
            met = ""
            if row.target:
                met = "yes" if row.target.met(paired) else "**no**"
                tally["met" if met == "yes" else "missed"] += 1
            try:
                peak = mib(runner.peak(row.program))
            except Broken as why:
                peak = str(why)
            cells += [f"{t_a:.3f}", f"{t_b:.3f}", ratio, str(row.target or ""), met, peak]
        lines.append("| " + " | ".join(cells) + " |")
    return lines, tally


def threads_table(runner, rows, medians):
    """The threads group at its largest size as one line a list: pivotcat's seconds on each
    number of threads, with its ratio to plain, and the target of the default."""
    scaling = [row for row in rows if row.group == "threads" and row.baseline.invocation == PLAIN]
    if not scaling:
        return []
    invocations = list(dict.fromkeys(row.program.invocation for row in scaling))
    default = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()
    default = min(default, 16)

    def heading(invocation):
        match = re.fullmatch(r"--threads=(\d+)", " ".join(invocation.args))
        if not match:
            return f"default ({default})"
        return match.group(1) + (" thread" if match.group(1) == "1" else "")

    against_one = {row.program.kind: row for row in rows
                   if row.group == "threads" and row.baseline.invocation == PIVOTCAT}
    middle = next(iter(against_one.values())).program.n if against_one else None
    lines = [f"Threads at {scaling[0].program.n} values: pivotcat seconds, and in brackets the "
             f"ratio to plain, on {os.cpu_count()} cores"
             + (f"; then the default against one thread at {middle} values." if middle else "."),
             "",
             "| list | plain s | " + " | ".join(heading(i) for i in invocations) + " | target |"
             + (f" default / 1 thread at {middle} | target |" if middle else ""),
             "| --- | ---: | " + " | ".join("---:" for _ in invocations) + " | --- |"
             + (" ---: | --- |" if middle else "")]
    for kind in dict.fromkeys(row.program.kind for row in scaling):
        of_kind = {row.program.invocation: row for row in scaling if row.program.kind == kind}
        times = medians[timing_set(next(iter(of_kind.values())))]
        plain = times.get(next(iter(of_kind.values())).baseline)
        cells = [kind, f"{plain:.3f}" if plain else "no figure"]
        target = ""
        for invocation in invocations:
            row = of_kind.get(invocation)
            seconds = times.get(row.program) if row else None
            if seconds is None or not plain:
                cells.append("no figure")
                continue
            ratio = f"{runner.ratio(row.program, row.baseline) or seconds / plain:.2f}"
            if row.target:
                ratio = f"**{ratio}**"
                target = str(row.target)
            cells.append(f"{seconds:.3f} ({ratio})")
        cells.append(target)
        if middle:
            row = against_one.get(kind)
            times = medians[timing_set(row)] if row else {}
            if row and row.program in times and row.baseline in times:
                paired = runner.ratio(row.program, row.baseline)
                cells += [f"{paired or times[row.program] / times[row.baseline]:.2f}",
                          str(row.target or "")]
            else:
                cells += ["no figure", ""]
        lines.append("| " + " | ".join(cells) + " |")
    return lines


def memory_limits(unit):
    """(the target, the better figure or None) in KiB for one unit's peak memory."""
    n = unit.n
    if "--any-length" in unit.invocation.args:
        # The digits kept once: at most the input's size, 16 bytes a value and 16 MiB.
        return (unit.path().stat().st_size + 16 * n + 16 * 2**20) / 1024, None
    return (8 * n + 16 * 2**20) / 1024, (4 * n + 8 * 2**20) / 1024


def memory_table(runner, rows, tally):
    """Peak memory of pivotcat at the largest size of each kind of row, against the memory
    targets."""
    largest = {}
    for row in rows:
        if row.program.invocation.program == "pivotcat":
            key = "--any-length" in row.program.invocation.args
            largest[key] = max(largest.get(key, 0), row.program.n)
    units = list(dict.fromkeys(row.program for row in rows
                               if row.program.invocation.program == "pivotcat"
                               and row.program.n == largest["--any-length" in
                                                            row.program.invocation.args]))
    if not units:
        return []
    lines = [
        "| program | list | n | peak MiB | target MiB | better MiB | met |",
        "| --- | --- | ---: | ---: | ---: | ---: | --- |",
    ]
    for unit in units:
        limit, better = memory_limits(unit)
        rule = ("input + 16 bytes a value + 16 MiB" if better is None
                else "8 bytes a value + 16 MiB")
        better_cell = "" if better is None else mib(better) + " (4 bytes a value + 8 MiB)"
        try:
            peak = runner.peak(unit)
            met = "yes" if peak <= limit else "**no**"
            tally["met" if peak <= limit else "missed"] += 1
            if better is not None and peak <= better:
                better_cell += ", within"
            cells = [mib(peak), f"{mib(limit)} ({rule})", better_cell, met]
        except Broken as why:
            tally["not measured"] += 1
            cells = [str(why), f"{mib(limit)} ({rule})", better_cell, ""]
        lines.append(f"| {unit.invocation} | {unit.kind} | {unit.n} | " + " | ".join(cells) + " |")
    return lines


# ----------------------------------------------------------------------------------------------
# Scaling plot


SCALING = {
    "pivotcat": [10**k for k in range(3, 8)],
    "plain": [10**k for k in range(3, 8)],
    "floor": [10**k for k in range(3, 8)],
    "strings": [10**k for k in range(3, 7)],
    "text-pivotcat": [10**k for k in range(3, 7)],
    "paircat": [1000, 3000, 10000, 30000],
    "text-paircat": [1000, 3000, 10000],
}


def scaling(runner, runs):
    data = BUILD / "scaling.dat"
    series = 0
    with open(data, "w") as out:
        for program, ns in SCALING.items():
            out.write(f'"{program}"\n')
            for n in ns:
                unit = Unit(Invocation(program), "below1e4", n)
                try:
                    seconds = statistics.median(runner.run(unit) for _ in range(runs))
                except Broken as why:
                    print(f"{unit}: {why}", flush=True)
                    continue
                out.write(f"{n} {seconds:.6f}\n")
                print(f"{program} n={n}: {seconds:.4f} s", flush=True)
            out.write("\n\n")
            series += 1
    return data, series


def plot(data, series, svg):
    script = f"""
set terminal svg size 720,480 dynamic font 'sans,12'
set output '{svg}'
set logscale xy
set xlabel 'n (values below 10^4)'
set ylabel 'seconds, median whole-program run'
set key left top
set grid
plot for [i=0:{series - 1}] '{data}' index i using 1:2 with linespoints title columnheader(1)
"""
    subprocess.run(["gnuplot"], input=script, text=True, check=True)


# ----------------------------------------------------------------------------------------------


BEGIN, END = "<!-- bench/run.py: begin -->", "<!-- bench/run.py: end -->"


def write_doc(results):
    text = DOC.read_text()
    pattern = re.compile(re.escape(BEGIN) + ".*?" + re.escape(END), re.S)
    if not pattern.search(text):
        sys.exit(f"{DOC.relative_to(ROOT)} has no {BEGIN} ... {END} block to replace")
    DOC.write_text(pattern.sub(lambda _: f"{BEGIN}\n{results}{END}", text))


def parse_extra(items):
    extra = {}
    for item in items:
        group, sep, args = item.partition("=")
        if not sep or group not in GROUPS or group == "bytes":
            sys.exit(f"--extra wants GROUP=ARGS with GROUP one of the row groups, not '{item}'")
        extra.setdefault(group, []).extend(shlex.split(args))
    return extra


def main():
    groups_help = "\n".join(f"  {name:17} {what}" for name, what in GROUPS.items())
    parser = argparse.ArgumentParser(
        description=__doc__, epilog="row groups:\n" + groups_help,
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quick", action="store_true", help="small inputs, three runs")
    parser.add_argument("--runs", type=int, default=None,
                        help=f"runs per program (default 5, 3 with --quick; the slow baselines at "
                             f"most {SLOW_RUNS})")
    parser.add_argument("--only", action="append", default=[], metavar="GROUP[,GROUP...]",
                        help="only these row groups (repeatable)")
    parser.add_argument("--extra", action="append", default=[], metavar="GROUP=ARGS",
                        help="extra arguments for the program of a row group, not its baseline "
                             "(repeatable; the output checks run without them)")
    parser.add_argument("--n", action="append", default=[], metavar="N[,N...]",
                        help="only the rows and checks at these sizes (repeatable)")
    parser.add_argument("--timeout", type=float, default=120,
                        help="seconds before a run counts as timed out (default 120)")
    parser.add_argument("--plot", action="store_true", help="also draw doc/scaling.svg")
    parser.add_argument("--no-table", action="store_true", help="skip the tables")
    parser.add_argument("--write-doc", action="store_true",
                        help="write the tables into doc/benchmarks.md")
    args = parser.parse_args()
    runs = args.runs or (3 if args.quick else 5)
    only = {name for item in args.only for name in item.split(",") if name}
    if only - GROUPS.keys():
        parser.error(f"unknown row group: {', '.join(sorted(only - GROUPS.keys()))}")
    selected = only or set(GROUPS)
    extra = parse_extra(args.extra)
    if args.write_doc and (args.quick or args.only or args.n or args.extra or args.no_table):
        parser.error("--write-doc takes the figures of the whole run: not with --quick, --only, "
                     "--n, --extra or --no-table")
    try:
        at = {int(float(n)) for item in args.n for n in item.split(",") if n}
    except ValueError:
        parser.error("--n wants sizes such as 1000000 or 1e6")

    build()
    runner = Runner(args.timeout)
    failed = False
    if not args.no_table:
        started = time.perf_counter()
        rows = with_extra([row for row in comparisons(args.quick) if row.group in selected
                           and (not at or row.program.n in at)], extra)
        check_lines, checked = [], {}
        if "bytes" in selected:
            print("Same bytes:", flush=True)
            check_lines, checked = run_checks(
                runner, [check for check in checks(args.quick) if not at or check.n in at])
        print("Timings:", flush=True)
        medians = measure(runner, rows, runs)
        table, tally = ratio_table(runner, rows, medians) if rows else ([], {})
        threads_lines = threads_table(runner, rows, medians)
        memory = memory_table(runner, rows, tally) if rows else []
        slow = f"; {SLOW_RUNS} for {', '.join(sorted(SLOW))}" if runs > SLOW_RUNS else ""
        short = f"10^{len(str(SHORT_N)) - 1}"
        summary = [
            f"Machine: {machine()}. Commit {commit()}. Medians of {runs} interleaved runs "
            f"({runs * SHORT_RUNS_FACTOR} on lists of at most {short} values{slow}); a ratio is "
            f"the median of the rounds' own ratios; output to /dev/null.",
            "",
            *table,
        ]
        if threads_lines:
            summary += ["", *threads_lines]
        if memory:
            summary += ["", "Peak memory:", "", *memory]
        if tally:
            summary += ["", "Targets: " + ", ".join(f"{v} {k}" for k, v in tally.items()) + (
                " (--quick: smaller lists than the targets are set for)." if args.quick else ".")]
        if checked:
            summary += ["", f"Output checks: {checked['same']} lists with the same bytes from "
                        f"every program that ran, {checked['different']} with different bytes, "
                        f"{checked['incomplete']} with a program left out (skipped, timed out "
                        f"or failed); each is listed in build/bench/results.md."]
        results = summary + (["", "Output checks (sha256 of each program's output on the list):",
                              "", *check_lines] if check_lines else [])
        results = "\n".join(results) + "\n"
        (BUILD / "results.md").write_text(results)
        print("\n" + results)
        print(f"written to {BUILD / 'results.md'} in {time.perf_counter() - started:.0f} s")
        if args.write_doc:
            write_doc("\n".join(summary) + "\n")
            print(f"written into {DOC}")
        differ = checked.get("different", 0) > 0
        failed = differ or any(why.startswith("failed") for why in runner.broken.values())
    if args.plot:
        data, series = scaling(runner, 3)
        plot(data, series, ROOT / "doc" / "scaling.svg")
        print(f"drawn {ROOT / 'doc' / 'scaling.svg'}")
    if failed:
        sys.exit("a program failed or two programs wrote different bytes: see above")


if __name__ == "__main__":
    main()
