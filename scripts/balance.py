"""The balancing report: every layout played by the bot at every skill over many
seeds, each level started directly (shoeshop --headless --autoplay --layout K
--levels 1) in a data folder of its own, in parallel processes.

Run through scripts/balance.sh, which sets up and builds the game first:

    scripts/balance.sh [--seeds N] [--skills LIST] [--layouts LIST] [--jobs J] [--out DIR]

Writes, in the output folder: levels.csv (one row per level played),
report.png and report.svg (the win rate as a heat map of layout by skill, beside
it the time used of the limit by the levels won and the cash reached of the
target by the levels lost), and report.md (the same as tables, the settings,
the build and content digests, how long it took, and the difficulty curve the
levels are tuned to, checked).
"""

import argparse
import concurrent.futures
import csv
import json
import math
import os
import pathlib
import subprocess
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
GAME_SCENE = ROOT / "content" / "scenes" / "Game.json"
DEFAULT_SKILLS = [round(i / 10, 1) for i in range(11)]
COLUMNS = ["layout", "skill", "seed", "result", "served", "angry", "cash", "target", "seconds", "limit", "taps",
           "held_up"]
# What one level may take of the wall clock before it counts as hung: far more
# than the slowest build plays the longest layout in.
LEVEL_TIMEOUT = 600


class Refused(Exception):
    """A setting the script cannot run with; the message says which and why."""


def layout_count(scene=GAME_SCENE):
    """The layouts the game scene's game manager lists (AllLevels)."""
    try:
        data = json.loads(scene.read_text())
    except (OSError, ValueError) as error:
        raise Refused(f"cannot read the layouts from {scene}: {error}") from error
    found = []
    stack = [data]
    while stack:
        node = stack.pop()
        if isinstance(node, dict):
            if isinstance(node.get("AllLevels"), list):
                found.append(len(node["AllLevels"]))
            stack.extend(node.values())
        elif isinstance(node, list):
            stack.extend(node)
    if len(found) != 1 or found[0] < 1:
        raise Refused(f"{scene}: expected one game manager listing its layouts (AllLevels), found {len(found)}")
    return found[0]


def whole(text, name, low, high):
    try:
        value = int(text, 10)
    except ValueError:
        raise Refused(f"{name}: {text!r} is not a whole number; give one from {low} to {high}") from None
    if not low <= value <= high:
        raise Refused(f"{name}: {value} is out of range; give one from {low} to {high}")
    return value


def parse_skills(text):
    skills = []
    for part in text.split(","):
        try:
            skill = float(part)
        except ValueError:
            raise Refused(f"--skills: {part!r} is not a number; give skills from 0 to 1, comma-separated") from None
        if not 0.0 <= skill <= 1.0:  # also refuses nan
            raise Refused(f"--skills: {part} is out of range; give skills from 0 to 1, comma-separated")
        if skill not in skills:
            skills.append(skill)
    return sorted(skills)


def parse_layouts(text, count):
    layouts = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        low = whole(first, "--layouts", 1, count)
        high = whole(last, "--layouts", 1, count) if last else low
        if high < low:
            raise Refused(f"--layouts: {part} runs backwards; write the lower layout first")
        layouts.update(range(low, high + 1))
    return sorted(layouts)


def parse_args(argv):
    parser = argparse.ArgumentParser(prog="scripts/balance.sh", description=__doc__.split("\n\n")[0])
    parser.add_argument("--seeds", default="20", help="seeds per layout and skill, 1 to N (20)")
    parser.add_argument("--skills", default=",".join(str(s) for s in DEFAULT_SKILLS),
                        help="the bot's skills, comma-separated, each from 0 to 1 (0,0.1,...,1)")
    parser.add_argument("--layouts", default=None, help="layouts, e.g. 1-3,7 (every layout)")
    parser.add_argument("--jobs", default=str(os.cpu_count() or 1), help="levels played at once (one per core)")
    parser.add_argument("--out", default=str(ROOT / "build-release" / "balance"), help="the output folder")
    parser.add_argument("--shoeshop", required=True, help=argparse.SUPPRESS)
    args = parser.parse_args(argv)
    count = layout_count()
    args.seeds = whole(args.seeds, "--seeds", 1, 10000)
    args.skills = parse_skills(args.skills)
    args.layouts = parse_layouts(args.layouts, count) if args.layouts is not None else list(range(1, count + 1))
    args.jobs = whole(args.jobs, "--jobs", 1, 1024)
    args.out = pathlib.Path(args.out)
    return args


