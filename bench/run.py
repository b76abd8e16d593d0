#!/usr/bin/env python3
"""Times whole-program runs of pivotcat and paircat against baselines, side by side.

Builds the "bench" preset, writes its inputs (fixed seeds) to build/bench/inputs/, checks that
every program that arranges a list writes the same bytes as the others, then runs the programs
that a list is compared on interleaved (A B C A B C ...) on the same input, reporting medians,
ratios, targets, CPU time and peak memory. The groups in --gapped (the threads group and the
10^8 rows by default) are timed a second time with an idle pause before each run, since on a
virtual machine fresh memory costs more after one. The tables go to build/bench/results.md.

    bench/run.py                    # every row: about 30 minutes, more on first use (inputs)
    bench/run.py --quick            # small inputs, three runs: a smoke test (under a minute)
    bench/run.py --only pivotcat-plain,threads        # some row groups only (see --help)
    bench/run.py --n 1e6            # only the rows and checks at 10^6
    bench/run.py --extra pivotcat-plain=--newline     # extra arguments for one group's program
    bench/run.py --gap 0            # no runs after idle pauses
    bench/run.py --only pipes --gapped all --gap 5    # a group also after 5 s idle pauses
    bench/run.py --plot             # also time against n and draw doc/scaling.svg (gnuplot)
    bench/run.py --plot --write-doc # the whole run, its tables written into doc/benchmarks.md

A run that fails shows "failed (exit N)" and the first line that the program wrote to standard
error, wherever its figures would be; a program that rejects its arguments (an option still to
come, or one gone) shows the same from a list of two values, and is not run again; a run past
--timeout says so. None is left out silently. The exit status is 1 when two programs wrote
different bytes or a run failed: a rejected option does not count.

The programs arrange every list of 32-bit values with no option, and the rows and checks run
them so; --narrow, each method's own comparisons at the program's key width, is named only
where its method is the point: the crafted-ten row (pivotcat's partition sort on a list with a
ten-digit value) and the output checks on the lists that it accepts.
"""

import argparse
import hashlib
import os
import platform
import random
import re
import shlex
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass, field
from itertools import repeat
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
    "drain": BUILD / "bench" / "bench_pipe_drain",
}

# Baselines tens of times slower than the programs: at most this many runs of each, and their
# ratios read as "how many times faster the program is".
SLOW = {"strings", "text-pivotcat", "text-paircat", "strings-any"}
SLOW_RUNS = 3
# Runs of the other programs on lists of at most SHORT_N values that take less than SHORT_SECONDS
# (most take tens of milliseconds; paircat at 10^5 takes seconds): this many times as many, so that
# a process start that the machine delays moves the median less.
SHORT_N = 10**6
SHORT_SECONDS = 0.5
SHORT_RUNS_FACTOR = 3
# The second series of the gapped groups: each run after GAP seconds idle (QUICK_GAP with --quick,
# where it is a smoke test of the series), at most GAPPED_RUNS runs of each program (one with
# --quick). A virtual machine hands memory that a run freed back to its host after a second or
# two; a run after a longer pause pays for fresh memory again.
GAP = 3.0
QUICK_GAP = 0.25
GAPPED_RUNS = 3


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
# and its key with itself is outside 64 bits: with it in the list pivotcat --narrow may not skip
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

# The lists of values of up to nine digits: pivotcat is timed on each against both baselines and
# on threads, and --narrow accepts each.
MAIN_LISTS = ["uniform9", "upto9", "below1e4", "equal-keys", "mixed-signs", "sorted", "crafted"]


# The kinds drawn uniformly from one range, [low, high): above FAST_ABOVE values they are written
# by write_uniform, since the per-value generators above take about 45 s and several GB for 10^8
# values. The lists up to FAST_ABOVE stay those of the generators above, which the figures so
# far were taken on.
RANGES = {
    "uniform9": (100_000_000, 1_000_000_000),
    "upto9": (0, 1_000_000_000),
    "below1e4": (0, 10_000),
    "equal-keys": (0, 100),
    "mixed-signs": (-999_999_999, 1_000_000_000),
    "uniform32": (-2**31, 2**31),
}
FAST_ABOVE = 10**7
CHUNK = 10**6


def write_uniform(out, rng, low, high, n):
    """n values drawn uniformly from [low, high), ten a line, a chunk at a time: getrandbits over
    the span's bits, the draws past the span thrown away (so no value is likelier than another),
    and the texts joined in C. About 0.28 s a million values, in memory a chunk's worth."""
    span = high - low
    bits = (span - 1).bit_length()
    draw = rng.getrandbits
    left = n
    while left:
        size = min(left, CHUNK)
        values = []
        while len(values) < size:
            values += [x + low for x in map(draw, repeat(bits, size - len(values))) if x < span]
        texts = list(map(str, values))
        out.write("\n".join([" ".join(texts[i:i + 10]) for i in range(0, size, 10)]))
        out.write("\n")
        left -= size


def input_file(kind, n):
    path = INPUTS / f"{kind}-{n}.txt"
    if not path.exists():
        INPUTS.mkdir(parents=True, exist_ok=True)
        print(f"writing {path.name}", flush=True)
        started = time.perf_counter()
        rng = random.Random(f"{kind}-{n}")
        tmp = path.with_suffix(".tmp")
        with open(tmp, "w") as out:
            out.write(f"{n}\n")
            if n > FAST_ABOVE and kind in RANGES:
                write_uniform(out, rng, *RANGES[kind], n)
            else:
                values = KINDS[kind](rng, n)
                for start in range(0, n, 10):
                    out.write(" ".join(map(str, values[start:start + 10])))
                    out.write("\n")
        tmp.rename(path)
        print(f"written {path.name} in {time.perf_counter() - started:.1f} s", flush=True)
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


