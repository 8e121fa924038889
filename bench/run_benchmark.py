#!/usr/bin/env python3
"""Times rycheck on the benchmark workloads against the cost of writing its output.

    bench/run_benchmark.py            full workloads, 5 runs each, and the scaling plot
                                      (build/bench/scaling.png; --update-plot copies
                                      it into bench/)
    bench/run_benchmark.py --quick    small workloads, one run each (what CI runs)
    bench/run_benchmark.py --hardening-cost
                                      the hardened build against the same build
                                      without hardening, in paired runs
    bench/run_benchmark.py --against BINARY
                                      this build against another rycheck (the
                                      build before a change), in paired runs

Builds the Release binary and the generator (preset "bench"), makes each
workload once (cached under build/bench/workloads), runs rycheck after a
warm-up with standard input from /dev/null and standard output to a file,
copies a file of exactly that output's size with dd bs=128K right after each
run, and reads the peak RSS of each run with GNU time. The output
of every workload must match its SHA-256 in bench/digests.txt.
"""

import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BUILD = ROOT / "build" / "bench"
RYCHECK = BUILD / "rycheck"
UNHARDENED = ROOT / "build" / "bench-unhardened" / "rycheck"
GENERATOR = BUILD / "bench" / "make_workload"
MICRO = BUILD / "bench" / "rycheck_micro_benchmarks"
DIGESTS = ROOT / "bench" / "digests.txt"
PLOT = BUILD / "scaling.png"
PLOT_IN_REPO = ROOT / "bench" / "scaling.png"
TIME = "/usr/bin/time"

# name: (generator arguments, whether to measure the cost of a read too)
WORKLOADS = {
    "W1": (["--bases", "10000000", "--reads", "100000"], False),
    "W2": (["--bases", "1000000", "--reads", "1000000"], True),
    "W3": (["--bases", "10000000", "--reads", "100000", "--mix", "hostile"], False),
}
SCALING_BASES = [100000, 300000, 1000000, 3000000, 10000000]
SCALING_READS = 100000


