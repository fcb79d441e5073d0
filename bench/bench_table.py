#!/usr/bin/python3
"""Runs the benchmarks and sets each figure beside its goal (bench/goals.tsv).

    bench_table.py run --build BUILD [--only NAME,...] [--all] [--out DIR]
        runs every program of bench/ once (the Google Benchmark programs from BUILD/bench,
        the Python ones against BUILD's shop-server), then prints one line per figure:
        its value, its goal and whether it meets it ("no goal" where none is set). --all
        adds the counters that have no goal. Exits 1 when a program fails or a goal is missed.
    bench_table.py check --build BUILD [--readme README.md]
        checks that every goal names a benchmark that exists, that every program of bench/
        is run, and that the README's speed table shows the same goals.
    bench_table.py readme
        prints the README's speed table made from the goals.
"""
import argparse
import fnmatch
import json
import os
import re
import subprocess
import sys
from dataclasses import dataclass
from pathlib import Path

BENCH = Path(__file__).resolve().parent
GOALS = BENCH / "goals.tsv"
# The Python benchmarks, each run with the build's shop server and a file for its figures.
PYTHON_BENCHMARKS = ["shop_upload_burst.py", "shop_slow_clients.py"]
# A program that runs longer than this is stopped and counted as failed (the longest, the two
# streams, takes under a minute).
PROGRAM_TIME_LIMIT_S = 600
TIME_UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
# Google Benchmark's own fields of a run; every other number in a run is a counter.
RUN_FIELDS = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
              "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit",
              "aggregate_name", "aggregate_unit", "error_occurred", "error_message", "label"}
# Parts of a run's name that tell how it was run, not what it measures.
RUN_DETAILS = re.compile(r"/(iterations:\d+|repeats:\d+|real_time|manual_time|min_time:[0-9.]+)")


@dataclass
class Goal:
    program: str
    benchmark: str
    figure: str
    goal: str
    unit: str
    what: str

    def matches(self, program, name):
        return program == self.program and (fnmatch.fnmatchcase(name, self.benchmark)
                                            or fnmatch.fnmatchcase(shown_name(name), self.benchmark))

    def met_by(self, value):
        text = self.goal.replace(" ", "")
        if ".." in text:
            low, high = (float(bound) for bound in text.split(".."))
            return low <= value <= high
        operator, number = re.fullmatch(r"(<=|>=|<|>|=)(.+)", text).groups()
        number = float(number)
        return {"<": value < number, "<=": value <= number, ">": value > number, ">=": value >= number,
                "=": value == number}[operator]

    def shown(self):
        return f"{self.goal} {self.unit}".strip()


def read_goals(path=GOALS):
    goals = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) != 6:
            raise SystemExit(f"{path}:{number}: {len(fields)} fields, not 6")
        goal = Goal(*fields)
        if not re.fullmatch(r"\s*((<=|>=|<|>|=)\s*-?[0-9.]+|-?[0-9.]+\.\.-?[0-9.]+)\s*", goal.goal):
            raise SystemExit(f"{path}:{number}: goal '{goal.goal}' is not < N, <= N, > N, >= N, = N or A..B")
        if goal.figure == "time" and goal.unit not in TIME_UNITS:
            raise SystemExit(f"{path}:{number}: a time goal needs a time unit ({', '.join(TIME_UNITS)})")
        goals.append(goal)
    return goals


def shown_name(name):
    return RUN_DETAILS.sub("", name)


def number_text(value):
    magnitude = abs(value)
    if value == int(value) and magnitude < 1e15:
        return f"{int(value):,}"
    if magnitude >= 100:
        return f"{value:,.0f}"
    if magnitude >= 10:
        return f"{value:.1f}"
    if magnitude >= 1:
        return f"{value:.3f}"
    return f"{value:.3g}"


def cpp_programs():
    return sorted(path.stem for path in BENCH.glob("*_bench.cpp"))


def run_time(run, unit):
    return run["real_time"] * TIME_UNITS[run["time_unit"]] / TIME_UNITS[unit]