def play(shoeshop, layout, skill, seed):
    """One level, started directly, in a fresh data folder: its row of levels.csv."""
    with tempfile.TemporaryDirectory(prefix="shoeshop-balance-") as data:
        command = [shoeshop, "--headless", "--autoplay", "--levels", "1", "--layout", str(layout), "--skill",
                   str(skill), "--seed", str(seed), "--data-dir", data]
        try:
            done = subprocess.run(command, capture_output=True, text=True, timeout=LEVEL_TIMEOUT, check=False)
        except subprocess.TimeoutExpired:
            raise RuntimeError(f"{' '.join(command)}: no result after {LEVEL_TIMEOUT} s") from None
    lines = [line for line in done.stdout.splitlines() if line.startswith("{")]
    if done.returncode != 0 or len(lines) != 1:
        said = "\n".join(done.stderr.splitlines()[-5:])
        raise RuntimeError(f"{' '.join(command)}: exit code {done.returncode}, {len(lines)} result line(s)\n{said}")
    level = json.loads(lines[0])
    return {"layout": layout, "skill": skill, "seed": seed, "result": level["result"], "served": level["served"],
            "angry": level["angry"], "cash": level["cash"], "target": level["target"], "seconds": level["seconds"],
            "limit": level["limit"], "taps": level["taps"], "held_up": level["heldUp"]}


class Progress:
    """Levels done of the total, the rate and the time left, on one line of stderr
    (or a line every tenth of the run when stderr is not a terminal)."""

    def __init__(self, total):
        self.total = total
        self.done = 0
        self.start = time.monotonic()
        self.live = sys.stderr.isatty()
        self.lock = threading.Lock()
        self.shown_tenth = 0

    def step(self):
        with self.lock:
            self.done += 1
            elapsed = max(time.monotonic() - self.start, 1e-9)
            rate = self.done / elapsed
            left = (self.total - self.done) / rate
            width = 30
            filled = width * self.done // self.total
            line = (f"[{'#' * filled}{'.' * (width - filled)}] {self.done}/{self.total} levels, "
                    f"{rate:.1f}/s, {int(left) // 60}:{int(left) % 60:02d} left")
            if self.live:
                print("\r" + line, end="" if self.done < self.total else "\n", file=sys.stderr, flush=True)
            elif 10 * self.done // self.total > self.shown_tenth or self.done == self.total:
                self.shown_tenth = 10 * self.done // self.total
                print(line, file=sys.stderr, flush=True)


def play_all(args):
    runs = [(layout, skill, seed) for layout in args.layouts for skill in args.skills
            for seed in range(1, args.seeds + 1)]
    progress = Progress(len(runs))
    rows = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(play, args.shoeshop, *run) for run in runs]
        try:
            for future in concurrent.futures.as_completed(futures):
                rows.append(future.result())
                progress.step()
        except BaseException:
            for future in futures:
                future.cancel()
            raise
    rows.sort(key=lambda row: (row["layout"], row["skill"], row["seed"]))
    return rows


def write_csv(rows, path):
    with path.open("w", newline="") as out:
        writer = csv.DictWriter(out, fieldnames=COLUMNS)
        writer.writeheader()
        for row in rows:
            writer.writerow({**row, "seconds": f"{row['seconds']:.3f}", "limit": f"{row['limit']:.3f}"})


def win_rates(rows, layouts, skills):
    """Percent of levels won, by layout and skill."""
    rates = {}
    for layout in layouts:
        for skill in skills:
            played = [row for row in rows if row["layout"] == layout and row["skill"] == skill]
            won = sum(row["result"] == "won" for row in played)
            rates[layout, skill] = 100.0 * won / len(played) if played else math.nan
    return rates


def shares(rows, layout, result, numerator, denominator):
    return [row[numerator] / row[denominator] for row in rows
            if row["layout"] == layout and row["result"] == result and row[denominator] > 0]