# How a unit's program gets its input and where its output goes, as the tables show it. The
# output goes to /dev/null (to a file for the output checks) unless the feed pipes it to cat.
FEEDS = {
    "redirect": "{program}",  # the input file is standard input
    "file": "{program} FILE",  # the input file is named on the command line
    "pipe-in": "cat FILE | {program}",
    "pipe-out": "{program} FILE | cat > /dev/null",
}


@dataclass(frozen=True)
class Unit:
    """One program run on one input."""
    invocation: Invocation
    kind: str
    n: int
    feed: str = "redirect"

    def path(self):
        return input_file(self.kind, self.n)

    def label(self):
        return FEEDS[self.feed].format(program=self.invocation)

    def __str__(self):
        return f"{self.label()} on {self.kind}-{self.n}"


class Broken(Exception):
    """A run that gave no figure: it timed out or failed. The text says which."""


def failure(returncode, stderr):
    """'failed (exit 1): the first line of standard error', or the signal that ended the run."""
    if returncode >= 0:
        how = f"exit {returncode}"
    else:
        try:
            how = f"signal {signal.Signals(-returncode).name}"
        except ValueError:
            how = f"signal {-returncode}"
    first = stderr.strip().splitlines()[:1]
    return f"failed ({how})" + "".join(f": {line}" for line in first)