def run_program(program, build, out):
    """Runs one program; returns (its runs, a failure text or None)."""
    figures = out / f"{program}.json"
    log = out / f"{program}.log"
    figures.unlink(missing_ok=True)
    if program.endswith(".py"):
        server = build / "tools" / "shop-server" / "shop-server"
        command = [sys.executable, str(BENCH / program), "--server", str(server), "--json", str(figures)]
    else:
        executable = build / "bench" / program
        if not executable.exists():
            return [], f"not built ({executable})"
        command = [str(executable), f"--benchmark_out={figures}", "--benchmark_out_format=json"]
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    with open(log, "w") as output:
        try:
            status = subprocess.run(command, stdout=output, stderr=subprocess.STDOUT, env=environment,
                                    timeout=PROGRAM_TIME_LIMIT_S).returncode
        except subprocess.TimeoutExpired:
            return [], f"stopped after {PROGRAM_TIME_LIMIT_S} s (see {log})"
    runs = []
    if figures.exists():
        runs = [run for run in json.loads(figures.read_text())["benchmarks"] if run.get("run_type") != "aggregate"]
    if status != 0:
        return runs, f"exited with {status} (see {log})"
    if not runs:
        return runs, f"reported no figures (see {log})"
    return runs, None


def table_lines(program, runs, goals, show_all):
    """One row per figure: (program, benchmark, figure, value, goal, verdict)."""
    rows = []
    times = {shown_name(run["name"]): run for run in runs if "real_time" in run}
    for run in runs:
        name = shown_name(run["name"])
        if run.get("error_occurred"):
            rows.append((program, name, "", "", "", f"error: {run.get('error_message', '')}"))
            continue
        mine = [goal for goal in goals if goal.matches(program, run["name"])]
        counters = {key: value for key, value in run.items()
                    if key not in RUN_FIELDS and isinstance(value, (int, float))}
        figures = []
        if "real_time" in run:
            figures.append("time")
        figures += [goal.figure for goal in mine if goal.figure not in figures]
        if show_all or "real_time" not in run and not mine:
            figures += [counter for counter in counters if counter not in figures]
        for figure in figures:
            goal = next((goal for goal in mine if goal.figure == figure), None)
            unit = goal.unit if goal else ""
            if figure == "time":
                unit = unit or run["time_unit"]
                value = run_time(run, unit)
            elif figure.startswith("ratio:"):
                other = times.get(figure[len("ratio:"):])
                if other is None:
                    rows.append((program, name, figure, "", goal.shown(), "no such benchmark to compare"))
                    continue
                value = run["real_time"] * TIME_UNITS[run["time_unit"]] / (
                    other["real_time"] * TIME_UNITS[other["time_unit"]])
            elif figure in counters:
                value = counters[figure]
            else:
                rows.append((program, name, figure, "", goal.shown() if goal else "", "not reported"))
                continue
            value_text = f"{number_text(value)} {unit}".strip()
            if goal is None:
                rows.append((program, name, "" if figure == "time" else figure, value_text, "", "no goal"))
            else:
                rows.append((program, name, "" if figure == "time" else figure, value_text, f"goal {goal.shown()}",
                             "ok" if goal.met_by(value) else "MISSED"))
    return rows


def print_rows(rows):
    widths = [max(len(row[column]) for row in rows) for column in range(6)]
    for row in rows:
        cells = [row[0].ljust(widths[0]), row[1].ljust(widths[1]), row[2].ljust(widths[2]),
                 row[3].rjust(widths[3]), row[4].ljust(widths[4]), row[5]]
        print("  ".join(cell for cell, width in zip(cells, widths) if width or cell).rstrip())


