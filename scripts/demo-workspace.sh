#!/usr/bin/env bash
# Makes a demo workspace for Quorvane and the two simulated tools, as the main job and the
# manual's screenshots start from:
#   scripts/demo-workspace.sh PRESET DIR
# DIR is made anew (anything in it is removed). It holds DIR/workspace: the example schematic
# project with its design open in the schematic editor, an empty board of the same name open in
# the layout application, a library "demo" in the layout application's library list, and
# Quorvane's settings pointing at the project's forward/backward configuration file and at
# that library, so that every command can run at once. The programs of build/PRESET are used.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="$1"
dir="$2"
bin=build/$preset/bin
mdb=build/$preset/boardwright/boardwright.mdb

rm -rf "$dir"
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

# The example project of examples/, when there is one; else a small two-sheet design of ours.
example=$(find examples -mindepth 2 -maxdepth 3 -path '*/SCH/*.1' 2>/dev/null | sort | head -n 1)
if [[ -n "$example" ]]; then
    source=$(dirname "$(dirname "$example")")
    design=$(basename "$example" .1)
else
    source=$dir/source
    design=top
    mkdir -p "$source/SCH"
    cat >"$source/SCH/top.1" <<'EOF'
*QVSCH-SHEET* V1
DESIGN top
SHEET 1
INSTANCE $1I1 U1 7400 A
  ATTR Value 74HC00
  PIN 1 1A
  PIN 2 1B
  PIN 3 1Y
END
INSTANCE $1I2 R1 RES0805 -
  PIN 1 1
  PIN 2 2
END
INSTANCE $1I3 R2 RES0805 -
  PIN 1 1
  PIN 2 2
END
NET CLK
  SEGMENT CLK
    CONN $1I1 1
  SEGMENT ""
    CONN $1I2 1
END
NET N3
  SEGMENT ""
    CONN $1I1 3
    CONN $1I2 2
END
NET DATA
  SEGMENT ""
    CONN $1I1 2
    CONN $1I3 1
END
NET GND
  SEGMENT GND
    CONN $1I3 2
END
EOF
    cat >"$source/SCH/top.2" <<'EOF'
*QVSCH-SHEET* V1
DESIGN top
SHEET 2
INSTANCE $2I1 U1 7400 B
  PIN 4 2A
  PIN 5 2B
  PIN 6 2Y
END
NET CLK
  SEGMENT CLK
    CONN $2I1 4
END
NET DATA
  SEGMENT DATA
    CONN $2I1 5
END
NET OUT
  SEGMENT OUT
    CONN $2I1 6
END
EOF
    cat >"$source/parttypes.def" <<'EOF'
*QVSCH-PARTTYPES* V1
PARTTYPE 7400
  DECALS DIP14 SO14
  UNITS I
  FAMILY TTL
  ATTR Description "Quad 2-input NAND gate"
  GATE 1
    PIN 1 1 L 1A
    PIN 2 1 L 1B
    PIN 3 0 S 1Y
  GATE 1
    PIN 4 1 L 2A
    PIN 5 1 L 2B
    PIN 6 0 S 2Y
  SIGNAL 14 12.5 VCC
  SIGNAL 7 12.5 GND
END
PARTTYPE RES0805
  DECALS R0805
  UNITS M
  FAMILY UND
  GATE 0
    PIN 1 0 U 1
    PIN 2 0 U 2
END
EOF
    printf '[Netlist]\nUnits=MILS\n[Rules]\n1=CLEARANCE 8\n2=TRACK_WIDTH 10\n' \
        >"$source/forward.cfg"
fi

ws=$dir/workspace
"$bin/qvworkspace" "$ws" --project "$source" --design "$design" --catalogue "$mdb"
"$bin/qvlib" new-library --config "$ws/boardwright/boardwright.ini" \
    "$ws/boardwright/lib/demo" >/dev/null
configuration=$(find "$ws/project" -maxdepth 1 -name '*.cfg' | sort | head -n 1)
cat >"$ws/quorvane.ini" <<EOF
[Documents]
Fwd_Bck_Configuration_Document=$configuration
[Library_Property]
Library_Name=$ws/boardwright/lib/demo
EOF
echo "$ws"
