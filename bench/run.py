#!/usr/bin/env python3
"""Times whole-program runs of pivotcat and paircat against baselines, side by side.

Builds the "bench" preset, writes its inputs (fixed seeds) to build/bench/inputs/, and runs each
pair of programs interleaved (A B A B ...) on the same input, reporting medians, the ratio and
peak memory. Also checks that the arrangements being compared write identical bytes.

    bench/run.py                 # the ratio table (several minutes: the text baselines are slow)
    bench/run.py --quick         # smaller inputs, fewer runs: a smoke test of the benchmark
    bench/run.py --plot          # also time against n and draw doc/scaling.svg with gnuplot
"""

import argparse
import hashlib
import os
import platform
import random
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BUILD = ROOT / "build" / "bench"
INPUTS = BUILD / "inputs"

PROGRAMS = {
    "pivotcat": BUILD / "pivotcat" / "pivotcat",
    "paircat": BUILD / "paircat" / "paircat",
    "text-pivotcat": BUILD / "bench" / "bench_text_pivotcat",
    "text-paircat": BUILD / "bench" / "bench_text_paircat",
    "strings": BUILD / "bench" / "bench_strings_sort",
    "floor": BUILD / "bench" / "bench_floor_sort",
}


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


def crafted(rng, n):
    """Every range's middle value is the one that belongs first, so that each partition of the
    specified sort splits off a single value."""
    best_first = sorted(set(uniform_nine_digits(rng, n + n // 8)), reverse=True)[:n]
    slot_at = list(range(n))
    values = [0] * n
    for k in range(n):
        middle = k + (n - 1 - k) // 2
        values[slot_at[middle]] = best_first[k]
        slot_at[k], slot_at[middle] = slot_at[middle], slot_at[k]
    return values


KINDS = {
    "uniform9": uniform_nine_digits,
    "upto9": up_to_nine_digits,
    "below1e4": below_ten_thousand,
    "equal-keys": many_equal_keys,
    "mixed-signs": mixed_signs,
    "sorted": already_sorted,
    "crafted": crafted,
}


def input_file(kind, n):
    path = INPUTS / f"{kind}-{n}.txt"
    if not path.exists():
        INPUTS.mkdir(parents=True, exist_ok=True)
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


def run_once(program, path, output=os.devnull):
    """Wall time in seconds of one run."""
    with open(path, "rb") as stdin, open(output, "wb") as stdout:
        start = time.perf_counter()
        status = subprocess.run([str(PROGRAMS[program])], stdin=stdin, stdout=stdout).returncode
        elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{program} failed on {path.name} with status {status}")
    return elapsed


def peak_memory(program, path):
    """Peak resident memory in KiB, from /usr/bin/time: a child forked by this script would
    count the script's own pages as its peak."""
    with open(path, "rb") as stdin:
        result = subprocess.run(["/usr/bin/time", "-f", "%M", str(PROGRAMS[program])], stdin=stdin,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                check=True)
    return int(result.stderr.strip().splitlines()[-1])


def digest(program, path):
    out = BUILD / "out.tmp"
    run_once(program, path, out)
    value = hashlib.sha256(out.read_bytes()).hexdigest()
    out.unlink()
    return value


def side_by_side(a, b, path, runs):
    """Interleaved runs of a and b: median times and peak memories."""
    times = {a: [], b: []}
    for _ in range(runs):
        for program in (a, b):
            times[program].append(run_once(program, path))
    return {p: (statistics.median(times[p]), peak_memory(p, path)) for p in (a, b)}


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
    return f"{model}, {os.cpu_count()} cores, {platform.system()} {platform.release()}"


# ----------------------------------------------------------------------------------------------
# The comparisons


def comparisons(quick):
    """(program, baseline, input kind, n, same output expected, target) rows."""
    big = [10**5] if quick else [10**6, 10**7]
    rows = []
    for n in big:
        memory = (4 * n + 8 * 2**20) / 2**20  # four bytes a value and 8 MiB
        rows.append(("pivotcat", "floor", "uniform9", n, False,
                     f"<= 1.3, peak <= {memory:.1f} MiB"))
    for n in big:
        rows.append(("pivotcat", "floor", "upto9", n, False, ""))
    for n in big:
        rows.append(("pivotcat", "text-pivotcat", "uniform9", n, True, ">= 30 x faster"))
    for n in big:
        rows.append(("pivotcat", "strings", "uniform9", n, True, ""))
    mid = 10**4 if quick else 10**6
    for kind in ("below1e4", "equal-keys", "mixed-signs", "sorted"):
        rows.append(("pivotcat", "floor", kind, mid, False, ""))
    rows.append(("paircat", "text-paircat", "below1e4", 2000 if quick else 10**4, True,
                 ">= 30 x faster"))
    rows.append(("pivotcat", "pivotcat", ("crafted", "uniform9"), mid, False, "<= 4"))
    return rows


def ratio_table(runs, quick):
    lines = [
        f"Machine: {machine()}. Medians of {runs} interleaved runs; output to /dev/null.",
        "",
        "| program | baseline | input | n | program s | baseline s | ratio | target | program peak MiB |",
        "| --- | --- | --- | ---: | ---: | ---: | ---: | --- | ---: |",
    ]
    for program, baseline, kind, n, same, target in comparisons(quick):
        if isinstance(kind, tuple):
            # One program on two inputs: the crafted input against uniform values.
            crafted_path, uniform_path = input_file(kind[0], n), input_file(kind[1], n)
            times = {"crafted": [], "uniform": []}
            for _ in range(runs):
                times["crafted"].append(run_once(program, crafted_path))
                times["uniform"].append(run_once(program, uniform_path))
            t_a, t_b = statistics.median(times["crafted"]), statistics.median(times["uniform"])
            lines.append(f"| {program} on crafted | {program} on uniform9 | crafted | {n} "
                         f"| {t_a:.3f} | {t_b:.3f} | {t_a / t_b:.2f} | {target} | |")
            print(lines[-1], flush=True)
            continue
        path = input_file(kind, n)
        if same and digest(program, path) != digest(baseline, path):
            sys.exit(f"{program} and {baseline} disagree on {path.name}")
        result = side_by_side(program, baseline, path, runs)
        (t_a, m_a), (t_b, _) = result[program], result[baseline]
        ratio = f"{t_b / t_a:.1f} x faster" if baseline.startswith(("text", "strings")) \
            else f"{t_a / t_b:.2f}"
        lines.append(f"| {program} | {baseline} | {kind} | {n} | {t_a:.3f} | {t_b:.3f} "
                     f"| {ratio} | {target} | {m_a / 1024:.1f} |")
        print(lines[-1], flush=True)
    return "\n".join(lines) + "\n"


# ----------------------------------------------------------------------------------------------
# Scaling plot


SCALING = {
    "pivotcat": [10**k for k in range(3, 8)],
    "floor": [10**k for k in range(3, 8)],
    "strings": [10**k for k in range(3, 8)],
    "text-pivotcat": [10**k for k in range(3, 7)],
    "paircat": [1000, 3000, 10000, 30000],
    "text-paircat": [1000, 3000, 10000],
}


def scaling(runs):
    data = BUILD / "scaling.dat"
    with open(data, "w") as out:
        for program, sizes in SCALING.items():
            out.write(f'"{program}"\n')
            for n in sizes:
                path = input_file("below1e4", n)
                seconds = statistics.median(run_once(program, path) for _ in range(runs))
                out.write(f"{n} {seconds:.6f}\n")
                print(f"{program} n={n}: {seconds:.4f} s", flush=True)
            out.write("\n\n")
    return data


def plot(data, svg):
    script = f"""
set terminal svg size 720,480 dynamic font 'sans,12'
set output '{svg}'
set logscale xy
set xlabel 'n (values below 10^4)'
set ylabel 'seconds, median whole-program run'
set key left top
set grid
plot for [i=0:{len(SCALING) - 1}] '{data}' index i using 1:2 with linespoints title columnheader(1)
"""
    subprocess.run(["gnuplot"], input=script, text=True, check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quick", action="store_true", help="small inputs, three runs")
    parser.add_argument("--runs", type=int, default=None, help="runs per program (default 5)")
    parser.add_argument("--plot", action="store_true", help="also draw doc/scaling.svg")
    parser.add_argument("--no-table", action="store_true", help="skip the ratio table")
    args = parser.parse_args()
    runs = args.runs or (3 if args.quick else 5)

    build()
    if not args.no_table:
        table = ratio_table(runs, args.quick)
        (BUILD / "results.md").write_text(table)
        print(f"\nwritten to {BUILD / 'results.md'}")
    if args.plot:
        plot(scaling(3), ROOT / "doc" / "scaling.svg")
        print(f"drawn {ROOT / 'doc' / 'scaling.svg'}")


if __name__ == "__main__":
    main()