def median(values):
    ordered = sorted(values)
    if not ordered:
        return math.nan
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2


def draw(rows, layouts, skills, rates, out):
    import matplotlib  # pylint: disable=import-outside-toplevel
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt  # pylint: disable=import-outside-toplevel

    figure, (heat, time_used, cash_reached) = plt.subplots(
        1, 3, figsize=(4 + 0.65 * len(skills) + 6, 1.5 + 0.5 * len(layouts)), sharey=True,
        gridspec_kw={"width_ratios": [max(len(skills), 2), 3, 3]})
    grid = [[rates[layout, skill] for skill in skills] for layout in layouts]
    heat.imshow(grid, cmap="RdYlGn", vmin=0, vmax=100, aspect="auto")
    for y, layout in enumerate(layouts):
        for x, skill in enumerate(skills):
            rate = rates[layout, skill]
            heat.text(x, y, "-" if math.isnan(rate) else f"{rate:.0f}", ha="center", va="center", fontsize=9,
                      color="black" if math.isnan(rate) or 25 <= rate <= 85 else "white")
    heat.set_xticks(range(len(skills)), [f"{skill:g}" for skill in skills])
    heat.set_yticks(range(len(layouts)), [str(layout) for layout in layouts])
    heat.set_xlabel("bot skill")
    heat.set_ylabel("layout")
    heat.set_title("levels won, %")

    def boxes(axes, values, title, line):
        positions = [y for y, v in enumerate(values) if v]
        if positions:
            axes.boxplot([values[y] for y in positions], positions=positions, vert=False, widths=0.6,
                         manage_ticks=False)
        for y, v in enumerate(values):
            # Over the box, between the rows, so that it hides no whisker.
            axes.text(median(v) if v else 1.0, y - 0.42, f"n={len(v)}", ha="center", va="center", fontsize=6,
                      color="gray")
        axes.axvline(line, color="gray", linestyle="--", linewidth=1)
        axes.set_title(title)
        axes.grid(axis="x", alpha=0.3)

    boxes(time_used, [shares(rows, layout, "won", "seconds", "limit") for layout in layouts],
          "won: time used of the limit", 1.0)
    time_used.set_xlabel("seconds / time limit")
    boxes(cash_reached, [shares(rows, layout, "lost", "cash", "target") for layout in layouts],
          "lost: cash reached of the target", 1.0)
    cash_reached.set_xlabel("cash / target")
    heat.set_ylim(len(layouts) - 0.5, -0.5)
    figure.tight_layout()
    figure.savefig(out / "report.png", dpi=110)
    figure.savefig(out / "report.svg")
    plt.close(figure)


def curve_checks(rates, layouts, skills, seeds):
    """The difficulty curve the levels are tuned to, as (rule, met, what was found);
    a rule whose skill was not played is left out."""
    checks = []
    have = set(layouts)

    def rate(layout, skill):
        return rates.get((layout, skill), math.nan)

    if 1 in have:
        worst = min(rate(1, skill) for skill in skills)
        checks.append(("the tutorial (layout 1) is won at every skill, at least 95 %", worst >= 95,
                       f"lowest {worst:.0f} %"))
    if 1.0 in skills:
        worst = min(rate(layout, 1.0) for layout in layouts)
        checks.append(("at skill 1 every layout is won, at least 95 %", worst >= 95, f"lowest {worst:.0f} %"))
    if 0.5 in skills and {2, 10} <= have:
        at = [rate(layout, 0.5) for layout in range(2, 11) if layout in have]
        rises = [b - a for a, b in zip(at, at[1:])]
        checks.append(("at skill 0.5 layout 2 is won at least 90 %", at[0] >= 90, f"{at[0]:.0f} %"))
        checks.append(("at skill 0.5 layout 10 is won 30 to 60 %", 30 <= at[-1] <= 60, f"{at[-1]:.0f} %"))
        checks.append(("at skill 0.5 no layout is won more than 10 points above the one before",
                       max(rises, default=0) <= 10, f"largest rise {max(rises, default=0):.0f} points"))
    if 0.0 in skills:
        after = [rate(layout, 0.0) for layout in layouts if layout > 3]
        if after:
            checks.append(("at skill 0 no layout after 3 is won more than 20 %", max(after) <= 20,
                           f"highest {max(after):.0f} %"))
    if seeds < 20:
        checks = [(rule, met, found + f" (only {seeds} seeds)") for rule, met, found in checks]
    return checks