def command_run(arguments):
    build = Path(arguments.build).resolve()
    out = Path(arguments.out).resolve() if arguments.out else build / "bench" / "results"
    out.mkdir(parents=True, exist_ok=True)
    goals = read_goals()
    programs = cpp_programs() + PYTHON_BENCHMARKS
    if arguments.only:
        wanted = arguments.only.split(",")
        unknown = [name for name in wanted if name not in programs]
        if unknown:
            raise SystemExit(f"no benchmark program {', '.join(unknown)} (there are {', '.join(programs)})")
        programs = [name for name in programs if name in wanted]
    rows, failures = [], []
    for program in programs:
        print(f"running {program} ...", file=sys.stderr, flush=True)
        runs, failure = run_program(program, build, out)
        if failure:
            failures.append(f"{program}: {failure}")
        rows += table_lines(program, runs, goals, arguments.all)
        for goal in goals:
            if goal.program == program and not any(goal.matches(program, run["name"]) for run in runs):
                rows.append((program, goal.benchmark, "" if goal.figure == "time" else goal.figure, "",
                             f"goal {goal.shown()}", "not run"))
    print()
    print_rows(rows)
    missed = sum(row[5] != "ok" and row[5] != "no goal" for row in rows)
    met = sum(row[5] == "ok" for row in rows)
    print(f"\n{met} goals met, {missed} missed or not measured; "
          f"{sum(row[5] == 'no goal' for row in rows)} figures without a goal. Logs and JSON in {out}")
    for failure in failures:
        print(f"FAILED {failure}", file=sys.stderr)
    return 1 if failures or missed else 0


def readme_table(goals):
    lines = ["| Program | Benchmark | Figure | Goal | What |", "|---|---|---|---|---|"]
    for goal in goals:
        lines.append(f"| `{goal.program}` | `{goal.benchmark}` | {goal.figure} | {goal.shown()} | {goal.what} |")
    return lines


def command_check(arguments):
    build = Path(arguments.build).resolve()
    goals = read_goals()
    problems = []
    listed = {}
    for program in cpp_programs():
        executable = build / "bench" / program
        if not executable.exists():
            problems.append(f"{program} is not built")
            continue
        names = subprocess.run([str(executable), "--benchmark_list_tests"], capture_output=True, text=True,
                               check=True).stdout.split()
        listed[program] = names
    scripts = sorted(path.name for path in BENCH.glob("*.py") if path.name != Path(__file__).name)
    if scripts != sorted(PYTHON_BENCHMARKS):
        problems.append(f"the Python benchmarks are {scripts}, but {sorted(PYTHON_BENCHMARKS)} are run")
    for goal in goals:
        if goal.program in PYTHON_BENCHMARKS:
            continue
        if goal.program not in listed:
            problems.append(f"goal for {goal.program} {goal.benchmark}: no such benchmark program")
            continue
        if not any(goal.matches(goal.program, name) for name in listed[goal.program]):
            problems.append(f"goal for {goal.program} {goal.benchmark}: no such benchmark")
        if goal.figure.startswith("ratio:") and goal.figure[len("ratio:"):] not in map(shown_name, listed[goal.program]):
            problems.append(f"goal for {goal.program} {goal.benchmark}: nothing to compare with in {goal.figure}")
    if arguments.readme:
        text = Path(arguments.readme).read_text(encoding="utf-8")
        section = re.search(r"^## Speed\n(.*?)(?=^## |\Z)", text, re.M | re.S)
        shown = [line for line in section.group(1).splitlines() if line.startswith("| `")] if section else []
        expected = readme_table(goals)[2:]
        if shown != expected:
            missing = [line for line in expected if line not in shown]
            extra = [line for line in shown if line not in expected]
            problems.append("the README's speed table differs from bench/goals.tsv "
                            f"(bench/bench_table.py readme prints it); missing: {missing}; not a goal: {extra}")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    run = commands.add_parser("run")
    run.add_argument("--build", required=True)
    run.add_argument("--only", help="comma-separated program names, e.g. nc_bench,shop_slow_clients.py")
    run.add_argument("--all", action="store_true", help="also the counters that have no goal")
    run.add_argument("--out", help="folder for the logs and JSON (default BUILD/bench/results)")
    check = commands.add_parser("check")
    check.add_argument("--build", required=True)
    check.add_argument("--readme")
    commands.add_parser("readme")
    arguments = parser.parse_args()
    if arguments.command == "run":
        return command_run(arguments)
    if arguments.command == "check":
        return command_check(arguments)
    print("\n".join(readme_table(read_goals())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
