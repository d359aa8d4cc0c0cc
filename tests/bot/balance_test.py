"""The balancing report's checks, run by ctest with the executable under test:

    balance_test.py tiny SHOESHOP OUT     scripts/balance.sh on 2 layouts x 2 skills x 2 seeds, 2 jobs:
                                          its three files, and a CSV whose rows are the levels played one by one
    balance_test.py direct SHOESHOP       a layout started directly plays as it does when first reached by
                                          playing the layouts before it, retries and all
"""

import csv
import json
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent


def play(shoeshop, *options):
    """The JSON lines of one headless bot run, in a fresh data folder."""
    with tempfile.TemporaryDirectory() as data:
        done = subprocess.run([shoeshop, "--headless", "--autoplay", *options, "--data-dir", data],
                              capture_output=True, text=True, check=False)
    if done.returncode != 0:
        sys.exit(f"{' '.join(options)}: exit code {done.returncode}\n{done.stderr[-2000:]}")
    return [json.loads(line) for line in done.stdout.splitlines() if line.startswith("{")]


def tiny(shoeshop, out):
    done = subprocess.run([ROOT / "scripts" / "balance.sh", "--seeds", "2", "--skills", "0,1", "--layouts", "1,2",
                           "--jobs", "2", "--out", out, "--shoeshop", shoeshop], capture_output=True, text=True,
                          check=False)
    assert done.returncode == 0, done.stderr
    assert "8/8 levels" in done.stderr, done.stderr
    out = pathlib.Path(out)
    assert (out / "report.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    assert "<svg" in (out / "report.svg").read_text()
    report = (out / "report.md").read_text()
    assert "| 1 | " in report and "| 2 | " in report, report
    with (out / "levels.csv").open(newline="") as rows_file:
        rows = list(csv.DictReader(rows_file))
    assert len(rows) == 8, rows
    assert [(r["layout"], r["skill"], r["seed"]) for r in rows] == [
        (layout, skill, seed) for layout in ("1", "2") for skill in ("0.0", "1.0") for seed in ("1", "2")]
    for row in rows:
        [level] = play(shoeshop, "--levels", "1", "--layout", row["layout"], "--skill", row["skill"], "--seed",
                       row["seed"])
        expected = {"layout": str(level["layout"]), "result": level["result"], "served": str(level["served"]),
                    "angry": str(level["angry"]), "cash": str(level["cash"]), "target": str(level["target"]),
                    "seconds": f"{level['seconds']:.3f}", "limit": f"{level['limit']:.3f}",
                    "taps": str(level["taps"]), "held_up": str(level["heldUp"])}
        found = {key: row[key] for key in expected}
        assert found == expected, f"row {row} differs from the level played alone: {level}"
    # The skills were told apart: the careless bot's levels are not the best one's.
    careless = [(r["seconds"], r["taps"]) for r in rows if r["skill"] == "0.0"]
    best = [(r["seconds"], r["taps"]) for r in rows if r["skill"] == "1.0"]
    assert careless != best, rows


def direct(shoeshop):
    # At no skill the bot loses levels and retries them, so the run holds retries too.
    through = play(shoeshop, "--levels", "4", "--skill", "0", "--seed", "4")
    assert any(level["result"] == "lost" for level in through), through
    first_tries = {}
    for level in through:
        first_tries.setdefault(level["layout"], level)
    assert len(first_tries) >= 3, through
    assert len(first_tries) < len(through), f"no retry in {through}"
    for layout, reached in first_tries.items():
        [alone] = play(shoeshop, "--levels", "1", "--layout", str(layout), "--skill", "0", "--seed", "4")
        # Only the count of levels played differs: it is the player's history, not the level's.
        assert alone["levelCount"] == 1 and reached["levelCount"] >= layout, (alone, reached)
        del alone["levelCount"], reached["levelCount"]
        assert alone == reached, f"layout {layout} started directly: {alone}; reached by playing: {reached}"


if __name__ == "__main__":
    if sys.argv[1:2] == ["tiny"] and len(sys.argv) == 4:
        tiny(sys.argv[2], sys.argv[3])
    elif sys.argv[1:2] == ["direct"] and len(sys.argv) == 3:
        direct(sys.argv[2])
    else:
        sys.exit(__doc__)
    print("balance_test: passed")