def write_report(rows, args, rates, identity, seconds, out):
    layouts, skills = args.layouts, args.skills
    lines = ["# Balancing report", "", "![win rate by layout and skill](report.png)", ""]
    lines += ["## Settings", "",
              f"- {len(rows)} levels: layouts {', '.join(map(str, layouts))}; skills "
              f"{', '.join(f'{s:g}' for s in skills)}; seeds 1 to {args.seeds}",
              "- each level started directly: `shoeshop --headless --autoplay --levels 1 --layout K --skill S "
              "--seed N`, in a data folder of its own",
              f"- {args.jobs} job(s) at once on {os.cpu_count()} core(s); took {seconds:.1f} s "
              f"({len(rows) / max(seconds, 1e-9):.1f} levels a second)"]
    lines += [f"- {line}" for line in identity]
    lines += ["", "## Levels won, % (layout by skill)", "",
              "| layout | " + " | ".join(f"{s:g}" for s in skills) + " |",
              "|---:|" + "---:|" * len(skills)]
    for layout in layouts:
        lines.append(f"| {layout} | " + " | ".join(f"{rates[layout, s]:.0f}" for s in skills) + " |")
    lines += ["", "## Per layout (all skills)", "",
              "| layout | time limit, s | cash target | won | median time used of the limit (won) "
              "| median cash of the target (lost) | median taps | walks held up |",
              "|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for layout in layouts:
        played = [row for row in rows if row["layout"] == layout]
        won = sum(row["result"] == "won" for row in played)
        used = median(shares(rows, layout, "won", "seconds", "limit"))
        reached = median(shares(rows, layout, "lost", "cash", "target"))
        lines.append(f"| {layout} | {played[0]['limit']:g} | {played[0]['target']} | {won}/{len(played)} | "
                     + ("-" if math.isnan(used) else f"{used:.2f}") + " | "
                     + ("-" if math.isnan(reached) else f"{reached:.2f}") + " | "
                     f"{median([row['taps'] for row in played]):g} | {sum(row['held_up'] for row in played)} |")
    checks = curve_checks(rates, layouts, skills, args.seeds)
    if checks:
        lines += ["", "## The difficulty curve", ""]
        lines += [f"- {'met' if met else '**not met**'}: {rule} ({found})" for rule, met, found in checks]
    (out / "report.md").write_text("\n".join(lines) + "\n")


def main(argv):
    try:
        args = parse_args(argv)
        args.out.mkdir(parents=True, exist_ok=True)
    except (Refused, OSError) as error:
        print(f"balance: {error}", file=sys.stderr)
        return 2
    try:
        version = subprocess.run([args.shoeshop, "--version"], capture_output=True, text=True, check=False)
    except OSError as error:
        print(f"balance: cannot run {args.shoeshop}: {error.strerror}", file=sys.stderr)
        return 2
    if version.returncode != 0:
        print(f"balance: {args.shoeshop} --version failed:\n{version.stderr}", file=sys.stderr)
        return 1
    identity = [f"build and content: `{line}`" for line in version.stdout.splitlines() if line]
    total = len(args.layouts) * len(args.skills) * args.seeds
    print(f"balance: {total} levels, {args.jobs} at once, into {args.out}", file=sys.stderr)
    start = time.monotonic()
    try:
        rows = play_all(args)
    except RuntimeError as error:
        print(f"\nbalance: a level failed to play: {error}", file=sys.stderr)
        return 1
    seconds = time.monotonic() - start
    write_csv(rows, args.out / "levels.csv")
    rates = win_rates(rows, args.layouts, args.skills)
    draw(rows, args.layouts, args.skills, rates, args.out)
    write_report(rows, args, rates, identity, seconds, args.out)
    print(f"balance: {len(rows)} levels in {seconds:.1f} s; wrote levels.csv, report.png, report.svg and "
          f"report.md in {args.out}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
