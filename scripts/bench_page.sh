#!/usr/bin/env bash
# Times the page window's paints under Wine with the 20,000-note MIDI file
# open: open to the first paint, a zoom to the page's width, repaints of the
# whole window exposed again, scrolling (Page Down, Page Up), page turns (Next
# Page), a zoom to the whole page and drawing it anew (Zoom Page again and
# again). Usage: scripts/bench_page.sh [runs] [steps]  (defaults 3, 7)
# Each run starts the program once and does each step `steps` times, one at
# a time; the program's debug log gives the time of every paint (from the
# paint's start until the window shows it). Prints the median and the
# longest total of each step, over every run: every window's paints that the
# step brings (the main window, its panes and their buttons), with the page
# window's share and the number of windows painted beside it. The steps
# begin after a few refreshes and a pause, so Direct2D has warmed up for the
# windows that paint through it.
# Measures the optimised build build/windows-release, made when needed (see
# bench_common.sh).
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
runs="${1:-3}"
steps="${2:-7}"
bench_build
song="$(bench_song)"
bench_start_wine
exe="$(bench_program_path)"
logs="$bench_dir/page-logs"
rm -rf "$logs"
mkdir -p "$logs"

# Refresh while Direct2D warms up, then Zoom Page Width; the window exposed
# again and again (as when a window over it goes away), Page Down and Page Up
# in turn (at the page's bottom Page Down would turn to the next page), Next
# Page, Zoom Page, and Zoom Page again and again, which draws the page anew.
# Each step is followed by a pause, so it is handled and painted alone, and
# the rest of the kept picture is painted while the program is idle.
pause="${QV_BENCH_PAUSE_MS:-400}"
repeat() { for _ in $(seq 1 "$2"); do printf -- '--command %s --pause %s ' "$1" "$pause"; done; }
exposes() { for _ in $(seq 1 "$1"); do printf -- '--expose --pause %s ' "$pause"; done; }
scrolls() { for _ in $(seq 1 "$1"); do printf -- '--command 528 --pause %s --command 527 --pause %s ' "$pause" "$pause"; done; }
# shellcheck disable=SC2207
commands=($(repeat 662 4) $(repeat 514 1) --pause 1500 $(exposes "$steps") $(scrolls "$steps") \
  $(repeat 6075 "$steps") $(repeat 515 $((steps + 1))))
# One run first, so the prefix's own first start is not counted.
"$bench_wine_run" "$bench_harness" --timeout 120 --close -- "$exe" --hidesplash >/dev/null || true

echo "load average before: $(bench_load)"
for run in $(seq 1 "$runs"); do
  log="$logs/run$run.log"
  "$bench_wine_run" "$bench_harness" --timeout 120 "${commands[@]}" --close -- \
    "$exe" --hidesplash -l debug --log-file "$(bench_wine_path "$log")" "$(bench_wine_path "$song")" \
    >"$logs/run$run.out"
done
echo "load average after: $(bench_load)"

python3 - "$logs" <<'PY'
import datetime, glob, re, statistics, sys

stamp = re.compile(r"\[(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})\]")
painted = re.compile(r"\] ?([^\]]*?) ?painted (\d+)x(\d+) in ([\d.]+) ms$")
parts = re.compile(r"\] paint ([\d.]+) ms \(rebuild ([\d.]+) ms, show ([\d.]+) ms")
kept = re.compile(r"PageWindow kept picture: painted (\d+)x(\d+) of it in ([\d.]+) ms")
names = {514: "zoom to page width", 528: "scroll (Page Down, Page Up)", 527: "scroll (Page Down, Page Up)",
         6075: "page turn (Next Page)", 515: "zoom to whole page"}
exposed = "repaint of a whole page (window exposed)"
again = "drawing a whole page anew (Zoom Page again)"
order = ["open to first paint", "first paint", exposed, *dict.fromkeys(names.values()), again]
paints = {name: [] for name in order}
pages = {name: [] for name in order}
windows = {name: [] for name in order}
rebuilds = {name: [] for name in order}
shows = {name: [] for name in order}
idle = []

def parse_time(text):
    return datetime.datetime.strptime(text, "%Y-%m-%d %H:%M:%S.%f")

def when(line):
    m = stamp.search(line)
    return parse_time(m.group(1)) if m else None

for path in sorted(glob.glob(sys.argv[1] + "/*.log")):
    # The program's log lines and the harness's exposes, in the order of time.
    events = []
    last = None
    for line in open(path, encoding="utf-8", errors="replace"):
        last = when(line) or last
        events.append((last or datetime.datetime.min, 1, line))
    out = path[:-len(".log")] + ".out"
    for line in open(out, encoding="utf-8", errors="replace"):
        if line.startswith("expose-at "):
            events.append((parse_time(line[len("expose-at "):].strip()), 0, "expose"))
    events.sort(key=lambda event: (event[0], event[1]))

    step, opening, first, zoomed = None, None, True, False
    # Every page paint after a step belongs to it; its paints add up.
    totals = {}
    page_totals = {}
    counts = {}
    # Painting the kept picture counts only inside a step's paint, not while
    # the program is idle.
    in_paint = False
    for moment, _, line in events:
        if line == "expose":
            step = (exposed, len(totals))
            totals[step], page_totals[step], counts[step] = 0.0, 0.0, 0
            continue
        if "] opening " in line:
            opening = when(line)
        m = re.search(r"\] command (\d+)$", line.rstrip())
        if m:
            command = int(m.group(1))
            name = names.get(command)
            if command == 515:
                name, zoomed = (again if zoomed else name), True
            step = (name, len(totals)) if name else None
            if step:
                totals[step], page_totals[step], counts[step] = 0.0, 0.0, 0
            continue
        m = parts.search(line)
        if m and step is not None:
            rebuilds[step[0]].append(float(m.group(2)))
            shows[step[0]].append(float(m.group(3)))
            continue
        m = kept.search(line)
        if m:
            idle.append(float(m.group(3)))
            continue
        m = painted.search(line)
        if not m:
            continue
        window, ms = m.group(1), float(m.group(4))
        if window == "PageWindow" and first and opening is not None:
            first = False
            paints["open to first paint"].append((when(line) - opening).total_seconds() * 1000)
            paints["first paint"].append(ms)
        elif step is not None:
            totals[step] += ms
            counts[step] += 1
            if window == "PageWindow":
                page_totals[step] += ms
    for step, total in totals.items():
        if total > 0:
            paints[step[0]].append(total)
            pages[step[0]].append(page_totals[step])
            windows[step[0]].append(counts[step])

def cell(values):
    return f"{statistics.median(values):8.1f} {max(values):8.1f}" if values else f"{'-':>8} {'-':>8}"

print(f"{'ms, all windows':46} {'median':>8} {'longest':>8}   {'page window':>11} {'windows':>7}"
      "   (page paint parts: median rebuild, show)")
for name in order:
    extra = ""
    if pages[name]:
        extra += f"   {statistics.median(pages[name]):11.1f} {statistics.median(windows[name]):7.0f}"
    if rebuilds[name]:
        extra += f"   {statistics.median(rebuilds[name]):.1f}, {statistics.median(shows[name]):.1f}"
    print(f"{name:46} {cell(paints[name])}{extra}")
print(f"{'painting parts of the kept picture':46} {cell(idle)}   ({len(idle)} parts, in paints and while idle)")
PY