def start(unit, path, command, out, err):
    """The unit's program started on its input file path, in a process group of its own, its
    standard output going to out (through cat for a pipe-out feed): (the program's process, the
    cat beside it or None)."""
    own = {"stderr": err, "process_group": 0}
    if unit.feed == "redirect":
        with open(path, "rb") as stdin:
            return subprocess.Popen(command, stdin=stdin, stdout=out, **own), None
    if unit.feed == "file":
        return subprocess.Popen([*command, path], stdin=subprocess.DEVNULL, stdout=out, **own), None
    if unit.feed == "pipe-in":
        cat = subprocess.Popen(["cat", path], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
        program = subprocess.Popen(command, stdin=cat.stdout, stdout=out, **own)
        cat.stdout.close()
        return program, cat
    program = subprocess.Popen([*command, path], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               **own)
    cat = subprocess.Popen(["cat"], stdin=program.stdout, stdout=out)
    program.stdout.close()
    return program, cat


class Runner:
    """Runs units and remembers what each gave: a unit that timed out or failed once, or a
    program that rejects its arguments, is never run again, and its reason stands in for its
    figures wherever they would be shown."""

    def __init__(self, timeout):
        self.timeout = timeout
        self.broken = {}  # Unit or Invocation -> why it gives no figure; never run again
        self.rejected = set()  # Invocations whose program rejects their arguments
        self.peaks = {}  # Unit -> peak resident KiB
        self.digests = {}  # Unit -> sha256 of its output

    def accepts(self, invocation):
        """Whether the program takes its arguments: a tiny list must give exit status 0. One that
        does not (an option to come, or one gone) reads "failed (exit 2): ..." wherever it stands,
        without making the benchmark's exit status 1."""
        if invocation not in self.broken and invocation.args:
            try:
                result = subprocess.run(invocation.command(), input=b"2 1 2", capture_output=True,
                                        timeout=self.timeout)
            except subprocess.TimeoutExpired:
                self.broken[invocation] = f"timed out after {self.timeout:g} s on two values"
            else:
                if result.returncode != 0:
                    self.broken[invocation] = failure(result.returncode,
                                                      result.stderr.decode(errors="replace"))
                    self.rejected.add(invocation)
        return invocation not in self.broken

    def why_not(self, unit):
        if not self.accepts(unit.invocation):
            return self.broken[unit.invocation]
        return self.broken.get(unit)

    def run(self, unit, output=os.devnull):
        """(wall seconds, CPU seconds) of one run; Broken if it times out or fails."""
        wall, cpu, _ = self._run(unit, output)
        return wall, cpu

    def peak(self, unit):
        """Peak resident memory in KiB, from /usr/bin/time: a child forked by this script would
        count the script's own pages as its peak."""
        if unit not in self.peaks:
            _, _, stderr = self._run(unit, os.devnull, ("/usr/bin/time", "-f", "%M"))
            self.peaks[unit] = int(stderr.split()[-1])
        return self.peaks[unit]

    def _run(self, unit, output, wrapper=()):
        """(wall seconds, CPU seconds, standard error) of one run. The CPU seconds are the
        program's user and system time from wait4, not cat's."""
        if self.why_not(unit):
            raise Broken(self.why_not(unit))
        timed_out = []

        def stop(program, cat):
            # Not through Popen, whose poll() could reap the program before wait4 below does.
            timed_out.append(True)
            for kill, pid in ((os.killpg, program.pid), (os.kill, cat.pid if cat else None)):
                try:
                    if pid:
                        kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass

        path = str(unit.path())  # written first if need be, outside the time
        with open(output, "wb") as out, tempfile.TemporaryFile() as err:
            began = time.perf_counter()
            program, cat = start(unit, path, [*wrapper, *unit.invocation.command()], out, err)
            timer = threading.Timer(self.timeout, stop, (program, cat))
            timer.start()
            try:
                _, status, usage = os.wait4(program.pid, 0)
                program.returncode = os.waitstatus_to_exitcode(status)
                if cat:
                    cat.wait()
            finally:
                timer.cancel()
            elapsed = time.perf_counter() - began
            err.seek(0)
            stderr = err.read().decode(errors="replace")
        if timed_out:
            self.broken[unit] = f"timed out after {self.timeout:g} s"
            raise Broken(self.broken[unit])
        if program.returncode != 0:
            self.broken[unit] = failure(program.returncode, stderr)
            raise Broken(self.broken[unit])
        return elapsed, usage.ru_utime + usage.ru_stime, stderr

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

    def interleaved(self, units, runs_of, gap=0.0):
        """Each unit's runs, taken in turn: A B C A B C ..., each after gap seconds idle when gap
        is set. runs_of(unit, first) says how many runs a unit gets, first being its first run's
        seconds once known. A unit that breaks drops out; the others go on."""
        rounds = {unit: [] for unit in units}
        wanted = {unit: runs_of(unit, None) for unit in units}
        round_ = 0
        while any(round_ < count for count in wanted.values()):
            for unit in units:
                figures = None
                if round_ < wanted[unit] and not self.why_not(unit):
                    if gap:
                        time.sleep(gap)
                    try:
                        figures = self.run(unit)
                    except Broken:
                        pass
                rounds[unit].append(figures)
            if round_ == 0:
                wanted = {unit: runs_of(unit, rounds[unit][0] and rounds[unit][0][0])
                          for unit in units}
            round_ += 1
        return Timings(rounds, {unit for unit in units if self.why_not(unit)})

    def failures(self):
        """What failed, a rejected option aside."""
        return [what for what, why in self.broken.items()
                if why.startswith("failed") and what not in self.rejected]


@dataclass
class Timings:
    """One timing set's runs in one way, back to back or each after an idle pause: for each unit,
    (wall seconds, CPU seconds) in each round, None where it gave none."""
    rounds: dict
    dropped: set  # units that broke: no figure, even from the rounds before

    def median(self, unit, cpu=False):
        if unit in self.dropped or unit not in self.rounds:
            return None
        taken = [figures[cpu] for figures in self.rounds[unit] if figures]
        return statistics.median(taken) if taken else None

    def ratio(self, program, baseline, cpu=False):
        """program / baseline as the median of the rounds' own ratios: a drift of the machine's
        speed over the rounds moves both runs of a round alike, and so cancels."""
        a, b = self.median(program, cpu), self.median(baseline, cpu)
        if a is None or b is None:
            return None
        pairs = [x[cpu] / y[cpu] for x, y in zip(self.rounds[program], self.rounds[baseline])
                 if x and y and y[cpu] > 0]
        return statistics.median(pairs) if pairs else (a / b if b else None)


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
    per_value: bool = False  # the ratio of seconds per value, program / baseline

    def faster(self):
        """Whether the ratio reads as how many times faster the program is."""
        if self.target:
            return self.target.faster
        return self.baseline.invocation.program in SLOW

    def ratio(self, timings, cpu=False):
        """program / baseline in these timings (per value for a per_value row), or None."""
        ratio = timings.ratio(self.program, self.baseline, cpu) if timings else None
        if ratio is not None and self.per_value:
            ratio *= self.baseline.n / self.program.n
        return ratio

    def shown(self, ratio):
        if self.faster():
            return f"{1 / ratio:.1f} x faster"
        return f"{ratio:.2f}" + (" per value" if self.per_value else "")


@dataclass
class Check:
    """Programs that arrange one list and must write the same bytes."""
    kind: str
    n: int
    invocations: list = field(default_factory=list)  # Invocation, or (Invocation, feed)

    def units(self):
        found = []
        for entry in self.invocations:
            invocation, feed = entry if isinstance(entry, tuple) else (entry, "redirect")
            found.append(Unit(invocation, self.kind, self.n, feed))
        return list(dict.fromkeys(found))


# The one-thread figures: every row but those on threads runs pivotcat on one thread.
PIVOTCAT = Invocation("pivotcat", ("--threads=1",))
DEFAULT = Invocation("pivotcat")
# --narrow: each method's own comparisons at the program's key width, a pair that does not fit
# ending the run (exit 1). pivotcat then takes its partition sort on a list with a non-negative
# ten-digit value (crafted-ten: timed so) and accepts every list of up to nine digits
# (MAIN_LISTS); not uniform32. paircat compares pair by pair with 32-bit keys unless every value
# lies within +-9999; of these lists it accepts only those within +-9999 (below1e4, equal-keys),
# which take the precomputed keys, so no row here times its pair-by-pair passes.
NARROW = Invocation("pivotcat", ("--narrow", "--threads=1"))
NARROW_DEFAULT = Invocation("pivotcat", ("--narrow",))
PAIRCAT_NARROW = Invocation("paircat", ("--narrow",))
THREADS = [Invocation("pivotcat", (f"--threads={t}",)) for t in (2, 4, 8)] + [DEFAULT]
ANY_LENGTH = Invocation("pivotcat", ("--any-length",))
ANY_LENGTH_ONE = Invocation("pivotcat", ("--any-length", "--threads=1"))
PAIRCAT, PAIRCAT_ONE = Invocation("paircat"), Invocation("paircat", ("--threads=1",))
PLAIN, FLOOR, STRINGS = Invocation("plain"), Invocation("floor"), Invocation("strings")
TEXT_PIVOTCAT, TEXT_PAIRCAT = Invocation("text-pivotcat"), Invocation("text-paircat")
STRINGS_ANY = Invocation("strings-any")
DRAIN = Invocation("drain")  # reads its input and does nothing with it

# The lists of the 10^8 rows: a sorted one and a counted one.
LARGE_LISTS = ["uniform9", "below1e4"]
# The options that write the same values in another form, timed against pivotcat without them.
OUTPUT_OPTIONS = ["--reverse", "--separator=,"]

GROUPS = {
    "pivotcat-plain": "pivotcat against the plain baseline, every list of up to nine digits",
    "pivotcat-floor": "pivotcat against floor, every list of up to nine digits",
    "every-list": "pivotcat with no option on uniform 32-bit values, one thread and the default, "
                  "against plain",
    "crafted-ten": "pivotcat --narrow (its partition sort) on the crafted list with a ten-digit "
                   "value, against uniform9",
    "pivotcat-strings": "pivotcat against the strings baseline",
    "pivotcat-text": "pivotcat against its sort comparing through text",
    "paircat-text": "paircat against its sort comparing through text",
    "paircat-threads": "paircat on the default threads against one thread, and on one thread "
                       "against its sort comparing through text",
    "any-length": "pivotcat --any-length on values of 1 to 40 digits against strings-any",
    "any-length-threads": "pivotcat --any-length on the default threads against one thread, and "
                          "on one thread against strings-any",
    "threads": "pivotcat on 1, 2, 4, 8 and the default threads against plain at the largest size, "
               "and the default against one thread at the middle size",
    "pipes": "pivotcat reading a pipe, and writing to one, against reading and writing files; "
             "a reader that does nothing against reading the file",
    "large": "pivotcat on the default threads at 10^8 values against plain, and its seconds per "
             "value at 10^8 against 10^7",
    "output-options": "pivotcat --reverse and --separator=, against pivotcat without them",
    "bytes": "the same-bytes checks (run before the timings)",
}
# The groups whose runs are also timed each after an idle pause, unless --gapped says otherwise.
GAPPED_GROUPS = ["threads", "large"]


@dataclass(frozen=True)
class Sizes:
    big: list  # the main rows' sizes; the largest is the threads group's
    mid: int  # the middle size: against the slow baselines, and the threads' second column
    pair: int  # paircat against its text sort
    pair_threads: int  # paircat on threads
    long: int  # --any-length on threads
    pipes: list
    large: int  # the large group, against big[-1] per value


def sizes(quick):
    if quick:
        return Sizes([10**5], 10**4, 2000, 20_000, 10**5, [10**5], 10**6)
    return Sizes([10**6, 10**7], 10**6, 10**4, 10**5, 10**7, [10**7, 10**8], 10**8)


def comparisons(quick):
    s = sizes(quick)
    rows = []
    for baseline in (PLAIN, FLOOR):
        for kind in MAIN_LISTS:
            for n in s.big:
                target = against_plain(PIVOTCAT, kind, n, s) if baseline == PLAIN else None
                rows.append(Row(f"pivotcat-{baseline.program}", Unit(PIVOTCAT, kind, n),
                                Unit(baseline, kind, n), target))
    for n in s.big:
        for invocation in (PIVOTCAT, DEFAULT):
            rows.append(Row("every-list", Unit(invocation, "uniform32", n),
                            Unit(PLAIN, "uniform32", n),
                            against_plain(invocation, "uniform32", n, s, one_thread_below=0.5)))
    rows.append(Row("crafted-ten", Unit(NARROW, "crafted-ten", s.mid),
                    Unit(NARROW, "uniform9", s.mid)))
    for n in s.big:
        rows.append(Row("pivotcat-strings", Unit(PIVOTCAT, "uniform9", n),
                        Unit(STRINGS, "uniform9", n)))
    rows.append(Row("pivotcat-text", Unit(PIVOTCAT, "uniform9", s.mid),
                    Unit(TEXT_PIVOTCAT, "uniform9", s.mid), Target(30, faster=True)))
    rows.append(Row("paircat-text", Unit(PAIRCAT, "below1e4", s.pair),
                    Unit(TEXT_PAIRCAT, "below1e4", s.pair), Target(150, faster=True)))
    rows += paircat_threads(s)
    for kind in MAIN_LISTS:
        for invocation in [PIVOTCAT] + THREADS:
            target = None
            if invocation == DEFAULT and len(s.big) > 1:
                target = against_plain(DEFAULT, kind, s.big[-1], s)
            rows.append(Row("threads", Unit(invocation, kind, s.big[-1]),
                            Unit(PLAIN, kind, s.big[-1]), target))
        rows.append(Row("threads", Unit(DEFAULT, kind, s.mid), Unit(PIVOTCAT, kind, s.mid),
                        Target(1.0)))
    rows.append(Row("any-length", Unit(ANY_LENGTH, "long40", s.mid),
                    Unit(STRINGS_ANY, "long40", s.mid), Target(10, faster=True)))
    rows.append(Row("any-length-threads", Unit(ANY_LENGTH, "long40", s.long),
                    Unit(ANY_LENGTH_ONE, "long40", s.long), Target(0.35)))
    rows.append(Row("any-length-threads", Unit(ANY_LENGTH_ONE, "long40", s.mid),
                    Unit(STRINGS_ANY, "long40", s.mid), Target(30, faster=True)))
    return rows + later_rows(s)


def against_plain(invocation, kind, n, s, one_thread_below=0.6):
    """pivotcat's limit against plain: at the largest of the main sizes, one thread within 0.30
    and the default threads within 0.10 (0.20 on a list already in order, where plain is fast
    too); below it, where starting up weighs more, one_thread_below and 0.25 (1.0 and 0.5 in
    order)."""
    in_order = kind == "sorted"
    if n == s.big[-1] and len(s.big) > 1:
        limit = 0.30 if invocation == PIVOTCAT else (0.20 if in_order else 0.10)
    elif invocation == PIVOTCAT:
        limit = 1.0 if in_order else one_thread_below
    else:
        limit = 0.5 if in_order else 0.25
    return Target(limit)


def paircat_threads(s):
    """paircat on the default threads against one thread, on small values and on nine-digit ones,
    and on one thread against its text sort."""
    rows = []
    for kind in ("below1e4", "uniform9"):
        rows.append(Row("paircat-threads", Unit(PAIRCAT, kind, s.pair_threads),
                        Unit(PAIRCAT_ONE, kind, s.pair_threads), Target(8, faster=True)))
    rows.append(Row("paircat-threads", Unit(PAIRCAT_ONE, "below1e4", s.pair),
                    Unit(TEXT_PAIRCAT, "below1e4", s.pair), Target(300, faster=True)))
    return rows


def later_rows(s):
    """The pipes, the 10^8 values and the output options, on the default threads unless said."""
    rows = []
    for n in s.pipes:
        file = Unit(DEFAULT, "uniform9", n, "file")
        for feed in ("pipe-in", "pipe-out"):
            rows.append(Row("pipes", Unit(DEFAULT, "uniform9", n, feed), file, Target(1.3)))
        # How fast cat brings the text at all: what the pipe leaves the first row.
        rows.append(Row("pipes", Unit(DRAIN, "uniform9", n, "pipe-in"), file))
    for kind in LARGE_LISTS:
        rows.append(Row("large", Unit(DEFAULT, kind, s.large), Unit(PLAIN, kind, s.large),
                        Target(0.10)))
        rows.append(Row("large", Unit(DEFAULT, kind, s.large), Unit(DEFAULT, kind, s.big[-1]),
                        Target(1.5), per_value=True))
    for option in OUTPUT_OPTIONS:
        for plain in (PIVOTCAT, DEFAULT):
            with_option = Invocation("pivotcat", (option, *plain.args))
            rows.append(Row("output-options", Unit(with_option, "uniform9", s.big[-1]),
                            Unit(plain, "uniform9", s.big[-1]), Target(1.05)))
    return rows


def checks(quick):
    """Every program and mode that arranges a list, held to the same bytes: the --narrow runs on
    the lists that they accept (see NARROW), the --reverse runs in none, as they write another
    order."""
    s = sizes(quick)
    found = [Check(kind, s.mid, [PIVOTCAT, NARROW, STRINGS]) for kind in MAIN_LISTS]
    found.append(Check("crafted-ten", s.mid, [PIVOTCAT, NARROW, NARROW_DEFAULT, STRINGS]))
    found.append(Check("uniform32", s.mid, [PIVOTCAT, DEFAULT, STRINGS]))
    found.append(Check("uniform9", s.mid, [PIVOTCAT, TEXT_PIVOTCAT]))
    found.append(Check("below1e4", s.pair, [PIVOTCAT, PAIRCAT, TEXT_PAIRCAT, PAIRCAT_NARROW,
                                            STRINGS]))
    found.append(Check("uniform32", s.pair, [PIVOTCAT, PAIRCAT, STRINGS]))
    found.append(Check("long40", s.mid, [ANY_LENGTH, ANY_LENGTH_ONE, STRINGS_ANY]))
    found.append(Check("long40", s.pair, [ANY_LENGTH, Invocation("paircat", ("--any-length",)),
                                          STRINGS_ANY]))
    found.append(Check("long40", s.long, [ANY_LENGTH, ANY_LENGTH_ONE]))
    found.append(Check("below1e4", s.pair_threads, [PIVOTCAT, PAIRCAT, PAIRCAT_ONE,
                                                    PAIRCAT_NARROW]))
    found.append(Check("uniform9", s.pair_threads, [PIVOTCAT, PAIRCAT, PAIRCAT_ONE]))
    for n in s.big[1:]:
        found.append(Check("uniform9", n, [PIVOTCAT, STRINGS]))
        found.extend(Check(kind, n, [PIVOTCAT, NARROW, DEFAULT]) for kind in MAIN_LISTS)
        found.append(Check("uniform32", n, [PIVOTCAT, DEFAULT]))
    for n in s.pipes:
        found.append(Check("uniform9", n, [DEFAULT, *((DEFAULT, feed) for feed in FEEDS)]))
    found.extend(Check(kind, s.large, [PIVOTCAT, DEFAULT]) for kind in LARGE_LISTS)
    return found


def with_extra(rows, extra):
    """Adds each group's extra arguments to its program (never to its baseline)."""
    for row in rows:
        args = extra.get(row.group)
        if args:
            invocation = row.program.invocation
            row.program = Unit(Invocation(invocation.program, invocation.args + tuple(args)),
                               row.program.kind, row.program.n, row.program.feed)
    return rows


# ----------------------------------------------------------------------------------------------
# Tables


def cell(text):
    """Text for a table cell: a pipe in a command would end the cell."""
    return str(text).replace("|", "\\|")


def short(why):
    """A reason for a table cell, "failed (exit 1)", its full text going to the list of runs that
    gave no figure."""
    return why.split(": ", 1)[0]


def run_checks(runner, found):
    """Lines saying, for each check, whether the programs wrote the same bytes, and a tally of
    the checks: the same bytes, different bytes, and a program left out. A program that is
    rejected, fails or times out is named with the reason; a check left with fewer than two
    programs compares nothing (and runs none, when that is known beforehand)."""
    lines, tally = [], {"same": 0, "different": 0, "incomplete": 0}
    for check in found:
        units = check.units()
        runnable = [unit for unit in units if runner.accepts(unit.invocation)]
        digests, missing = {}, []
        for unit in units:
            try:
                if len(runnable) < 2:
                    raise Broken(runner.why_not(unit) or "not run, nothing to compare it with")
                digests[unit] = runner.digest(unit)
            except Broken as why:
                missing.append(f"{unit.label()}: {why}")
        if len(set(digests.values())) > 1:
            tally["different"] += 1
            groups = {}
            for unit, value in digests.items():
                groups.setdefault(value, []).append(unit.label())
            verdict = "DIFFERENT BYTES: " + " / ".join(", ".join(g) for g in groups.values())
        elif len(digests) > 1:
            tally["same"] += 1
            verdict = "same bytes: " + ", ".join(unit.label() for unit in digests)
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
    return tuple(sorted({(row.program.kind, row.program.n), (row.baseline.kind, row.baseline.n)}))


def measure(runner, rows, runs, gap, gapped, gapped_runs):
    """Timings by (timing set, whether each run came after an idle pause). Every program that a
    set's rows name runs interleaved with the others, back to back; then, where gap is set, the
    programs of the rows in the gapped groups run again, each after gap seconds idle."""
    sets, paused = {}, {}
    for row in rows:
        key = timing_set(row)
        for unit in (row.program, row.baseline):
            if unit not in sets.setdefault(key, []):
                sets[key].append(unit)
            if gap > 0 and row.group in gapped and unit not in paused.setdefault(key, []):
                paused[key].append(unit)

    def runs_of(unit, first):
        if unit.invocation.program in SLOW:
            return min(runs, SLOW_RUNS)
        if unit.n <= SHORT_N and (first is None or first < SHORT_SECONDS):
            return runs * SHORT_RUNS_FACTOR
        return runs

    for unit in dict.fromkeys(unit for units in sets.values() for unit in units):
        unit.path()  # every input written before the first run, so none pauses the rounds
    timings = {}
    for key, units in sets.items():
        ways = [(False, units, runs_of, "")]
        if paused.get(key):
            ways.append((True, paused[key],
                         lambda unit, first: min(gapped_runs, runs_of(unit, first)),
                         f" after {gap:g} s idle"))
        for after_pause, of_way, counts, how in ways:
            timings[key, after_pause] = found = runner.interleaved(of_way, counts,
                                                                   gap if after_pause else 0)
            for unit in of_way:
                wall, cpu = found.median(unit), found.median(unit, cpu=True)
                print(f"  {unit}{how}: " + (f"{wall:.4f} s, CPU {cpu:.4f} s" if wall is not None
                                            else runner.why_not(unit)), flush=True)
    return timings


def mib(kib):
    return f"{kib / 1024:.1f}"


def baseline_label(row):
    text = row.baseline.label()
    if row.baseline.kind != row.program.kind:
        text += f" on {row.baseline.kind}"
    if row.baseline.n != row.program.n:
        text += f" at {row.baseline.n}"
    return text


def ratio_table(runner, rows, timings):
    lines = [
        "| row | program | baseline | list | n | program s | baseline s | ratio | target | met "
        "| program peak MiB |",
        "| --- | --- | --- | --- | ---: | ---: | ---: | ---: | --- | --- | ---: |",
    ]
    tally = {"met": 0, "missed": 0, "not measured": 0}
    for row in rows:
        times = timings[timing_set(row), False]
        cells = [row.group, row.program.label(), baseline_label(row), row.program.kind,
                 str(row.program.n)]
        t_a, t_b = times.median(row.program), times.median(row.baseline)
        if t_a is None or t_b is None:
            missing = [short(runner.why_not(u) or "no figure") for u, t in
                       ((row.program, t_a), (row.baseline, t_b)) if t is None]
            cells += ["; ".join(dict.fromkeys(missing)), "", "", str(row.target or ""), "", ""]
            if row.target:
                tally["not measured"] += 1
        else:
            ratio = row.ratio(times)
            met = ""
            if row.target:
                met = "yes" if row.target.met(ratio) else "**no**"
                tally["met" if met == "yes" else "missed"] += 1
            try:
                peak = mib(runner.peak(row.program))
            except Broken as why:
                peak = short(str(why))
            cells += [f"{t_a:.3f}", f"{t_b:.3f}", row.shown(ratio), str(row.target or ""), met,
                      peak]
        lines.append("| " + " | ".join(map(cell, cells)) + " |")
    return lines, tally


def paused_table(runner, rows, timings, gap, gapped):
    """The rows of the gapped groups but the threads group (which has tables of its own): their
    figures after an idle pause, beside the back-to-back ratio."""
    timed = [row for row in rows if row.group in gapped and row.group != "threads"
             and (timing_set(row), True) in timings]
    if not timed:
        return []
    lines = [f"After an idle pause of {gap:g} s before each run:", "",
             "| row | program | baseline | list | n | program s | baseline s | ratio "
             "| back to back | target | met |",
             "| --- | --- | --- | --- | ---: | ---: | ---: | ---: | ---: | --- | --- |"]
    for row in timed:
        paused, back = timings[timing_set(row), True], timings[timing_set(row), False]
        t_a, t_b = paused.median(row.program), paused.median(row.baseline)
        cells = [row.group, row.program.label(), baseline_label(row), row.program.kind,
                 str(row.program.n)]
        if t_a is None or t_b is None:
            missing = [short(runner.why_not(u) or "no figure") for u, t in
                       ((row.program, t_a), (row.baseline, t_b)) if t is None]
            cells += ["; ".join(dict.fromkeys(missing)), "", "", "", str(row.target or ""), ""]
        else:
            ratio, before = row.ratio(paused), row.ratio(back)
            met = ("yes" if row.target.met(ratio) else "**no**") if row.target else ""
            cells += [f"{t_a:.3f}", f"{t_b:.3f}", row.shown(ratio),
                      row.shown(before) if before else "", str(row.target or ""), met]
        lines.append("| " + " | ".join(map(cell, cells)) + " |")
    return lines


def threads_heading(invocations, n, middle, after_pause, cpu, gap):
    """The caption and the head of a threads table."""
    default = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()
    default = min(default, 16)

    def heading(invocation):
        match = re.fullmatch(r"--threads=(\d+)", " ".join(invocation.args))
        if not match:
            return f"default ({default})"
        return match.group(1) + (" thread" if match.group(1) == "1" else "")

    what = "CPU seconds (user + sys)" if cpu else "seconds"
    versus = "one thread's" if cpu else "plain"
    how = f", each run after {gap:g} s idle" if after_pause else ""
    then = f"; then the default against one thread at {middle} values" if middle else ""
    names = [f"plain {'CPU ' if cpu else ''}s", *map(heading, invocations)]
    if not cpu:
        names.append("target")
    if middle:
        names += [f"default / 1 thread at {middle}"] + ([] if cpu else ["target"])
    aligns = ["---" if name == "target" else "---:" for name in names]
    return [f"Threads at {n} values{how}: pivotcat {what}, and in brackets the ratio to {versus}, "
            f"on {os.cpu_count()} cores{then}.",
            "",
            "| list | " + " | ".join(names) + " |",
            "| --- | " + " | ".join(aligns) + " |"]


def threads_table(rows, timings, after_pause=False, cpu=False, gap=0):
    """The threads group at its largest size as one line a list: pivotcat's seconds on each
    number of threads, with its ratio to plain (to one thread for CPU seconds), the target of the
    default, and the default against one thread at the middle size. Wall seconds or CPU seconds,
    back to back or after an idle pause."""
    scaling = [row for row in rows if row.group == "threads" and row.baseline.invocation == PLAIN
               and (timing_set(row), after_pause) in timings]
    if not scaling:
        return []
    invocations = list(dict.fromkeys(row.program.invocation for row in scaling))
    against_one = {row.program.kind: row for row in rows
                   if row.group == "threads" and row.baseline.invocation == PIVOTCAT}
    middle = next(iter(against_one.values())).program.n if against_one else None
    n = scaling[0].program.n
    lines = threads_heading(invocations, n, middle, after_pause, cpu, gap)
    for kind in dict.fromkeys(row.program.kind for row in scaling):
        of_kind = {row.program.invocation: row for row in scaling if row.program.kind == kind}
        first = next(iter(of_kind.values()))
        times = timings[timing_set(first), after_pause]
        plain = times.median(first.baseline, cpu)
        one = Unit(PIVOTCAT, kind, n)
        cells = [kind, f"{plain:.3f}" if plain else "no figure"]
        target = ""
        for invocation in invocations:
            row = of_kind.get(invocation)
            seconds = times.median(row.program, cpu) if row else None
            ratio = times.ratio(row.program, one if cpu else row.baseline, cpu) if row else None
            if seconds is None or ratio is None:
                cells.append("no figure")
                continue
            shown = f"{ratio:.2f}"
            if row.target and not cpu:
                shown = f"**{shown}**"
                target = str(row.target)
            cells.append(f"{seconds:.3f} ({shown})")
        if not cpu:
            cells.append(target)
        if middle:
            row = against_one.get(kind)
            ratio = row.ratio(timings.get((timing_set(row), after_pause)), cpu) if row else None
            cells.append(f"{ratio:.2f}" if ratio is not None else "no figure")
            if not cpu:
                cells.append(str(row.target or "") if row else "")
        lines.append("| " + " | ".join(cells) + " |")
    return lines


def memory_limits(unit):
    """(the target, the better figure or None) in KiB for one unit's peak memory."""
    n = unit.n
    if "--any-length" in unit.invocation.args:
        # The digits kept once: at most the input's size, 16 bytes a value and 16 MiB.
        return (unit.path().stat().st_size + 16 * n + 16 * 2**20) / 1024, None
    return (8 * n + 16 * 2**20) / 1024, (4 * n + 8 * 2**20) / 1024


def memory_table(runner, rows, tally, s):
    """Peak memory of pivotcat at the largest of the main sizes and at the large size (the
    largest size of the --any-length rows for those), against the memory targets."""
    def any_length(row):
        return "--any-length" in row.program.invocation.args

    mine = [row for row in rows if row.program.invocation.program == "pivotcat"]
    longest = max((row.program.n for row in mine if any_length(row)), default=None)
    units = list(dict.fromkeys(row.program for row in mine if row.program.n in (
        {longest} if any_length(row) else {s.big[-1], s.large})))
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
            cells = [short(str(why)), f"{mib(limit)} ({rule})", better_cell, ""]
        lines.append("| " + " | ".join(map(cell, [unit.label(), unit.kind, unit.n, *cells]))
                     + " |")
    return lines


def no_figure_lines(runner):
    """Each run that gave no figure, with the full reason, and whether it makes the exit status 1:
    a rejected option does not."""
    lines = []
    for what, why in runner.broken.items():
        note = " (rejected arguments: not run, not counted)" if what in runner.rejected else ""
        lines.append(f"- {what}: {why}{note}")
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
                    seconds = statistics.median(runner.run(unit)[0] for _ in range(runs))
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
    groups_help = "\n".join(f"  {name:19} {what}" for name, what in GROUPS.items())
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
    parser.add_argument("--gap", type=float, default=None, metavar="SECONDS",
                        help=f"the idle pause before each run of the gapped groups' second series "
                             f"(default {GAP:g}, {QUICK_GAP:g} with --quick; 0: no such series)")
    parser.add_argument("--gapped", action="append", default=[], metavar="GROUP[,GROUP...]",
                        help=f"the groups timed after idle pauses too (default "
                             f"{','.join(GAPPED_GROUPS)}; 'all' for every group)")
    parser.add_argument("--plot", action="store_true", help="also draw doc/scaling.svg")
    parser.add_argument("--no-table", action="store_true", help="skip the tables")
    parser.add_argument("--write-doc", action="store_true",
                        help="write the tables into doc/benchmarks.md")
    args = parser.parse_args()
    only = {name for item in args.only for name in item.split(",") if name}
    gapped = {name for item in args.gapped for name in item.split(",") if name}
    gapped = set(GROUPS) if "all" in gapped else (gapped or set(GAPPED_GROUPS))
    for names in (only, gapped):
        if names - GROUPS.keys():
            parser.error(f"unknown row group: {', '.join(sorted(names - GROUPS.keys()))}")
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
        failed = tables(runner, args, selected, extra, at, gapped)
    if args.plot:
        data, series = scaling(runner, 3)
        plot(data, series, ROOT / "doc" / "scaling.svg")
        print(f"drawn {ROOT / 'doc' / 'scaling.svg'}")
    if failed:
        sys.exit("a program failed or two programs wrote different bytes: see above")


def tables(runner, args, selected, extra, at, gapped):
    """Runs the checks and the rows, writes the results; whether the exit status is to be 1."""
    started = time.perf_counter()
    runs = args.runs or (3 if args.quick else 5)
    gap = args.gap if args.gap is not None else (QUICK_GAP if args.quick else GAP)
    gapped_runs = 1 if args.quick else min(runs, GAPPED_RUNS)
    rows = with_extra([row for row in comparisons(args.quick) if row.group in selected
                       and (not at or row.program.n in at)], extra)
    check_lines, checked = [], {}
    if "bytes" in selected:
        print("Same bytes:", flush=True)
        check_lines, checked = run_checks(
            runner, [check for check in checks(args.quick) if not at or check.n in at])
    print("Timings:", flush=True)
    timings = measure(runner, rows, runs, gap, gapped, gapped_runs)
    summary = summarise(runner, rows, timings, runs, gap, gapped, gapped_runs, checked,
                        args.quick)
    results = summary + (["", "Output checks (sha256 of each program's output on the list):",
                          "", *check_lines] if check_lines else [])
    results = "\n".join(results) + "\n"
    (BUILD / "results.md").write_text(results)
    print("\n" + results)
    print(f"written to {BUILD / 'results.md'} in {time.perf_counter() - started:.0f} s")
    if args.write_doc:
        write_doc("\n".join(summary) + "\n")
        print(f"written into {DOC}")
    return checked.get("different", 0) > 0 or bool(runner.failures())


def summarise(runner, rows, timings, runs, gap, gapped, gapped_runs, checked, quick):
    """The lines of the results: how they were taken, then the tables, the tally of the targets
    and of the output checks."""
    table, tally = ratio_table(runner, rows, timings) if rows else ([], {})
    threads = [lines for after_pause in (False, True) for cpu in (False, True)
               if (lines := threads_table(rows, timings, after_pause, cpu, gap))]
    paused = paused_table(runner, rows, timings, gap, gapped)
    memory = memory_table(runner, rows, tally, sizes(quick)) if rows else []
    slow = f"; {SLOW_RUNS} for {', '.join(sorted(SLOW))}" if runs > SLOW_RUNS else ""
    short = f"10^{len(str(SHORT_N)) - 1}"
    paused_groups = [group for group in dict.fromkeys(row.group for row in rows)
                     if group in gapped and any((timing_set(row), True) in timings
                                                for row in rows if row.group == group)]
    pauses = (f" The rows of {', '.join(paused_groups)} are also timed with an idle pause of "
              f"{gap:g} s before each run ({gapped_runs} run{'s' if gapped_runs > 1 else ''} of "
              f"each program), as fresh memory costs more after a pause on a virtual machine."
              if paused_groups else "")
    summary = [
        f"Machine: {machine()}. Commit {commit()}. Medians of {runs} interleaved runs "
        f"({runs * SHORT_RUNS_FACTOR} on lists of at most {short} values that take less than "
        f"{SHORT_SECONDS:g} s{slow}); a ratio is the median of the rounds' own ratios; input "
        f"from the file on standard input, and output to /dev/null, unless the program column "
        f"says otherwise.{pauses}",
        "",
        *table,
    ]
    for lines in threads:
        summary += ["", *lines]
    if paused:
        summary += ["", *paused]
    if memory:
        summary += ["", "Peak memory:", "", *memory]
    if tally:
        summary += ["", "Targets: " + ", ".join(f"{v} {k}" for k, v in tally.items()) + (
            " (--quick: smaller lists than the targets are set for)." if quick else ".")]
    no_figure = no_figure_lines(runner)
    if no_figure:
        summary += ["", "Runs that gave no figure:", "", *no_figure]
    if checked:
        summary += ["", f"Output checks: {checked['same']} lists with the same bytes from "
                    f"every program that ran, {checked['different']} with different bytes, "
                    f"{checked['incomplete']} with a program left out (rejected, timed out "
                    f"or failed); each is listed in build/bench/results.md."]
    return summary


if __name__ == "__main__":
    main()