def quick(arguments):
    """The same workload at a hundredth of its size."""
    scaled = list(arguments)
    for flag in ("--bases", "--reads"):
        i = scaled.index(flag)
        scaled[i + 1] = str(max(1, int(scaled[i + 1]) // 100))
    return scaled


def install_missing(packages):
    missing = [p for p in packages
               if subprocess.run(["dpkg", "-s", p], capture_output=True).returncode != 0]
    if missing:
        print("installing", " ".join(missing), flush=True)
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        subprocess.run(["apt-get", "update", "-q"], check=True, env=env)
        subprocess.run(["apt-get", "install", "-y", "-q", "--no-install-recommends", *missing],
                       check=True, env=env)


def build(preset="bench"):
    for step in (["cmake", "--preset", preset], ["cmake", "--build", "--preset", preset]):
        subprocess.run(step, cwd=ROOT, check=True, stdout=subprocess.DEVNULL)


def workload(name, arguments):
    folder = BUILD / "workloads" / (name + "-" + "_".join(a.strip("-") for a in arguments))
    if not (folder / "reads.txt").exists():
        folder.mkdir(parents=True, exist_ok=True)
        subprocess.run([str(GENERATOR), *arguments, str(folder)], check=True)
    return folder


def run_once(folder, output):
    """Seconds and peak RSS in bytes of one run of rycheck."""
    # GNU time, a small process, reports the peak: a child forked from this
    # Python process would carry Python's own peak with it through exec.
    peak_file = folder / "peak-rss.txt"
    with open(os.devnull, "rb") as stdin, open(output, "wb") as stdout:
        start = time.perf_counter()
        status = subprocess.run([TIME, "-f", "%M", "-o", str(peak_file), str(RYCHECK)],
                                cwd=folder, stdin=stdin, stdout=stdout).returncode
        seconds = time.perf_counter() - start
    if status != 0:
        sys.exit(f"rycheck failed in {folder}: status {status}")
    return seconds, int(peak_file.read_text().split()[-1]) * 1024


def cpu_seconds(binary, folder):
    """User and system time of one run of `binary` in `folder`."""
    with open(os.devnull, "rb") as stdin, open(folder / "output.txt", "wb") as stdout:
        child = subprocess.Popen([str(binary)], cwd=folder, stdin=stdin, stdout=stdout)
        _, status, usage = os.wait4(child.pid, 0)
    if status != 0:
        sys.exit(f"{binary} failed in {folder}: status {status}")
    return usage.ru_utime + usage.ru_stime


def paired_cost(workloads, runs, other, labels):
    """This build's CPU time over `other`'s, workload by workload: the median
    of `runs` pairs, run one right after the other, in turns, so that both
    meet the same state of the machine."""
    mine, theirs = labels
    print(f"{'workload':<10}{mine:>11}{theirs:>11}{'ratio':>8}  (median of {runs} pairs)")
    for name, folder in workloads:
        cpu_seconds(RYCHECK, folder)  # warm-up: the files are in the page cache afterwards
        cpu_seconds(other, folder)
        this, that, ratios = [], [], []
        for turn in range(runs):
            pair = (RYCHECK, other) if turn % 2 == 0 else (other, RYCHECK)
            seconds = {binary: cpu_seconds(binary, folder) for binary in pair}
            this.append(seconds[RYCHECK])
            that.append(seconds[other])
            ratios.append(seconds[RYCHECK] / seconds[other])
        print(f"{name:<10}{statistics.median(this):>11.3f}{statistics.median(that):>11.3f}"
              f"{statistics.median(ratios):>8.3f}", flush=True)


def dd_copy(output):
    """Seconds to read and write a file of the output's size: the floor."""
    copy = output.with_suffix(".copy")
    start = time.perf_counter()
    subprocess.run(["dd", f"if={output}", f"of={copy}", "bs=128K"], check=True,
                   stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    copy.unlink()
    return seconds


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def measure(folder, runs):
    output = folder / "output.txt"
    run_once(folder, output)  # warm-up: the files are in the page cache afterwards
    times, floors, peaks = [], [], []
    for _ in range(runs):
        seconds, peak = run_once(folder, output)
        times.append(seconds)
        floors.append(dd_copy(output))
        peaks.append(peak)
    return {"seconds": statistics.median(times), "dd": statistics.median(floors),
            "ratio": statistics.median(t / f for t, f in zip(times, floors)),
            "peak": max(peaks), "digest": sha256(output), "size": output.stat().st_size}


def read_digests():
    if not DIGESTS.exists():
        return {}
    pairs = (line.split() for line in DIGESTS.read_text().splitlines() if line.strip())
    return {name: digest for name, digest in pairs}


def scaling_plot(runs, update_repo):
    """Seconds against genome size, in the build tree; copied into bench/ when asked."""
    install_missing(["gnuplot-nox"])
    data = BUILD / "scaling.dat"
    with open(data, "w") as out:
        for bases in SCALING_BASES:
            folder = workload(f"S{bases}", ["--bases", str(bases), "--reads", str(SCALING_READS)])
            m = measure(folder, runs)
            out.write(f"{bases} {m['seconds']:.4f} {m['dd']:.4f} {m['ratio']:.2f}\n")
            print(f"  scaling {bases:>9} bases: {m['seconds']:.3f} s, dd {m['dd']:.3f} s,"
                  f" {m['ratio']:.2f} × dd", flush=True)
    script = f"""
set terminal pngcairo size 720,450 font "sans,10"
set output "{PLOT}"
set title "rycheck on genomes of 10^5 to 10^7 bases, {SCALING_READS} reads, median of {runs} runs"
set xlabel "genome bases"
set logscale x
set format x "10^{{%L}}"
set ylabel "median wall-clock seconds"
set y2label "rycheck ÷ dd"
set y2range [0:*]
set ytics nomirror
set y2tics
set key top left
set grid
plot "{data}" using 1:2 with linespoints lw 2 title "rycheck (seconds)", \\
     "{data}" using 1:3 with linespoints lw 2 title "dd copy of its output, the floor (seconds)", \\
     "{data}" using 1:4 axes x1y2 with linespoints lw 1 dt 2 title "rycheck ÷ dd (right axis)"
"""
    subprocess.run(["gnuplot"], input=script, text=True, check=True)
    print(f"  plot written to {PLOT.relative_to(ROOT)}")
    if update_repo:
        shutil.copyfile(PLOT, PLOT_IN_REPO)
        print(f"  and copied to {PLOT_IN_REPO.relative_to(ROOT)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quick", action="store_true", help="small workloads, one run each")
    parser.add_argument("--runs", type=int, help="timed runs per workload (default 5, quick 1)")
    parser.add_argument("--no-plot", action="store_true", help="skip the scaling plot")
    parser.add_argument("--update-plot", action="store_true",
                        help="copy the scaling plot into bench/scaling.png (it is made in build/bench)")
    parser.add_argument("--no-micro", action="store_true", help="skip the micro-benchmarks")
    parser.add_argument("--write-digests", action="store_true",
                        help="record the outputs' digests instead of checking them")
    parser.add_argument("--hardening-cost", action="store_true",
                        help="time the hardened build against an unhardened one (21 pairs)")
    parser.add_argument("--against", metavar="BINARY", type=Path,
                        help="time this build against another rycheck, such as the build "
                             "before a change (21 pairs)")
    options = parser.parse_args()
    runs = options.runs or (1 if options.quick else 5)

    install_missing(["cmake", "ninja-build", "g++", "libbenchmark-dev", "time"])
    build()
    if options.hardening_cost or options.against:
        workloads = [(name, workload(name, quick(arguments) if options.quick else arguments))
                     for name, (arguments, *_) in WORKLOADS.items()]
        if options.hardening_cost:
            build("bench-unhardened")
            paired_cost(workloads, options.runs or 21, UNHARDENED, ("hardened s", "plain s"))
        else:
            other = options.against.resolve()
            if not os.access(other, os.X_OK):
                sys.exit(f"{options.against}: not a program that can be run")
            paired_cost(workloads, options.runs or 21, other, ("this s", "other s"))
        return
    digests = read_digests()
    changed = []
    # The cores this process may use (taskset narrows them), not the machine's.
    cores = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()
    print(f"{cores} cores, {time.strftime('%Y-%m-%d')}, {runs} run(s) per workload")
    print(f"{'workload':<14}{'median s':>9}{'dd s':>8}{'÷ dd':>7}"
          f"{'peak RSS':>11}{'B/base':>8}  read cost")
    results = {}
    for name, (arguments, with_read_cost) in WORKLOADS.items():
        if options.quick:
            name, arguments = name + "-quick", quick(arguments)
        bases = int(arguments[arguments.index("--bases") + 1])
        reads = int(arguments[arguments.index("--reads") + 1])
        m = measure(workload(name, arguments), runs)
        results[name] = m
        per_read_cost = ""
        if with_read_cost:
            genome_only = measure(workload(name + "-genome-only",
                                           [*arguments[:arguments.index("--reads")],
                                            "--reads", "0"]), runs)
            per_read_cost = f"{(m['seconds'] - genome_only['seconds']) / reads * 1e6:.2f} µs"
        print(f"{name:<14}{m['seconds']:>9.3f}{m['dd']:>8.3f}{m['ratio']:>7.2f}"
              f"{m['peak'] / 1e6:>9.1f}MB{m['peak'] / bases:>8.1f}"
              f"  {per_read_cost}", flush=True)
        if options.write_digests:
            digests[name] = m["digest"]
        elif digests.get(name) != m["digest"]:
            changed.append(name)

    if options.write_digests:
        DIGESTS.write_text("".join(f"{k} {v}\n" for k, v in sorted(digests.items())))
        print(f"digests written to {DIGESTS.relative_to(ROOT)}")
    if not options.quick and not options.no_plot:
        scaling_plot(min(runs, 3), options.update_plot)
    if not options.no_micro:
        micro = [str(MICRO)] + (["--benchmark_min_time=0.01"] if options.quick else [])
        print("Micro-benchmarks. Debian's libbenchmark is built without NDEBUG, so it warns"
              " \"Library was built as DEBUG\": that is the library's own build; the code it"
              " times is the Release build's.", flush=True)
        subprocess.run(micro, check=True)
    if changed:
        sys.exit("output changed for " + ", ".join(changed) + " (see bench/digests.txt)")


if __name__ == "__main__":
    main()
