#!/usr/bin/env bash
# Counts the bus method calls of one cross-probing pass each way with the tools as programs of
# their own: runs bench_crossprobe once (100 components unless given) on a bus of its own with
# dbus-monitor watching, then lists the calls made between the timed selection call and the
# check that follows it, by caller, callee, member and DISPID.
#   bench/crossprobe/count-calls.sh [COMPONENTS]
set -euo pipefail
cd "$(dirname "$0")/../.."
components="${1:-100}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cat >"$scratch/run.sh" <<INNER
#!/bin/sh
dbus-monitor --session >"$scratch/monitor.txt" 2>/dev/null &
monitor=\$!
sleep 0.5
"$PWD/build/default/bin/bench_crossprobe" --components "$components" --runs 1 >/dev/null
sleep 0.5
kill \$monitor
INNER
chmod +x "$scratch/run.sh"
dbus-run-session -- "$scratch/run.sh" 2>/dev/null
python3 - "$scratch/monitor.txt" "$components" <<'PY'
import collections, re, sys

text = open(sys.argv[1]).read()
n = int(sys.argv[2])
messages = []
for block in re.split(r"\n(?=(?:method call|method return|signal|error) time=)", text):
    head = block.split("\n")[0]
    field = lambda name: (re.search(name + r"=([^; ]+)", head) or [None, ""])[1]
    messages.append({
        "call": head.startswith("method call"),
        "from": field("sender"), "to": field("destination"), "member": field("member"),
        "strings": re.findall(r'string "([^"]*)"', block),
        "dispid": (re.findall(r"int32 (-?\d+)", block) or [""])[0],
    })

def window(after, first, is_end):
    """The messages from the first that `first` accepts after index `after` to the one before
    the first that `is_end` accepts, and the index of that one."""
    start = next((i for i in range(after, len(messages)) if first(messages[i])), None)
    if start is None:
        sys.exit("count-calls: the timed call was not seen")
    for end in range(start + 1, len(messages)):
        if is_end(messages[end], messages[start]):
            return messages[start:end], end
    sys.exit("count-calls: the end of the pass was not seen")

who = {}

def show(title, part):
    name = lambda unique: who.get(unique, unique)
    calls = collections.Counter(
        (name(m["from"]), name(m["to"]), m["member"], m["dispid"]) for m in part if m["call"])
    total = sum(calls.values())
    print(f"{title}: {total} calls, {total / n:.2f} an item")
    for (src, dst, member, dispid), count in calls.most_common():
        print(f"  {count:6d}  {src:>10} -> {dst:<10}  {member} {dispid}")

last = str(n)
# The timed call selects the last instance; the pass ends before the check that reads the
# layout selection (Selected, 11501).
part, end = window(0, lambda m: m["call"] and "$1I" + last in m["strings"],
                   lambda m, s: m["call"] and m["from"] == s["from"] and m["dispid"] == "11501")
# Its caller is this benchmark's Quorvane, its callee the schematic editor; the other process
# the pass calls is the layout application.
who = {part[0]["from"]: "quorvane", part[0]["to"]: "viewdraw"}
for m in part:
    if m["call"] and m["from"] not in who:
        who[m["from"]] = "boardwright"
    if m["call"] and m["to"].startswith(":") and m["to"] not in who:
        who[m["to"]] = "boardwright"
show("schematic to layout", part)
# The timed call selects the last component; the pass ends before the check that reads the
# schematic selection (Selection, 2, on the editor).
part, end = window(end, lambda m: m["call"] and "R" + last in m["strings"] and
                   m["dispid"] == "11502",
                   lambda m, s: m["call"] and m["from"] == s["from"] and m["dispid"] == "2" and
                   m["to"] != s["to"])
show("layout to schematic", part)
PY
